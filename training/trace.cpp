/*
 * Runs the forward pass, then backpropagates against the targets after the inputs.
 */
#include "training/trace.h"
std::string traced_step(Network& net, const double* pattern, std::size_t, std::size_t, double rate) {
    forward_pass(net, pattern);
    backpropagate(net, pattern + input_count(net.shape), rate);
    return "stub\n";
}
