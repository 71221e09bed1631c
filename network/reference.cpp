#include "network/reference.h"

namespace reference {

void train_patterns(Network& net, const double* patterns, std::size_t count, double rate, std::size_t passes) {
    const auto inputs = static_cast<std::size_t>(input_count(net.shape));
    const std::size_t width = inputs + static_cast<std::size_t>(output_count(net.shape));
    for (std::size_t pass = 0; pass < passes; ++pass) {
        for (const double* pattern = patterns; pattern != patterns + count * width; pattern += width) {
            forward_pass(net, pattern);
            backpropagate(net, pattern + inputs, rate);
        }
    }
}

}  // namespace reference
