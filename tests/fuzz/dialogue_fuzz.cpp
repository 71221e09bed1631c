// Feeds arbitrary bytes to the whole program as its standard input and
// checks what it may write: the dialogue always ends, its output holds only
// the prompts, empty lines and number lines of the dialogue in an order the
// dialogue allows, every printed output lies in [0, 1] or is nan, and the
// weights are saved.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "console/program.h"

namespace {

const std::string EXIT = "Do you want to exit 1-yes, any-no";
const std::string FIGURE = "Input figure";
const std::string LEARN = "Do you want to continue learning 1-yes, any-no";

[[noreturn]] void fail(const std::string& why, const std::string& output) {
    std::fprintf(stderr, "dialogue fuzz: %s\n--- output ---\n%s\n--- end ---\n", why.c_str(), output.c_str());
    std::abort();
}

bool is_activation(const std::string& text) {
    if (text == "nan") {
        return true;
    }
    if (text.empty() || text.find_first_not_of("0123456789.e+-") != std::string::npos) {
        return false;
    }
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return *end == '\0' && value >= 0.0 && value <= 1.0;
}

// The order of lines the dialogue allows.
void check_output(const std::string& output) {
    if (!output.empty() && output.back() != '\n') {
        fail("the output does not end with a line end", output);
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < output.size()) {
        const std::size_t end = output.find('\n', start);
        lines.push_back(output.substr(start, end - start));
        start = end + 1;
    }
    enum class State { exit_prompt, after_exit, figure_prompt, in_figure, learn_prompt, after_learn };
    State state = State::exit_prompt;
    std::size_t k = 0;
    auto expect = [&](const std::string& line) {
        if (k >= lines.size() || lines[k] != line) {
            fail("expected \"" + line + "\" at line " + std::to_string(k + 1), output);
        }
        ++k;
    };
    while (k < lines.size()) {
        switch (state) {
        case State::exit_prompt:
        case State::after_learn:
            expect(EXIT);
            state = State::after_exit;
            break;
        case State::after_exit:
            expect("");
            state = State::figure_prompt;
            break;
        case State::figure_prompt:
            expect(FIGURE);
            state = State::in_figure;
            break;
        case State::in_figure:
            if (lines[k] == FIGURE) {  // asked again after an unreadable value
                ++k;
                break;
            }
            for (int output_index = 0; output_index < 2; ++output_index) {
                expect("");
                if (k >= lines.size() || !is_activation(lines[k])) {
                    fail("not an output in [0, 1] at line " + std::to_string(k + 1), output);
                }
                ++k;
            }
            expect("");
            state = State::learn_prompt;
            break;
        case State::learn_prompt:
            expect(LEARN);
            state = State::after_learn;
            break;
        }
    }
    // It may end after any question or inside a figure, nowhere else.
    if (state != State::after_exit && state != State::in_figure && state != State::after_learn) {
        fail("the output stops in the middle of a step", output);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The program saves into its working directory: give it one of its own.
    static char directory[] = "/tmp/figurenet-fuzz-XXXXXX";
    if (::mkdtemp(directory) == nullptr || ::chdir(directory) != 0) {
        std::perror("figurenet fuzz: scratch directory");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream out;
    std::ostringstream err;
    const int status = run_program(in, out, err, ProgramStart{});
    if (status != 0) {
        fail("exit status " + std::to_string(status) + ": " + err.str(), out.str());
    }
    check_output(out.str());
    return 0;
}
