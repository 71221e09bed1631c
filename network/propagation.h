// The builds of the propagation, for the files that pick among them.
#pragma once

#include <cstddef>

#include "network/network.h"

// One unit at a time in standard C++ (propagation_scalar.cpp), built
// everywhere. Each does what the function of the same name in network.h does.
namespace scalar {
void forward_pass();
void backpropagate();
void train_patterns(const double* patterns, std::size_t count, double rate);
}  // namespace scalar

// Calls the one of `quad`, `scalar` and `pairs` that stands for the build in
// use (propagation_in_use() in network.h).
template <class Quad, class Scalar, class Pairs>
void in_build_in_use(const Quad& quad, const Scalar& scalar, const Pairs& pairs) {
    switch (propagation_in_use()) {
        case Propagation::quad_lanes:
            quad();
            return;
        case Propagation::scalar:
            scalar();
            return;
        default:
            pairs();
            return;
    }
}
