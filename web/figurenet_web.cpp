// The page's side of the program: one network and its patterns, set up from
// the page's settings by the console's own option reader and loader,
// trained a run at a time, and every text the page shows (the weight file,
// an answer, the pictures, the trace) made by the console's own code. The
// page does no arithmetic on the net: every number comes from here, with the
// console's bits.
//
// Strings cross as pointers into the module's memory. The page writes its
// UTF-8 text into memory from web_alloc and hands each text over as its
// place and its length, never as a zero-ended string: a NUL in pasted text
// is a byte like any other, for the readers to refuse as the console's
// readers refuse it in a file. Each answer comes back as a zero-ended
// string (none holds a NUL: the messages show one as \x00), valid until the
// next call.
#include <cstddef>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "console/options.h"
#include "console/start_files.h"
#include "formats/choices_text.h"
#include "formats/curve_file.h"
#include "formats/labelled_patterns.h"
#include "formats/network_picture.h"
#include "formats/number_text.h"
#include "formats/pattern_file.h"
#include "formats/run_report.h"
#include "formats/trace_file.h"
#include "formats/weight_file.h"
#include "network/net.h"
#include "training/training.h"
#include "training/training_runs.h"

#define WEB_EXPORT(name) extern "C" __attribute__((export_name(name)))

namespace {

struct Page {
    Network net = make_network(Shape{});
    PatternSet patterns = builtin_patterns();
    std::string patterns_name;  // the file they came from; "" for the built-in twenty
    PatternSet test;
    bool tested = false;
    std::string test_name;
    std::vector<std::string> labels;  // the class of each output, for labelled patterns; none otherwise
    TrainingSettings settings;
    std::uint32_t seed = 1;
    std::string origin;  // "seed 1" or "loaded result.txt", for the pictures' titles
    LearningCurve curve;
    PassOrder order;  // with a shuffle, the order of the last pass
    long long runs = 0;
    RunEnd end{};  // the last run's errors, the next run's start
    std::string answer;   // the last text handed back
    std::string problem;  // why the last figure had no answer
};

Page page;

const char* handed(std::string text) {
    page.answer = std::move(text);
    return page.answer.c_str();
}

bool never_stop() { return false; }


// A text the page handed over: `size` bytes at `at`, a NUL among them kept.
std::string text_at(const char* at, std::size_t size) { return {at, size}; }

bool ends_word(int c) { return c == std::char_traits<char>::eof() || is_whitespace(c); }

// The curve from the net as it is now. The console offers the curve a
// point at the end of every pass; a pass of the built-in twenty takes
// microseconds, and each point measures the error over every pattern, so the
// page keeps every few-th point: the largest stride up to a fiftieth of the
// points a run offers that divides them, so that the end of every run is
// kept (fifty to a run at least, every one where no such stride is above 1).
// Each point it keeps is the console's point at that step, bit for bit.
void restart_curve() {
    start_curve(page.curve, page.net, page.patterns, page.settings.steps, page.tested ? &page.test : nullptr);
    const auto count = static_cast<long long>(pattern_count(page.patterns));
    const long long offered = (page.settings.steps + count - 1) / count;  // the last pass may be short
    page.curve.stride = 1;
    for (long long stride = offered / 50; stride > 1; --stride) {
        if (offered % stride == 0) {
            page.curve.stride = stride;
            break;
        }
    }
}

// Sets up `fresh` from the page's settings: `arguments` holds the console's
// options, one a line (--shape, --seed, --rate, --steps); `patterns` and
// `test` are the text of a patterns file, or empty for the built-in twenty
// and no held-out set, and their names are the files they came from, for
// the messages. With `weights`, a weight file's text, the net is that one,
// shape and all, as --load takes it. Returns "" or the message the console
// would give, after "figurenet: ".
std::string set_up(const std::string& arguments, const std::string* weights, const std::string& weights_name,
                   const std::string& patterns, const std::string& patterns_name, const std::string& test,
                   const std::string& test_name, Page& fresh) {
    std::vector<std::string> words;
    std::istringstream lines(arguments);
    for (std::string line; std::getline(lines, line);) {
        words.push_back(line);
    }
    Options options;
    std::string problem;
    if (!parse_options(words, options, problem)) {
        return problem;
    }
    // The texts stand for the files the console's options would name.
    if (weights != nullptr) {
        options.load_name = weights_name;
    }
    if (!patterns.empty()) {
        options.patterns_name = patterns_name;
    }
    if (!test.empty()) {
        options.test_name = test_name;
    }
    const FileSource texts = [&](StartFile kind, const std::string&, const ReadFile& read, std::string& why) {
        std::stringbuf in(kind == StartFile::weights ? *weights : kind == StartFile::patterns ? patterns : test);
        return read(in, why);
    };
    StartFiles files;
    std::vector<std::string> warnings;  // the page trains on such patterns as given, unwarned
    problem = load_start_files(options, texts, files, warnings, options.seeded ? options.seed : 1);
    if (!problem.empty()) {
        return problem;
    }
    fresh.net = std::move(files.network);
    fresh.patterns = std::move(files.patterns);
    fresh.patterns_name = options.patterns_name;
    fresh.test = std::move(files.test_patterns);
    fresh.tested = !options.test_name.empty();
    fresh.test_name = options.test_name;
    fresh.labels = std::move(files.labels);
    fresh.seed = options.seeded ? options.seed : 1;
    fresh.origin = weights != nullptr ? "loaded " + display_name(weights_name) : "seed " + std::to_string(fresh.seed);
    // A loaded net that shuffles names the seed of its order, as the console's report does.
    if (weights != nullptr && fresh.net.choices.shuffle) {
        fresh.origin += ", seed " + std::to_string(fresh.seed);
    }
    if (!patterns_fit(fresh.patterns, fresh.net.shape)) {
        return "nothing to train on: " + misfit_text(fresh.patterns, fresh.net.shape);
    }
    fresh.settings.rate = options.rate;
    fresh.settings.steps =
        options.steps_per_pass ? static_cast<long long>(pattern_count(fresh.patterns)) : options.steps;
    return "";
}

}  // namespace

