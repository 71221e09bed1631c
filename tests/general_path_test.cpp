// The general path, which trains every shape but the fixed net's, in every
// build against the plain steps written here unit by unit from the order
// net.h states: the same bits, weights, activations and error terms alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "forced_propagation.h"
#include "network/exponential.h"
#include "network/exponential_kernel.h"
#include "network/kernels.h"
#include "network/net.h"
#include "training/training.h"

namespace {

// A network of any shape the plain way: matrix l as [source][destination],
// the bias row last, and each layer's activations and terms.
struct PlainNet {
    std::vector<int> sizes;
    std::vector<std::vector<double>> weights;
    std::vector<std::vector<double>> units;
    std::vector<std::vector<double>> terms;

    double& weight(std::size_t l, int source, int destination) {
        return weights[l][static_cast<std::size_t>(source) * static_cast<std::size_t>(sizes[l + 1]) +
                          static_cast<std::size_t>(destination)];
    }
};

// The plain net holding `net`'s weights, matrix after matrix.
PlainNet plain_copy(const Network& net) {
    PlainNet plain;
    plain.sizes.assign(net.shape.sizes, net.shape.sizes + net.shape.layer_count);
    std::size_t at = 0;
    for (std::size_t l = 0; l + 1 < plain.sizes.size(); ++l) {
        const std::size_t count = static_cast<std::size_t>(plain.sizes[l] + 1) * static_cast<std::size_t>(plain.sizes[l + 1]);
        plain.weights.emplace_back(net.weights.begin() + static_cast<std::ptrdiff_t>(at),
                                   net.weights.begin() + static_cast<std::ptrdiff_t>(at + count));
        at += count;
    }
    for (const int size : plain.sizes) {
        plain.units.emplace_back(static_cast<std::size_t>(size), 0.0);
        plain.terms.emplace_back(static_cast<std::size_t>(size), 0.0);
    }
    return plain;
}

// Unit by unit: from 0.0, source after source, the bias, then 1 / (e^-net + 1).
void plain_forward(PlainNet& p, const double* inputs) {
    std::memcpy(p.units[0].data(), inputs, p.units[0].size() * sizeof(double));
    for (std::size_t l = 0; l + 1 < p.sizes.size(); ++l) {
        for (int i = 0; i < p.sizes[l + 1]; ++i) {
            double net = 0.0;
            for (int j = 0; j < p.sizes[l]; ++j) {
                net = net + p.units[l][static_cast<std::size_t>(j)] * p.weight(l, j, i);
            }
            net = net + p.weight(l, p.sizes[l], i);
            p.units[l + 1][static_cast<std::size_t>(i)] = 1.0 / (exponential(-net) + 1.0);
        }
    }
}

// Every term through the old weights, output side first; then every weight.
void plain_step(PlainNet& p, const double* targets, double rate) {
    const std::size_t last = p.sizes.size() - 1;
    for (int i = 0; i < p.sizes[last]; ++i) {
        const double o = p.units[last][static_cast<std::size_t>(i)];
        p.terms[last][static_cast<std::size_t>(i)] = (o * (1.0 - o)) * (targets[i] - o);
    }
    for (std::size_t l = last - 1; l >= 1; --l) {
        for (int i = 0; i < p.sizes[l]; ++i) {
            double sum = 0.0;
            for (int k = 0; k < p.sizes[l + 1]; ++k) {
                sum = sum + p.weight(l, i, k) * p.terms[l + 1][static_cast<std::size_t>(k)];
            }
            const double h = p.units[l][static_cast<std::size_t>(i)];
            p.terms[l][static_cast<std::size_t>(i)] = (h * (1.0 - h)) * sum;
        }
    }
    for (std::size_t l = last; l-- > 0;) {
        for (int i = 0; i < p.sizes[l + 1]; ++i) {
            const double step = rate * p.terms[l + 1][static_cast<std::size_t>(i)];
            for (int j = 0; j < p.sizes[l]; ++j) {
                p.weight(l, j, i) = p.weight(l, j, i) + step * p.units[l][static_cast<std::size_t>(j)];
            }
            p.weight(l, p.sizes[l], i) = p.weight(l, p.sizes[l], i) + step;
        }
    }
}

// Whether the network holds the plain net's bits: every weight, every
// activation and every term (the inputs' terms 0).
::testing::AssertionResult same_bits(const Network& net, const PlainNet& p) {
    std::vector<double> weights;
    std::vector<double> units;
    std::vector<double> terms;
    for (const auto& matrix : p.weights) {
        weights.insert(weights.end(), matrix.begin(), matrix.end());
    }
    for (std::size_t l = 0; l < p.sizes.size(); ++l) {
        units.insert(units.end(), p.units[l].begin(), p.units[l].end());
        terms.insert(terms.end(), p.terms[l].begin(), p.terms[l].end());
    }
    const auto differ = [](const std::vector<double>& a, const AlignedVector<double>& b) {
        return a.size() != b.size() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) != 0;
    };
    if (differ(weights, net.weights)) {
        return ::testing::AssertionFailure() << "the weights differ";
    }
    if (differ(units, net.units)) {
        return ::testing::AssertionFailure() << "the activations differ";
    }
    if (differ(terms, net.terms)) {
        return ::testing::AssertionFailure() << "the error terms differ";
    }
    return ::testing::AssertionSuccess();
}

