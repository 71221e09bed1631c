#include "console/program.h"

#include <exception>
#include <string>

#include "console/curve_file.h"
#include "console/dialogue.h"
#include "console/number_text.h"
#include "console/progress.h"
#include "platform/save.h"
#include "platform/signals.h"

namespace {

// Where the weights came from, as the report and the picture name it.
std::string origin_of(const ProgramStart& start) {
    return start.loaded ? "loaded " + display_name(start.loaded_name) : "seed " + std::to_string(start.seed);
}

// A warning for each file that could not be saved now, so that nobody
// trains for an hour to lose the weights at the end.
void warn_of_files(const ProgramStart& start, std::ostream& err) {
    std::string reason;
    if (!file_can_be_saved(start.save_name.c_str(), reason)) {
        err << "figurenet: warning: the weights will not be saved unless this is mended: " << reason << std::endl;
    }
    if (!start.curve_name.empty() && !file_can_be_saved(start.curve_name.c_str(), reason)) {
        err << "figurenet: warning: the learning curve will not be saved unless this is mended: " << reason
            << std::endl;
    }
}

// The training runs of a batch, ended early by a signal.
void train_batch(const ProgramStart& start, TrainingRuns& runs) {
    ProgressLine progress(runs.err, start.training_runs, start.progress);
    for (long long k = 0; k < start.training_runs; ++k) {
        train_one_run(runs);
        if (let_in_signal() != Caught::nothing) {
            break;
        }
        progress.update(k + 1);
    }
    progress.clear();
}

// Saves the weights, then the curve; false after a message if either fails.
bool save_files(const ProgramStart& start, const LearningCurve& curve, std::ostream& err) {
    bool saved = true;
    std::string reason;
    if (!save_weights(start.save_name, start.exact, reason)) {
        err << "figurenet: the weights were not saved to " << display_name(start.save_name) << ": " << reason
            << std::endl;
        saved = false;
    }
    if (!start.curve_name.empty()) {
        const std::string text = curve_file_text(curve, start.curve_name, origin_of(start), pattern_count(),
                                                 start.exact ? EXACT_DIGITS : 6);
        if (!save_file_whole(start.curve_name.c_str(), text, reason)) {
            err << "figurenet: the learning curve was not saved to " << display_name(start.curve_name) << ": "
                << reason << std::endl;
            saved = false;
        }
    }
    return saved;
}

}  // namespace

void train_one_run(TrainingRuns& runs) {
    const double before = runs.report ? mean_squared_error() : 0.0;
    if (runs.curve != nullptr) {
        run_training(*runs.curve);
    } else {
        run_training();
    }
    ++runs.done;
    if (runs.report) {
        runs.err << "training run " << runs.done << ": mean squared error " << format_number(before) << " -> "
                 << format_number(mean_squared_error()) << std::endl;
    }
}

int run_program(std::istream& in, std::ostream& out, std::ostream& err, const ProgramStart& start) {
    if (start.report) {
        err << origin_of(start) << std::endl;
    }
    warn_of_files(start, err);
    if (!start.loaded) {
        seed_random(start.seed);
        init_weights();
    }
    LearningCurve curve;
    TrainingRuns runs{err, start.report, start.curve_name.empty() ? nullptr : &curve};
    if (runs.curve != nullptr) {
        start_curve(curve);
    }

    // The middle begins: a signal from here on is noted and acted on.
    note_signals();
    int status = 0;
    if (start.batch) {
        train_batch(start, runs);
    } else {
        try {
            hold_dialogue(*in.rdbuf(), out, err, runs);
        } catch (const std::exception& failure) {
            // A read error: the dialogue ends there, and the weights are
            // saved as at the end of the input.
            err << "figurenet: the input could not be read: " << failure.what() << std::endl;
            status = 1;
        }
    }
    const Caught signal = let_in_signal();
    if (signal == Caught::interrupt) {
        err << "figurenet: interrupted; nothing was saved, " << display_name(start.save_name) << " is as it was"
            << std::endl;
        return status_after(signal);
    }
    if (!start.batch && !out && signal == Caught::nothing) {
        err << "figurenet: the dialogue could not be written to the output; it ended there" << std::endl;
        status = 1;
    }

    if (!save_files(start, curve, err)) {
        return 1;
    }
    if (signal != Caught::nothing) {
        err << "figurenet: " << (signal == Caught::hang_up ? "hung up" : "terminated")
            << "; the weights were saved to " << display_name(start.save_name) << std::endl;
        return status_after(signal);
    }
    return status;
}
