// The traced training step: the net it leaves is the real step's to the
// bit, on the fixed net's fast path and on the general path; every number
// it writes is the independent reference's; every line's numbers give its
// value when the operation is done again; and a small trace is pinned
// whole, from a computation apart from the program (tests/trace_pin.py).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "forced_propagation.h"
#include "svg_text.h"
#include "formats/number_text.h"
#include "general_reference.h"
#include "network/bits.h"
#include "network/exponential.h"
#include "network/net.h"
#include "formats/trace_file.h"
#include "training/training.h"

namespace {

Shape shape_of(const char* text) {
    Shape shape;
    std::string problem;
    EXPECT_TRUE(parse_shape(text, shape, problem)) << text << ": " << problem;
    return shape;
}

// A net of the shape (and the choices) with the generator's weights from `seed`.
Network seeded_net(const Shape& shape, std::uint32_t seed, const Choices& choices = Choices{}) {
    Network net = make_network(shape, choices);
    seed_random(seed);
    init_weights(net);
    return net;
}

// Three patterns of the shape's width, values in [0, 1) from a 64-bit
// linear congruential generator of the tests' own (Knuth's MMIX
// constants), its top 53 bits a value; the built-in table for 6-10-10-2.
PatternSet patterns_for(const Shape& shape) {
    if (is_default_shape(shape)) {
        return builtin_patterns();
    }
    PatternSet patterns;
    patterns.input_count = input_count(shape);
    patterns.output_count = output_count(shape);
    std::uint64_t state = 0x2545f4914f6cdd1dULL;
    for (int k = 0; k < 3 * (patterns.input_count + patterns.output_count); ++k) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        patterns.values.push_back(static_cast<double>(state >> 11) * 0x1p-53);
    }
    return patterns;
}

// "" when both hold the same bits, otherwise where they first differ.
template <class Computed, class Expected>
std::string first_difference(const Computed& computed, const Expected& expected) {
    if (computed.size() != expected.size()) {
        return std::to_string(computed.size()) + " values, not " + std::to_string(expected.size());
    }
    for (std::size_t k = 0; k < expected.size(); ++k) {
        if (bits_of(computed[k]) != bits_of(expected[k])) {
            std::ostringstream text;
            text << std::hexfloat << "value " << k << " of " << expected.size() << ": " << computed[k] << ", not "
                 << expected[k];
            return text.str();
        }
    }
    return "";
}

// One token read as a whole number by the program's locale-free reader.
bool read_whole(const std::string& token, double& value) {
    std::istringstream in(token);
    std::string taken;
    return read_number(*in.rdbuf(), value, taken) == NumberRead::value &&
           in.rdbuf()->sgetc() == std::char_traits<char>::eof();
}

// What follows a line's last " = ", when it is numbers alone: a value, or
// a op b (*, +, -, /), or e^(a).
struct Values {
    std::vector<double> numbers;
    std::vector<std::string> texts;  // each number as written
    char operation = 0;  // 0 for a value alone, 'e' for e^(a)
};

bool values_of(const std::string& line, Values& values) {
    const std::size_t at = line.rfind(" = ");
    if (at == std::string::npos) {
        return false;
    }
    std::istringstream tokens(line.substr(at + 3));
    std::string token;
    values = Values();
    while (tokens >> token) {
        double value = 0.0;
        if (token.size() == 1 && std::string("*+-/").find(token[0]) != std::string::npos && values.numbers.size() == 1) {
            values.operation = token[0];
        } else if (token.rfind("e^(", 0) == 0 && token.back() == ')' && values.numbers.empty() &&
                   read_whole(token.substr(3, token.size() - 4), value)) {
            values.operation = 'e';
            values.numbers.push_back(value);
            values.texts.push_back(token.substr(3, token.size() - 4));
        } else if (read_whole(token, value)) {
            values.numbers.push_back(value);
            values.texts.push_back(token);
        } else {
            return false;  // a formula in words
        }
    }
    return !values.numbers.empty();
}

// Every number on the lines holding numbers alone after their last " = ",
// in the order written; each must be written with all 17 digits, as
// format_number gives them, not merely in digits that read back the same.
std::vector<double> numbers_in(const std::string& text) {
    std::vector<double> numbers;
    for (const std::string& line : lines_of(text)) {
        Values values;
        if (values_of(line, values)) {
            numbers.insert(numbers.end(), values.numbers.begin(), values.numbers.end());
            for (std::size_t k = 0; k < values.numbers.size(); ++k) {
                EXPECT_EQ(values.texts[k], format_number(values.numbers[k], EXACT_DIGITS)) << line;
            }
        }
    }
    return numbers;
}

