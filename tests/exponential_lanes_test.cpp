// The exponential's vector lanes against the scalar function, bit for bit;
// built where the propagation has vector lanes.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "checks/known_answers/exponential_hard_cases.h"
#include "checks/known_answers/exponential_sample.h"
#include "lanes_probe.h"
#include "network/exponential.h"
#include "network/net.h"

namespace {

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
            ASSERT_EQ(bits_of(pairs[i]), bits_of(scalar)) << std::hexfloat << arguments[at + i];
            if (quads) {
                ASSERT_EQ(bits_of(quad_lanes[i]), bits_of(scalar)) << std::hexfloat << arguments[at + i];
            }
        }
    }
}

TEST(Exponential, TheFusedKernelGivesTheScalarBitsWhereItDecides) {
    // The sample, the hard cases, every binade from 2^-60 to 2^9 and the
    // ends of the range, four at a time in every width. A decided lane must
    // have exponential()'s bits, and 1 + e^x rounded once; arguments outside
    // the fast range must be left undecided; and almost every other one
    // must be decided, or the kernel would buy nothing.
    if (!lanes_have_fused()) {
        GTEST_SKIP() << "no fused kernel in this build, or no AVX2 with fused multiply-adds here";
    }
    std::vector<double> arguments = exponential_sample(200000, 5U);
    const std::size_t hard_from = arguments.size();
    for (const KnownExponential& c : HARD_CASES) {
        arguments.push_back(c.x);
    }
    const std::size_t hard_to = arguments.size();  // undecided as often as not
    std::uint64_t state = 11U;
    for (int binade = -60; binade <= 9; ++binade) {
        for (int k = 0; k < 400; ++k) {
            const std::uint64_t bits = static_cast<std::uint64_t>(1023 + binade) << 52 | sample_bits(state) >> 12;
            arguments.push_back(double_of_bits(bits));
            arguments.push_back(-double_of_bits(bits));
        }
    }
    const std::vector<double> outside = {double{NAN}, double{INFINITY}, -double{INFINITY}, 708.0, -708.0, 709.7, -745.1};
    arguments.insert(arguments.end(), outside.begin(), outside.end());
    for (const double x : {707.9, -707.9, 0.0, -0.0, 0x1p-1074}) {
        arguments.push_back(x);
    }
    while (arguments.size() % 4 != 0) {
        arguments.push_back(0.25);
    }
    for (const int width : {1, 2, 4}) {
        long undecided = 0;
        for (std::size_t at = 0; at < arguments.size(); at += 4) {
            const FusedLanes out = fused_exponential_in(&arguments[at], width);
            for (int i = 0; i < 4; ++i) {
                const double x = arguments[at + i];
                const bool inside = std::fabs(x) < 708.0;
                if (!out.decided[i]) {
                    const bool hard = at + i >= hard_from && at + i < hard_to;
                    undecided += inside && !hard ? 1 : 0;
                    continue;
                }
                ASSERT_TRUE(inside) << "width " << width << ": decided outside the range, " << std::hexfloat << x;
                const double scalar = exponential(x);
                ASSERT_EQ(bits_of(out.exponential[i]), bits_of(scalar)) << "width " << width << ", " << std::hexfloat
                                                                         << x;
                ASSERT_EQ(bits_of(out.one_plus[i]), bits_of(1.0 + scalar)) << "width " << width << ", "
                                                                           << std::hexfloat << x;
            }
        }
        EXPECT_LT(undecided, static_cast<long>(arguments.size() / 10000))
            << "width " << width << ": " << undecided << " of " << arguments.size() << " undecided";
    }
}

}  // namespace
