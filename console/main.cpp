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
    // The files to start from are checked whole before anything else happens.
    StartFiles files;
    std::vector<std::string> warnings;
    const FileSource named_files = [](StartFile, const std::string& name, const ReadFile& read, std::string& why) {
        return read_named_file(name, read, why);
    };
    problem = load_start_files(options, named_files, files, warnings);
    for (const std::string& warning : warnings) {
        std::cerr << "figurenet: " << warning << std::endl;
    }
    if (!problem.empty()) {
        std::cerr << "figurenet: " << problem << std::endl;
        return USAGE_ERROR;
    }
    if (options.print_patterns) {
        std::ostringstream text;
        write_patterns(text, files.patterns);
        return print(text.str());
    }
    ProgramStart start;
    start.network = std::move(files.network);
    start.patterns = std::move(files.patterns);
    start.patterns_given = !options.patterns_name.empty();
    start.test_patterns = std::move(files.test_patterns);
    start.tested = !options.test_name.empty();
    start.test_name = options.test_name;
    start.queries = std::move(files.queries);
    start.querying = !options.query_name.empty();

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