// The trace of the first pattern's step at `rate` on a copy of `net`.
std::string first_trace(Network net, const PatternSet& patterns, double rate) {
    return traced_step(net, patterns.values.data(), 1, pattern_count(patterns), rate);
}

// ---------------------------------------------------------------------------
// The net after the traced step is the real step's.

struct StepCase {
    const char* shape;
    std::uint32_t seed;
    double rate;
};

// The fixed net's shape (its fast path in run_training), no hidden layer,
// one, two and four hidden layers; each at the default rate and at a large
// one, where the terms are large and any change of order shows.
const StepCase STEP_CASES[] = {
    {"6-10-10-2", 1U, 0.2},  {"6-10-10-2", 2U, 3.0}, {"2-3-1", 3U, 0.2},       {"2-3-1", 4U, 3.0},
    {"3-4-2", 5U, 0.2},      {"3-4-2", 6U, 3.0},     {"3-5-4-2", 7U, 0.2},     {"3-5-4-2", 8U, 3.0},
    {"2-1", 9U, 0.7},        {"1-1-1", 10U, 3.0},    {"2-3-3-3-3-1", 11U, 3.0}, {"8-9-7", 12U, 0.7},
};

TEST(TracedStep, LeavesTheNetTheRealFirstStepLeaves) {
    for (const StepCase& c : STEP_CASES) {
        SCOPED_TRACE(std::string(c.shape) + " from the seed " + std::to_string(c.seed) + " at the rate " +
                     format_number(c.rate));
        const Shape shape = shape_of(c.shape);
        const PatternSet patterns = patterns_for(shape);
        const Network start = seeded_net(shape, c.seed);

        Network traced = start;
        traced_step(traced, patterns.values.data(), 1, pattern_count(patterns), c.rate);

        Network trained = start;
        run_training(trained, patterns, TrainingSettings{c.rate, 1});
        EXPECT_EQ(first_difference(traced.weights, trained.weights), "") << "against run_training, one step";
        EXPECT_NE(first_difference(start.weights, trained.weights), "") << "the step changed nothing";

        for (const Propagation build : EVERY_PROPAGATION) {
            const ForcedPropagation forced(build);
            if (!forced.present()) {
                continue;
            }
            SCOPED_TRACE(propagation_name(build));
            Network stepped = start;
            forward_pass(stepped, patterns.values.data());
            backpropagate(stepped, patterns.values.data() + input_count(shape), c.rate);
            EXPECT_EQ(first_difference(traced.weights, stepped.weights), "") << "the weights";
            EXPECT_EQ(first_difference(traced.units, stepped.units), "") << "the activations";
            EXPECT_EQ(first_difference(traced.terms, stepped.terms), "") << "the error terms";
        }
    }
}

// ---------------------------------------------------------------------------
// Every number written is the reference's.