Shape shape_of(const std::string& text) {
    Shape shape;
    std::string problem;
    EXPECT_TRUE(parse_shape(text, shape, problem)) << text << ": " << problem;
    return shape;
}

// `count` patterns of the shape's width, values in [0, 1) from a congruence.
std::vector<double> patterns_for(const Shape& shape, int count) {
    std::vector<double> values;
    std::uint32_t state = 12345U;
    for (int n = 0; n < count * (input_count(shape) + output_count(shape)); ++n) {
        state = state * 1103515245U + 12345U;
        values.push_back(static_cast<double>((state >> 8U) % 10000U) / 10000.0);
    }
    return values;
}

// The starting weights: the seed 7's, times `scale`.
Network starting_net(const Shape& shape, double scale) {
    Network net = make_network(shape);
    seed_random(7U);
    init_weights(net);
    for (double& weight : net.weights) {
        weight *= scale;
    }
    return net;
}

// The shapes: layers that fill no vector, one, and several, with units left
// over for each narrower vector; as many as six layers; one unit alone.
// The scales: weights as drawn; large, so that units saturate, sums leave
// the fast exponential's range and terms turn to 0; tiny, so that products
// are subnormal or 0 and signs of zero show.
struct Case {
    const char* shape;
    double scale;
    double rate;
};
const Case CASES[] = {
    {"2-3-1", 1.0, 0.2},         {"2-3-1", 12.0, 0.7},      {"2-1", 1.0, 0.2},
    {"1-1", 1.0, 0.5},           {"3-4-5-6-2", 1.0, 0.2},   {"3-4-5-6-2", 1e-300, 0.2},
    {"6-10-11-2", 1.0, 0.2},     {"6-10-11-2", 60.0, 0.7},  {"7-33-17-5", 1.0, 0.3},
    {"7-33-17-5", 1e-300, 0.2},  {"13-1-13", 1.0, 0.2},     {"4-19-23-29-31-3", 1.0, 0.2},
    {"4-19-23-29-31-3", 60.0, 1.5}, {"64-64-64-10", 1.0, 0.2}, {"64-64-64-10", 60.0, 0.7},
    // Small nets, every layer within one vector, held in registers with the
    // lanes past a layer never stored; and layers of 5, which are not.
    {"4-4-4", 1.0, 0.2},         {"4-4-4", 12.0, 0.7},      {"1-4-1", 1.0, 0.3},
    {"3-2-4-1", 1.0, 0.2},       {"3-2-4-1", 1e-300, 0.2},  {"2-2", 1.0, 0.2},
    {"2-2-1", 12.0, 0.7},        {"1-2-2-1", 1.0, 0.2},     {"4-3-2-4", 1.0, 0.2},
    {"2-3-1", 1e-300, 0.2},      {"4-5-4", 1.0, 0.2},       {"2-3-3-2-1", 1.0, 0.2},
    // One output after a hidden layer, for each count of inputs up to four.
    {"3-4-1", 1.0, 0.2},         {"4-2-1", 12.0, 0.7},      {"4-4-1", 1.0, 0.2},
    {"3-1-1", 1.0, 0.2},
    // Matrices into one unit, their rows side by side in the lanes: every
    // count of rows left over, saturated, in the middle of the net.
    {"2-20-1", 1.0, 0.2},        {"5-23-1", 60.0, 0.7},     {"3-9-1-2", 1.0, 0.2},
    {"2-7-6-5-1", 1.0, 0.3},     {"4-17-1", 1e-300, 0.2},
    // A large rate, steps big enough to swing units from one end to the other.
    {"2-4-3-1", 1.0, 2.0},       {"2-4-3-1", 12.0, 2.0},
    // Back sums in blocks of eight rows, with every count of rows left
    // over, and rows a power of two apart; matrices big enough to be taken
    // a row at a time, the first one owing its update, with a unit past
    // every narrower vector.
    {"3-9-10-11-12-13", 1.0, 0.2}, {"5-128-128-3", 1.0, 0.2}, {"5-128-128-3", 60.0, 0.7},
    {"200-171-3", 1.0, 0.2},       {"200-171-3", 60.0, 0.7},  {"3-40-1000-3", 1.0, 0.2},
};
constexpr int STEPS = 120;
constexpr int PATTERNS = 7;

