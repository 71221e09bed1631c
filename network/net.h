// A network of any shape as one plain value: its layer sizes, every weight
// and bias in storage order, and the activations and error terms of every
// layer, all set up once so that nothing is allocated while it trains or
// answers.
//
// Storage order, which is also the order of the weight file: matrix by
// matrix from the inputs' side; matrix l is [source unit][destination unit]
// of layers l and l + 1, row by row, the bias row last. For 6-10-10-2 this
// is weights1, weights2 and weights3 one after the other.
//
// The arithmetic is the fixed net's, in the same order for every shape: a
// unit's sum adds source times weight in source order from 0.0, then the
// bias; the sigmoid; an output's error term (t - o) times o(1 - o); a hidden
// unit's term the sum of next-term times weight in next-unit order, times
// h(1 - h), through the old weights; every term before any weight changes;
// then w += (rate * term) * source and bias += rate * term. So a 6-10-10-2
// net gives the fixed net's bits, and it trains on the fixed net's fast path.
// Every other shape trains on the general path (general.h): the plain loops
// of general_scalar.cpp, or the same order in vector lanes, several units
// at a time (general_lanes.cpp), the build picked as the fixed net's is.
#pragma once

#include <cstddef>
#include <vector>

#include "network/aligned.h"
#include "network/shape.h"

struct Network {
    Shape shape;
    AlignedVector<double> weights;  // weight_count(shape), in storage order
    AlignedVector<double> units;    // every layer's activations, the inputs first
    AlignedVector<double> terms;    // every layer's error terms; the inputs' stay 0
    AlignedVector<double> scratch;  // the steps of two layers or a layer's back sums: twice the widest layer's room
};

// A network of this shape, every weight and unit 0.
Network make_network(const Shape& shape);

// Where matrix l (0 for the one from the inputs) starts in `weights`, and
// where layer l starts in `units` and `terms`.
std::size_t matrix_start(const Shape& shape, int l);
std::size_t layer_start(const Shape& shape, int l);

// Gives every weight and bias a draw / RANDOM_MAX - 0.5, in storage order.
void init_weights(Network& net);

// Sets the input layer to `inputs` (input_count values) and fills every
// layer after it from the current weights.
void forward_pass(Network& net, const double* inputs);

// The output layer's activations, as the last forward pass left them.
const double* output_units(const Network& net);

// One on-line gradient step towards `targets` (output_count values), from
// the activations of the forward pass just made.
void backpropagate(Network& net, const double* targets, double rate);

// For each of `count` patterns in turn, each input_count inputs then
// output_count targets: the forward pass, then the step at `rate`; the
// whole set `passes` times over, as that many calls would.
void train_patterns(Network& net, const double* patterns, std::size_t count, double rate, std::size_t passes = 1);

// For a 6-10-10-2 net: its weights into weights1, weights2 and weights3,
// and back, for the fixed net's fast path.
void put_into_fixed(const Network& net);
void take_from_fixed(Network& net);