// The numbers a trace of `reference` on `pattern` at `rate` writes, in the
// order it writes them, each computed here from the reference's weights
// and activations in the plain order; the activations the sums give must
// be the reference's own.
std::vector<double> expected_numbers(const ReferenceNet& reference, const double* pattern, double rate) {
    const std::vector<int>& sizes = reference.sizes;
    const std::size_t last = sizes.size() - 1;
    const std::vector<std::vector<double>> layers = reference_layers(reference, pattern, REFERENCE_EXPONENTIAL);
    const auto weight = [&reference, &sizes](std::size_t l, int source, int destination) {
        return reference.matrices[l][static_cast<std::size_t>(source) * static_cast<std::size_t>(sizes[l + 1]) +
                                     static_cast<std::size_t>(destination)];
    };
    std::vector<double> n;
    for (int j = 0; j < sizes[0]; ++j) {
        n.push_back(pattern[j]);
    }
    const double* const targets = pattern + sizes[0];
    for (int i = 0; i < sizes[last]; ++i) {
        n.push_back(targets[i]);
    }
    n.push_back(rate);
    // The forward pass.
    for (std::size_t l = 0; l < last; ++l) {
        for (int i = 0; i < sizes[l + 1]; ++i) {
            n.push_back(0.0);
            double sum = 0.0;
            for (int j = 0; j < sizes[l]; ++j) {
                const double source = layers[l][static_cast<std::size_t>(j)];
                n.push_back(source);
                n.push_back(weight(l, j, i));
                sum = sum + source * weight(l, j, i);
            }
            n.push_back(weight(l, sizes[l], i));
            sum = sum + weight(l, sizes[l], i);
            n.push_back(sum);
            const double power = REFERENCE_EXPONENTIAL(-sum);
            n.push_back(-sum);
            n.push_back(power);
            n.push_back(power);
            n.push_back(1.0);
            n.push_back(power + 1.0);
            n.push_back(1.0);
            n.push_back(power + 1.0);
            const double output = 1.0 / (power + 1.0);
            EXPECT_EQ(bits_of(output), bits_of(layers[l + 1][static_cast<std::size_t>(i)]))
                << "the reference's unit " << l + 2 << "." << i + 1;
            n.push_back(output);
        }
    }
    // The slope y * (1 - y) and its numbers.
    const auto slope = [&n](double y) {
        n.push_back(1.0);
        n.push_back(y);
        n.push_back(1.0 - y);
        n.push_back(y);
        n.push_back(1.0 - y);
        n.push_back(y * (1.0 - y));
        return y * (1.0 - y);
    };
    std::vector<std::vector<double>> terms(sizes.size());
    for (int i = 0; i < sizes[last]; ++i) {
        const double o = layers[last][static_cast<std::size_t>(i)];
        const double s = slope(o);
        n.push_back(targets[i]);
        n.push_back(o);
        n.push_back(targets[i] - o);
        n.push_back(s);
        n.push_back(targets[i] - o);
        n.push_back(s * (targets[i] - o));
        terms[last].push_back(s * (targets[i] - o));
    }
    for (std::size_t l = last - 1; l >= 1; --l) {
        for (int i = 0; i < sizes[l]; ++i) {
            n.push_back(0.0);
            double back = 0.0;
            for (int k = 0; k < sizes[l + 1]; ++k) {
                n.push_back(terms[l + 1][static_cast<std::size_t>(k)]);
                n.push_back(weight(l, i, k));  // the weight before any change
                back = back + weight(l, i, k) * terms[l + 1][static_cast<std::size_t>(k)];
            }
            n.push_back(back);
            const double s = slope(layers[l][static_cast<std::size_t>(i)]);
            n.push_back(s);
            n.push_back(back);
            n.push_back(s * back);
            terms[l].push_back(s * back);
        }
    }
    // The weights in storage order.
    for (std::size_t l = 0; l < last; ++l) {
        std::vector<double> steps;
        for (int i = 0; i < sizes[l + 1]; ++i) {
            const double term = terms[l + 1][static_cast<std::size_t>(i)];
            n.push_back(rate);
            n.push_back(term);
            n.push_back(rate * term);
            steps.push_back(rate * term);
        }
        for (int j = 0; j <= sizes[l]; ++j) {
            for (int i = 0; i < sizes[l + 1]; ++i) {
                const double step = steps[static_cast<std::size_t>(i)];
                const double before = weight(l, j, i);
                if (j < sizes[l]) {
                    const double source = layers[l][static_cast<std::size_t>(j)];
                    n.push_back(step);
                    n.push_back(source);
                    n.push_back(step * source);
                    n.push_back(before);
                    n.push_back(step * source);
                    n.push_back(before + step * source);
                } else {
                    n.push_back(before);
                    n.push_back(step);
                    n.push_back(before + step);
                }
            }
        }
    }
    return n;
}

struct ReferenceCase {
    const char* shape;
    std::uint32_t seed;
    double rate;
};

const ReferenceCase REFERENCE_CASES[] = {
    {"2-3-1", 31U, 0.2}, {"2-3-1", 32U, 3.0}, {"3-4-5-2", 33U, 0.7}, {"6-10-10-2", 34U, 0.2}, {"2-1", 35U, 0.2},
};