TEST(GeneralPath, EveryBuildTrainsEveryShapeAsThePlainStepsDoBitForBit) {
    for (const Case& c : CASES) {
        const Shape shape = shape_of(c.shape);
        const Network start = starting_net(shape, c.scale);
        const std::vector<double> patterns = patterns_for(shape, PATTERNS);
        const std::size_t width = static_cast<std::size_t>(input_count(shape) + output_count(shape));
        PlainNet plain = plain_copy(start);
        for (int step = 0; step < STEPS; ++step) {
            const double* pattern = patterns.data() + static_cast<std::size_t>(step % PATTERNS) * width;
            plain_forward(plain, pattern);
            plain_step(plain, pattern + input_count(shape), c.rate);
        }
        ASSERT_NE(plain.weights, plain_copy(start).weights) << c.shape << ": the weights must move";
        for (const Propagation build : EVERY_PROPAGATION) {
            const ForcedPropagation forced(build);
            if (!forced.present()) {
                continue;
            }
            // A pass at a time, as a training run calls it.
            Network net = start;
            for (int step = 0; step < STEPS; step += PATTERNS) {
                train_patterns(net, patterns.data(), static_cast<std::size_t>(std::min(PATTERNS, STEPS - step)), c.rate);
            }
            EXPECT_TRUE(same_bits(net, plain)) << c.shape << " times " << c.scale << ", " << propagation_name(build);
            // Every whole pass in one call, as a run with no curve makes them.
            Network whole = start;
            train_patterns(whole, patterns.data(), PATTERNS, c.rate, STEPS / PATTERNS);
            train_patterns(whole, patterns.data(), STEPS % PATTERNS, c.rate);
            EXPECT_TRUE(same_bits(whole, plain))
                << c.shape << " times " << c.scale << ", " << propagation_name(build) << ", the passes in one call";
            // And a step at a time, through the forward pass and the step.
            Network single = start;
            for (int step = 0; step < STEPS; ++step) {
                const double* pattern = patterns.data() + static_cast<std::size_t>(step % PATTERNS) * width;
                forward_pass(single, pattern);
                backpropagate(single, pattern + input_count(shape), c.rate);
            }
            EXPECT_TRUE(same_bits(single, plain))
                << c.shape << " times " << c.scale << ", " << propagation_name(build) << ", step by step";
        }
    }
}

