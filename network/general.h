// The general path: the forward pass and the step of a network of any
// shape, in the order net.h states. Each build gives the same bits.
#pragma once

#include <cstddef>

#include "network/net.h"

// One unit at a time in standard C++ (general_scalar.cpp), built
// everywhere: the plain loops that the other builds must match.
namespace general_scalar {
void forward_pass(Network& net, const double* inputs);
void backpropagate(Network& net, const double* targets, double rate);
void train_patterns(Network& net, const double* patterns, std::size_t count, double rate);
}  // namespace general_scalar

// The build that runs: in vector lanes where the compiler has them
// (general_lanes.cpp), else the scalar one (general_without_lanes.cpp).
// Propagation::scalar, set by use_propagation, picks the scalar build here
// too. These take any shape, 6-10-10-2 included, never the fixed net's path.
void general_forward_pass(Network& net, const double* inputs);
void general_backpropagate(Network& net, const double* targets, double rate);
// The set of `count` patterns `passes` times over.
void general_train_patterns(Network& net, const double* patterns, std::size_t count, double rate,
                            std::size_t passes = 1);
