// The network: a feed-forward net of logistic units of any shape (shape.h;
// 6-10-10-2 by default) as one plain value: its layer sizes, every weight
// and bias in storage order, and the activations and error terms of every
// layer, all set up once so that nothing is allocated while it trains or
// answers.
//
// Storage order, which is also the order of the weight file: matrix by
// matrix from the inputs' side; matrix l is [source unit][destination unit]
// of layers l and l + 1, row by row, the bias row last. For 6-10-10-2 this
// is weights1 [7][10], weights2 [11][10] and weights3 [11][2] one after the
// other; the units, and the terms, are the layers one after the other, the
// inputs first.
//
// Every value is an IEEE double and every product and sum is rounded on its
// own (the build forbids contraction into fused multiply-adds), in this
// order for every shape: a unit's sum adds source times weight in source
// order from 0.0, then the bias; the sigmoid 1 / (exp(-sum) + 1) (or the
// layer's other activation, choices.h); an output's error term
// slope(o) * (t - o); a hidden unit's term slope(h) times the sum of
// next-term times weight in next-unit order from 0.0, through the old
// weights; every term before any weight changes; then each weight's change
// (rate * term) * source, and bias += rate * term. With momentum M, a
// weight's change is ((rate * term) * source) + (M * its last change), a
// bias's (rate * term) + (M * its last change). So the results are the same
// to the bit on every compiler, in every build.
//
// Where each part is defined:
//   net.h, net.cpp                 this value, its entry points, and the one choice of kernel
//   choices.h, choices.cpp         the activations, the momentum and the shuffle, with their formulas
//   scaling.h                      the scaling of inputs and targets to 0..1
//   network.cpp                    the generator, the sigmoid and its derivative
//   kernels.h                      the kernels, with the shapes and builds each serves:
//   reference.h, reference.cpp     the plain loops, the reference, with an observer for the trace
//   propagation_lanes.cpp          the 6-10-10-2 net in pair and quad lanes, and the choice of build
//   general_lanes.cpp              every other shape in pair and quad lanes
//   propagation_without_lanes.cpp  the choice of build where there are no lanes: the reference
//   general_without_lanes.cpp      the reference in the general lanes' place
//   lanes.h                        ten units' values in vector registers
//   aligned.h                      the vectors' storage, each starting on a cache line
//   shape.h, shape.cpp             layer sizes and their text
//   exponential.h, exponential.cpp the correctly rounded exponential: its method, and the exact path
//   exponential_kernel.h           its fast kernel, for a double and for lanes
//   exponential_fused.h            the kernel with fused multiply-adds, for the quad lanes
//   exponential_lanes.h            the kernel in every lane of a layer
//   exponential_table.h, .cpp      its generated table
//   bits.h                         a double as its bits
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "network/aligned.h"
#include "network/choices.h"
#include "network/scaling.h"
#include "network/shape.h"

constexpr int RANDOM_MAX = 32767;
constexpr double LEARNING_RATE = 0.2;

struct Network {
    Shape shape;
    Choices choices;                // the activations, the momentum and the order of the patterns
    AlignedVector<double> weights;  // weight_count(shape), in storage order
    AlignedVector<double> units;    // every layer's activations, the inputs first
    AlignedVector<double> terms;    // every layer's error terms; the inputs' stay 0
    AlignedVector<double> scratch;  // the rate terms of two layers or a layer's back sums: twice the widest layer's room
    // With momentum, each weight's and bias's last change, in storage
    // order, 0 at the start; empty without.
    AlignedVector<double> last_changes;
    Scaling scaling;  // of its inputs and targets, where it was trained on scaled values
};

// A network of this shape and these choices, every weight, unit and last change 0.
Network make_network(const Shape& shape, const Choices& choices = Choices{});

// Where matrix l (0 for the one from the inputs) starts in `weights`, and
// where layer l starts in `units` and `terms`.
std::size_t matrix_start(const Shape& shape, int l);
std::size_t layer_start(const Shape& shape, int l);

// 32-bit linear congruential generator; the state is 1 until seeded.
void seed_random(std::uint32_t seed);
// The generator's state, which seed_random(state) gives back.
std::uint32_t random_state();
// Advances the state and returns bits 16 to 30 of it: 0 to RANDOM_MAX.
int next_random();

// Gives every weight and bias a draw / RANDOM_MAX - 0.5, in storage order.
void init_weights(Network& net);

// 1 / (exp(-x) + 1).
double sigmoid(double x);
// y * (1 - y), the sigmoid's derivative expressed through its output y.
double sigmoid_derivative(double y);

// Sets the input layer to `inputs` (input_count values) and fills every
// layer after it from the current weights.
void forward_pass(Network& net, const double* inputs);

// The output layer's activations, as the last forward pass left them.
const double* output_units(const Network& net);

// A figure's answer in its own units: its inputs (input_count values) put
// on the net's scale where it has one, the forward pass, and the outputs
// (output_count values) back in the targets' units.
void answer_figure(Network& net, const double* inputs, double* outputs);

// One on-line gradient step on 1/2 * sum (targets - outputs)^2 at `rate`,
// towards `targets` (output_count values), from the activations of the
// forward pass just made: every error term, then every weight change.
void backpropagate(Network& net, const double* targets, double rate);

// `sum` with the squared errors of `count` patterns added, each pattern
// input_count inputs then output_count targets: for each in turn the
// forward pass, then sum = sum + (t - o) * (t - o) for each output o and
// its target t, output 0 first. Changes no weight; the units are the last
// pattern's. The mean squared error is this sum over the outputs counted.
double add_squared_errors(Network& net, const double* patterns, std::size_t count, double sum);

// For each of `count` patterns in turn, each input_count inputs then
// output_count targets: the forward pass, then the step at `rate`; the
// whole set `passes` times over, as that many calls would. The units and
// terms are left as the last of those calls leaves them.
void train_patterns(Network& net, const double* patterns, std::size_t count, double rate = LEARNING_RATE,
                    std::size_t passes = 1);

// The builds of the propagation, which all give the same bits: the
// reference (Propagation::scalar), one unit at a time, in every build; the
// pair lanes, 16-byte vectors, wherever the compiler has vector lanes; the
// quad lanes, 32-byte vectors, on x86-64 processors with AVX2 and FMA.
// `fastest` stands for the one the program runs.
enum class Propagation { fastest, scalar, pair_lanes, quad_lanes };
// Runs `build` from now on, so that the tests can compare the builds; false,
// and nothing changed, where this program or this processor lacks it.
bool use_propagation(Propagation build);
// The build that runs now, never `fastest` but the one it stands for.
Propagation propagation_in_use();