// Room for a text of `size` bytes; a byte more, so that an empty text has a
// place too.
WEB_EXPORT("web_alloc") char* web_alloc(std::size_t size) { return static_cast<char*>(std::malloc(size + 1)); }

WEB_EXPORT("web_free") void web_free(char* text) { std::free(text); }

// A new net from the settings (see set_up), its weights from the seed; each
// text is its place and its length. Returns "" or the message; after a
// message the page is as it was.
WEB_EXPORT("web_start")
const char* web_start(const char* arguments, std::size_t arguments_size, const char* patterns,
                      std::size_t patterns_size, const char* patterns_name, std::size_t patterns_name_size,
                      const char* test, std::size_t test_size, const char* test_name, std::size_t test_name_size) {
    Page fresh;
    const std::string problem =
        set_up(text_at(arguments, arguments_size), nullptr, "", text_at(patterns, patterns_size),
               text_at(patterns_name, patterns_name_size), text_at(test, test_size),
               text_at(test_name, test_name_size), fresh);
    if (!problem.empty()) {
        return handed(problem);
    }
    page = std::move(fresh);
    seed_random(page.seed);
    init_weights(page.net);
    restart_curve();
    return handed("");
}

// The net of a weight file's text (named `name` in a message), shape and
// all, with the settings (see set_up: --rate, --steps and the patterns; no
// --shape or --seed), as `figurenet --load` takes it; the runs and the
// curve start again from there; each text is its place and its length, as
// for web_start. Returns "" or the message; after a message the page is as
// it was.
WEB_EXPORT("web_load")
const char* web_load(const char* weights, std::size_t weights_size, const char* name, std::size_t name_size,
                     const char* arguments, std::size_t arguments_size, const char* patterns,
                     std::size_t patterns_size, const char* patterns_name, std::size_t patterns_name_size,
                     const char* test, std::size_t test_size, const char* test_name, std::size_t test_name_size) {
    Page fresh;
    const std::string file = text_at(weights, weights_size);
    const std::string problem =
        set_up(text_at(arguments, arguments_size), &file, text_at(name, name_size),
               text_at(patterns, patterns_size), text_at(patterns_name, patterns_name_size),
               text_at(test, test_size), text_at(test_name, test_name_size), fresh);
    if (!problem.empty()) {
        return handed(problem);
    }
    page = std::move(fresh);
    if (page.net.choices.shuffle) {
        seed_random(page.seed);  // the order's seed alone: the weights are loaded
    }
    restart_curve();
    return handed("");
}

// The net's shape, as --shape gives it.
WEB_EXPORT("web_shape") const char* web_shape() { return handed(shape_text(page.net.shape)); }

// One training run; returns its report line, the console's, with the
// held-out patterns' error where there are any.
WEB_EXPORT("web_train") const char* web_train() {
    TrainingRuns runs{page.net, page.patterns, page.settings, true, &page.curve, page.tested ? &page.test : nullptr};
    runs.done = page.runs;
    runs.end = page.end;
    runs.order = std::move(page.order);
    train_one_run(runs);
    page.runs = runs.done;
    page.end = runs.end;
    page.order = std::move(runs.order);
    ReportTexts texts;  // one run a call: nothing kept from the last
    return handed(run_report_line(runs, texts));
}

