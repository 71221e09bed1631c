// The general path where the compiler has no vector lanes: the scalar build
// alone.
#include <cstddef>

#include "network/general.h"

void general_forward_pass(Network& net, const double* inputs) { general_scalar::forward_pass(net, inputs); }

void general_backpropagate(Network& net, const double* targets, double rate) {
    general_scalar::backpropagate(net, targets, rate);
}

void general_train_patterns(Network& net, const double* patterns, std::size_t count, double rate,
                            std::size_t passes) {
    for (std::size_t pass = 0; pass < passes; ++pass) {
        general_scalar::train_patterns(net, patterns, count, rate);
    }
}
