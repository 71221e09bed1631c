// exponential() against known values: special arguments, hard-to-round
// arguments and a fingerprint, all from MPFR, and its lanes against itself.
// These need no MPFR, so they run on every platform.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "exponential_hard_cases.h"
#include "exponential_edge_cases.h"
#include "exponential_sample.h"
#include "lanes_probe.h"
#include "network/exponential.h"
#include "network/network.h"

namespace {

TEST(Exponential, SpecialValues) {
    for (const KnownExponential& c : SPECIAL_CASES) {
        const double result = exponential(c.x);
        EXPECT_EQ(bits(result), bits(c.expected)) << std::hexfloat << "exponential(" << c.x << ") = " << result;
    }
    EXPECT_TRUE(std::isnan(exponential(NAN)));
    EXPECT_TRUE(std::isnan(exponential(-NAN)));
    EXPECT_TRUE(std::isnan(exponential(from_bits(0x7ff0000000000001ULL))));  // a signalling NaN
}

TEST(Exponential, HardToRoundArguments) {
    int count = 0;
    for (const KnownExponential& c : HARD_CASES) {
        EXPECT_EQ(bits(exponential(c.x)), bits(c.expected)) << std::hexfloat << "exponential(" << c.x << ")";
        ++count;
    }
    EXPECT_GE(count, 100);
}

TEST(Exponential, TheSampleFingerprintIsPinned) {
    // MPFR's values give the same hash (ExponentialMpfr.TheSampleFingerprintIsMpfrs).
    std::uint64_t hash = SAMPLE_HASH_START;
    for (const double x : exponential_sample(SAMPLE_PINNED_COUNT, SAMPLE_PINNED_SEED)) {
        hash = add_to_hash(hash, exponential(x));
    }
    EXPECT_EQ(hash, SAMPLE_PINNED_HASH);
}

TEST(Exponential, TheLanesGiveTheScalarBits) {
    // Every argument of the sample and the hard cases, ten at a time, through
    // the pair lanes and, where the processor has AVX2, the quad lanes.
    std::vector<double> arguments = exponential_sample(400000, 3U);
    for (const KnownExponential& c : HARD_CASES) {
        arguments.push_back(c.x);
    }
    for (const double x : {double{NAN}, double{INFINITY}, -double{INFINITY}, 0.0, 709.9, -745.5, -1e300}) {
        arguments.push_back(x);
    }
    while (arguments.size() % HIDDEN_COUNT != 0) {
        arguments.push_back(0.5);
    }
    const bool quads = lanes_have_quads();
    for (std::size_t at = 0; at < arguments.size(); at += HIDDEN_COUNT) {
        double pairs[HIDDEN_COUNT];
        double quad_lanes[HIDDEN_COUNT];
        exponential_in_pairs(&arguments[at], pairs);
        if (quads) {
            exponential_in_quads(&arguments[at], quad_lanes);
        }
        for (int i = 0; i < HIDDEN_COUNT; ++i) {
            const double scalar = exponential(arguments[at + i]);
            ASSERT_EQ(bits(pairs[i]), bits(scalar)) << std::hexfloat << arguments[at + i];
            if (quads) {
                ASSERT_EQ(bits(quad_lanes[i]), bits(scalar)) << std::hexfloat << arguments[at + i];
            }
        }
    }
}

}  // namespace