// The error of a set as the plain forward passes give it: each pattern's
// squared errors added to `sum` in turn, output 0 first.
double plain_squared_errors(PlainNet& plain, const std::vector<double>& patterns, int count, double sum) {
    const std::size_t in = plain.units.front().size();
    const std::size_t out = plain.units.back().size();
    for (int p = 0; p < count; ++p) {
        const double* const pattern = patterns.data() + static_cast<std::size_t>(p) * (in + out);
        plain_forward(plain, pattern);
        for (std::size_t i = 0; i < out; ++i) {
            const double error = pattern[in + i] - plain.units.back()[i];
            sum = sum + error * error;
        }
    }
    return sum;
}

// Measuring a set takes the patterns several at a time (in the lanes, for
// small nets): every count of patterns, whole vectors of them and every
// remainder, must give the plain passes' sum to the bit, from any sum
// before, and leave the last pattern's activations.
TEST(GeneralPath, EveryBuildMeasuresASetAsThePlainForwardPassesDo) {
    for (const Case& c : CASES) {
        const Shape shape = shape_of(c.shape);
        const Network start = starting_net(shape, c.scale);
        const std::vector<double> patterns = patterns_for(shape, PATTERNS + 2);
        for (int count = 0; count <= PATTERNS + 2; ++count) {
            PlainNet plain = plain_copy(start);
            const double expected = plain_squared_errors(plain, patterns, count, 0x1.8p-3);
            for (const Propagation build : EVERY_PROPAGATION) {
                const ForcedPropagation forced(build);
                if (!forced.present()) {
                    continue;
                }
                Network net = start;
                const double measured = add_squared_errors(net, patterns.data(), static_cast<std::size_t>(count), 0x1.8p-3);
                EXPECT_EQ(std::memcmp(&measured, &expected, sizeof measured), 0)
                    << c.shape << " times " << c.scale << ", " << count << " patterns, " << propagation_name(build)
                    << ": " << measured << " against " << expected;
                if (count > 0) {
                    std::vector<double> units;
                    for (const auto& layer : plain.units) {
                        units.insert(units.end(), layer.begin(), layer.end());
                    }
                    EXPECT_EQ(std::memcmp(units.data(), net.units.data(), units.size() * sizeof(double)), 0)
                        << c.shape << ", " << count << " patterns, " << propagation_name(build)
                        << ": the activations are not the last pattern's";
                }
            }
        }
    }
}

// A bias whose exponential the fast kernel cannot decide: where every other
// weight into the unit is 0, its first activation must come from the exact
// path, or its last bit is wrong.
const double HARD_BIAS = -0x1.7a87d3fa2b4a4p+1;

// The hard unit: its shape, its layer (1 for the first after the inputs)
// and its place there.
struct HardUnit {
    const char* shape;
    int layer;
    int unit;
};
// 23 hidden units: blocks of four and two vectors, one more vector, and the
// narrower ones; the hard unit in each in turn, and in the outputs. And the
// small nets held in registers: a layer of three or four in one vector, of
// two, and of one unit alone.
const HardUnit HARD_UNITS[] = {
    {"5-23-3", 1, 0}, {"5-23-3", 1, 5}, {"5-23-3", 1, 9},  {"5-23-3", 1, 16}, {"5-23-3", 1, 17},
    {"5-23-3", 1, 20}, {"5-23-3", 1, 21}, {"5-23-3", 1, 22}, {"5-23-3", 2, 0}, {"5-23-3", 2, 2},
    {"2-3-1", 1, 0},  {"2-3-1", 1, 2},  {"2-3-1", 2, 0},  {"1-4-1", 1, 3},   {"2-2-1", 1, 1},
    {"2-2-1", 2, 0},  {"3-2-4-1", 3, 0}, {"2-2", 1, 1},   {"1-1", 1, 0},
};

// The squared error of the pattern just passed forward by the plain net.
double pattern_error(const PlainNet& plain, const double* pattern) {
    const std::size_t in = plain.units.front().size();
    double sum = 0.0;
    for (std::size_t i = 0; i < plain.units.back().size(); ++i) {
        const double error = pattern[in + i] - plain.units.back()[i];
        sum = sum + error * error;
    }
    return sum;
}

