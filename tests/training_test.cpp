#include <cmath>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "network/net.h"
#include "forced_propagation.h"
#include "checks/known_answers/exponential_sample.h"
#include "support.h"
#include "training/training.h"

namespace {

void load_pattern(DefaultNet& n, int row) {
    for (int k = 0; k < INPUT_COUNT; ++k) {
        n.inputs[k] = training_set[row][k];
    }
    for (int k = 0; k < OUTPUT_COUNT; ++k) {
        n.targets[k] = training_set[row][INPUT_COUNT + k];
    }
}

// 1/2 * sum (target - output)^2 for the current inputs and weights.
double squared_error(DefaultNet& n) {
    n.forward_pass();
    double error = 0.0;
    for (int k = 0; k < OUTPUT_COUNT; ++k) {
        const double difference = n.targets[k] - n.outputs[k];
        error += 0.5 * difference * difference;
    }
    return error;
}

TEST(SigmoidDerivative, KnownValues) {
    EXPECT_EQ(sigmoid_derivative(0.5), 0.25);
    EXPECT_EQ(sigmoid_derivative(0.0), 0.0);
    EXPECT_EQ(sigmoid_derivative(1.0), 0.0);
    EXPECT_EQ(sigmoid_derivative(0.25), 0.1875);
}

TEST(Backpropagate, EveryChangeIsMinusTheRateTimesTheGradient) {
    DefaultNet n;
    seed_random(2024U);
    n.init_weights();
    load_pattern(n, 4);
    const WeightSnapshot before = n.take_weights();
    n.forward_pass();
    n.backpropagate();
    const WeightSnapshot after = n.take_weights();

    WeightSnapshot probe = before;
    double* const probe_weights = &probe.w1[0][0];
    const double* const old_weights = &before.w1[0][0];
    const double* const new_weights = &after.w1[0][0];
    const int count = static_cast<int>(sizeof probe / sizeof(double));
    const double h = 1e-6;
    double largest = 0.0;
    for (int k = 0; k < count; ++k) {
        probe_weights[k] = old_weights[k] + h;
        n.put_weights(probe);
        const double above = squared_error(n);
        probe_weights[k] = old_weights[k] - h;
        n.put_weights(probe);
        const double below = squared_error(n);
        probe_weights[k] = old_weights[k];

        const double expected = -LEARNING_RATE * (above - below) / (2.0 * h);
        const double change = new_weights[k] - old_weights[k];
        EXPECT_NEAR(change, expected, 1e-6 * std::fabs(expected) + 1e-11) << "weight " << k;
        largest = std::fmax(largest, std::fabs(change));
    }
    // The check would pass on a step that changes nothing.
    EXPECT_GT(largest, 1e-3);
}

TEST(Backpropagate, SeedOneFirstStepIsPinned) {
    DefaultNet n;
    seed_random(1U);
    n.init_weights();
    load_pattern(n, 0);
    n.forward_pass();
    n.backpropagate();
    EXPECT_EQ(n.weights1[0][0], -0x1.fef816a75090fp-2);
    EXPECT_EQ(n.weights2[3][7], -0x1.b8772ae0f3b5bp-2);
    EXPECT_EQ(n.weights3[10][0], -0x1.b9946625ecfb3p-5);
    EXPECT_EQ(n.weights3[5][1], -0x1.3f11dc3ec5173p-5);
    EXPECT_EQ(n.terms_hidden1[4], 0x1.a57735315c1fp-10);
    EXPECT_EQ(weight_fingerprint(n.net), 0x7606fe95ad0a0a18ULL);
}

TEST(Backpropagate, MatchesTheStepWrittenUnitByUnit) {
    DefaultNet n;
    for (std::uint32_t seed = 0; seed < 100; ++seed) {
        seed_random(seed);
        n.init_weights();
        WeightSnapshot expected = n.take_weights();
        double figure[INPUT_COUNT];
        double target[OUTPUT_COUNT];
        for (double& value : figure) {
            value = static_cast<double>(next_random()) / 8192.0 - 2.0;
        }
        for (double& value : target) {
            value = static_cast<double>(next_random()) / 32767.0;
        }
        std::memcpy(n.inputs, figure, sizeof figure);
        std::memcpy(n.targets, target, sizeof target);
        n.forward_pass();
        n.backpropagate();
        reference_step(expected, figure, target);
        ASSERT_TRUE(same_bits(n.take_weights(), expected)) << "seed " << seed;
    }
}

TEST(Backpropagate, OutputsEqualToTargetsChangeNothing) {
    DefaultNet n;
    seed_random(8U);
    n.init_weights();
    load_pattern(n, 3);
    n.forward_pass();
    n.targets[0] = n.outputs[0];
    n.targets[1] = n.outputs[1];
    const WeightSnapshot before = n.take_weights();
    n.backpropagate();
    EXPECT_TRUE(same_bits(n.take_weights(), before));
    for (const double d : n.terms_hidden1) {
        EXPECT_EQ(d, 0.0);
    }
}

TEST(Backpropagate, AnOutputOfOneHalfBelowTargetOneRaisesItsBiasByOneFortieth) {
    DefaultNet n;
    seed_random(9U);
    n.init_weights();
    for (auto& row : n.weights3) {
        row[0] = 0.0;
    }
    load_pattern(n, 0);
    n.forward_pass();
    ASSERT_EQ(n.outputs[0], 0.5);
    n.targets[0] = 1.0;
    n.targets[1] = n.outputs[1];
    const double other_bias = n.weights3[HIDDEN_COUNT][1];
    n.backpropagate();
    EXPECT_EQ(n.terms_out[0], 0.125);
    EXPECT_EQ(n.weights3[HIDDEN_COUNT][0], 0.025);
    EXPECT_EQ(n.weights3[HIDDEN_COUNT][1], other_bias);
}

TEST(Backpropagate, AZeroInputLeavesItsRowAlone) {
    DefaultNet n;
    seed_random(10U);
    n.init_weights();
    load_pattern(n, 2);  // input 3 of this row is 0
    ASSERT_EQ(n.inputs[3], 0.0);
    const WeightSnapshot before = n.take_weights();
    n.forward_pass();
    n.backpropagate();
    for (int i = 0; i < HIDDEN_COUNT; ++i) {
        EXPECT_EQ(n.weights1[3][i], before.w1[3][i]);
        EXPECT_NE(n.weights1[INPUT_COUNT][i], before.w1[INPUT_COUNT][i]);
        EXPECT_NE(n.weights1[0][i], before.w1[0][i]);
    }
}

TEST(RunTraining, SeedOneRunIsPinned) {
    DefaultNet n;
    seed_random(1U);
    n.init_weights();
    train_fixed(n.net);
    // The same weights as the plain network with MPFR's exp in every unit
    // (ExponentialMpfr.ATrainingRunWithMpfrsExponentialGivesThePinnedWeights).
    EXPECT_EQ(n.weights1[0][0], -0x1.c98c29580f8d2p-1);
    EXPECT_EQ(n.weights1[6][3], -0x1.da2b3353636c2p-2);
    EXPECT_EQ(n.weights2[10][9], 0x1.8877225c422aap-3);
    EXPECT_EQ(n.weights3[10][1], -0x1.68eb24bc659d1p-6);
    EXPECT_EQ(weight_fingerprint(n.net), SEED_ONE_RUN_FINGERPRINT);
    // It ends on the last row of the table.
    const double last_inputs[INPUT_COUNT] = {0.35, 0.3, 0.45, 0.4, 0.12, 0.14};
    EXPECT_EQ(std::memcmp(n.inputs, last_inputs, sizeof last_inputs), 0);
}

TEST(RunTraining, EveryBuildOfThePropagationGivesThePinnedBits) {
    DefaultNet n;
    // Each build the program has here must give the pinned run, and the
    // steps of the unit-by-unit reference.
    for (const Propagation build : EVERY_PROPAGATION) {
        const ForcedPropagation forced(build);
        if (!forced.present()) {
            continue;
        }
        seed_random(1U);
        n.init_weights();
        train_fixed(n.net);
        EXPECT_EQ(weight_fingerprint(n.net), SEED_ONE_RUN_FINGERPRINT) << propagation_name(build);
        for (std::uint32_t seed = 0; seed < 20; ++seed) {
            seed_random(seed);
            n.init_weights();
            WeightSnapshot expected = n.take_weights();
            for (int row = 0; row < PATTERN_COUNT; ++row) {
                load_pattern(n, row);
                n.forward_pass();
                n.backpropagate();
                double in[INPUT_COUNT];
                double target[OUTPUT_COUNT];
                std::memcpy(in, n.inputs, sizeof in);
                std::memcpy(target, n.targets, sizeof target);
                reference_step(expected, in, target);
            }
            ASSERT_TRUE(same_bits(n.take_weights(), expected)) << propagation_name(build) << ", seed " << seed;
        }
    }
}

TEST(RunTraining, TwoRunsEqualOneUnbrokenRunOfTwiceTheLength) {
    DefaultNet n;
    seed_random(12U);
    n.init_weights();
    const WeightSnapshot start = n.take_weights();
    train_fixed(n.net);
    train_fixed(n.net);
    const WeightSnapshot twice = n.take_weights();

    n.put_weights(start);
    for (int step = 0; step < 2 * TRAINING_STEPS; ++step) {
        load_pattern(n, step % PATTERN_COUNT);
        n.forward_pass();
        n.backpropagate();
    }
    EXPECT_TRUE(same_bits(n.take_weights(), twice));
}

TEST(RunTraining, AQueryBetweenRunsChangesNothing) {
    DefaultNet n;
    seed_random(13U);
    n.init_weights();
    const WeightSnapshot start = n.take_weights();
    train_fixed(n.net);
    train_fixed(n.net);
    const WeightSnapshot without_query = n.take_weights();

    n.put_weights(start);
    train_fixed(n.net);
    const double figure[INPUT_COUNT] = {9.0, -3.0, 0.0, 1e6, 0.5, -0.5};
    std::memcpy(n.inputs, figure, sizeof figure);
    n.targets[0] = 123.0;
    n.forward_pass();
    train_fixed(n.net);
    EXPECT_TRUE(same_bits(n.take_weights(), without_query));
}

// The measure of the training report as the network written unit by unit
// gives it: the rows in table order, output 0 before output 1, each square
// added on its own, then divided by 40.
double table_order_mean_squared_error(const WeightSnapshot& w) {
    double sum = 0.0;
    for (const auto& pattern : training_set) {
        double in[INPUT_COUNT];
        double h1[HIDDEN_COUNT];
        double h2[HIDDEN_COUNT];
        double out[OUTPUT_COUNT];
        std::memcpy(in, pattern, sizeof in);
        reference_forward(w, in, h1, h2, out);
        for (int i = 0; i < OUTPUT_COUNT; ++i) {
            sum = sum + (pattern[INPUT_COUNT + i] - out[i]) * (pattern[INPUT_COUNT + i] - out[i]);
        }
    }
    return sum / 40.0;
}

// Against the network written unit by unit, and with every weight 0, where
// every output is one half.
TEST(MeanSquaredError, IsTheMeanOverTheFortyOutputsAndChangesNoWeight) {
    DefaultNet n;
    seed_random(1U);
    n.init_weights();
    const WeightSnapshot w = n.take_weights();
    EXPECT_EQ(bits_of(fixed_mean_squared_error(n.net)), bits_of(table_order_mean_squared_error(w)));
    EXPECT_TRUE(same_bits(n.take_weights(), w));

    // Every weight 0: every output is sigmoid(0) = 1/2.
    std::memset(n.weights1, 0, sizeof n.weights1);
    std::memset(n.weights2, 0, sizeof n.weights2);
    std::memset(n.weights3, 0, sizeof n.weights3);
    double zero_sum = 0.0;
    for (const auto& pattern : training_set) {
        for (int i = 0; i < OUTPUT_COUNT; ++i) {
            zero_sum = zero_sum + (pattern[INPUT_COUNT + i] - 0.5) * (pattern[INPUT_COUNT + i] - 0.5);
        }
    }
    EXPECT_EQ(fixed_mean_squared_error(n.net), zero_sum / 40.0);
}

// Bit for bit on fifty starting networks and on the networks that one, two
// and three training runs make of ten of them: a sum in any other order
// differs in the last bits on some of them.
TEST(MeanSquaredError, IsTheTableOrderSumOnManyNetworks) {
    DefaultNet n;
    for (std::uint32_t seed = 1; seed <= 50; ++seed) {
        seed_random(seed);
        n.init_weights();
        for (int runs = 0; runs <= (seed <= 10 ? 3 : 0); ++runs) {
            if (runs > 0) {
                train_fixed(n.net);
            }
            EXPECT_EQ(bits_of(fixed_mean_squared_error(n.net)), bits_of(table_order_mean_squared_error(n.take_weights())))
                << "seed " << seed << " after " << runs << " runs";
        }
    }
}

TEST(LearningCurve, ALongCurveKeepsEverySecondPointAndStaysBounded) {
    DefaultNet n;
    // One pattern: every step ends a pass, so every run meets 10000 points.
    const PatternSet one = one_pattern({0.6, 0.6, 0.6, 0.6, 0.25, 0.28, 0.6, 0.6});
    seed_random(1U);
    n.init_weights();
    LearningCurve curve;
    Network start = n.net;
    start_curve(curve, start, one);
    const double first = curve.errors[0];
    const int runs = 150;
    for (int run = 0; run < runs; ++run) {
        train_fixed(n.net, one, &curve);
    }
    // The limit was passed once: the points at even steps are kept.
    EXPECT_EQ(curve.stride, 2);
    ASSERT_EQ(curve.steps.size(), static_cast<std::size_t>(runs) * TRAINING_STEPS / 2 + 1);
    EXPECT_EQ(curve.errors.size(), curve.steps.size());
    for (std::size_t k = 0; k < curve.steps.size(); ++k) {
        ASSERT_EQ(curve.steps[k], static_cast<long long>(2 * k)) << k;
    }
    EXPECT_EQ(curve.steps_done, static_cast<long long>(runs) * TRAINING_STEPS);
    EXPECT_EQ(curve.errors[0], first);
    EXPECT_EQ(curve.errors.back(), fixed_mean_squared_error(n.net, one));
}

TEST(LearningCurve, AMillionPointsAreKeptWholeAndTheNextOneHalvesThem) {
    DefaultNet n;
    // One pattern: a point at every step. A curve that already holds the
    // points of steps 0 to 989999 (standing in for 99 runs) reaches a million
    // with the next run and keeps them all; the run after halves them at its
    // first point and from then on keeps the points at even steps.
    const PatternSet one = one_pattern({0.6, 0.6, 0.6, 0.6, 0.25, 0.28, 0.6, 0.6});
    seed_random(1U);
    n.init_weights();
    LearningCurve curve;
    for (long long step = 0; step < 990000; ++step) {
        curve.steps.push_back(step);
        curve.errors.push_back(1.0);
    }
    curve.candidates = 990000;
    curve.steps_done = 989999;
    train_fixed(n.net, one, &curve);
    EXPECT_EQ(curve.steps.size(), 1000000U);
    EXPECT_EQ(curve.stride, 1);
    EXPECT_EQ(curve.steps.back(), 999999);
    const double last_of_first = fixed_mean_squared_error(n.net, one);
    EXPECT_EQ(curve.errors.back(), last_of_first);
    train_fixed(n.net, one, &curve);
    EXPECT_EQ(curve.stride, 2);
    // 500000 even points of the first million, then steps 1000000 to
    // 1009998 of the second run, every second one: 4999 + 1.
    ASSERT_EQ(curve.steps.size(), 505000U);
    ASSERT_EQ(curve.errors.size(), curve.steps.size());
    for (std::size_t k = 0; k < curve.steps.size(); ++k) {
        ASSERT_EQ(curve.steps[k], static_cast<long long>(2 * k)) << k;
    }
    EXPECT_EQ(curve.errors[494999], 1.0);  // step 989998, one of those given
    EXPECT_NE(curve.errors[495000], 1.0);  // step 990000, measured by the first run
    EXPECT_EQ(curve.steps_done, 1009999);
    EXPECT_EQ(curve.candidates, 1010000);
}

}  // namespace
