// The training runs of one program, the console's or the page's: each run
// with the errors measured before and after it where they are wanted. The
// callers say what a run's report line reads and where it goes.
#pragma once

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
    // Of labelled patterns, the share sorted into their class, measured
    // with each error.
    double accuracy = 0.0;
    double test_accuracy = 0.0;
};

struct TrainingRuns {
    Network& net;
    const PatternSet& patterns;
    // Each run's rate and steps, and its stop check (or none): asked along
    // the run and along every measurement, since a held-out set may be far
    // larger than the run.
    TrainingSettings settings;
    bool report = false;               // the errors before and after each run are measured
    LearningCurve* curve = nullptr;    // measured along the runs, or not at all
    const PatternSet* test = nullptr;  // held-out patterns the report measures too, or none
    bool measure_end = false;          // `end.error` is wanted after every run
    bool measure_test_end = false;     // `end.test_error` is wanted after every run (with `test`)
    // With `keep_best` (and `test`), `best` is the net after the run of the
    // lowest held-out error so far, the first such run on ties: run
    // `best_run`, error `best_error`; best_run 0 until a run has ended.
    bool keep_best = false;
    Network best{};
    long long best_run = 0;
    double best_error = 0.0;
    // Where the first run's first step is written out, or nowhere; and what
    // writes it: the step on pattern `pattern` (from 0), taken on the copy
    // of the net it is given.
    std::string* trace = nullptr;
    std::string (*trace_step)(Network& copy, const PatternSet& patterns, std::size_t pattern, double rate) = nullptr;
    PassOrder order{};                 // with a shuffle, the order of the last pass
    RunEnd start{};                    // the errors at the start of the last run, where reported
    RunEnd end{};                      // the errors at the end of the last run, as far as measured
    long long done = 0;                // the runs that ended
};

// One training run of patterns that fit the net (patterns_fit): with a
// report, `start` and `end` hold its errors before and after it. The first
// run writes its first step to `trace`. False where the stop check stopped
// it, or one of its measurements.
bool train_one_run(TrainingRuns& runs);
