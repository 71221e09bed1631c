// The training choices against the tests' own plain net of
// choices_reference.h, bit for bit: every activation on the hidden and the
// output layers of several shapes, with and without momentum and the
// shuffle, over several runs, in every build of the propagation; and the
// draw and the shuffle against the tests' own generator.
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "checks/known_answers/choices_runs.h"
#include "checks/known_answers/fingerprint.h"
#include "choices_reference.h"
#include "forced_propagation.h"
#include "network/bits.h"
#include "network/net.h"
#include "training/training.h"

namespace {

constexpr Activation EVERY_ACTIVATION[] = {Activation::sigmoid, Activation::tanh, Activation::relu,
                                           Activation::linear};

// `count` patterns of the shape's width: values in [-1, 1) from a 64-bit
// linear congruential generator of the tests' own (Knuth's MMIX
// constants), so that tanh and linear units have targets below 0 and relu
// units sums on both sides of 0.
std::vector<double> patterns_for(const Shape& shape, std::size_t count) {
    std::vector<double> values;
    std::uint64_t state = 0x2545f4914f6cdd1dULL;
    for (std::size_t k = 0; k < count * static_cast<std::size_t>(input_count(shape) + output_count(shape)); ++k) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        values.push_back(static_cast<double>(state >> 11) * 0x1p-52 - 1.0);
    }
    return values;
}

std::vector<int> sizes_of(const Shape& shape) { return std::vector<int>(shape.sizes, shape.sizes + shape.layer_count); }

// "" when both hold the same bits, otherwise where they first differ.
template <class Values>
std::string first_difference(const Values& computed, const std::vector<double>& expected) {
    if (computed.size() != expected.size()) {
        return std::to_string(computed.size()) + " values, the reference " + std::to_string(expected.size());
    }
    for (std::size_t k = 0; k < expected.size(); ++k) {
        if (bits_of(computed[k]) != bits_of(expected[k])) {
            std::ostringstream text;
            text << std::hexfloat << "value " << k << " of " << expected.size() << ": " << computed[k]
                 << ", the reference " << expected[k];
            return text.str();
        }
    }
    return "";
}

std::string choices_name(const Choices& c) {
    std::ostringstream text;
    text << activation_name(c.hidden) << " hidden, " << activation_name(c.output) << " output, momentum "
         << c.momentum << (c.shuffle ? ", shuffled" : "");
    return text.str();
}

struct ShapeCase {
    const char* shape;
    std::uint32_t seed;
    double rate;
    std::size_t patterns;
    long long steps;  // of each run; not a whole number of passes, so that runs end inside one
};

// The default shape (its own fast path), a small net, a layer of one unit,
// two hidden layers of different widths, and no hidden layer at all.
const ShapeCase SHAPES[] = {
    {"6-10-10-2", 21U, 0.1, 7, 17}, {"2-3-1", 22U, 0.3, 4, 10}, {"3-1-2", 23U, 0.2, 5, 12},
    {"2-5-4-3", 24U, 0.15, 6, 14},  {"4-3", 25U, 0.25, 5, 9},
};
constexpr int RUNS = 3;

