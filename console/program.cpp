#include "console/program.h"

#include <chrono>
#include <exception>
#include <string>
#include <vector>

#include "console/dialogue.h"
#include "console/progress.h"
#include "formats/choices_text.h"
#include "formats/curve_file.h"
#include "formats/labelled_patterns.h"
#include "formats/network_picture.h"
#include "formats/number_text.h"
#include "formats/pattern_file.h"
#include "formats/run_report.h"
#include "formats/weight_file.h"
#include "platform/save.h"
#include "platform/signals.h"
#include "formats/trace_file.h"

namespace {

bool loaded(const ProgramStart& start) { return !start.options.load_name.empty(); }
bool tested(const ProgramStart& start) { return !start.options.test_name.empty() || start.options.hold_out_given; }
bool querying(const ProgramStart& start) { return !start.options.query_name.empty(); }

std::string save_name(const ProgramStart& start) {
    return start.options.save_name.empty() ? WEIGHT_FILE_NAME : start.options.save_name;
}

TrainingSettings settings_of(const ProgramStart& start) {
    TrainingSettings settings;
    settings.rate = start.options.rate;
    settings.steps = start.options.steps;
    return settings;
}

// Where the weights came from, as the report and the picture name it; a
// loaded net that shuffles its patterns names the seed of their order too.
std::string origin_of(const ProgramStart& start) {
    std::string seed = "seed " + std::to_string(start.seed);
    if (!loaded(start)) {
        return seed;
    }
    const std::string file = "loaded " + display_name(start.options.load_name);
    return start.files.network.choices.shuffle ? file + ", " + seed : file;
}


constexpr int USAGE_ERROR = 2;

std::string counted_runs(long long runs) { return counted(runs, "training run", "training runs"); }

// One file the program saves at its end.
enum class Content { weights, curve, trace, picture };
struct Output {
    Content content;
    const char* what;  // "the weights", as messages name it
    std::string name;
    bool named;        // on the command line, not a default
};

// "the weights were", "the trace was": an output named as the subject of a
// message, with its verb.
std::string with_verb(const Output& output) {
    return std::string(output.what) + (output.content == Content::weights ? " were" : " was");
}

std::vector<Output> outputs_of(const ProgramStart& start) {
    // Answers alone save nothing.
    if (querying(start) && !start.options.unattended) {
        return {};
    }
    std::vector<Output> outputs{{Content::weights, "the weights", save_name(start), !start.options.save_name.empty()}};
    if (!start.options.curve_name.empty()) {
        outputs.push_back({Content::curve, "the learning curve", start.options.curve_name, true});
    }
    if (!start.options.trace_name.empty()) {
        outputs.push_back({Content::trace, "the trace", start.options.trace_name, true});
    }
    if (!start.options.draw_name.empty()) {
        outputs.push_back({Content::picture, "the picture of the network", start.options.draw_name, true});
    }
    return outputs;
}

// The refusals that come before anything happens: two outputs that are one
// file, a name given that can never be saved to, and, unattended, any file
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
        // Replaced, the file would take the program's own later writes no
        // more: they would go on into the file it replaced.
        StandardStream standard = StandardStream::output;
        std::string ignored;
        if (output.named && save_target(output.name.c_str(), ignored) == SaveTarget::file &&
            names_standard_stream(output.name.c_str(), standard)) {
            err << "figurenet: " << output.what << " and "
                << (standard == StandardStream::output ? "the standard output" : "the standard error")
                << " would be one file: " << quote_name(output.name)
                << "\nTry 'figurenet --help' for the options." << std::endl;
            return USAGE_ERROR;
        }
    }
    for (const Output& output : outputs) {
        std::string reason;
        const bool never = save_target(output.name.c_str(), reason) == SaveTarget::refused;
        const bool unattended = start.options.unattended;
        if ((never && output.named) || (unattended && !file_can_be_saved(output.name.c_str(), reason))) {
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

// The training runs' stop check: a signal waits.
bool signal_waits() { return let_in_signal() != Caught::nothing; }

// The trace of the first step of a run over `patterns`, on pattern
// `pattern`, taken on `copy`.
std::string first_step_trace(Network& copy, const PatternSet& patterns, std::size_t pattern, double rate) {
    const std::size_t width =
        static_cast<std::size_t>(patterns.input_count) + static_cast<std::size_t>(patterns.output_count);
    return traced_step(copy, patterns.values.data() + pattern * width, pattern + 1, pattern_count(patterns), rate);
}

// A look for a signal costs system calls and a clock reading none, so
// after a run the program looks only once this long has passed since the
// last look: short runs then cost no system call, and a signal is still
// obeyed within milliseconds. A long run looks within itself.
constexpr auto BETWEEN_LOOKS = std::chrono::milliseconds(2);

// The report's lines wait in the error stream's buffer (or until it fills)
// for this long after the last write: many short runs then take few
// writes, and a person watching still sees each line at once, by eye.
constexpr auto REPORT_WAIT = std::chrono::milliseconds(100);

// Even the clock costs as much as a tiny run: after runs it is read only
// once they have made this many weight updates since the last reading, a
// fraction of a millisecond's work.
constexpr long long UPDATES_BETWEEN_CLOCKS = 1LL << 16;

// The unattended training runs, ended early by a signal, or by reaching the
// target error where one is given.
void train_unattended(const ProgramStart& start, ConsoleRuns& console) {
    const TrainingRuns& runs = console.runs;
    ProgressLine progress(console.err, start.options.training_runs, start.progress);
    bool reached_error = false;
    bool reached_test = false;
    auto last_look = std::chrono::steady_clock::now();
    auto last_write = last_look;
    const long long run_updates = start.options.steps * static_cast<long long>(runs.net.weights.size());
    long long updates = 0;
    for (long long k = 0; k < start.options.training_runs; ++k) {
        bool stopped = !train_at_console(console);
        updates += run_updates;
        if (stopped || updates >= UPDATES_BETWEEN_CLOCKS) {
            updates = 0;
            const auto now = std::chrono::steady_clock::now();
            if (now - last_write >= REPORT_WAIT) {
                last_write = now;
                console.err.flush();
            }
            if (!stopped && now - last_look >= BETWEEN_LOOKS) {
                last_look = now;
                stopped = let_in_signal() != Caught::nothing;
            }
        }
        if (stopped) {
            progress.clear();
            return;
        }
        progress.update(k + 1);
        reached_error = reached_error || (start.options.until_given && runs.end.error <= start.options.until);
        reached_test = reached_test ||
                       (start.options.until_test_given && runs.end.test_error <= start.options.until_test);
        if (reached_error || reached_test) {
            break;
        }
    }
    progress.clear();
    // A line for each target: reached in the last run, or not in any.
    const auto tell = [&](const char* what, double target, bool reached) {
        console.err << what << format_number(target)
                    << (reached ? " reached in training run " + std::to_string(runs.done)
                                : " not reached in " + counted_runs(runs.done))
                    << std::endl;
    };
    if (start.options.until_given) {
        tell("target mean squared error ", start.options.until, reached_error);
    }
    if (start.options.until_test_given) {
        tell("target held-out mean squared error ", start.options.until_test, reached_test);
    }
}

// Saves one file, with a message if that fails (`what` is its subject and
// verb: "the weights were"); whether it stands there.
bool save_one(const char* what, const std::string& name, const TextSource& text, std::ostream& err,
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

// The text of the trace when no step was taken.
const char* const NO_TRACE = "# no training step was taken, so there is none to trace\n";

// The picture's title: the shape, where the weights came from, the
// patterns and the runs.
std::string picture_title(const ProgramStart& start, long long runs) {
    const Options& options = start.options;
    return "figurenet " + shape_text(start.files.network.shape) + choices_part(start.files.network.choices) +
           ", " + origin_of(start) +
           (options.patterns_name.empty() ? std::string() : ", " + display_name(options.patterns_name)) + ", after " +
           counted_runs(runs);
}

// Saves each output in turn, the weights first; false after a message if
// any fails. `saved` says which stand. An interrupt that comes meanwhile
// stops what is not yet in place; a hang-up or a termination asks for the
// saving, which goes on.
bool save_files(const ProgramStart& start, Network& net, const LearningCurve& curve, const std::string& trace,
                long long runs, std::ostream& out, std::ostream& err, std::vector<bool>& saved) {
    const Options& options = start.options;
    const StartFiles& files = start.files;
    const std::vector<Output> outputs = outputs_of(start);
    saved.assign(outputs.size(), false);
    bool whole = true;
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        const Output& output = outputs[k];
        // What the program wrote before goes first, where the file is
        // standard output or standard error itself.
        out.flush();
        err.flush();
        // The weights are written as they are formatted, a slice at a time;
        // the other files are made whole first.
        std::string text;
        TextSource source = in_one_slice(text);
        switch (output.content) {
        case Content::weights: {
            const int digits = options.exact ? EXACT_DIGITS : 6;
            source = [&net, digits, &files]() -> TextSlices { return WeightFileSlices(net, digits, &files.labels); };
            break;
        }
        case Content::curve:
            if (!curve_file_text(curve, options.curve_name, origin_of(start) + choices_part(files.network.choices),
                                 pattern_count(files.patterns),
                                 options.exact ? EXACT_DIGITS : 6, interrupt_caught, text, options.patterns_name,
                                 tested(start) ? options.test_name : std::string())) {
                return false;
            }
            break;
        case Content::trace:
            text = trace.empty() ? NO_TRACE : trace;
            break;
        case Content::picture:
            if (!network_picture_text(net, patterns_fit(files.patterns, net.shape) ? &files.patterns : nullptr,
                                      picture_title(start, runs), interrupt_caught, text)) {
                return false;
            }
            break;
        }
        saved[k] = save_one(with_verb(output).c_str(), output.name, source, err, whole);
    }
    return whole;
}

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t k = 0; k < items.size(); ++k) {
        text += (k == 0 ? "" : k + 1 == items.size() ? " and " : ", ") + items[k];
    }
    return text;
}

