// The program's whole life, the same for the dialogue and for training runs
// with nobody at the console (unattended): one start (the seed or the loaded weights, the check that
// the files can be saved), the middle, and one end (the weights saved, the
// learning curve written, the report of a signal).
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "console/options.h"
#include "console/start_files.h"
#include "formats/run_report.h"
#include "training/training.h"
#include "training/training_runs.h"

struct ProgramStart {
    Options options;          // as the command line gave them
    std::uint32_t seed = 1;   // of the random starting weights: --seed's, or the tick count
    bool progress = false;    // unattended, a progress line redrawn on the error stream
    StartFiles files;         // the net (its shape, and its weights if loaded) and what the options' files hold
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
// --query, answers the queries on `out` instead of holding the dialogue:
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
    ReportTexts texts{};  // the last report line's errors, the next one's start
    // The class of each output, where the net sorts patterns into classes:
    // the dialogue answers with the predicted one first.
    const std::vector<std::string>* labels = nullptr;
};

// One training run; with a report, a line on `err` after it. Where the
// patterns do not fit the net, only a message that there is nothing to
// learn from. False where a signal stopped it, or one of its measurements.
bool train_at_console(ConsoleRuns& console);