// The program's net and the reference trained alike, run after run; after
// each run the weights, the last changes and the order of the last pass,
// then the outputs of every pattern and the mean squared error, bit for bit.
void expect_reference_bits(const ShapeCase& c, const Choices& choices) {
    SCOPED_TRACE(std::string(c.shape) + ", " + choices_name(choices));
    Shape shape;
    std::string problem;
    ASSERT_TRUE(parse_shape(c.shape, shape, problem)) << problem;
    const std::vector<double> values = patterns_for(shape, c.patterns);
    const PatternSet patterns = make_patterns(input_count(shape), output_count(shape), values.data(), values.size());

    Network net = make_network(shape, choices);
    seed_random(c.seed);
    init_weights(net);
    ChoicesNet reference = choices_net(sizes_of(shape), choices, c.seed);
    ASSERT_EQ(first_difference(net.weights, choices_weights(reference)), "") << "the starting weights";

    PassOrder order;
    for (int run = 1; run <= RUNS; ++run) {
        SCOPED_TRACE("after run " + std::to_string(run));
        run_training(net, patterns, TrainingSettings{c.rate, c.steps, nullptr, choices.shuffle ? &order : nullptr});
        choices_run(reference, values, c.rate, c.steps, REFERENCE_EXPONENTIAL);
        const std::vector<double> expected = choices_weights(reference);
        for (const double w : expected) {
            ASSERT_TRUE(std::isfinite(w)) << "the reference's weights run away: choose a smaller rate";
        }
        ASSERT_EQ(first_difference(net.weights, expected), "") << "the weights";
        if (choices.momentum != 0.0) {
            ASSERT_EQ(first_difference(net.last_changes, choices_lasts(reference)), "") << "the last changes";
        }
        if (choices.shuffle) {
            ASSERT_EQ(order.order, reference.order) << "the order of the last pass";
        }
    }
    const std::size_t width = static_cast<std::size_t>(input_count(shape) + output_count(shape));
    for (std::size_t p = 0; p < c.patterns; ++p) {
        const double* const row = values.data() + p * width;
        forward_pass(net, row);
        const std::vector<double> outputs(output_units(net), output_units(net) + output_count(shape));
        EXPECT_EQ(first_difference(outputs, choices_layers(reference, row, REFERENCE_EXPONENTIAL).back()), "")
            << "the outputs of pattern " << p;
    }
    EXPECT_EQ(bits_of(mean_squared_error(net, patterns)),
              bits_of(choices_error(reference, values, REFERENCE_EXPONENTIAL)))
        << "the mean squared error";
}

// Every activation pair on every shape, with no momentum and with a large
// one, in file order and shuffled, in each build present here.
TEST(ChoicesReference, EveryActivationPairTrainsToTheReferencesBitsInEveryBuild) {
    for (const Propagation build : EVERY_PROPAGATION) {
        const ForcedPropagation forced(build);
        if (!forced.present()) {
            continue;
        }
        SCOPED_TRACE(propagation_name(build));
        for (const ShapeCase& c : SHAPES) {
            for (const Activation hidden : EVERY_ACTIVATION) {
                for (const Activation output : EVERY_ACTIVATION) {
                    for (const double momentum : {0.0, 0.7}) {
                        for (const bool shuffle : {false, true}) {
                            expect_reference_bits(c, Choices{hidden, output, momentum, shuffle});
                        }
                    }
                }
            }
        }
    }
}

// Momentum values whose products round, besides 0.7 above.
TEST(ChoicesReference, MomentumsThatRoundTrainToTheReferencesBits) {
    for (const double momentum : {0.1, 0.5, 0.75, 0.3333333333333333, 0.99}) {
        for (const ShapeCase& c : SHAPES) {
            expect_reference_bits(c, Choices{Activation::tanh, Activation::sigmoid, momentum, false});
            expect_reference_bits(c, Choices{Activation::relu, Activation::linear, momentum, true});
        }
    }
}

// A relu unit whose sum is 0 or below gives +0.0, never -0.0: the value's
// bits, and a step through it (its slope is 0, so its weights stay).
TEST(ChoicesReference, AReluUnitAtOrBelowZeroGivesPlusZero) {
    Shape shape;
    std::string problem;
    ASSERT_TRUE(parse_shape("1-1", shape, problem)) << problem;
    struct Case {
        double input;
        double weight;
        double bias;  // sum = (0.0 + input * weight) + bias
    };
    const Case cases[] = {{1.0, -0.25, 0.0}, {0.0, 0.25, -0.0}, {1.0, 0.0, -0x1p-1074}, {-3.0, 0.5, 1.25}};
    for (const Case& c : cases) {
        Network net = make_network(shape, Choices{Activation::sigmoid, Activation::relu, 0.0, false});
        net.weights[0] = c.weight;
        net.weights[1] = c.bias;
        const double in[] = {c.input};
        forward_pass(net, in);
        EXPECT_EQ(bits_of(output_units(net)[0]), bits_of(0.0)) << std::hexfloat << "bias " << c.bias;
        const double target[] = {1.0};
        backpropagate(net, target, 0.5);
        EXPECT_EQ(net.weights[0], c.weight);
        EXPECT_EQ(net.weights[1], c.bias);
    }
}

