// exponential() against known values: special arguments, hard-to-round
// arguments and a fingerprint, all from MPFR.
// These need no MPFR, so they run on every platform.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "checks/known_answers/exponential_hard_cases.h"
#include "checks/known_answers/exponential_edge_cases.h"
#include "checks/known_answers/exponential_sample.h"
#include "network/exponential.h"
#include "network/net.h"

namespace {

TEST(Exponential, SpecialValues) {
    for (const KnownExponential& c : SPECIAL_CASES) {
        const double result = exponential(c.x);
        EXPECT_EQ(bits_of(result), bits_of(c.expected)) << std::hexfloat << "exponential(" << c.x << ") = " << result;
    }
    EXPECT_TRUE(std::isnan(exponential(NAN)));
    EXPECT_TRUE(std::isnan(exponential(-NAN)));
    EXPECT_TRUE(std::isnan(exponential(double_of_bits(0x7ff0000000000001ULL))));  // a signalling NaN
}

TEST(Exponential, HardToRoundArguments) {
    int count = 0;
    for (const KnownExponential& c : HARD_CASES) {
        EXPECT_EQ(bits_of(exponential(c.x)), bits_of(c.expected)) << std::hexfloat << "exponential(" << c.x << ")";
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

}  // namespace