TEST(GeneralPath, AnUndecidedExponentialInAnyLaneTakesTheExactPath) {
    double fast = 0.0;
    ASSERT_FALSE(fast_exponential(-HARD_BIAS, fast));
    ASSERT_NE(1.0 / (fast + 1.0), sigmoid(HARD_BIAS));
    for (const HardUnit& hard : HARD_UNITS) {
        const Shape shape = shape_of(hard.shape);
        const std::vector<double> patterns = patterns_for(shape, 1);
        Network start = starting_net(shape, 1.0);
        const int sources = shape.sizes[hard.layer - 1];
        const int count = shape.sizes[hard.layer];
        const auto i = static_cast<std::size_t>(hard.unit);
        double* const matrix = start.weights.data() + matrix_start(shape, hard.layer - 1);
        for (int j = 0; j < sources; ++j) {
            matrix[static_cast<std::size_t>(j) * static_cast<std::size_t>(count) + i] = 0.0;
        }
        matrix[static_cast<std::size_t>(sources) * static_cast<std::size_t>(count) + i] = HARD_BIAS;
        PlainNet plain = plain_copy(start);
        plain_forward(plain, patterns.data());
        plain_step(plain, patterns.data() + input_count(shape), 0.2);
        ASSERT_EQ(plain.units[static_cast<std::size_t>(hard.layer)][i], sigmoid(HARD_BIAS)) << hard.shape;
        for (const Propagation build : EVERY_PROPAGATION) {
            const ForcedPropagation forced(build);
            if (!forced.present()) {
                continue;
            }
            Network net = start;
            train_patterns(net, patterns.data(), 1, 0.2);
            EXPECT_TRUE(same_bits(net, plain)) << hard.shape << ", the hard unit " << hard.unit << " of layer "
                                               << hard.layer << ", " << propagation_name(build);
            // And measured, the pattern in a lane of its own.
            Network measured_net = start;
            const double error = pattern_error(plain, patterns.data());
            const double measured = add_squared_errors(measured_net, patterns.data(), 1, 0.0);
            EXPECT_EQ(std::memcmp(&measured, &error, sizeof measured), 0)
                << hard.shape << ", the hard unit " << hard.unit << " of layer " << hard.layer << ", measured, "
                << propagation_name(build);
        }
    }
}

// An output held at exactly 1 has the term (1 (1 - 1)) (t - 1) = -0, and
// the units before it terms of 0 whose signs come from the signs of their
// weights and from the back sums starting at +0: the general path's must
// be the plain steps' to the sign.
TEST(GeneralPath, ASaturatedOutputGivesTermsOfZeroWithThePlainStepsSigns) {
    // The second a small net, held in registers.
    for (const char* const text : {"3-6-5-1", "3-4-3-1"}) {
        const Shape shape = shape_of(text);
        const std::vector<double> patterns = patterns_for(shape, PATTERNS);
        const auto width = static_cast<std::size_t>(input_count(shape) + output_count(shape));
        Network start = starting_net(shape, 1.0);
        start.weights.back() = 100.0;  // the output's bias: e^-100 + 1 rounds to 1
        PlainNet plain = plain_copy(start);
        for (std::size_t step = 0; step < PATTERNS; ++step) {
            plain_forward(plain, patterns.data() + step * width);
            plain_step(plain, patterns.data() + step * width + static_cast<std::size_t>(input_count(shape)), 0.2);
        }
        const auto last = static_cast<std::size_t>(shape.layer_count - 1);
        ASSERT_EQ(plain.units[last][0], 1.0) << text;
        int negative = 0;
        int positive = 0;
        for (std::size_t l = 1; l <= last; ++l) {
            for (const double term : plain.terms[l]) {
                ASSERT_EQ(term, 0.0) << text;
                (std::signbit(term) ? negative : positive) += 1;
            }
        }
        ASSERT_GT(negative, 0) << text;
        ASSERT_GT(positive, 0) << text;
        for (const Propagation build : EVERY_PROPAGATION) {
            const ForcedPropagation forced(build);
            if (!forced.present()) {
                continue;
            }
            Network net = start;
            train_patterns(net, patterns.data(), PATTERNS, 0.2);
            EXPECT_TRUE(same_bits(net, plain)) << text << ", " << propagation_name(build);
        }
    }
}