// The program's draw against the tests' own: each m in turn from one seed,
// below, at and above 32768 (where two values make one draw), so that a draw
// taking the wrong number of values puts every later one out of step.
TEST(ChoicesReference, DrawsBelowAndAbove32768FollowTheRule) {
    const std::size_t ms[] = {1,     2,     3,      7,      1000,    32767,    32768,   32769,  40000,
                              65536, 65537, 100000, 999999, 1 << 20, 12345678, 1 << 30, 5,      32768 * 3};
    for (const std::uint32_t seed : {0U, 1U, 77U, 4294967295U}) {
        seed_random(seed);
        PlainGenerator generator;
        generator.state = seed;
        for (int round = 0; round < 50; ++round) {
            for (const std::size_t m : ms) {
                const std::size_t expected = generator.draw(m);
                ASSERT_LT(expected, m);
                ASSERT_EQ(draw(m), expected) << "m " << m << ", seed " << seed << ", round " << round;
            }
        }
        EXPECT_EQ(random_state(), generator.state);
    }
    // Above 32768 the draw reaches past 32767: both values count.
    PlainGenerator generator;
    generator.state = 5U;
    std::size_t largest = 0;
    for (int k = 0; k < 1000; ++k) {
        const std::size_t d = generator.draw(1000000);
        largest = d > largest ? d : largest;
    }
    EXPECT_GT(largest, 32768U * 16U);
}

// shuffle_order against the tests' Fisher-Yates, from file order and from a
// shuffled order, short and long (40000 places, past 32768, so that the
// draws of the first places take two values).
TEST(ChoicesReference, ShuffleOrderIsFisherYatesFromTheLastPlace) {
    for (const std::size_t n : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{20}, std::size_t{40000}}) {
        SCOPED_TRACE(std::to_string(n) + " places");
        std::vector<std::size_t> order;
        for (std::size_t k = 0; k < n; ++k) {
            order.push_back(k);
        }
        std::vector<std::size_t> expected = order;
        seed_random(9U);
        PlainGenerator generator;
        generator.state = 9U;
        for (int pass = 0; pass < 3; ++pass) {
            shuffle_order(order);
            generator.shuffle(expected);
            ASSERT_EQ(order, expected) << "pass " << pass;
            ASSERT_EQ(random_state(), generator.state) << "pass " << pass;
        }
    }
    // By hand: from the seed 0 the first value is (2531011 >> 16) & 32767 =
    // 38, so of two places j = 38 % 2 = 0 and they swap. Of three, j = 38 %
    // 3 = 2, then with the next value, 7719, j = 7719 % 2 = 1: none moves.
    std::vector<std::size_t> two = {0, 1};
    seed_random(0U);
    shuffle_order(two);
    EXPECT_EQ(two, (std::vector<std::size_t>{1, 0}));
    std::vector<std::size_t> three = {0, 1, 2};
    seed_random(0U);
    shuffle_order(three);
    EXPECT_EQ(three, (std::vector<std::size_t>{0, 1, 2}));
}