TEST(TracedStep, WritesTheReferencesNumbersInTheOrderComputed) {
    for (const ReferenceCase& c : REFERENCE_CASES) {
        SCOPED_TRACE(std::string(c.shape) + " from the seed " + std::to_string(c.seed));
        const Shape shape = shape_of(c.shape);
        const PatternSet patterns = patterns_for(shape);
        ReferenceNet reference = reference_net(std::vector<int>(shape.sizes, shape.sizes + shape.layer_count), c.seed);
        Network net = seeded_net(shape, c.seed);
        ASSERT_EQ(first_difference(net.weights, reference_weights(reference)), "") << "the starting weights";

        const std::string text = traced_step(net, patterns.values.data(), 1, pattern_count(patterns), c.rate);
        const std::vector<double> expected = expected_numbers(reference, patterns.values.data(), c.rate);
        EXPECT_EQ(first_difference(numbers_in(text), expected), "");

        reference_training(reference, patterns.values, c.rate, 1, REFERENCE_EXPONENTIAL);
        EXPECT_EQ(first_difference(net.weights, reference_weights(reference)), "") << "the weights after the step";
    }
}

// ---------------------------------------------------------------------------
// Every line's numbers give its value.

// Redoes every operation written: each sum from 0 term by term, each
// a * b, a + b, a - b, 1 / a and e^(a), and checks the value on the next
// line; e^(a) must take a sum's negation. Returns the checks made.
std::size_t check_every_operation(const std::string& text) {
    std::size_t checks = 0;
    bool in_sum = false;
    double sum = 0.0;
    double last_sum = 0.0;
    double last_value = 0.0;  // the value of the operation before
    Values pending;  // an operation whose value is on the next line
    bool has_pending = false;
    int line_number = 0;
    for (const std::string& line : lines_of(text)) {
        ++line_number;
        SCOPED_TRACE("line " + std::to_string(line_number) + ": " + line);
        const std::size_t indent = line.find_first_not_of(' ');
        const std::string trimmed = indent == std::string::npos ? "" : line.substr(indent);
        Values values;
        const bool has_values = values_of(line, values);
        if (has_pending) {
            EXPECT_TRUE(has_values && values.operation == 0 && values.numbers.size() == 1 &&
                        trimmed.rfind("= ", 0) == 0)
                << "no value after an operation";
            if (!has_values || values.numbers.empty()) {
                has_pending = false;
                continue;
            }
            const double a = pending.numbers[0];
            const double b = pending.numbers.size() > 1 ? pending.numbers[1] : 0.0;
            double result = 0.0;
            switch (pending.operation) {
                case '*': result = a * b; break;
                case '+': result = a + b; break;
                case '-': result = a - b; break;
                case '/': result = a / b; break;
                case 'e':
                    // The sigmoid's e^-sum, or tanh's e^-(2 * sum) right after 2 * sum.
                    EXPECT_TRUE(bits_of(a) == bits_of(-last_sum) || bits_of(a) == bits_of(-last_value))
                        << "e^ of what is not the sum's negation, nor the doubled sum's";
                    result = exponential(a);
                    break;
                default: ADD_FAILURE() << "no operation"; break;
            }
            EXPECT_EQ(bits_of(values.numbers[0]), bits_of(result));
            last_value = result;
            ++checks;
            has_pending = false;
            continue;
        }
        if (in_sum) {
            if (trimmed.rfind("+ ", 0) == 0 && has_values) {
                const double term = values.operation == '*' ? values.numbers.at(0) * values.numbers.at(1)
                                                            : values.numbers.at(0);
                EXPECT_TRUE(values.operation == '*' || (values.operation == 0 && values.numbers.size() == 1));
                sum = sum + term;
            } else {
                EXPECT_TRUE(trimmed.rfind("= ", 0) == 0 && has_values && values.numbers.size() == 1) << "a sum unended";
                if (has_values) {
                    EXPECT_EQ(bits_of(values.numbers[0]), bits_of(sum));
                    last_sum = sum;
                    ++checks;
                }
                in_sum = false;
            }
            continue;
        }
        if (!has_values) {
            continue;
        }
        const bool starts_sum = values.operation == 0 && values.numbers.size() == 1 && values.numbers[0] == 0.0 &&
                                (trimmed == "sum = 0" || trimmed == "back sum = 0");
        if (starts_sum) {
            in_sum = true;
            sum = 0.0;
        } else if (values.operation != 0) {
            pending = values;
            has_pending = true;
        }
    }
    EXPECT_FALSE(in_sum || has_pending) << "the text ends inside a computation";
    return checks;
}