// Several passes in one call are as many calls of one pass, on the fixed
// net's shape, a small net and a wider one; and a run with no curve, which
// makes its whole passes so, ends where a run with a curve, a pass a call,
// does, its last pass cut short.
TEST(GeneralPath, ThePassesOfOneCallAreAsManyCallsOfOne) {
    for (const char* const text : {"6-10-10-2", "2-3-1", "4-5-4"}) {
        const Shape shape = shape_of(text);
        const Network start = starting_net(shape, 1.0);
        const std::vector<double> values = patterns_for(shape, PATTERNS);
        Network calls = start;
        for (int pass = 0; pass < 5; ++pass) {
            train_patterns(calls, values.data(), PATTERNS, 0.3);
        }
        Network one = start;
        train_patterns(one, values.data(), PATTERNS, 0.3, 5);
        ASSERT_NE(one.weights, start.weights) << text;
        EXPECT_EQ(std::memcmp(one.weights.data(), calls.weights.data(), calls.weights.size() * sizeof(double)), 0)
            << text;
        EXPECT_EQ(one.units, calls.units) << text;
        const PatternSet patterns = make_patterns(input_count(shape), output_count(shape), values.data(), values.size());
        const TrainingSettings settings{0.3, 5 * PATTERNS + 3};
        Network plain_run = start;
        run_training(plain_run, patterns, settings);
        Network curve_run = start;
        LearningCurve curve;
        start_curve(curve, curve_run, patterns, settings.steps);
        run_training(curve_run, patterns, settings, &curve);
        ASSERT_EQ(curve.steps_done, settings.steps) << text;
        EXPECT_EQ(std::memcmp(plain_run.weights.data(), curve_run.weights.data(),
                              curve_run.weights.size() * sizeof(double)),
                  0)
            << text;
        EXPECT_NE(std::memcmp(plain_run.weights.data(), one.weights.data(), one.weights.size() * sizeof(double)), 0)
            << text << ": the three steps after the passes must count";
    }
}

// The general lanes on the fixed net's shape, called directly, give the
// bits of the fixed net's own lanes, which train_patterns takes for it.
TEST(GeneralPath, OnTheFixedShapeGivesTheFixedPathsBits) {
    const Shape shape;
    ASSERT_TRUE(is_default_shape(shape));
    for (const double scale : {1.0, 60.0}) {
        const Network start = starting_net(shape, scale);
        const std::vector<double> patterns = patterns_for(shape, PATTERNS);
        for (const Propagation build : EVERY_PROPAGATION) {
            const ForcedPropagation forced(build);
            if (!forced.present()) {
                continue;
            }
            Network general = start;
            Network fixed = start;
            for (int pass = 0; pass < 20; ++pass) {
                if (build == Propagation::scalar) {
                    reference::train_patterns(general, patterns.data(), PATTERNS, 0.2, 1);
                } else {
                    general_lanes::train_patterns(general, patterns.data(), PATTERNS, 0.2, 1, build);
                }
                train_patterns(fixed, patterns.data(), PATTERNS, 0.2);
            }
            ASSERT_NE(general.weights, start.weights);
            EXPECT_EQ(std::memcmp(general.weights.data(), fixed.weights.data(), fixed.weights.size() * sizeof(double)), 0)
                << "times " << scale << ", " << propagation_name(build);
        }
    }
}

}  // namespace

// Every vector of a net starts on a cache line, made or copied, whatever
// its size: the lanes' 32-byte accesses at aligned offsets then never span
// two lines.
TEST(GeneralPath, EveryVectorOfANetStartsOnACacheLine) {
    for (const char* const text : {"1-1", "2-3-1", "6-10-11-2", "64-64-64-10", "200-171-3", "3-40-1000-3"}) {
        const Network made = make_network(shape_of(text));
        const Network copied = made;
        for (const Network* net : {&made, &copied}) {
            for (const double* start : {net->weights.data(), net->units.data(), net->terms.data(), net->scratch.data()}) {
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(start) % 64, 0U) << text;
            }
        }
    }
}