// Each pass is shuffled from the order the last one left, not from file
// order; a run starts a pass, and the generator goes on from the starting
// weights: four patterns on a 1-1 net from the seed 3, runs of one pass and
// one of two and a part.
TEST(ChoicesReference, EachPassShufflesTheLastPassesOrder) {
    Shape shape;
    std::string problem;
    ASSERT_TRUE(parse_shape("1-1", shape, problem)) << problem;
    const double values[] = {0.1, 0, 0.2, 1, 0.3, 0, 0.4, 1};
    const PatternSet patterns = make_patterns(1, 1, values, 8);
    const Choices choices{Activation::sigmoid, Activation::sigmoid, 0.0, true};
    Network net = make_network(shape, choices);
    seed_random(3U);
    init_weights(net);
    ChoicesNet reference = choices_net({1, 1}, choices, 3U);
    PassOrder order;
    std::vector<std::vector<std::size_t>> passes;
    std::vector<std::vector<std::size_t>> expected;
    for (int run = 0; run < 4; ++run) {
        run_training(net, patterns, TrainingSettings{0.5, run == 1 ? 9 : 4, nullptr, &order});
        choices_run(reference, patterns.values, 0.5, run == 1 ? 9 : 4, REFERENCE_EXPONENTIAL);
        passes.push_back(order.order);
        expected.push_back(reference.order);
    }
    EXPECT_EQ(passes, expected);
    for (std::size_t k = 1; k < passes.size(); ++k) {
        EXPECT_NE(passes[k], passes[k - 1]) << k;
    }
    EXPECT_EQ(first_difference(net.weights, choices_weights(reference)), "");

    // Each pass shuffled from file order instead gives other orders here,
    // so the comparison above tells the two apart.
    ChoicesNet restarted = choices_net({1, 1}, choices, 3U);
    std::vector<std::vector<std::size_t>> restarted_passes;
    for (int run = 0; run < 4; ++run) {
        for (long long left = run == 1 ? 9 : 4; left > 0; left -= 4) {
            restarted.order.clear();
            choices_run(restarted, patterns.values, 0.5, left < 4 ? left : 4, REFERENCE_EXPONENTIAL);
        }
        restarted_passes.push_back(restarted.order);
    }
    EXPECT_NE(restarted_passes, expected);
}

// More than 32768 patterns: one shuffled pass over 40000 of a 1-1 net,
// whose first draws take two values each, against the reference's order
// and weights.
TEST(ChoicesReference, AShuffledPassOverMoreThan32768Patterns) {
    Shape shape;
    std::string problem;
    ASSERT_TRUE(parse_shape("1-1", shape, problem)) << problem;
    const std::vector<double> values = patterns_for(shape, 40000);
    const PatternSet patterns = make_patterns(1, 1, values.data(), values.size());
    const Choices choices{Activation::sigmoid, Activation::tanh, 0.5, true};
    Network net = make_network(shape, choices);
    seed_random(11U);
    init_weights(net);
    ChoicesNet reference = choices_net({1, 1}, choices, 11U);
    PassOrder order;
    run_training(net, patterns, TrainingSettings{0.01, 40000 + 7, nullptr, &order});
    choices_run(reference, values, 0.01, 40000 + 7, REFERENCE_EXPONENTIAL);
    EXPECT_TRUE(order.order == reference.order) << "the order of the last pass";
    EXPECT_EQ(first_difference(net.weights, choices_weights(reference)), "");
    EXPECT_EQ(first_difference(net.last_changes, choices_lasts(reference)), "");
}

std::string hex(std::uint64_t value) {
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
}

// The self-test's runs with the training choices: the pins it holds are the
// reference's, and each run learns its patterns.
TEST(ChoicesReference, TheSelfTestsRunsWithChoicesAreTheReferences) {
    for (const ChoicesRun& run : CHOICES_RUNS) {
        SCOPED_TRACE(run.name);
        ChoicesNet reference = choices_net({run.sizes[0], run.sizes[1], run.sizes[2]}, run.choices, run.seed);
        // Copied in another file, as the self-test copies them: g++ 12 for
        // AVX-512 folds a copy made here into wrong values.
        const std::vector<double> patterns = make_patterns(run.sizes[0], run.sizes[2], run.patterns, run.values).values;
        for (int k = 0; k < run.runs; ++k) {
            choices_run(reference, patterns, run.rate, run.steps, REFERENCE_EXPONENTIAL);
        }
        const std::vector<double> weights = choices_weights(reference);
        EXPECT_EQ(hex(add_to_hash(HASH_START, weights.data(), weights.size())), hex(run.fingerprint));
        for (const PinnedWeight& pin : run.pins) {
            EXPECT_EQ(bits_of(weights.at(pin.index)), bits_of(pin.expected))
                << std::hexfloat << pin.name << ": " << weights.at(pin.index) << ", pinned " << pin.expected;
        }
        EXPECT_LT(choices_error(reference, patterns, REFERENCE_EXPONENTIAL), 0.01);
    }
}

}  // namespace