// The end of a closing line: which files were saved, each named.
std::string saved_text(const ProgramStart& start, const std::vector<bool>& saved) {
    const std::vector<Output> outputs = outputs_of(start);
    std::vector<std::string> saved_parts;
    std::vector<std::string> unsaved_subjects;
    std::vector<std::string> unsaved_names;
    bool plural = false;  // of what was not saved: the weights, or two or more
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        const std::string name = display_name(outputs[k].name);
        if (k < saved.size() && saved[k]) {
            saved_parts.push_back(saved_parts.empty() ? with_verb(outputs[k]) + " saved to " + name
                                                      : std::string(outputs[k].what) + " to " + name);
        } else {
            unsaved_subjects.emplace_back(outputs[k].what);
            unsaved_names.push_back(name);
            plural = plural || outputs[k].content == Content::weights;
        }
    }
    if (outputs.empty()) {
        return "nothing was to be saved";
    }
    const bool one = unsaved_names.size() == 1;
    const std::string as_it_was = listed(unsaved_names) + (one ? " is as it was" : " are as they were");
    if (saved_parts.empty()) {
        return "nothing was saved, " + as_it_was;
    }
    if (unsaved_names.empty()) {
        return listed(saved_parts);
    }
    return listed(saved_parts) + "; " + listed(unsaved_subjects) + (plural || !one ? " were not, " : " was not, ") +
           as_it_was;
}

