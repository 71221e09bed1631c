// The program's whole life, the same for the dialogue and for training runs
// with nobody at the console (unattended): one start (the seed or the loaded weights, the check that
// the files can be saved), the middle, and one end (the weights saved, the
// learning curve written, the report of a signal).
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

#include "formats/pattern_file.h"
#include "formats/weight_file.h"
#include "training/training.h"
#include "training/training_runs.h"

struct ProgramStart {
    std::uint32_t seed = 1;               // of the random starting weights
    bool loaded = false;                  // the weights are in place already: no random ones
    std::string loaded_name;              // the file they came from, for the report
    bool report = false;                  // the seed, then a line on the error stream per training run
    std::string save_name = WEIGHT_FILE_NAME;
    bool save_named = false;              // --save gave it: a name that can never be saved to is refused
    bool exact = false;                   // 17 significant digits in the files written
    std::string curve_name;               // the learning curve's file, or none
    bool unattended = false;              // training runs without the dialogue: nobody at the console
    long long training_runs = 0;          // how many, unattended
    TrainingSettings settings;            // each run's learning rate and steps
    bool progress = false;                // unattended, a progress line redrawn on the error stream
    Network network = make_network(Shape{});  // its shape, and its weights if loaded
    PatternSet patterns = builtin_patterns();  // what training runs take
    bool patterns_given = false;          // --patterns named them
    std::string patterns_name;            // their file, or "" for the built-in twenty
    PatternSet test_patterns;             // held out: measured, never trained on
    bool tested = false;                  // --test gave them
    std::string test_name;                // their file
    bool until_given = false;             // unattended, the runs end after the first that ends at most `until`
    double until = 0.0;
    std::string trace_name;               // the first training step written out there, or none
    std::string draw_name;                // the network drawn there at the end, or none
    bool querying = false;                // answers to `queries` instead of the dialogue
    QuerySet queries;
};

// Checks the files to save first: two names of one file, a name that can
// never be saved to (a directory, say) given on the command line, and,
// unattended, any that cannot be saved now, are refused with status 2
// before anything else; the dialogue only warns of the others. Unattended
// runs whose patterns do not fit the net are refused the same way; the
// dialogue then answers figures but has nothing to learn from. Then seeds
// the generator and initialises the weights (unless they were loaded),
// holds the dialogue on `in` and `out` (or, unattended, trains without
// reading or writing either) until it ends; then saves the weights and
// writes the learning curve. Messages go to `err`. Returns the exit status:
// 0; 1 when a file could not be saved or the input or output failed; 2 as
// above; 128 plus the signal's number after a hang-up, termination or
// interrupt, with a closing line that says which files were saved. With
// `querying`, answers the queries on `out` instead of holding the dialogue:
// after the training runs and the saving, or, with none, at once, saving
// nothing.
int run_program(std::istream& in, std::ostream& out, std::ostream& err, const ProgramStart& start);

// What mends patterns that do not fit the net at the console, said after
// misfit_text.
constexpr const char* MISFIT_HINT = "; --patterns FILE gives patterns of the net's shape";

// The training runs at the console: their report lines go to `err`.
struct ConsoleRuns {
    std::ostream& err;
    TrainingRuns runs;
    // A report line may wait in the stream's buffer, for the caller to
    // write out (unattended); otherwise each is written as it comes.
    bool report_waits = false;
};

// One training run; with a report, a line on `err` after it. Where the
// patterns do not fit the net, only a message that there is nothing to
// learn from. False where a signal stopped it, or one of its measurements.
bool train_at_console(ConsoleRuns& console);
