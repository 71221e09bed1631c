// The training runs of one program, the console's or the page's, and the
// line each run reports.
#pragma once

#include <ostream>
#include <string>

#include "network/net.h"
#include "training/training.h"

// The errors at the end of a run. The net does not change between runs, so
// what one run's end measured is the next one's start, measured once.
struct RunEnd {
    double error = 0.0;       // the training error
    double test_error = 0.0;  // the held-out error
    bool measured = false;
    bool test_measured = false;
};

struct TrainingRuns {
    std::ostream& err;
    Network& net;
    const PatternSet& patterns;
    TrainingSettings settings;
    bool report = false;
    LearningCurve* curve = nullptr;  // measured along the runs, or not at all
    const PatternSet* test = nullptr;  // held-out patterns the report measures too, or none
    std::string* trace = nullptr;    // where the first run's first step is written out, or nowhere
    bool measure_end = false;        // `end.error` is wanted after every run
    RunEnd end{};                    // the errors at the end of the last run, as far as measured
    // A report line may wait in the stream's buffer, for the caller to
    // write out (unattended); otherwise each is written as it comes.
    bool report_waits = false;
    long long done = 0;
};

// One training run; with a report, a line on `err` after it. Where the
// patterns do not fit the net, only a message that there is nothing to
// learn from. The first run that trains writes its first step to `trace`.
// False where a signal stopped it, or one of its measurements.
bool train_one_run(TrainingRuns& runs);

// Why patterns do not fit a net: "the patterns have 2 inputs and 1 target,
// but the net 6-10-10-2 has 6 inputs and 2 outputs".
std::string misfit_text(const PatternSet& patterns, const Shape& shape);

// What mends it at the console, said after misfit_text.
constexpr const char* MISFIT_HINT = "; --patterns FILE gives patterns of the net's shape";