// How much work answering does between looks for a signal: weights used,
// a few milliseconds of forward passes.
constexpr std::size_t WEIGHT_USES_BETWEEN_LOOKS = std::size_t{1} << 22;

// The answer to each query on `out`: its outputs, then where it has
// targets the sum of its squared errors, separated by commas. For a scaled
// net the queries are on its scale already: the outputs are written in the
// targets' units, the errors are of the scaled values, as all errors are.
// False when `out` failed or a signal came.
bool answer_queries(const QuerySet& queries, Network& net, int digits, const std::vector<std::string>& labels,
                    std::ostream& out) {
    const int in = queries.input_count;
    const int out_count = queries.output_count;
    const auto width = static_cast<std::size_t>(in) + static_cast<std::size_t>(out_count);
    std::string line;
    std::size_t uses = 0;  // weights used since the last look for a signal
    for (std::size_t k = 0; k < queries.targeted.size(); ++k) {
        const double* const row = queries.values.data() + k * width;
        forward_pass(net, row);
        const double* const answer = output_units(net);
        line.clear();
        if (!labels.empty()) {
            // The class first, as the patterns file names it.
            line += label_field(labels[static_cast<std::size_t>(predicted_class(answer, out_count))]) + ",";
        }
        double sum = 0.0;
        for (int i = 0; i < out_count; ++i) {
            const std::size_t column = static_cast<std::size_t>(in) + static_cast<std::size_t>(i);
            const double shown = is_scaled(net.scaling) ? unscaled_value(net.scaling, column, answer[i]) : answer[i];
            line += (i == 0 ? "" : ",") + format_number(shown, digits);
            const double error = row[in + i] - answer[i];
            sum = sum + error * error;
        }
        if (queries.targeted[k] != 0) {
            line += "," + format_number(sum, digits);
        }
        out << line << '\n';
        if (!out) {
            return false;
        }
        // A look for a signal after every few thousand figures, or fewer
        // where each takes long: after about a few milliseconds' work.
        uses += net.weights.size();
        if (k % 4096 == 4095 || uses >= WEIGHT_USES_BETWEEN_LOOKS) {
            uses = 0;
            if (let_in_signal() != Caught::nothing) {
                return false;
            }
        }
    }
    out << std::flush;
    return static_cast<bool>(out);
}

