#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "console/input.h"
#include "console/options.h"
#include "console/output.h"
#include "console/program.h"
#include "console/start_files.h"
#include "checks/self_test.h"
#include "formats/file_input.h"
#include "formats/pattern_file.h"
#include "platform/names.h"
#include "platform/signals.h"
#include "platform/terminal.h"
#include "platform/tick_count.h"

namespace {

constexpr int USAGE_ERROR = 2;

// A failed write to standard error is a failure too, where nothing else
// failed: the message that could not be shown may have been the one that
// mattered.
int ended(int status) {
    // Flushing first makes text still held back fail now, while the test below can see it.
    std::cerr.flush();
    // A status other than 0 is kept as it is: 2 stays 2 even when standard error is broken, and
    // only 0 becomes 1.
    return status == 0 && !std::cerr ? 1 : status;
}

// Help, version and the patterns go to standard output; a failed write is a
// failure.
int print(const std::string& text) {
    // Without the flush the text could sit in the buffer, pass the test below and fail only at
    // exit, too late to change the status.
    std::cout << text << std::flush;
    if (!std::cout) {
        std::cerr << "figurenet: the output could not be written" << std::endl;
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    catch_signals();
    std::ios::sync_with_stdio(false);
    use_own_standard_output();
    Options options;
    std::string problem;
    if (!parse_options(program_arguments(argc, argv), options, problem)) {
        std::cerr << "figurenet: " << problem << "\nTry 'figurenet --help' for the options." << std::endl;
        return USAGE_ERROR;
    }
    if (options.help) {
        return print(usage_text());
    }
    if (options.version) {
        return print(version_text() + "\n");
    }
    if (options.self_test) {
        return ended(run_self_test(std::cout, std::cerr));
    }
    // The files to start from are checked whole before anything else happens.
    ProgramStart start;
    start.options = options;
    std::vector<std::string> warnings;
    const FileSource named_files = [](StartFile, const std::string& name, const ReadFile& read, std::string& why) {
        return read_named_file(name, read, why);
    };
    start.seed = options.seeded ? options.seed : tick_count();
    problem = load_start_files(options, named_files, start.files, warnings, start.seed);
    for (const std::string& warning : warnings) {
        std::cerr << "figurenet: " << warning << std::endl;
    }
    if (!problem.empty()) {
        std::cerr << "figurenet: " << problem << std::endl;
        return USAGE_ERROR;
    }
    // A run of one pass has as many steps as there are patterns.
    if (options.steps_per_pass) {
        start.options.steps = static_cast<long long>(pattern_count(start.files.patterns));
    }
    if (options.print_patterns) {
        std::ostringstream text;
        write_patterns(text, start.files.patterns);
        return print(text.str());
    }

    StandardInput input;
    std::istream in(&input);
    start.progress = options.unattended && standard_error_is_terminal();
    const int status = ended(run_program(in, std::cout, std::cerr, start));
    end_by_signal_if_caught();
    return status;
}
