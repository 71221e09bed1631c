// The network: one feed-forward net of logistic units, 6 inputs, two hidden
// layers of 10 units and 2 outputs, held in fixed global arrays for the whole
// run. Weight matrices are stored [source unit][destination unit]; the last
// row of each holds the biases of the destination layer.
//
// Every value is an IEEE double and every product and sum is rounded on its
// own in the order written below (the build forbids contraction into fused
// multiply-adds), so results are the same to the bit on every compiler.
//
// Where each part is defined (the fixed net here, a net of any shape in
// net.h and general.h):
//   network.cpp                    the arrays, the generator, init_weights, the sigmoid and its slope
//   propagation_scalar.cpp         the fixed net's scalar path of the forward pass and the step
//   propagation_lanes.cpp          the same in pair and quad lanes, and the choice of build
//   propagation_without_lanes.cpp  the entry points where there are no lanes: the scalar path
//   propagation.h                  the builds, for the files that pick among them
//   lanes.h                        ten units' values in vector registers
//   shape.h, shape.cpp             layer sizes and their text
//   net.h, net.cpp                 a net of any shape as one value
//   general.h                      the forward pass and the step of any shape, in each build:
//   general_scalar.cpp             plain loops, the reference
//   general_lanes.cpp              pair and quad lanes
//   general_without_lanes.cpp      the entry points where there are no lanes
//   exponential.h, exponential.cpp the correctly rounded exponential: its method, and the exact path
//   exponential_kernel.h           its fast kernel, for a double and for lanes
//   exponential_fused.h            the kernel with fused multiply-adds, for the quad lanes
//   exponential_lanes.h            the kernel in every lane of a layer
//   exponential_table.h, .cpp      its generated table
//   bits.h                         a double as its bits
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int INPUT_COUNT = 6;
constexpr int HIDDEN_COUNT = 10;
constexpr int OUTPUT_COUNT = 2;
constexpr int RANDOM_MAX = 32767;
constexpr double LEARNING_RATE = 0.2;

extern double inputs[INPUT_COUNT];
extern double targets[OUTPUT_COUNT];
extern double hidden1[HIDDEN_COUNT];
extern double hidden2[HIDDEN_COUNT];
extern double outputs[OUTPUT_COUNT];
extern double weights1[INPUT_COUNT + 1][HIDDEN_COUNT];
extern double weights2[HIDDEN_COUNT + 1][HIDDEN_COUNT];
extern double weights3[HIDDEN_COUNT + 1][OUTPUT_COUNT];
extern double delta_out[OUTPUT_COUNT];
extern double delta_hidden2[HIDDEN_COUNT];
extern double delta_hidden1[HIDDEN_COUNT];

// Every weight and bias, in the layout of the arrays: a copy of the network
// to save and restore in one line.
struct WeightSnapshot {
    double w1[INPUT_COUNT + 1][HIDDEN_COUNT];
    double w2[HIDDEN_COUNT + 1][HIDDEN_COUNT];
    double w3[HIDDEN_COUNT + 1][OUTPUT_COUNT];
};
WeightSnapshot take_weights();
void put_weights(const WeightSnapshot& snapshot);

// 32-bit linear congruential generator; the state is 1 until seeded.
void seed_random(std::uint32_t seed);
// Advances the state and returns bits 16 to 30 of it: 0 to RANDOM_MAX.
int next_random();

// Gives every weight and bias a draw / RANDOM_MAX - 0.5, in storage order:
// weights1, then weights2, then weights3, each row by row.
void init_weights();

// 1 / (exp(-x) + 1).
double sigmoid(double x);
// y * (1 - y), the slope of the sigmoid expressed through its output y.
double sigmoid_derivative(double y);

// Fills hidden1, hidden2 and outputs from inputs and the current weights.
void forward_pass();

// The builds of the propagation (forward_pass, backpropagate and
// train_patterns), which all give the same bits: the scalar path, one unit
// at a time, in every build; the pair lanes, 16-byte vectors, wherever the
// compiler has vector lanes; the quad lanes, 32-byte vectors, on x86-64
// processors with AVX2. `fastest` stands for the one the program runs.
enum class Propagation { fastest, scalar, pair_lanes, quad_lanes };
// Runs `build` from now on, so that the tests can compare the builds; false,
// and nothing changed, where this program or this processor lacks it.
bool use_propagation(Propagation build);
// The build that runs now, never `fastest` but the one it stands for.
Propagation propagation_in_use();

// One on-line gradient step on 1/2 * sum (targets - outputs)^2, using the
// activations left by the forward pass on the current inputs. All error
// terms are computed through the old weights before any weight changes.
void backpropagate();

// One on-line step for each of `count` patterns in turn, each INPUT_COUNT
// inputs followed by OUTPUT_COUNT desired outputs: the pattern goes into
// inputs and targets, then forward_pass and backpropagate, at the learning
// rate `rate`. On return every update is in the weights, and the arrays are
// as those calls leave them.
void train_patterns(const double* patterns, std::size_t count, double rate = LEARNING_RATE);
