#include "console/start_files.h"

#include <cmath>

#include "formats/choices_text.h"
#include "formats/number_text.h"
#include "formats/trace_file.h"
#include "formats/weight_file.h"

namespace {

// "" where the choices given on the command line agree with the loaded
// net's; else what differs, naming both.
std::string disagreement(const Options& options, const Network& net) {
    const Choices& file = net.choices;
    const Choices& given = options.choices;
    if (options.hidden_given && given.hidden != file.hidden) {
        return "--hidden-activation gives " + std::string(activation_name(given.hidden)) + ", but the net has " +
               activation_name(file.hidden) + " hidden units";
    }
    if (options.output_given && given.output != file.output) {
        return "--output-activation gives " + std::string(activation_name(given.output)) + ", but the net has " +
               activation_name(file.output) + " output units";
    }
    if (options.momentum_given && given.momentum != file.momentum) {
        return "--momentum gives " + momentum_text(given.momentum) + ", but the net was trained with momentum " +
               momentum_text(file.momentum);
    }
    if (options.shuffle_given && !file.shuffle) {
        return "--shuffle is given, but the net was trained on its patterns in file order";
    }
    return "";
}

// `problem` told for a loaded net, whose shape the weight file gives: the
// hint to choose another with --shape would mislead.
std::string with_shape_source(std::string problem, const Options& options) {
    const std::size_t at = problem.find(SHAPE_HINT);
    if (!options.load_name.empty() && at != std::string::npos) {
        problem.replace(at, std::string(SHAPE_HINT).size(),
                        " (the net has the shape of the weights in " + quote_name(options.load_name) +
                            ", which --load gives)");
    }
    return problem;
}

// A file of patterns as the loader names it: its kind, what its patterns
// are called, what is done with them, and whether a warning is said.
struct PatternsKind {
    StartFile kind;
    const char* noun;  // "held-out patterns"
    const char* use;   // "measured", as given
    bool warned;
};

// Reads the patterns file `name` for the net into `set`: "" or the message;
// a line in `warnings` for targets the outputs cannot reach. Labels are
// read as `labels` says.
std::string read_patterns(const FileSource& source, const PatternsKind& what, const std::string& name,
                          const Options& options, const Network& net, PatternSet& set,
                          std::vector<std::string>& warnings, const LabelRule& labels = {}) {
    std::string warning;
    std::string problem;
    // Scaled targets lie in 0..1, which every activation's outputs reach.
    const bool scaled = options.scale || is_scaled(net.scaling);
    const Activation reach = scaled ? Activation::linear : net.choices.output;
    const ReadFile read = [&](std::streambuf& file, std::string& why) {
        return read_pattern_file(file, net.shape, set, why, warning, reach, labels);
    };
    if (!source(what.kind, name, read, problem)) {
        return std::string("cannot read ") + what.noun + " from " + quote_name(name) + ": " +
               with_shape_source(problem, options);
    }
    if (!warning.empty() && what.warned) {
        warnings.push_back(std::string("warning: ") + what.noun + " from " + quote_name(name) + ", " + warning +
                           "; " + what.use + " as given (--scale maps every column to 0..1)");
    }
    return "";
}

// The figures of queries on the net's scale: the inputs of every one, the
// targets where it has them.
void scale_queries(QuerySet& queries, const Scaling& scaling) {
    const std::size_t width =
        static_cast<std::size_t>(queries.input_count) + static_cast<std::size_t>(queries.output_count);
    for (std::size_t row = 0; row < queries.targeted.size(); ++row) {
        const std::size_t columns = queries.targeted[row] != 0 ? width : static_cast<std::size_t>(queries.input_count);
        for (std::size_t k = 0; k < columns; ++k) {
            double& value = queries.values[row * width + k];
            value = scaled_value(scaling, k, value);
        }
    }
}

// "4-10-3": the shape with the inputs and outputs of labelled patterns.
std::string fitting_shape(Shape shape, const PatternSet& patterns) {
    shape.sizes[0] = patterns.input_count;
    shape.sizes[shape.layer_count - 1] = patterns.output_count;
    return shape_text(shape);
}

// "" where the labelled patterns of `noun` fit the net, whose labels are
// `labels` where it has any (the loaded net's); else the message.
std::string label_misfit(const Options& options, const Network& net, const std::vector<std::string>& labels,
                         const PatternSet& set, const char* noun) {
    if (!labels.empty() && set.labels != labels) {
        return std::string("the ") + noun + " have the labels " + labels_text(set.labels) + ", but the weights in " +
               quote_name(options.load_name) + " have the labels " + labels_text(labels);
    }
    if (patterns_fit(set, net.shape)) {
        return "";
    }
    const std::string fits = options.load_name.empty()
                                 ? "; --shape " + fitting_shape(net.shape, set) + " fits"
                                 : " (the net has the shape of the weights in " + quote_name(options.load_name) +
                                       ", which --load gives)";
    return std::string("the ") + noun + " have " + counted(set.input_count, "input", "inputs") + " and " +
           counted(set.output_count, "label", "labels") + " (" + labels_text(set.labels) + "), but the net " +
           shape_text(net.shape) + " has " + counted(input_count(net.shape), "input", "inputs") + " and " +
           counted(output_count(net.shape), "output", "outputs") + fits;
}

}  // namespace

