/*
 * Checks a small feed-forward network bit for bit, from its random generator and weight set-up
 * through the forward pass to training. The early tests pin exact doubles and hashes for given
 * seeds, so they depend on the order in which draws are taken and on the rounding of each
 * operation. The later ones build a case from a seed, train from one saved set of weights in two
 * ways and compare whole snapshots with memcmp. ForcedPropagation selects one build of the
 * arithmetic for as long as the guard lives, and builds that are not present are passed over. The
 * generator is shared state, so a test must seed it before it relies on particular draws.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "network/exponential_kernel.h"
#include "network/net.h"
#include "forced_propagation.h"
#include "support.h"

namespace {

// The pinned activations in SeedOneFigureIsPinned depend on these exact values, so changing one
// means new expected bits there.
const double FIGURE[INPUT_COUNT] = {0.6, 0.6, 0.6, 0.6, 0.25, 0.28};

// Taking a reference to an array of exactly INPUT_COUNT lets callers pass a braced list; a list
// that is too long does not compile, while a short one is filled up with zeros. Targets are left
// as they were.
void set_inputs(DefaultNet& n, const double (&figure)[INPUT_COUNT]) {
    for (int k = 0; k < INPUT_COUNT; ++k) {
        n.inputs[k] = figure[k];
    }
}

// The dimensions are deduced from the argument, so the last row, which holds the biases, is filled
// along with the others.
template <int Rows, int Cols>
void fill(double (&matrix)[Rows][Cols], double value) {
    for (auto& row : matrix) {
        for (double& element : row) {
            element = value;
        }
    }
}

struct SeedDraws {
    std::uint32_t seed;
    int draws[3];
};

// Pins the first three draws after seeding. Each case seeds again, so the cases do not depend on
// one another.
TEST(Generator, FirstDrawsFollowTheCongruence) {
    // Seeds of 2^31 and more must be used as the unsigned values they are.
    const SeedDraws cases[] = {
        {0U, {38, 7719, 21238}},
        {1U, {41, 18467, 6334}},
        {0xDEADBEEFU, {18337, 16920, 18732}},
    };
    for (const SeedDraws& c : cases) {
        seed_random(c.seed);
        for (const int expected : c.draws) {
            EXPECT_EQ(next_random(), expected) << "seed " << c.seed;
        }
    }
}

TEST(Generator, DrawsStayInRange) {
    seed_random(12345U);
    // The two start at the opposite ends of the range, so the first draw already moves them: a
    // first draw of 5 makes both 5.
    int low = RANDOM_MAX;
    int high = 0;
    // With 32768 possible values, 200000 draws give about six per value, enough for this fixed
    // seed to reach both ends. A much smaller count could miss 0 or RANDOM_MAX and fail the two
    // checks after the loop.
    for (int k = 0; k < 200000; ++k) {
        const int draw = next_random();
        ASSERT_GE(draw, 0);
        ASSERT_LE(draw, RANDOM_MAX);
        low = draw < low ? draw : low;
        high = draw > high ? draw : high;
    }
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, RANDOM_MAX);
}

// The pinned elements are spread over the draw order: weights1[0][0] is draw 1, weights1[6][9]
// draw 70, weights2[10][0] draw 171 and weights3[10][1] draw 202, the last. The fingerprint then
// covers the weights between them.
TEST(InitWeights, SeedOneIsPinned) {
    DefaultNet n;
    seed_random(1U);
    n.init_weights();
    EXPECT_EQ(n.weights1[0][0], -0x1.feb7fd6ffadffp-2);  // 41 / 32767 - 0.5
    EXPECT_EQ(n.weights1[6][9], 0x1.878b0f161e2c4p-3);
    EXPECT_EQ(n.weights2[10][0], -0x1.7ccaf995f32bep-3);
    EXPECT_EQ(n.weights3[10][1], -0x1.11fe23fc47f89p-2);
    EXPECT_EQ(weight_fingerprint(n.net), 0xd59ec075d807d6c7ULL);
}

TEST(InitWeights, TakesOneDrawPerWeightInStorageOrder) {
    DefaultNet n;
    seed_random(7U);
    n.init_weights();
    const WeightSnapshot made = n.take_weights();
    // Seeding again replays the draws init_weights used. The weights were copied out first, so
    // each call of expect_next can compare one of them with the next draw.
    seed_random(7U);
    auto expect_next = [](double weight) {
        // The comparison is exact, so the formula must round as init_weights does: divide first,
        // then subtract 0.5.
        EXPECT_EQ(weight, static_cast<double>(next_random()) / 32767.0 - 0.5);
    };
    for (const auto& row : made.w1) {
        for (const double w : row) {
            expect_next(w);
        }
    }
    for (const auto& row : made.w2) {
        for (const double w : row) {
            expect_next(w);
        }
    }
    for (const auto& row : made.w3) {
        for (const double w : row) {
            expect_next(w);
        }
    }
    // Draw 203 belongs to nobody: the next init starts where this one ended.
    const int next = next_random();
    seed_random(7U);
    // Skips the 202 draws of the weights (7 * 10 + 11 * 10 + 11 * 2), so the draw after the loop
    // is number 203. An extra or missing draw inside init_weights would shift it.
    for (int k = 0; k < 202; ++k) {
        next_random();
    }
    EXPECT_EQ(next_random(), next);
}

TEST(InitWeights, ValuesAreInRangeAndNeverZeroAndOtherArraysUntouched) {
    DefaultNet n;
    // Each array that is not a weight gets its own marker value, so a stray write by init_weights
    // shows up in the checks at the end.
    n.inputs[2] = 3.0;
    n.targets[1] = 4.0;
    n.hidden1[0] = 5.0;
    n.hidden2[9] = 6.0;
    n.outputs[0] = 7.0;
    n.terms_out[1] = 8.0;
    n.terms_hidden2[3] = 9.0;
    n.terms_hidden1[4] = 10.0;
    for (const std::uint32_t seed : {0U, 1U, 99U, 0x80000000U, 0xFFFFFFFFU}) {
        seed_random(seed);
        n.init_weights();
        const WeightSnapshot w = n.take_weights();
        // Walks the three matrices as one run of doubles. The count assertion guards this: 202
        // doubles leave no room for other fields or padding in the snapshot.
        const double* all = &w.w1[0][0];
        const int count = static_cast<int>(sizeof w / sizeof(double));
        ASSERT_EQ(count, 202);
        for (int k = 0; k < count; ++k) {
            // Draw 0 gives -0.5 and draw 32767 gives 0.5, so both bounds are inclusive. Zero would
            // need a draw of 16383.5, which no integer is.
            EXPECT_GE(all[k], -0.5);
            EXPECT_LE(all[k], 0.5);
            EXPECT_NE(all[k], 0.0);
        }
    }
    EXPECT_EQ(n.inputs[2], 3.0);
    EXPECT_EQ(n.targets[1], 4.0);
    EXPECT_EQ(n.hidden1[0], 5.0);
    EXPECT_EQ(n.hidden2[9], 6.0);
    EXPECT_EQ(n.outputs[0], 7.0);
    EXPECT_EQ(n.terms_out[1], 8.0);
    EXPECT_EQ(n.terms_hidden2[3], 9.0);
    EXPECT_EQ(n.terms_hidden1[4], 10.0);
}

// The extremes follow from 1 / (exp(-x) + 1): at 40 the exponential is too small to change 1, and
// at -710 it overflows to infinity, whose reciprocal is 0.
TEST(Sigmoid, KnownValues) {
    EXPECT_EQ(sigmoid(0.0), 0.5);
    EXPECT_EQ(sigmoid(1.0), 0.7310585786300049);
    EXPECT_EQ(sigmoid(40.0), 1.0);
    EXPECT_EQ(sigmoid(-710.0), 0.0);
    EXPECT_EQ(sigmoid(INFINITY), 1.0);
    EXPECT_EQ(sigmoid(-INFINITY), 0.0);
    EXPECT_TRUE(std::isnan(sigmoid(NAN)));
    // Between about -709.78 and -708.40 the activation is subnormal.
    const double tiny = sigmoid(-709.0);
    // exp(709) is about 8.2e307, still finite, so its reciprocal is about 1.2e-308: above 0 but
    // below 0x1p-1022, the smallest normal double. Flushing subnormals to zero would fail the
    // first check.
    EXPECT_GT(tiny, 0.0);
    EXPECT_LT(tiny, 0x1p-1022);
}

TEST(ForwardPass, AllZeroWeightsGiveOneHalfEverywhere) {
    DefaultNet n;
    fill(n.weights1, 0.0);
    fill(n.weights2, 0.0);
    fill(n.weights3, 0.0);
    // Large, negative and signed-zero inputs all vanish when multiplied by a zero weight. Each net
    // input is then 0, and sigmoid(0) is exactly 0.5.
    set_inputs(n, {1e300, -1e300, 7.0, -0.0, 123456.0, 0.25});
    n.forward_pass();
    for (const double h : n.hidden1) {
        EXPECT_EQ(h, 0.5);
    }
    for (const double h : n.hidden2) {
        EXPECT_EQ(h, 0.5);
    }
    EXPECT_EQ(n.outputs[0], 0.5);
    EXPECT_EQ(n.outputs[1], 0.5);
}

// Follows one known network through every layer, so a mismatch in hidden1 points to the first
// layer and one only in outputs to the last.
TEST(ForwardPass, SeedOneFigureIsPinned) {
    DefaultNet n;
    seed_random(1U);
    n.init_weights();
    set_inputs(n, FIGURE);
    n.forward_pass();
    EXPECT_EQ(n.hidden1[0], 0x1.a65e68a0ad76ep-2);
    EXPECT_EQ(n.hidden2[9], 0x1.0a4ea0c259b77p-1);
    EXPECT_EQ(n.outputs[0], 0x1.9e7f651093a29p-2);
    EXPECT_EQ(n.outputs[1], 0x1.b8d24c9dbe365p-3);
    // No state of its own: a second call gives the same bits.
    n.forward_pass();
    EXPECT_EQ(n.outputs[0], 0x1.9e7f651093a29p-2);
    EXPECT_EQ(n.outputs[1], 0x1.b8d24c9dbe365p-3);
}

TEST(ForwardPass, ActivationsOfManyNetworksArePinned) {
    DefaultNet n;
    // A contracted multiply-add anywhere in the pass changes these bits.
    std::uint64_t hash = HASH_START;
    for (std::uint32_t seed = 0; seed < 100; ++seed) {
        seed_random(seed);
        n.init_weights();
        // The inputs carry on from the draws the weights used, so init_weights must run first and
        // take exactly 202. A draw of 0 becomes -4 and 32767 becomes just under 4.
        for (double& value : n.inputs) {
            value = static_cast<double>(next_random()) / 4096.0 - 4.0;
        }
        n.forward_pass();
        // The hash is carried from layer to layer and from seed to seed, so the order of these
        // three calls is part of the pinned value.
        hash = add_to_hash(hash, n.hidden1, HIDDEN_COUNT);
        hash = add_to_hash(hash, n.hidden2, HIDDEN_COUNT);
        hash = add_to_hash(hash, n.outputs, OUTPUT_COUNT);
    }
    EXPECT_EQ(hash, 15748418230230955443ULL);
}

TEST(ForwardPass, MatchesUnitByUnitSumsForManyNetworks) {
    DefaultNet n;
    for (std::uint32_t seed = 0; seed < 200; ++seed) {
        seed_random(seed);
        n.init_weights();
        double figure[INPUT_COUNT];
        for (double& value : figure) {
            // Subtracting before dividing centres the draws: 0 gives -16.384 and 32767 gives
            // 16.383, a wider spread than the pinned test above uses.
            value = static_cast<double>(next_random() - 16384) / 1000.0;
        }
        set_inputs(n, figure);
        n.forward_pass();
        double h1[HIDDEN_COUNT];
        double h2[HIDDEN_COUNT];
        double out[OUTPUT_COUNT];
        // The reference works on a copy of the weights and on separate arrays, so it cannot pick
        // up activations that forward_pass left in the network.
        reference_forward(n.take_weights(), figure, h1, h2, out);
        for (int i = 0; i < HIDDEN_COUNT; ++i) {
            ASSERT_EQ(n.hidden1[i], h1[i]) << "seed " << seed;
            ASSERT_EQ(n.hidden2[i], h2[i]) << "seed " << seed;
        }
        for (int i = 0; i < OUTPUT_COUNT; ++i) {
            ASSERT_EQ(n.outputs[i], out[i]) << "seed " << seed;
            ASSERT_GE(n.outputs[i], 0.0);
            ASSERT_LE(n.outputs[i], 1.0);
        }
    }
}

// The products with zero inputs add nothing, so each first-layer net input is just the entry in
// row INPUT_COUNT, the row after the last real input.
TEST(ForwardPass, ZeroInputsLeaveOnlyTheBiases) {
    DefaultNet n;
    seed_random(3U);
    n.init_weights();
    set_inputs(n, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0});
    n.forward_pass();
    for (int i = 0; i < HIDDEN_COUNT; ++i) {
        EXPECT_EQ(n.hidden1[i], sigmoid(n.weights1[INPUT_COUNT][i]));
    }
}

TEST(ForwardPass, AWeightReachesOnlyTheLayersAfterIt) {
    DefaultNet n;
    seed_random(5U);
    n.init_weights();
    set_inputs(n, FIGURE);
    n.forward_pass();
    // Copies of the first pass serve as the baseline for both changes below.
    double h1[HIDDEN_COUNT];
    double h2[HIDDEN_COUNT];
    std::memcpy(h1, n.hidden1, sizeof h1);
    std::memcpy(h2, n.hidden2, sizeof h2);
    const double out0 = n.outputs[0];

    // This weight joins unit 4 of the second hidden layer to output 0, so both hidden layers must
    // keep their exact bits.
    n.weights3[4][0] += 0.25;
    n.forward_pass();
    EXPECT_EQ(std::memcmp(h1, n.hidden1, sizeof h1), 0);
    EXPECT_EQ(std::memcmp(h2, n.hidden2, sizeof h2), 0);
    EXPECT_NE(n.outputs[0], out0);

    // A bias in the first layer belongs to a single unit. The comparison with h1 still holds here
    // because the weights3 change before it left hidden1 alone.
    n.weights1[INPUT_COUNT][3] += 0.25;
    n.forward_pass();
    for (int i = 0; i < HIDDEN_COUNT; ++i) {
        if (i == 3) {
            EXPECT_NE(n.hidden1[i], h1[i]);
        } else {
            EXPECT_EQ(n.hidden1[i], h1[i]);
        }
    }
}

TEST(ForwardPass, HugeInputsStillGiveActivationsInZeroToOne) {
    DefaultNet n;
    seed_random(11U);
    n.init_weights();
    // Weights are at most 0.5 in size, so the 1e308 input adds at most 5e307 and the others about
    // 1e300. The sums stay finite, and opposite infinities never meet to make a NaN.
    set_inputs(n, {1e300, -1e300, 1e300, 1e-300, -5e299, 1e308});
    n.forward_pass();
    // Finite inputs, however large, give no NaN.
    for (const double output : n.outputs) {
        EXPECT_TRUE(output >= 0.0 && output <= 1.0) << output;
    }
    for (const double h : n.hidden1) {
        EXPECT_TRUE(h >= 0.0 && h <= 1.0);
    }
}

}  // namespace

namespace {

// Every weight, unit and term of the network, to compare two ways of
// training bit for bit.
struct NetworkState {
    WeightSnapshot weights;
    double in[INPUT_COUNT];
    double h1[HIDDEN_COUNT];
    double h2[HIDDEN_COUNT];
    double out[OUTPUT_COUNT];
    double d_out[OUTPUT_COUNT];
    double d2[HIDDEN_COUNT];
    double d1[HIDDEN_COUNT];
};

NetworkState network_state(DefaultNet& n) {
    NetworkState s{};
    s.weights = n.take_weights();
    std::memcpy(s.in, n.inputs, sizeof s.in);
    std::memcpy(s.h1, n.hidden1, sizeof s.h1);
    std::memcpy(s.h2, n.hidden2, sizeof s.h2);
    std::memcpy(s.out, n.outputs, sizeof s.out);
    std::memcpy(s.d_out, n.terms_out, sizeof s.d_out);
    std::memcpy(s.d2, n.terms_hidden2, sizeof s.d2);
    std::memcpy(s.d1, n.terms_hidden1, sizeof s.d1);
    return s;
}

// One pattern is a row of 8 doubles, the 6 inputs and then the 2 targets. Pattern p therefore
// starts at p * WIDTH and its targets at p * WIDTH + INPUT_COUNT.
constexpr int WIDTH = INPUT_COUNT + OUTPUT_COUNT;

// The patterns of a case: drawn from the generator, inputs in [-4, 4] and
// targets in [0, 1]; `huge` makes the inputs of pattern count / 2 so large
// that the net inputs leave the fast exponential's range; `zero_first`
// makes the first pattern's inputs 0, so that only the biases count.
std::vector<double> make_patterns(std::size_t count, std::uint32_t seed, bool huge, bool zero_first) {
    // The seed is spread out so that patterns and weights of one case come from different streams:
    // case 0 draws its patterns from seed 17 and its weights from seed 0. Unsigned arithmetic
    // wraps, so any seed is valid.
    seed_random(seed * 7919U + 17U);
    std::vector<double> patterns(count * WIDTH);
    for (std::size_t p = 0; p < count; ++p) {
        for (int k = 0; k < WIDTH; ++k) {
            const double draw = static_cast<double>(next_random());
            patterns[p * WIDTH + k] = k < INPUT_COUNT ? draw / 4096.0 - 4.0 : draw / 32767.0;
        }
    }
    // The special inputs are written after all draws are made, so they leave the targets and the
    // other patterns unchanged. With 7 patterns the huge one is number 3; with 1 it is number 0.
    // Both flags need at least one pattern.
    if (huge) {
        for (int k = 0; k < INPUT_COUNT; ++k) {
            patterns[count / 2 * WIDTH + k] = k % 2 == 0 ? 3000.0 : -2500.0;
        }
    }
    if (zero_first) {
        for (int k = 0; k < INPUT_COUNT; ++k) {
            patterns[k] = 0.0;
        }
    }
    return patterns;
}

// Whatever the activations and error terms held before must not matter:
// they are overwritten with values that no step leaves.
void overwrite_activations_and_error_terms(DefaultNet& n) {
    for (double* a : {n.hidden1, n.hidden2, n.terms_hidden1, n.terms_hidden2}) {
        std::fill(a, a + HIDDEN_COUNT, 0.125);
    }
    std::fill(n.outputs, n.outputs + OUTPUT_COUNT, 0.25);
    std::fill(n.terms_out, n.terms_out + OUTPUT_COUNT, 0.25);
}

// The state after training on `patterns` from `start`, either through
// train_patterns or by the plain loop of forward_pass and backpropagate.
NetworkState train_from(DefaultNet& n, const WeightSnapshot& start, const std::vector<double>& patterns, bool fused) {
    // Both ways of training must begin from the same weights, and an earlier run has already
    // changed those in n.
    n.put_weights(start);
    // Without this, a run that follows another on the same network would find the right final
    // activations already in place, which could hide an array that train_patterns failed to write.
    overwrite_activations_and_error_terms(n);
    const std::size_t count = patterns.size() / WIDTH;
    if (fused) {
        n.train_patterns(patterns.data(), count);
    } else {
        for (std::size_t p = 0; p < count; ++p) {
            // The inputs and targets of a pattern go in before its forward pass, and backpropagate
            // must follow directly because it works from the activations that pass leaves.
            std::memcpy(n.inputs, &patterns[p * WIDTH], sizeof n.inputs);
            std::memcpy(n.targets, &patterns[p * WIDTH + INPUT_COUNT], sizeof n.targets);
            n.forward_pass();
            n.backpropagate();
        }
    }
    return network_state(n);
}

// Where a case puts an argument that the fast exponential cannot decide.
enum class Hard { nowhere, huge_inputs, layer1, layer2, output };

// A hard case of the exponential as a bias: where every other weight into
// the unit (or, for layer 1, every input) is 0, the unit's first exponential
// cannot be decided by the fast kernel, whose value there would give the
// activation a wrong last bit.
const double HARD_BIAS = -0x1.7a87d3fa2b4a4p+1;

// The cases: seed s puts the hard argument at PLACES[s].
const Hard PLACES[] = {Hard::nowhere, Hard::nowhere, Hard::huge_inputs, Hard::layer1, Hard::layer2, Hard::output};

// The patterns and the starting weights of case `seed`.
std::vector<double> set_up_case(DefaultNet& n, std::size_t count, std::uint32_t seed) {
    const Hard hard = PLACES[seed];
    const std::vector<double> patterns = make_patterns(count, seed, hard == Hard::huge_inputs, hard == Hard::layer1);
    // make_patterns leaves the generator at a point that depends on count. Seeding again gives a
    // case the same starting weights however many patterns it has.
    seed_random(seed);
    n.init_weights();
    if (hard == Hard::layer1) {
        // Works together with the zeroed inputs of the first pattern: unit 3 then sees only its
        // bias, so its first net input is exactly HARD_BIAS.
        n.weights1[INPUT_COUNT][3] = HARD_BIAS;
    } else if (hard == Hard::layer2) {
        // Clearing the column into unit 7 removes the influence of the first hidden layer, so the
        // net input is the bias alone until training moves these weights.
        for (int j = 0; j < HIDDEN_COUNT; ++j) {
            n.weights2[j][7] = 0.0;
        }
        n.weights2[HIDDEN_COUNT][7] = HARD_BIAS;
    } else if (hard == Hard::output) {
        // The same arrangement for output 1: column 1 of weights3 is cleared and only the bias row
        // feeds it.
        for (int j = 0; j < HIDDEN_COUNT; ++j) {
            n.weights3[j][1] = 0.0;
        }
        n.weights3[HIDDEN_COUNT][1] = HARD_BIAS;
    }
    return patterns;
}

TEST(Propagation, TheHardBiasIsOneTheFastKernelCannotDecide) {
    double fast = 0.0;
    // The sign is flipped because the activation takes the exponential of the negated net input. A
    // false return means the fast result is not certain enough to round correctly, and the next
    // check shows that using it anyway changes the activation.
    ASSERT_FALSE(fast_exponential(-HARD_BIAS, fast));
    EXPECT_NE(1.0 / (fast + 1.0), sigmoid(HARD_BIAS));
}

TEST(TrainPatterns, LeavesWhatThePlainLoopOfStepsLeavesBitForBit) {
    DefaultNet n;
    for (const Propagation build : EVERY_PROPAGATION) {
        // The guard lives for one turn of the loop, so the choice of build is undone before the
        // next one is forced.
        const ForcedPropagation forced(build);
        if (!forced.present()) {
            continue;
        }
        for (const std::size_t count : {1U, 2U, 7U, 20U, 33U}) {
            for (std::uint32_t seed = 0; seed < 6; ++seed) {
                const std::vector<double> patterns = set_up_case(n, count, seed);
                // Taken before either run, since the plain run trains n in place and the fused run
                // has to start from the same point.
                const WeightSnapshot start = n.take_weights();
                const NetworkState expected = train_from(n, start, patterns, false);
                const NetworkState fused = train_from(n, start, patterns, true);
                EXPECT_EQ(std::memcmp(&fused, &expected, sizeof fused), 0)
                    << propagation_name(build) << ", " << count << " patterns, case " << seed;
                // Guards against an empty success: two runs that both left the weights alone would
                // also compare equal.
                EXPECT_FALSE(same_bits(fused.weights, start));
            }
        }
    }
}

TEST(TrainPatterns, AnyRateIsThePlainStepsAtThatRateInEveryBuild) {
    DefaultNet n;
    // The plain network of the tests at that rate, a step at a time; the
    // hard cases put in undecided exponentials, which take the exact path.
    for (const Propagation build : EVERY_PROPAGATION) {
        const ForcedPropagation forced(build);
        if (!forced.present()) {
            continue;
        }
        for (const double rate : {0.7, 1e-3, 0.2, 3.0}) {
            for (std::uint32_t seed = 0; seed < 6; ++seed) {
                const std::size_t count = 7;
                const std::vector<double> patterns = set_up_case(n, count, seed);
                // A separate copy is trained by the reference while n keeps its starting weights,
                // so train_patterns below begins from the same point.
                WeightSnapshot expected = n.take_weights();
                for (std::size_t p = 0; p < count; ++p) {
                    double in[INPUT_COUNT];
                    double target[OUTPUT_COUNT];
                    std::memcpy(in, &patterns[p * WIDTH], sizeof in);
                    std::memcpy(target, &patterns[p * WIDTH + INPUT_COUNT], sizeof target);
                    // Carries the updated weights into the next pattern, so a difference in one
                    // step affects all later ones. The exponential passed in is the exact one,
                    // which the fast path has to match even in the hard cases.
                    reference_step(expected, in, target, exponential, rate);
                }
                n.train_patterns(patterns.data(), count, rate);
                EXPECT_TRUE(same_bits(n.take_weights(), expected))
                    << propagation_name(build) << ", rate " << rate << ", case " << seed;
            }
        }
    }
}

// The state each function leaves from the same start: forward_pass on the
// first pattern's inputs, then backpropagate towards its targets, then
// train_patterns on all the patterns, from the weights of case `seed`.
struct ThreeStates {
    NetworkState forward;
    NetworkState step;
    NetworkState trained;
};

ThreeStates three_states(std::size_t count, std::uint32_t seed) {
    DefaultNet n;
    const std::vector<double> patterns = set_up_case(n, count, seed);
    const WeightSnapshot start = n.take_weights();
    ThreeStates states{};
    // The pattern huge inputs were put in, where there is one.
    const std::size_t first = PLACES[seed] == Hard::huge_inputs ? count / 2 : 0;
    std::memcpy(n.inputs, &patterns[first * WIDTH], sizeof n.inputs);
    std::memcpy(n.targets, &patterns[first * WIDTH + INPUT_COUNT], sizeof n.targets);
    overwrite_activations_and_error_terms(n);
    n.forward_pass();
    states.forward = network_state(n);
    n.backpropagate();
    states.step = network_state(n);
    // Starts again from the saved weights, because backpropagate has already changed those in n.
    states.trained = train_from(n, start, patterns, true);
    return states;
}

TEST(Propagation, PairAndQuadLanesGiveTheReferencesBitsInEveryFunction) {
    // The reference, one unit at a time (Propagation::scalar); the lanes on the
    // same inputs must leave every array as it does, bit for bit.
    std::vector<ThreeStates> expected;
    {
        const ForcedPropagation forced(Propagation::scalar);
        ASSERT_TRUE(forced.present());
        ASSERT_EQ(propagation_in_use(), Propagation::scalar);
        for (const std::size_t count : {1U, 7U, 20U}) {
            for (std::uint32_t seed = 0; seed < 6; ++seed) {
                expected.push_back(three_states(count, seed));
            }
        }
    }
    int compared = 0;
    for (const Propagation build : {Propagation::pair_lanes, Propagation::quad_lanes}) {
        const ForcedPropagation forced(build);
        if (!forced.present()) {
            continue;
        }
        // Confirms that the build was really switched; otherwise the reference could be compared
        // with itself and pass.
        ASSERT_EQ(propagation_in_use(), build);
        ++compared;
        std::size_t k = 0;
        for (const std::size_t count : {1U, 7U, 20U}) {
            for (std::uint32_t seed = 0; seed < 6; ++seed, ++k) {
                const ThreeStates got = three_states(count, seed);
                const char* name = propagation_name(build);
                EXPECT_EQ(std::memcmp(&got.forward, &expected[k].forward, sizeof got.forward), 0)
                    << name << ", forward_pass, case " << seed;
                EXPECT_EQ(std::memcmp(&got.step, &expected[k].step, sizeof got.step), 0)
                    << name << ", backpropagate, case " << seed;
                EXPECT_EQ(std::memcmp(&got.trained, &expected[k].trained, sizeof got.trained), 0)
                    << name << ", train_patterns, " << count << " patterns, case " << seed;
            }
        }
    }
    // With neither lane build present nothing was compared, so the test reports a skip and not a
    // pass.
    if (compared == 0) {
        GTEST_SKIP() << "the reference is the only build here";
    }
}

TEST(Propagation, EachBuildIsPresentWhereThisProgramAndProcessorHaveIt) {
    const ForcedPropagation scalar(Propagation::scalar);
    EXPECT_TRUE(scalar.present());
    const ForcedPropagation pair(Propagation::pair_lanes);
    // Pair lanes depend only on how the program was built, so the macro alone decides the expected
    // answer.
    EXPECT_EQ(pair.present(), FIGURENET_VECTOR_LANES == 1);
#if FIGURENET_AVX2
    __builtin_cpu_init();
    // Quad lanes need both a program built with FIGURENET_AVX2 and a processor that reports AVX2.
    // Without the macro they are expected to be absent even on a processor that has it.
    const bool avx2 = __builtin_cpu_supports("avx2") != 0;
#else
    const bool avx2 = false;
#endif
    const ForcedPropagation quad(Propagation::quad_lanes);
    EXPECT_EQ(quad.present(), avx2);
}

// Forces the reference and then fails, as a test's assertion would.
void force_the_scalar_path_and_fail() {
    const ForcedPropagation forced(Propagation::scalar);
    // A fatal assertion returns from the function at once, so only the destructor of the guard can
    // undo the forced build.
    ASSERT_TRUE(false) << "ended early";
}

TEST(Propagation, TheGuardPutsBackTheFastestBuildWhenAnAssertionEndsTheTestEarly) {
    // Read before anything is forced, as the value both ways out have to restore: the normal end
    // of a scope and the early return.
    const Propagation fastest = propagation_in_use();
    {
        const ForcedPropagation forced(Propagation::scalar);
        ASSERT_EQ(propagation_in_use(), Propagation::scalar);
    }
    ASSERT_EQ(propagation_in_use(), fastest);
    // The macro expects the fatal failure and fails if none occurs or its message lacks this text.
    // Its statement cannot use local variables of the test, which is why the failing code is a
    // free function without arguments.
    EXPECT_FATAL_FAILURE(force_the_scalar_path_and_fail(), "ended early");
    EXPECT_EQ(propagation_in_use(), fastest);
}

}  // namespace
