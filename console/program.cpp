#include "console/program.h"

#include <exception>
#include <string>
#include <vector>

#include "console/dialogue.h"
#include "console/progress.h"
#include "formats/curve_file.h"
#include "formats/number_text.h"
#include "platform/save.h"
#include "platform/signals.h"

namespace {

// Where the weights came from, as the report and the picture name it.
std::string origin_of(const ProgramStart& start) {
    return start.loaded ? "loaded " + display_name(start.loaded_name) : "seed " + std::to_string(start.seed);
}

constexpr int USAGE_ERROR = 2;

// One file the program saves at its end.
struct Output {
    const char* what;  // "the weights", as messages name it
    const std::string& name;
    bool named;        // on the command line, not a default
};

std::vector<Output> outputs_of(const ProgramStart& start) {
    std::vector<Output> outputs{{"the weights", start.save_name, start.save_named}};
    if (!start.curve_name.empty()) {
        outputs.push_back({"the learning curve", start.curve_name, true});
    }
    return outputs;
}

// The refusals that come before anything happens: two outputs that are one
// file, a name given that can never be saved to, and in a batch any file
// that cannot be saved now, so that nobody trains for hours to lose the
// result. 0, or the status after a message.
int refuse_outputs(const ProgramStart& start, std::ostream& err) {
    const std::vector<Output> outputs = outputs_of(start);
    for (std::size_t one = 0; one < outputs.size(); ++one) {
        for (std::size_t other = one + 1; other < outputs.size(); ++other) {
            if (names_one_file(outputs[one].name.c_str(), outputs[other].name.c_str())) {
                err << "figurenet: " << outputs[one].what << " and " << outputs[other].what
                    << " would be saved to one file: " << quote_name(outputs[one].name) << " and "
                    << quote_name(outputs[other].name) << "\nTry 'figurenet --help' for the options." << std::endl;
                return USAGE_ERROR;
            }
        }
    }
    for (const Output& output : outputs) {
        std::string reason;
        const bool never = save_target(output.name.c_str(), reason) == SaveTarget::refused;
        if ((never && output.named) || (start.batch && !file_can_be_saved(output.name.c_str(), reason))) {
            err << "figurenet: " << output.what << " cannot be saved to " << display_name(output.name) << ": "
                << reason << std::endl;
            return USAGE_ERROR;
        }
    }
    return 0;
}

// A warning for each file that could not be saved now, so that nobody
// holds a dialogue for an hour to lose the weights at the end.
void warn_of_files(const ProgramStart& start, std::ostream& err) {
    for (const Output& output : outputs_of(start)) {
        std::string reason;
        if (!file_can_be_saved(output.name.c_str(), reason)) {
            err << "figurenet: warning: " << output.what << " will not be saved to " << display_name(output.name)
                << " unless this is mended: " << reason << std::endl;
        }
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

// Why patterns do not fit a net, and what mends it.
std::string counted(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string misfit_text(const PatternSet& patterns, const Shape& shape) {
    return "the patterns have " + counted(patterns.input_count, "input", "inputs") + " and " +
           counted(patterns.output_count, "target", "targets") + ", but the net " + shape_text(shape) + " has " +
           counted(input_count(shape), "input", "inputs") + " and " + counted(output_count(shape), "output", "outputs") +
           "; --patterns FILE gives patterns of the net's shape";
}

// What was saved: each file named.
struct SavedFiles {
    bool weights = false;
    bool curve = false;
};

// Saves one file, with a message if that fails (`what` is its subject and
// verb: "the weights were"); whether it stands there.
bool save_one(const char* what, const std::string& name, const std::string& text, std::ostream& err,
              bool& whole) {
    std::string reason;
    switch (save_file(name.c_str(), text, reason)) {
    case Saved::yes:
        return true;
    case Saved::not_durable:
        err << "figurenet: " << what << " saved to " << display_name(name) << ", but " << reason << std::endl;
        whole = false;
        return true;
    case Saved::failed:
        err << "figurenet: " << what << " not saved to " << display_name(name) << ": " << reason << std::endl;
        break;
    case Saved::stopped:
        break;
    }
    whole = false;
    return false;
}

// Saves the weights, then the curve; false after a message if either fails.
// An interrupt that comes meanwhile stops what is not yet in place; a
// hang-up or a termination asks for the saving, which goes on.
bool save_files(const ProgramStart& start, const Network& net, const LearningCurve& curve, std::ostream& err,
                SavedFiles& saved) {
    bool whole = true;
    saved.weights = save_one("the weights were", start.save_name,
                             weight_file_text(net, start.exact ? EXACT_DIGITS : 6), err, whole);
    if (start.curve_name.empty()) {
        return whole;
    }
    std::string text;
    if (!curve_file_text(curve, start.curve_name, origin_of(start), pattern_count(start.patterns), start.exact ? EXACT_DIGITS : 6,
                         interrupt_caught, text, start.patterns_name, start.tested ? start.test_name : std::string())) {
        return false;
    }
    saved.curve = save_one("the learning curve was", start.curve_name, text, err, whole);
    return whole;
}

// The end of a closing line: which files were saved, each named.
std::string saved_text(const ProgramStart& start, const SavedFiles& saved) {
    const std::string weights = display_name(start.save_name);
    if (start.curve_name.empty()) {
        return saved.weights ? "the weights were saved to " + weights : "nothing was saved, " + weights + " is as it was";
    }
    const std::string curve = display_name(start.curve_name);
    if (saved.weights && saved.curve) {
        return "the weights were saved to " + weights + " and the learning curve to " + curve;
    }
    if (saved.weights) {
        return "the weights were saved to " + weights + "; the learning curve was not, " + curve + " is as it was";
    }
    if (saved.curve) {
        return "the learning curve was saved to " + curve + "; the weights were not, " + weights + " is as it was";
    }
    return "nothing was saved, " + weights + " and " + curve + " are as they were";
}

const char* signal_words(Caught signal) {
    return signal == Caught::interrupt ? "interrupted" : signal == Caught::hang_up ? "hung up" : "terminated";
}

}  // namespace

void train_one_run(TrainingRuns& runs) {
    if (!patterns_fit(runs.patterns, runs.net.shape)) {
        runs.err << "figurenet: nothing to learn from: " << misfit_text(runs.patterns, runs.net.shape) << std::endl;
        return;
    }
    const double before = runs.report ? mean_squared_error(runs.net, runs.patterns) : 0.0;
    TrainingSettings settings = runs.settings;
    // A long run gives way to a signal: the weights stay as the run left
    // them, and the program goes on as after any run that a signal follows.
    settings.stop = [] { return let_in_signal() != Caught::nothing; };
    if (!run_training(runs.net, runs.patterns, settings, runs.curve)) {
        return;
    }
    ++runs.done;
    if (runs.report) {
        runs.err << "training run " << runs.done << ": mean squared error " << format_number(before) << " -> "
                 << format_number(mean_squared_error(runs.net, runs.patterns)) << std::endl;
    }
}

int run_program(std::istream& in, std::ostream& out, std::ostream& err, const ProgramStart& start) {
    if (const int refused = refuse_outputs(start, err)) {
        return refused;
    }
    const bool fit = patterns_fit(start.patterns, start.network.shape);
    // Training runs, or a curve, with nothing to learn from would only lose
    // time; --train 0 trains nothing and only saves the starting weights.
    if (!fit && ((start.batch && start.training_runs > 0) || !start.curve_name.empty())) {
        err << "figurenet: nothing to train on: " << misfit_text(start.patterns, start.network.shape) << std::endl;
        return USAGE_ERROR;
    }
    if (start.report) {
        err << origin_of(start) << std::endl;
    }
    if (!start.batch) {
        warn_of_files(start, err);
    }
    Network net = start.network;
    if (!start.loaded) {
        seed_random(start.seed);
        init_weights(net);
    }
    LearningCurve curve;
    TrainingRuns runs{err, net, start.patterns, start.settings, start.report,
                      start.curve_name.empty() ? nullptr : &curve};
    if (runs.curve != nullptr) {
        start_curve(curve, net, start.patterns, start.settings.steps, start.tested ? &start.test_patterns : nullptr);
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
    SavedFiles saved;
    Caught signal = let_in_signal();
    if (signal != Caught::interrupt) {
        if (!start.batch && !out && signal == Caught::nothing) {
            err << "figurenet: the dialogue could not be written to the output; it ended there" << std::endl;
            status = 1;
        }
        if (!save_files(start, net, curve, err, saved)) {
            status = 1;
        }
        // Once more: a signal that came while the files were saved, or after.
        signal = let_in_signal();
    }
    if (signal != Caught::nothing) {
        err << "figurenet: " << signal_words(signal) << "; " << saved_text(start, saved) << std::endl;
        return status_after(signal);
    }
    return status;
}