// The weight file, in the --exact form or with six digits.
WEB_EXPORT("web_weight_file") const char* web_weight_file(int exact) {
    return handed(weight_file_text(page.net, exact != 0 ? EXACT_DIGITS : 6, &page.labels));
}

// The outputs for a figure (its values between blanks, `size` bytes at
// `figure`), one a line as the dialogue writes them, after the predicted
// label for a net of labels; or "" where the figure
// cannot be read, with the message in web_problem.
WEB_EXPORT("web_answer") const char* web_answer(const char* figure, std::size_t size) {
    std::stringbuf in(text_at(figure, size));
    const int inputs = input_count(page.net.shape);
    std::vector<double> values(static_cast<std::size_t>(inputs));
    for (int k = 0; k < inputs; ++k) {
        std::string text;
        const NumberRead result = read_number(in, values[static_cast<std::size_t>(k)], text);
        if (result == NumberRead::end_of_input) {
            page.problem = "the figure has " + counted(k, "value", "values") + ", but the net " +
                           shape_text(page.net.shape) + " takes " + counted(inputs, "value", "values");
            return handed("");
        }
        if (result != NumberRead::value) {
            // Quoted to the end of its word, as the dialogue quotes it.
            page.problem = "value " + std::to_string(k + 1) + " of the figure could not be read: " +
                           unreadable_value(in, text, result, ends_word);
            return handed("");
        }
    }
    double extra = 0.0;
    std::string text;
    if (read_number(in, extra, text) != NumberRead::end_of_input) {
        page.problem = "the figure has more values than the " + counted(inputs, "input", "inputs") + " of the net " +
                       shape_text(page.net.shape);
        return handed("");
    }
    std::vector<double> outputs(static_cast<std::size_t>(output_count(page.net.shape)));
    answer_figure(page.net, values.data(), outputs.data());
    std::string answer;
    if (!page.labels.empty()) {
        // The predicted class first, as the dialogue answers.
        const int predicted = predicted_class(output_units(page.net), output_count(page.net.shape));
        answer += label_field(page.labels[static_cast<std::size_t>(predicted)]) + "\n";
    }
    for (const double output : outputs) {
        answer += format_number(output) + "\n";
    }
    return handed(answer);
}

// A value as the console's messages quote an option's value (`size` bytes
// at `value`), for the page's own messages on its settings.
WEB_EXPORT("web_quoted") const char* web_quoted(const char* value, std::size_t size) {
    return handed(quote_name(text_at(value, size)));
}

// Why the last figure could not be answered.
WEB_EXPORT("web_problem") const char* web_problem() { return page.problem.c_str(); }

// The picture of the network.
WEB_EXPORT("web_picture") const char* web_picture() {
    std::string svg;
    network_picture_text(page.net, &page.patterns,
                         "figurenet " + shape_text(page.net.shape) + choices_part(page.net.choices) + ", " +
                             page.origin +
                             ", after " + std::to_string(page.runs) + " training runs",
                         never_stop, svg);
    return handed(svg);
}

// The learning curve's picture.
WEB_EXPORT("web_curve") const char* web_curve() {
    return handed(curve_svg(page.curve, page.origin + choices_part(page.net.choices),
                            pattern_count(page.patterns),
                            page.patterns_name, page.test_name));
}

// The learning curve's points, as --curve writes them in CSV (17 digits).
WEB_EXPORT("web_curve_csv") const char* web_curve_csv() { return handed(curve_csv(page.curve, EXACT_DIGITS)); }

// The trace of the next step, on a copy: the net is not changed.
WEB_EXPORT("web_trace") const char* web_trace() {
    // A trace holds some 400 bytes a weight: as at the console, none for the
    // largest nets.
    if (page.net.weights.size() > TRACE_WEIGHT_LIMIT) {
        return handed("No trace: the net " + shape_text(page.net.shape) + " has " +
                      std::to_string(page.net.weights.size()) + " weights, more than the " +
                      std::to_string(TRACE_WEIGHT_LIMIT) + " a trace takes.\n");
    }
    Network copy = page.net;
    const std::size_t count = pattern_count(page.patterns);
    const std::size_t first = page.net.choices.shuffle ? next_first_pattern(page.order, count) : 0;
    const auto width = static_cast<std::size_t>(page.patterns.input_count + page.patterns.output_count);
    return handed(traced_step(copy, page.patterns.values.data() + first * width, first + 1, count,
                              page.settings.rate));
}