// The values a trace of this shape holds: each unit's sum, e^-sum,
// e^-sum + 1 and output; each output's 1 - o, slope, error and term; each
// hidden unit's back sum, 1 - h, slope and term; each step; each weight's
// change and after; each bias's after.
std::size_t values_in_trace(const Shape& shape) {
    std::size_t values = 0;
    for (int l = 1; l < shape.layer_count; ++l) {
        const auto units = static_cast<std::size_t>(shape.sizes[l]);
        values += 4 * units + 4 * units + units;  // forward, terms, steps
        values += 2 * units * static_cast<std::size_t>(shape.sizes[l - 1]) + units;  // weights, biases
    }
    return values;
}

TEST(TracedStep, EveryLinesNumbersGiveItsValue) {
    for (const char* text : {"2-3-1", "6-10-10-2", "3-5-4-2", "2-1", "1-1-1"}) {
        SCOPED_TRACE(text);
        const Shape shape = shape_of(text);
        const PatternSet patterns = patterns_for(shape);
        const std::string trace = first_trace(seeded_net(shape, 41U), patterns, 0.2);
        EXPECT_EQ(check_every_operation(trace), values_in_trace(shape));
    }
}

// ---------------------------------------------------------------------------
// The training choices: each activation's operations and the momentum's.

struct ChoiceCase {
    const char* shape;
    Activation hidden;
    Activation output;
    double momentum;
};

const ChoiceCase CHOICE_CASES[] = {
    {"2-3-1", Activation::tanh, Activation::tanh, 0.0},
    {"3-4-2", Activation::relu, Activation::linear, 0.0},
    {"3-5-4-2", Activation::linear, Activation::sigmoid, 0.5},
    {"2-3-1", Activation::sigmoid, Activation::relu, 0.9},
    {"6-10-10-2", Activation::tanh, Activation::sigmoid, 0.25},
    {"2-1", Activation::sigmoid, Activation::tanh, 0.75},
};

std::string choice_name(const ChoiceCase& c) {
    return std::string(c.shape) + " " + activation_name(c.hidden) + "-" + activation_name(c.output) + " momentum " +
           format_number(c.momentum);
}

// The checks of a trace of this shape and these choices, as
// values_in_trace counts them: a relu or linear unit's output and slope
// are choices, not operations; tanh has two operations more a unit; with
// momentum each weight has its product, what it carries, its change and
// its value after, and each bias the last three.
std::size_t values_in_choice_trace(const Shape& shape, const Choices& choices) {
    std::size_t values = 0;
    for (int l = 1; l < shape.layer_count; ++l) {
        const Activation a = l == shape.layer_count - 1 ? choices.output : choices.hidden;
        const bool exponential = a == Activation::sigmoid || a == Activation::tanh;
        const auto units = static_cast<std::size_t>(shape.sizes[l]);
        values += units * (a == Activation::tanh ? 6 : exponential ? 4 : 1);  // the forward pass
        values += units * (exponential ? 4 : 2);                             // the terms
        values += units;                                                      // the steps
        const std::size_t per_weight = choices.momentum != 0.0 ? 4 : 2;
        const std::size_t per_bias = choices.momentum != 0.0 ? 3 : 1;
        values += per_weight * units * static_cast<std::size_t>(shape.sizes[l - 1]) + per_bias * units;
    }
    return values;
}

// The step traced from a net that has trained a step already, so that the
// momentum carries a last change: the net it leaves is every build's, and
// every line's numbers give its value.
TEST(TracedStep, EachChoiceIsTracedAsTheStepTakesIt) {
    for (const ChoiceCase& c : CHOICE_CASES) {
        SCOPED_TRACE(choice_name(c));
        const Shape shape = shape_of(c.shape);
        const PatternSet patterns = patterns_for(shape);
        Choices choices;
        choices.hidden = c.hidden;
        choices.output = c.output;
        choices.momentum = c.momentum;
        Network start = seeded_net(shape, 61U, choices);
        const std::size_t width = static_cast<std::size_t>(input_count(shape) + output_count(shape));
        run_training(start, patterns, TrainingSettings{0.7, 1});

        Network traced = start;
        const std::string trace = traced_step(traced, patterns.values.data() + width, 2, 3, 0.7);
        EXPECT_EQ(check_every_operation(trace), values_in_choice_trace(shape, choices));
        EXPECT_NE(trace.find(c.momentum != 0.0 ? "carried = momentum * last change" : "change = step"),
                  std::string::npos);
        for (const Propagation build : EVERY_PROPAGATION) {
            const ForcedPropagation forced(build);
            if (!forced.present()) {
                continue;
            }
            SCOPED_TRACE(propagation_name(build));
            Network stepped = start;
            forward_pass(stepped, patterns.values.data() + width);
            backpropagate(stepped, patterns.values.data() + width + input_count(shape), 0.7);
            EXPECT_EQ(first_difference(traced.weights, stepped.weights), "") << "the weights";
            EXPECT_EQ(first_difference(traced.last_changes, stepped.last_changes), "") << "the last changes";
            EXPECT_EQ(first_difference(traced.units, stepped.units), "") << "the activations";
        }
    }
}

