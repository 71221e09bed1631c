/*
 * Runs the plain-loop propagation over a flat array of patterns, one loop changing the weights
 * after each pattern, the other only summing the squared error.
 */
#include "network/reference.h"

namespace reference {

void train_patterns(Network& net, const double* patterns, std::size_t count, double rate, std::size_t passes) {
    const auto inputs = static_cast<std::size_t>(input_count(net.shape));
    // For 6-10-10-2 a pattern is 6 + 2 = 8 doubles wide, its targets starting at offset 6.
    const std::size_t width = inputs + static_cast<std::size_t>(output_count(net.shape));
    for (std::size_t pass = 0; pass < passes; ++pass) {
        for (const double* pattern = patterns; pattern != patterns + count * width; pattern += width) {
            forward_pass(net, pattern);
            backpropagate(net, pattern + inputs, rate);
        }
    }
}

// Adds onto the caller's sum, so a set cut into consecutive calls is added in the same order as in
// one; a count of 0 returns it unchanged. The net's units are overwritten, its weights are not.
double add_squared_errors(Network& net, const double* patterns, std::size_t count, double sum) {
    const int in = input_count(net.shape);
    const int out = output_count(net.shape);
    const std::size_t width = static_cast<std::size_t>(in) + static_cast<std::size_t>(out);
    // Taken once: each forward pass refills the units in place.
    const double* const outputs = net.units.data() + layer_start(net.shape, net.shape.layer_count - 1);
    for (const double* pattern = patterns; pattern != patterns + count * width; pattern += width) {
        forward_pass(net, pattern);
        for (int i = 0; i < out; ++i) {
            const double error = pattern[in + i] - outputs[i];
            sum = sum + error * error;
        }
    }
    return sum;
}

}  // namespace reference
