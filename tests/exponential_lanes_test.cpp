// The exponential's vector lanes against the scalar function, bit for bit;
// built where the propagation has vector lanes.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "console/known_answers/exponential_hard_cases.h"
#include "console/known_answers/exponential_sample.h"
#include "lanes_probe.h"
#include "network/exponential.h"
#include "network/network.h"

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

}  // namespace