// Each formula as it is used, in the text a person reads first.
TEST(TracedStep, NamesTheFormulasOfTheChoices) {
    struct Case {
        Activation hidden;
        Activation output;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {Activation::tanh, Activation::tanh,
         {"then + the bias; output = 2 / (e^-(2 * sum) + 1) - 1.",
          "The output error terms: term = (1 - o * o) * (t - o), the slope first,",
          "term = (1 - h * h) * back sum, the slope first, h the unit's output."}},
        {Activation::relu, Activation::linear,
         {"then + the bias; output = sum if sum > 0, else 0 in the hidden", "layers, sum in the output layer.",
          "The output error terms: term = (1) * (t - o), the slope first,",
          "term = (1 if h > 0, else 0) * back sum, the slope first, h the unit's output."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(activation_name(c.hidden)) + "-" + activation_name(c.output));
        Choices choices;
        choices.hidden = c.hidden;
        choices.output = c.output;
        const Shape shape = shape_of("2-3-1");
        const std::string trace = first_trace(seeded_net(shape, 62U, choices), patterns_for(shape), 0.2);
        for (const std::string& line : c.lines) {
            EXPECT_NE(trace.find("\n" + line + "\n"), std::string::npos) << line;
        }
    }
}

TEST(TracedStep, ItsPiecesAreWholeLinesAndMakeTheText) {
    // Wide enough that the text is handed on in several pieces.
    const Shape shape = shape_of("20-30-10");
    const PatternSet patterns = patterns_for(shape);
    const Network start = seeded_net(shape, 51U);
    Network net = start;
    std::vector<std::string> pieces;
    write_traced_step(net, patterns.values.data(), 2, 3, 0.2,
                      [&pieces](const std::string& piece) { pieces.push_back(piece); });
    ASSERT_GT(pieces.size(), 2U);
    std::string whole;
    for (const std::string& piece : pieces) {
        EXPECT_EQ(piece.back(), '\n');
        whole += piece;
    }
    Network again = start;
    EXPECT_EQ(whole, traced_step(again, patterns.values.data(), 2, 3, 0.2));
}

// ---------------------------------------------------------------------------
// A small trace, pinned whole.

// 2-1-1, its weights chosen exact in binary, in storage order: weights
// 1.1-2.1, 1.2-2.1, bias 2.1, weight 2.1-3.1, bias 3.1.
const double PINNED_WEIGHTS[] = {0x1.8p-2, -0x1.4p-1, 0x1p-3, 0x1.2p-1, -0x1.cp-2};
const double PINNED_PATTERN[] = {0.3, 0.75, 0.9};

// The output of tests/trace_pin.py, which computes the step in Python's
// doubles with e^x from its decimal module.
const char* const PINNED_TRACE = R"(One training step, traced: the net 2-1-1, pattern 2 of 3.
Units are named layer.unit, both counted from 1: layer 1 holds the inputs,
layer 3 the outputs. Weight 1.2-2.1 joins unit 1.2 to unit 2.1;
bias 2.1 is unit 2.1's. Each number has up to 17 significant digits,
which give back its double exactly; each operation is rounded to a double
on its own, in the order written.

The pattern and the rate
  input 1.1 = 0.29999999999999999
  input 1.2 = 0.75
  target 3.1 = 0.90000000000000002
  rate = 0.69999999999999996

The forward pass: sum = 0 + each source unit * its weight, in source order,
then + the bias; output = 1 / (e^-sum + 1).

Layer 2, hidden
  unit 2.1
    sum = 0
        + unit 1.1 * weight 1.1-2.1 = 0.29999999999999999 * 0.375
        + unit 1.2 * weight 1.2-2.1 = 0.75 * -0.625
        + bias 2.1 = 0.125
        = -0.23125000000000001
    e^-sum = e^(0.23125000000000001)
           = 1.2601742436329761
    e^-sum + 1 = 1.2601742436329761 + 1
               = 2.2601742436329761
    output = 1 / (e^-sum + 1)
           = 1 / 2.2601742436329761
           = 0.44244376415537429

Layer 3, the outputs
  unit 3.1
    sum = 0
        + unit 2.1 * weight 2.1-3.1 = 0.44244376415537429 * 0.5625
        + bias 3.1 = -0.4375
        = -0.18862538266260195
    e^-sum = e^(0.18862538266260195)
           = 1.2075884841543467
    e^-sum + 1 = 1.2075884841543467 + 1
               = 2.2075884841543467
    output = 1 / (e^-sum + 1)
           = 1 / 2.2075884841543467
           = 0.45298297539501187

The output error terms: term = (o * (1 - o)) * (t - o), the slope first,
o the output and t its target.

Layer 3, the outputs
  unit 3.1
    1 - o = 1 - 0.45298297539501187
          = 0.54701702460498813
    slope = o * (1 - o)
          = 0.45298297539501187 * 0.54701702460498813
          = 0.24778939939729394
    error = t - o
          = 0.90000000000000002 - 0.45298297539501187
          = 0.44701702460498816
    term = slope * error
         = 0.24778939939729394 * 0.44701702460498816
         = 0.11076608004723539

The hidden error terms, from the outputs' side, through the old weights:
back sum = 0 + each next unit's term * the weight to it, in next-unit order;
term = (h * (1 - h)) * back sum, the slope first, h the unit's output.

Layer 2, hidden
  unit 2.1
    back sum = 0
             + term 3.1 * weight 2.1-3.1 = 0.11076608004723539 * 0.5625
             = 0.062305920026569907
    1 - h = 1 - 0.44244376415537429
          = 0.55755623584462577
    slope = h * (1 - h)
          = 0.44244376415537429 * 0.55755623584462577
          = 0.24668727971539783
    term = slope * back sum
         = 0.24668727971539783 * 0.062305920026569907
         = 0.015370077921519659

The weights and biases, in the order of the weight file:
step = rate * term of the unit the weight leads to;
change = step * source unit; after = before + change;
a bias's change is the step itself.

From layer 1 to layer 2
  unit 2.1
    step = rate * term 2.1
         = 0.69999999999999996 * 0.015370077921519659
         = 0.01075905454506376
  weight 1.1-2.1
    change = step 2.1 * unit 1.1
           = 0.01075905454506376 * 0.29999999999999999
           = 0.0032277163635191278
    after = before + change
          = 0.375 + 0.0032277163635191278
          = 0.37822771636351915
  weight 1.2-2.1
    change = step 2.1 * unit 1.2
           = 0.01075905454506376 * 0.75
           = 0.0080692909087978198
    after = before + change
          = -0.625 + 0.0080692909087978198
          = -0.61693070909120218
  bias 2.1
    after = before + step 2.1
          = 0.125 + 0.01075905454506376
          = 0.13575905454506376

From layer 2 to layer 3
  unit 3.1
    step = rate * term 3.1
         = 0.69999999999999996 * 0.11076608004723539
         = 0.077536256033064771
  weight 2.1-3.1
    change = step 3.1 * unit 2.1
           = 0.077536256033064771 * 0.44244376415537429
           = 0.034305432977784024
    after = before + change
          = 0.5625 + 0.034305432977784024
          = 0.59680543297778399
  bias 3.1
    after = before + step 3.1
          = -0.4375 + 0.077536256033064771
          = -0.3599637439669352
)";

TEST(TracedStep, WritesTheTraceOfASmallNetExactly) {
    Network net = make_network(shape_of("2-1-1"));
    ASSERT_EQ(net.weights.size(), sizeof PINNED_WEIGHTS / sizeof(double));
    net.weights.assign(std::begin(PINNED_WEIGHTS), std::end(PINNED_WEIGHTS));
    EXPECT_EQ(traced_step(net, PINNED_PATTERN, 2, 3, 0.7), PINNED_TRACE);
}

}  // namespace
