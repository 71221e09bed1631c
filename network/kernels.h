// The kernels of the propagation (the forward pass, the step, a set of
// steps, and the squared errors of a set), which all give the same bits, and
// the shapes and builds each serves.
// net.cpp picks among them in one place (in_kernel_for); the tests force each
// build in turn through use_propagation and compare it with the reference.
//
//   reference::     reference.h, .cpp   plain loops; any shape; Propagation::scalar, and every
//                                       build without vector lanes (FIGURENET_PORTABLE)
//   fixed_lanes::   propagation_lanes.cpp  6-10-10-2 alone, ten units in registers; pair lanes
//                                       wherever the compiler has vector lanes (the page's
//                                       module too), quad lanes on x86-64 with AVX2 and FMA
//   general_lanes:: general_lanes.cpp   every other shape, several units at a time; pair and quad
//                                       lanes as the fixed net's (the page's module too)
//
// Where a build has no lanes, propagation_without_lanes.cpp (the fixed
// net's) and general_without_lanes.cpp stand in for the lane kernels with
// the reference, only to link: the dispatch never picks them there.
//
// Every kernel takes its arguments in one order: the net, the pattern values,
// the count, the rate, the passes, and for the lanes the build
// (Propagation::pair_lanes or Propagation::quad_lanes).
#pragma once

#include <cstddef>

#include "network/net.h"
#include "network/reference.h"

namespace fixed_lanes {
void forward_pass(Network& net, const double* inputs, Propagation build);
void backpropagate(Network& net, const double* targets, double rate, Propagation build);
void train_patterns(Network& net, const double* patterns, std::size_t count, double rate, std::size_t passes,
                    Propagation build);
double add_squared_errors(Network& net, const double* patterns, std::size_t count, double sum, Propagation build);
}  // namespace fixed_lanes

namespace general_lanes {
void forward_pass(Network& net, const double* inputs, Propagation build);
void backpropagate(Network& net, const double* targets, double rate, Propagation build);
void train_patterns(Network& net, const double* patterns, std::size_t count, double rate, std::size_t passes,
                    Propagation build);
double add_squared_errors(Network& net, const double* patterns, std::size_t count, double sum, Propagation build);
}  // namespace general_lanes