// The confusion matrix of the held-out patterns, or of the training
// patterns without them, on `err`.
void report_classes(const ProgramStart& start, Network& net, std::ostream& err) {
    const bool held_out = tested(start);
    const PatternSet& set = held_out ? start.files.test_patterns : start.files.patterns;
    if (!patterns_fit(set, net.shape) || set.labels.empty()) {
        return;
    }
    ClassCounts counts;
    double error = 0.0;
    if (measure_classes(net, set, signal_waits, error, counts)) {
        err << confusion_text(counts, start.files.labels, held_out ? "held-out patterns" : "training patterns");
    }
}

const char* signal_words(Caught signal) {
    return signal == Caught::interrupt ? "interrupted" : signal == Caught::hang_up ? "hung up" : "terminated";
}

}  // namespace

int run_program(std::istream& in, std::ostream& out, std::ostream& err, const ProgramStart& start) {
    const Options& options = start.options;
    const StartFiles& files = start.files;
    if (const int refused = refuse_outputs(start, err)) {
        return refused;
    }
    const bool fit = patterns_fit(files.patterns, files.network.shape);
    // Training runs, or a curve, with nothing to learn from would only lose
    // time; --train 0 trains nothing and only saves the starting weights.
    if (!fit && ((options.unattended && options.training_runs > 0) || !options.curve_name.empty())) {
        err << "figurenet: nothing to train on: " << misfit_text(files.patterns, files.network.shape) << MISFIT_HINT
            << std::endl;
        return USAGE_ERROR;
    }
    if (options.report) {
        err << origin_of(start) << std::endl;
        if (options.hold_out_given) {
            err << "held out " << files.held_out << " of the "
                << pattern_count(files.patterns) + files.held_out << " patterns, chosen by seed " << start.seed
                << std::endl;
        }
    }
    if (!options.unattended) {
        warn_of_files(start, err);
    }
    Network net = files.network;
    if (!loaded(start)) {
        seed_random(start.seed);
        init_weights(net);
    } else if (net.choices.shuffle) {
        // The loaded weights are not drawn: the seed gives the order alone.
        seed_random(start.seed);
    }
    LearningCurve curve;
    std::string trace;
    ConsoleRuns console{err, {net, files.patterns, settings_of(start), options.report,
                              options.curve_name.empty() ? nullptr : &curve}};
    TrainingRuns& runs = console.runs;
    runs.settings.stop = signal_waits;
    runs.test = tested(start) ? &files.test_patterns : nullptr;
    runs.trace = options.trace_name.empty() ? nullptr : &trace;
    runs.trace_step = first_step_trace;
    runs.measure_end = options.until_given;
    runs.measure_test_end = options.until_test_given;
    runs.keep_best = options.keep_best;
    console.report_waits = options.unattended;
    console.labels = &files.labels;
    if (runs.curve != nullptr) {
        start_curve(curve, net, files.patterns, options.steps, tested(start) ? &files.test_patterns : nullptr);
    }

    // The middle begins: a signal from here on is noted and acted on.
    note_signals();
    int status = 0;
    if (options.unattended) {
        train_unattended(start, console);
    } else if (!querying(start)) {
        try {
            hold_dialogue(*in.rdbuf(), out, err, console);
        } catch (const std::exception& failure) {
            // A read error: the dialogue ends there, and the weights are
            // saved as at the end of the input.
            err << "figurenet: the input could not be read: " << failure.what() << std::endl;
            status = 1;
        }
    }
    // The net of the lowest held-out error is the one that goes on: saved,
    // drawn and asked.
    if (options.keep_best && runs.best_run > 0) {
        if (options.report) {
            err << "lowest held-out mean squared error " << format_number(runs.best_error) << " after training run "
                << runs.best_run << "; that run's net is kept" << std::endl;
        }
        net = runs.best;
    }
    if (options.report && !files.labels.empty()) {
        report_classes(start, net, err);
    }
    std::vector<bool> saved;
    Caught signal = let_in_signal();
    if (signal != Caught::interrupt) {
        if (!options.unattended && !querying(start) && !out && signal == Caught::nothing) {
            err << "figurenet: the dialogue could not be written to the output; it ended there" << std::endl;
            status = 1;
        }
        if (!save_files(start, net, curve, trace, runs.done, out, err, saved)) {
            status = 1;
        }
        // Once more: a signal that came while the files were saved, or after.
        signal = let_in_signal();
    }
    if (signal == Caught::nothing && querying(start)) {
        const bool answered = answer_queries(files.queries, net, options.exact ? EXACT_DIGITS : 6, files.labels, out);
        signal = let_in_signal();
        if (!answered && signal == Caught::nothing) {
            err << "figurenet: the answers could not be written to the output" << std::endl;
            status = 1;
        }
    }
    // The last look, with everything but the closing line written: a signal
    // that comes now is said with what was saved, and none after it changes
    // the status that the line explains.
    out.flush();
    signal = settle_signals();
    if (signal != Caught::nothing) {
        err << "figurenet: " << signal_words(signal) << "; " << saved_text(start, saved) << std::endl;
        return status_after(signal);
    }
    return status;
}

bool train_at_console(ConsoleRuns& console) {
    TrainingRuns& runs = console.runs;
    if (!patterns_fit(runs.patterns, runs.net.shape)) {
        console.err << "figurenet: nothing to learn from: " << misfit_text(runs.patterns, runs.net.shape)
                    << MISFIT_HINT << std::endl;
        return true;
    }
    if (!train_one_run(runs)) {
        return false;
    }
    if (runs.report) {
        console.err << run_report_line(runs, console.texts) << '\n';
        if (!console.report_waits) {
            console.err.flush();
        }
    }
    return true;
}