std::string load_start_files(const Options& options, const FileSource& source, StartFiles& files,
                             std::vector<std::string>& warnings, std::uint32_t seed) {
    std::string problem;
    files.network = make_network(options.shaped ? options.shape : Shape{}, options.choices);
    Network& net = files.network;
    if (!options.load_name.empty()) {
        const ReadFile read = [&net, &files](std::streambuf& file, std::string& why) {
            return read_weight_file(file, net, why, &files.labels);
        };
        if (!source(StartFile::weights, options.load_name, read, problem)) {
            return "cannot load weights from " + quote_name(options.load_name) + ": " + problem;
        }
        if (options.shaped && net.shape != options.shape) {
            return "the weights in " + quote_name(options.load_name) + " are of the shape " + shape_text(net.shape) +
                   ", but --shape gives " + shape_text(options.shape);
        }
        const std::string differs = disagreement(options, net);
        if (!differs.empty()) {
            return "the weights in " + quote_name(options.load_name) + " do not fit the options: " + differs;
        }
    }
    if (!options.patterns_name.empty()) {
        // Warned of only where they are trained on: --print-patterns writes them as they are.
        problem = read_patterns(source, {StartFile::patterns, "patterns", "trained on", !options.print_patterns},
                                options.patterns_name, options, net, files.patterns, warnings,
                                {options.classes || !files.labels.empty(), nullptr});
        if (!problem.empty()) {
            return problem;
        }
        if (!files.patterns.labels.empty()) {
            problem = label_misfit(options, net, files.labels, files.patterns, "patterns");
            if (!problem.empty()) {
                return problem;
            }
            files.labels = files.patterns.labels;
        }
    }
    // A share held out, the nearest whole count of patterns, leaving one at
    // least in each set.
    if (options.hold_out_given) {
        const std::size_t n = pattern_count(files.patterns);
        const auto count = static_cast<std::size_t>(std::floor(options.hold_out * static_cast<double>(n) + 0.5));
        if (count < 1 || count >= n) {
            return "--hold-out " + format_shortest(options.hold_out) + " of " + counted(static_cast<long long>(n),
                   "pattern", "patterns") + " holds out " + std::to_string(count) +
                   ", but each set needs one pattern at least";
        }
        hold_out(files.patterns, count, seed, files.test_patterns);
        files.held_out = count;
    }
    // The scale: a loaded net's, or with --scale the training patterns' own,
    // the same for every set and figure from here on.
    if (options.scale && !options.load_name.empty() && !is_scaled(net.scaling)) {
        return "the weights in " + quote_name(options.load_name) +
               " were trained on values not scaled, and --scale would give them scaled ones";
    }
    if (options.scale && options.load_name.empty() && patterns_fit(files.patterns, net.shape)) {
        net.scaling = scaling_of(files.patterns);
    }
    if (is_scaled(net.scaling) && patterns_fit(files.patterns, net.shape)) {
        scale_patterns(files.patterns, net.scaling);
        scale_patterns(files.test_patterns, net.scaling);
    }
    if (!options.trace_name.empty() && net.weights.size() > TRACE_WEIGHT_LIMIT) {
        return "--trace writes out every weight of a step, and the net " + shape_text(net.shape) + " has " +
               std::to_string(net.weights.size()) + ", more than the " + std::to_string(TRACE_WEIGHT_LIMIT) +
               " a trace takes";
    }
    if (!options.test_name.empty()) {
        const LabelRule rule{options.classes, files.labels.empty() ? nullptr : &files.labels};
        problem = read_patterns(source, {StartFile::test, "held-out patterns", "measured", true}, options.test_name,
                                options, net, files.test_patterns, warnings, rule);
        if (!problem.empty()) {
            return problem;
        }
        if (files.labels.empty() && !files.test_patterns.labels.empty()) {
            return "the held-out patterns in " + quote_name(options.test_name) + " have labels (" +
                   labels_text(files.test_patterns.labels) + "), but the patterns the net learns have none";
        }
        if (!files.labels.empty()) {
            problem = label_misfit(options, net, files.labels, files.test_patterns, "held-out patterns");
            if (!problem.empty()) {
                return problem;
            }
        }
        if (is_scaled(net.scaling)) {
            scale_patterns(files.test_patterns, net.scaling);
        }
    }
    if (!options.query_name.empty()) {
        const ReadFile read = [&](std::streambuf& file, std::string& why) {
            return read_query_file(file, net.shape, files.queries, why, &files.labels);
        };
        if (!source(StartFile::queries, options.query_name, read, problem)) {
            return "cannot read figures from " + quote_name(options.query_name) + ": " +
                   with_shape_source(problem, options);
        }
        if (is_scaled(net.scaling)) {
            scale_queries(files.queries, net.scaling);
        }
    }
    if (options.print_patterns && !patterns_fit(files.patterns, net.shape)) {
        return "the built-in patterns have 6 inputs and 2 targets, but the net " + shape_text(net.shape) +
               " does not; --patterns FILE names others";
    }
    return "";
}
