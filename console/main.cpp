#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "console/input.h"
#include "console/options.h"
#include "console/output.h"
#include "console/program.h"
#include "checks/self_test.h"
#include "formats/number_text.h"
#include "formats/pattern_file.h"
#include "formats/trace_file.h"
#include "formats/weight_file.h"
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
    std::cerr.flush();
    return status == 0 && !std::cerr ? 1 : status;
}

// Help, version and the patterns go to standard output; a failed write is a
// failure.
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
    // The files to start from are checked whole before anything else happens:
    // the weights first, since they give the net its shape.
    ProgramStart start;
    start.network = make_network(options.shaped ? options.shape : Shape{});
    if (!options.load_name.empty()) {
        if (!load_weight_file(options.load_name, start.network, problem)) {
            std::cerr << "figurenet: cannot load weights from " << quote_name(options.load_name) << ": " << problem
                      << std::endl;
            return USAGE_ERROR;
        }
        if (options.shaped && start.network.shape != options.shape) {
            std::cerr << "figurenet: the weights in " << quote_name(options.load_name) << " are of the shape "
                      << shape_text(start.network.shape) << ", but --shape gives " << shape_text(options.shape)
                      << std::endl;
            return USAGE_ERROR;
        }
    }
    if (!options.patterns_name.empty()) {
        std::string warning;
        if (!load_pattern_file(options.patterns_name, start.network.shape, start.patterns, problem, warning)) {
            std::cerr << "figurenet: cannot read patterns from " << quote_name(options.patterns_name) << ": "
                      << problem << std::endl;
            return USAGE_ERROR;
        }
        // Only where they are trained on: --print-patterns writes them as they are.
        if (!warning.empty() && !options.print_patterns) {
            std::cerr << "figurenet: warning: patterns from " << quote_name(options.patterns_name) << ", " << warning
                      << "; trained on as given" << std::endl;
        }
        start.patterns_given = true;
    }
    if (!options.trace_name.empty() && start.network.weights.size() > TRACE_WEIGHT_LIMIT) {
        std::cerr << "figurenet: --trace writes out every weight of a step, and the net "
                  << shape_text(start.network.shape) << " has " << start.network.weights.size()
                  << ", more than the " << TRACE_WEIGHT_LIMIT << " a trace takes" << std::endl;
        return USAGE_ERROR;
    }
    if (!options.test_name.empty()) {
        std::string warning;
        if (!load_pattern_file(options.test_name, start.network.shape, start.test_patterns, problem, warning)) {
            std::cerr << "figurenet: cannot read held-out patterns from " << quote_name(options.test_name) << ": "
                      << problem << std::endl;
            return USAGE_ERROR;
        }
        if (!warning.empty()) {
            std::cerr << "figurenet: warning: held-out patterns from " << quote_name(options.test_name) << ", "
                      << warning << "; measured as given" << std::endl;
        }
        start.tested = true;
        start.test_name = options.test_name;
    }
    if (!options.query_name.empty()) {
        if (!load_query_file(options.query_name, start.network.shape, start.queries, problem)) {
            std::cerr << "figurenet: cannot read figures from " << quote_name(options.query_name) << ": " << problem
                      << std::endl;
            return USAGE_ERROR;
        }
        start.querying = true;
    }
    if (options.print_patterns) {
        if (!patterns_fit(start.patterns, start.network.shape)) {
            std::cerr << "figurenet: the built-in patterns have 6 inputs and 2 targets, but the net "
                      << shape_text(start.network.shape) << " does not; --patterns FILE names others" << std::endl;
            return USAGE_ERROR;
        }
        std::ostringstream text;
        write_patterns(text, start.patterns);
        return print(text.str());
    }

    StandardInput input;
    std::istream in(&input);
    start.seed = options.seeded ? options.seed : tick_count();
    start.loaded = !options.load_name.empty();
    start.loaded_name = options.load_name;
    start.report = options.report;
    if (!options.save_name.empty()) {
        start.save_name = options.save_name;
        start.save_named = true;
    }
    start.exact = options.exact;
    start.curve_name = options.curve_name;
    start.patterns_name = options.patterns_name;
    start.until_given = options.until_given;
    start.until = options.until;
    start.trace_name = options.trace_name;
    start.draw_name = options.draw_name;
    start.unattended = options.unattended;
    start.training_runs = options.training_runs;
    start.settings.rate = options.rate;
    start.settings.steps = options.steps;
    start.progress = options.unattended && standard_error_is_terminal();
    const int status = ended(run_program(in, std::cout, std::cerr, start));
    end_by_signal_if_caught();
    return status;
}
