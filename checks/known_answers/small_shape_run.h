// A training run of a net of another shape than the default, on the general
// path: a 2-3-1 net from the seed 1, on the four patterns of exclusive or,
// which it learns (a mean squared error of 0.00052 after the run). The rate
// is not a power of two, so that rate times term is rounded and the order
// of each weight's step shows in the bits.
// The pins are the weights that the tests' plain reference network, with
// MPFR's exponential in every unit, ends the run with
// (tests/shapes_reference_test.cpp checks them against it).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int SMALL_RUN_SIZES[] = {2, 3, 1};
constexpr std::uint32_t SMALL_RUN_SEED = 1U;
constexpr double SMALL_RUN_RATE = 3.0;
constexpr long long SMALL_RUN_STEPS = 4000;
// Each row: the two inputs, then the target.
constexpr double SMALL_RUN_PATTERNS[] = {0, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1, 0};

// All 13 weights in storage order, hashed (add_to_hash from HASH_START).
constexpr std::uint64_t SMALL_RUN_FINGERPRINT = 0x19a7025a45ecf7caULL;

struct PinnedWeight {
    const char* name;
    std::size_t index;  // in storage order
    double expected;
};
// The first weight, a hidden unit's bias, and the output's bias.
constexpr PinnedWeight SMALL_RUN_WEIGHTS[] = {
    {"the weight from input 1 to hidden unit 1", 0, -0x1.2613276e0da8bp+2},
    {"the bias of hidden unit 3", 8, 0x1.0115be64cc8b4p+0},
    {"the bias of the output", 12, -0x1.0da0bbe8367fp+2},
};
