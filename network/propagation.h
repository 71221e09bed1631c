// The builds of the propagation, for the files that pick among them.
#pragma once

#include <cstddef>

// One unit at a time in standard C++ (propagation_scalar.cpp), built
// everywhere. Each does what the function of the same name in network.h does.
namespace scalar {
void forward_pass();
void backpropagate();
void train_patterns(const double* patterns, std::size_t count, double rate);
}  // namespace scalar
