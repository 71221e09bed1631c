// The propagation where the compiler has no vector lanes: the reference
// alone, which no choice can change. The lane kernels' entry points are
// here only to link: in_kernel_for never picks them in this build.
#include <cstddef>

#include "network/kernels.h"

bool use_propagation(Propagation build) { return build == Propagation::fastest || build == Propagation::scalar; }

Propagation propagation_in_use() { return Propagation::scalar; }

namespace fixed_lanes {
void forward_pass(Network& net, const double* inputs, Propagation) { reference::forward_pass(net, inputs); }
void backpropagate(Network& net, const double* targets, double rate, Propagation) {
    reference::backpropagate(net, targets, rate);
}
void train_patterns(Network& net, const double* patterns, std::size_t count, double rate, std::size_t passes,
                    Propagation) {
    reference::train_patterns(net, patterns, count, rate, passes);
}
double add_squared_errors(Network& net, const double* patterns, std::size_t count, double sum, Propagation) {
    return reference::add_squared_errors(net, patterns, count, sum);
}
}  // namespace fixed_lanes
