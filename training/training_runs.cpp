#include "training/training_runs.h"

bool train_one_run(TrainingRuns& runs) {
    bool (*const stop)() = runs.settings.stop;
    const bool tested = runs.report && runs.test != nullptr;
    runs.start = runs.end;
    if ((runs.report && !runs.end.measured && !measure_error(runs.net, runs.patterns, stop, runs.start.error)) ||
        (tested && !runs.end.test_measured && !measure_error(runs.net, *runs.test, stop, runs.start.test_error))) {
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
        if (!measure_error(runs.net, runs.patterns, stop, runs.end.error)) {
            return false;
        }
        runs.end.measured = true;
    }
    if (tested) {
        if (!measure_error(runs.net, *runs.test, stop, runs.end.test_error)) {
            return false;
        }
        runs.end.test_measured = true;
    }
    return true;
}
