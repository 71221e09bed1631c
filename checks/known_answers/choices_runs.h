// Training runs with the training choices, each on a small net and a few
// patterns: tanh units on exclusive or with targets of -1 and 1; relu
// hidden units and a linear output on a plane, y = x1 - 2 * x2 + 0.5;
// momentum with every pass shuffled, on exclusive or, two runs that each
// end inside a pass, so that the last changes and the order carry over.
// Each learns its patterns: mean squared errors of 0.002, 1e-10 and
// 0.0007 after the runs. The rates are not powers of two, so that rate
// times term is rounded.
// The pins are the weights that the tests' own plain net with the choices
// (tests/choices_reference.h), with MPFR's exponential in every unit, ends
// the runs with (tests/choices_reference_test.cpp checks them against it).
#pragma once

#include <cstddef>
#include <cstdint>

#include "checks/known_answers/small_shape_run.h"
#include "network/choices.h"

struct ChoicesRun {
    const char* name;  // the check's line in the self-test
    int sizes[3];      // inputs, the hidden layer, outputs
    Choices choices;
    std::uint32_t seed;
    double rate;
    long long steps;  // of each run
    int runs;
    const double* patterns;  // each row: the inputs, then the target
    std::size_t values;
    std::uint64_t fingerprint;  // all weights in storage order, hashed (add_to_hash from HASH_START)
    PinnedWeight pins[3];       // the first weight, a hidden unit's bias, and the output's bias
};

constexpr double TANH_RUN_PATTERNS[] = {-1, -1, -1, -1, 1, 1, 1, -1, 1, 1, 1, -1};
constexpr double RELU_LINEAR_RUN_PATTERNS[] = {0,   0,   0.5,  1,    0,    1.5, 0, 1, -1.5,
                                               1,   1,   -0.5, 0.5,  0.5,  0,   0.25, 0.75, -0.75};
constexpr double MOMENTUM_SHUFFLE_RUN_PATTERNS[] = {0, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1, 0};

constexpr ChoicesRun CHOICES_RUNS[] = {
    {"training run of a 2-3-1 net of tanh units",
     {2, 3, 1},
     {Activation::tanh, Activation::tanh, 0.0, false},
     1U,
     0.1,
     2000,
     1,
     TANH_RUN_PATTERNS,
     sizeof TANH_RUN_PATTERNS / sizeof TANH_RUN_PATTERNS[0],
     0x868ba45a3e3665a9ULL,
     {{"the weight from input 1 to hidden unit 1", 0, -0x1.58b28aa49a52bp+0},
      {"the bias of hidden unit 3", 8, 0x1.2311b6c780a07p+0},
      {"the bias of the output", 12, 0x1.22e88d21592b8p+0}}},
    {"training run of a 2-4-1 net of relu hidden units and a linear output",
     {2, 4, 1},
     {Activation::relu, Activation::linear, 0.0, false},
     2U,
     0.05,
     3000,
     1,
     RELU_LINEAR_RUN_PATTERNS,
     sizeof RELU_LINEAR_RUN_PATTERNS / sizeof RELU_LINEAR_RUN_PATTERNS[0],
     0x8c997cd35a74700cULL,
     {{"the weight from input 1 to hidden unit 1", 0, -0x1.053946fe4d838p-1},
      {"the bias of hidden unit 4", 11, 0x1.7bf2fb43bf9b9p-2},
      {"the bias of the output", 16, 0x1.7ffe909b5205ep+0}}},
    {"training runs of a 2-3-1 net with momentum and shuffled passes",
     {2, 3, 1},
     {Activation::sigmoid, Activation::sigmoid, 0.9, true},
     3U,
     0.5,
     1001,
     2,
     MOMENTUM_SHUFFLE_RUN_PATTERNS,
     sizeof MOMENTUM_SHUFFLE_RUN_PATTERNS / sizeof MOMENTUM_SHUFFLE_RUN_PATTERNS[0],
     0xcf3787360ff29a50ULL,
     {{"the weight from input 1 to hidden unit 1", 0, -0x1.0e5ce53aca844p+2},
      {"the bias of hidden unit 3", 8, 0x1.a07b15fe41f23p+2},
      {"the bias of the output", 12, -0x1.06ca8d39548abp+2}}},
};
