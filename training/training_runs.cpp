#include "training/training_runs.h"

#include <cmath>

namespace {

// The error of `set`, and of labelled patterns their accuracy, in one pass.
bool measure_set(Network& net, const PatternSet& set, bool (*stop)(), double& error, double& share) {
    if (set.labels.empty()) {
        return measure_error(net, set, stop, error);
    }
    ClassCounts counts;
    if (!measure_classes(net, set, stop, error, counts)) {
        return false;
    }
    share = accuracy(counts);
    return true;
}

}  // namespace

bool train_one_run(TrainingRuns& runs) {
    bool (*const stop)() = runs.settings.stop;
    const bool tested = runs.report && runs.test != nullptr;
    const bool test_after = runs.test != nullptr && (tested || runs.measure_test_end || runs.keep_best);
    runs.start = runs.end;
    if ((runs.report && !runs.end.measured &&
         !measure_set(runs.net, runs.patterns, stop, runs.start.error, runs.start.accuracy)) ||
        (tested && !runs.end.test_measured &&
         !measure_set(runs.net, *runs.test, stop, runs.start.test_error, runs.start.test_accuracy))) {
        return false;
    }
    // The run changes the net: nothing measured before it holds after.
    runs.end.measured = false;
    runs.end.test_measured = false;
    TrainingSettings settings = runs.settings;
    settings.order = runs.net.choices.shuffle ? &runs.order : nullptr;
    if (runs.trace != nullptr && runs.trace->empty()) {
        // The step the run takes first, taken on a copy: the arithmetic is
        // the same on every path, so the run goes on from these very bits.
        Network copy = runs.net;
        const std::size_t first =
            settings.order == nullptr ? 0 : next_first_pattern(*settings.order, pattern_count(runs.patterns));
        *runs.trace = runs.trace_step(copy, runs.patterns, first, runs.settings.rate);
    }
    // A long run gives way to the stop check: the weights stay as the run
    // left them, and the program goes on as after any run that is stopped.
    if (!run_training(runs.net, runs.patterns, settings, runs.curve)) {
        return false;
    }
    ++runs.done;
    if (runs.report || runs.measure_end) {
        if (!measure_set(runs.net, runs.patterns, stop, runs.end.error, runs.end.accuracy)) {
            return false;
        }
        runs.end.measured = true;
    }
    if (test_after) {
        if (!measure_set(runs.net, *runs.test, stop, runs.end.test_error, runs.end.test_accuracy)) {
            return false;
        }
        runs.end.test_measured = true;
    }
    // Only a lower error takes the place of the best: on ties the first run's
    // net stays. Any number is lower than a best that is not a number.
    const double error = runs.end.test_error;
    const bool better = runs.best_run == 0 || error < runs.best_error ||
                        (std::isnan(runs.best_error) && !std::isnan(error));
    if (runs.keep_best && runs.test != nullptr && better) {
        runs.best = runs.net;
        runs.best_run = runs.done;
        runs.best_error = runs.end.test_error;
    }
    return true;
}
