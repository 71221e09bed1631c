#include <iostream>
#include <string>
#include <vector>

#include "console/dialogue.h"
#include "console/input.h"
#include "console/number_text.h"
#include "console/options.h"
#include "console/output.h"
#include "platform/signals.h"
#include "platform/tick_count.h"
#include "console/weight_file.h"

namespace {

constexpr int USAGE_ERROR = 2;

// Help and version go to standard output; a failed write is a failure.
int print(const std::string& text) {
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
    if (!parse_options(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), options, problem)) {
        std::cerr << "figurenet: " << problem << "\nTry 'figurenet --help' for the options." << std::endl;
        return USAGE_ERROR;
    }
    if (options.help) {
        return print(USAGE);
    }
    if (options.version) {
        return print(version_text() + "\n");
    }
    // A file to start from is checked whole before anything else happens.
    if (options.load && !load_weight_file(options.load_name, problem)) {
        std::cerr << "figurenet: cannot load weights from " << quote_text(options.load_name, false) << ": "
                  << problem << std::endl;
        return USAGE_ERROR;
    }

    StandardInput input;
    std::istream in(&input);
    ProgramStart start;
    start.seed = options.seeded ? options.seed : tick_count();
    start.loaded = options.load;
    start.report = options.report;
    const int status = run_program(in, std::cout, std::cerr, start);
    end_by_signal_if_caught();
    return status;
}
