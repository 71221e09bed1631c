// The general lanes' entry points where they are not built (every build
// without vector lanes): the reference stands in.
#include <cstddef>

#include "network/kernels.h"

namespace general_lanes {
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
}  // namespace general_lanes
