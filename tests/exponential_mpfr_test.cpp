// exponential() against MPFR's correctly rounded exp, bit for bit.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "exponential_hard_cases.h"
#include "exponential_edge_cases.h"
#include "exponential_mpfr.h"
#include "exponential_sample.h"
#include "network/exponential.h"
#include "network/network.h"
#include "support.h"
#include "training/training.h"

namespace {

// Compares every argument with MPFR and reports the first few mismatches.
void expect_all_match(const std::vector<double>& arguments, const char* what) {
    int mismatches = 0;
    for (const double x : arguments) {
        const double ours = exponential(x);
        const double theirs = mpfr_exponential(x);
        if (bits(ours) != bits(theirs) && !(std::isnan(ours) && std::isnan(theirs))) {
            if (++mismatches <= 5) {
                ADD_FAILURE() << what << ": exponential(" << std::hexfloat << x << ") = " << ours << ", MPFR "
                              << theirs;
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << what << ", " << arguments.size() << " arguments";
}

TEST(ExponentialMpfr, MillionsOfArgumentsOverTheWholeRange) {
    expect_all_match(exponential_sample(4000000, 1U), "[-746, 710], most in [-40, 40]");
}

TEST(ExponentialMpfr, EveryBinadeFromTwoToTheMinusSixtyToTwoToTheNine) {
    std::vector<double> arguments;
    std::uint64_t state = 7U;
    for (int binade = -60; binade <= 9; ++binade) {
        const std::uint64_t exponent = static_cast<std::uint64_t>(1023 + binade) << 52;
        for (int k = 0; k < 4000; ++k) {
            // The binade's ends first, then random mantissas.
            const std::uint64_t mantissa = k == 0 ? 0U : k == 1 ? 0xfffffffffffffULL : sample_bits(state) >> 12;
            arguments.push_back(from_bits(exponent | mantissa));
            arguments.push_back(-from_bits(exponent | mantissa));
        }
    }
    expect_all_match(arguments, "binades");
}

TEST(ExponentialMpfr, OverflowUnderflowAndTheSubnormalRange) {
    std::vector<double> arguments;
    // 2000 neighbours each side of: the overflow threshold, the least normal
    // result, 2^-1074, and the point below which the result is 0.
    for (const double edge : {0x1.62e42fefa39efp+9, -0x1.6232bdd7abcd2p+9, -0x1.74385446d71c3p+9,
                              -0x1.74910d52d3051p+9, 708.0, -708.0}) {
        for (std::int64_t step = -2000; step <= 2000; ++step) {
            arguments.push_back(from_bits(static_cast<std::uint64_t>(static_cast<std::int64_t>(bits(edge)) + step)));
        }
    }
    std::uint64_t state = 11U;
    for (int k = 0; k < 200000; ++k) {
        const double unit = static_cast<double>(sample_bits(state) >> 11) * 0x1p-53;
        arguments.push_back(-708.4 - unit * 37.0);  // results from 2^-1022 down to 0
    }
    expect_all_match(arguments, "edges");
}

TEST(ExponentialMpfr, AgreesWithTheKnownValues) {
    // The special values and hard cases that the other tests pin are MPFR's.
    for (const KnownExponential& c : SPECIAL_CASES) {
        EXPECT_EQ(bits(mpfr_exponential(c.x)), bits(c.expected)) << std::hexfloat << c.x;
    }
    for (const KnownExponential& c : HARD_CASES) {
        EXPECT_EQ(bits(mpfr_exponential(c.x)), bits(c.expected)) << std::hexfloat << c.x;
    }
}

TEST(ExponentialMpfr, TheSampleFingerprintIsMpfrs) {
    // The pin that platforms without MPFR check their exponential against.
    std::uint64_t hash = SAMPLE_HASH_START;
    for (const double x : exponential_sample(SAMPLE_PINNED_COUNT, SAMPLE_PINNED_SEED)) {
        hash = add_to_hash(hash, mpfr_exponential(x));
    }
    EXPECT_EQ(hash, SAMPLE_PINNED_HASH);
}

TEST(ExponentialMpfr, ATrainingRunWithMpfrsExponentialGivesThePinnedWeights) {
    // The plain network with MPFR's exp in every unit: the weights the pins of
    // the training run must hold.
    seed_random(1U);
    init_weights();
    WeightCopy expected = copy_weights();
    for (int step = 0; step < TRAINING_STEPS; ++step) {
        const double(&pattern)[PATTERN_WIDTH] = training_set[step % PATTERN_COUNT];
        double in[INPUT_COUNT];
        double target[OUTPUT_COUNT];
        std::memcpy(in, pattern, sizeof in);
        std::memcpy(target, pattern + INPUT_COUNT, sizeof target);
        reference_step(expected, in, target, mpfr_exponential);
    }
    restore_weights(expected);
    EXPECT_EQ(weight_fingerprint(), SEED_ONE_RUN_FINGERPRINT);
}

}  // namespace
