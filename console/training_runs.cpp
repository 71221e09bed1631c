#include "console/training_runs.h"

#include "formats/number_text.h"
#include "formats/trace_file.h"
#include "platform/signals.h"

std::string misfit_text(const PatternSet& patterns, const Shape& shape) {
    return "the patterns have " + counted(patterns.input_count, "input", "inputs") + " and " +
           counted(patterns.output_count, "target", "targets") + ", but the net " + shape_text(shape) + " has " +
           counted(input_count(shape), "input", "inputs") + " and " + counted(output_count(shape), "output", "outputs");
}

bool train_one_run(TrainingRuns& runs) {
    if (!patterns_fit(runs.patterns, runs.net.shape)) {
        runs.err << "figurenet: nothing to learn from: " << misfit_text(runs.patterns, runs.net.shape) << MISFIT_HINT
                 << std::endl;
        return true;
    }
    // A signal is looked for along every measurement too: a held-out set
    // may be far larger than the run.
    bool (*const stop)() = [] { return let_in_signal() != Caught::nothing; };
    const bool tested = runs.report && runs.test != nullptr;
    double before = runs.end.error;
    double test_before = runs.end.test_error;
    if ((runs.report && !runs.end.measured && !measure_error(runs.net, runs.patterns, stop, before)) ||
        (tested && !runs.end.test_measured && !measure_error(runs.net, *runs.test, stop, test_before))) {
        return false;
    }
    // The run changes the net: nothing measured before it holds after.
    runs.end.measured = false;
    runs.end.test_measured = false;
    if (runs.trace != nullptr && runs.trace->empty()) {
        // The step the run takes first, taken on a copy: the arithmetic is
        // the same on every path, so the run goes on from these very bits.
        Network copy = runs.net;
        *runs.trace = traced_step(copy, runs.patterns.values.data(), 1, pattern_count(runs.patterns),
                                  runs.settings.rate);
    }
    TrainingSettings settings = runs.settings;
    // A long run gives way to a signal: the weights stay as the run left
    // them, and the program goes on as after any run that a signal follows.
    settings.stop = stop;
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
    if (runs.report) {
        runs.err << "training run " << runs.done << ": mean squared error " << format_number(before) << " -> "
                 << format_number(runs.end.error);
        if (tested) {
            runs.err << ", held-out " << format_number(test_before) << " -> " << format_number(runs.end.test_error);
        }
        runs.err << '\n';
        if (!runs.report_waits) {
            runs.err.flush();
        }
    }
    return true;
}
