// The propagation where the compiler has no vector lanes: the scalar path
// alone, which no choice can change.
#include <cstddef>

#include "network/network.h"
#include "network/propagation.h"

bool use_propagation(Propagation build) { return build == Propagation::fastest || build == Propagation::scalar; }

Propagation propagation_in_use() { return Propagation::scalar; }

void forward_pass() { scalar::forward_pass(); }

void backpropagate() { scalar::backpropagate(); }

void train_patterns(const double* patterns, std::size_t count, double rate) {
    scalar::train_patterns(patterns, count, rate);
}
