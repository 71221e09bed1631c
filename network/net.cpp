/*
 * Builds a net's storage and carries each entry point to one of three kernels. The entry points
 * wrap their work in three lambdas and hand them to one chooser, which runs exactly one, so the
 * same call works for each shape and build. Weights, units and error terms lie in flat arrays, and
 * two offset functions say where a matrix or layer begins. A step reads the activations left in
 * the net, so a forward pass on the same pattern has to come before it.
 */
#include "network/net.h"

#include <algorithm>

#include "network/kernels.h"

namespace {

// The shape needs at least one layer, since the maximum of an empty range would be read past its
// end.
int widest_layer(const Shape& shape) { return *std::max_element(shape.sizes, shape.sizes + shape.layer_count); }

// The one place that picks the kernel (kernels.h): the reference where it
// is forced or there are no lanes, or for choices the lanes do not take;
// the fixed net's lanes for a plain 6-10-10-2 net, the general lanes for
// every other; calls the one picked with the build.
template <class Reference, class Fixed, class General>
void in_kernel_for(const Network& net, const Reference& plain, const Fixed& fixed, const General& general) {
    // Asked afresh on each call, so a switch of build takes effect at the next entry point, never
    // in the middle of a set.
    const Propagation build = propagation_in_use();
    // Tested before the shape: a 6-10-10-2 net whose choices are not plain steps still goes to the
    // reference.
    if (build == Propagation::scalar || !plain_steps(net.choices)) {
        plain();
    } else if (is_default_shape(net.shape)) {
        fixed(build);
    } else {
        general(build);
    }
}

}  // namespace

Network make_network(const Shape& shape, const Choices& choices) {
    Network net;
    net.shape = shape;
    net.choices = choices;
    net.weights.assign(weight_count(shape), 0.0);
    net.units.assign(unit_count(shape), 0.0);
    net.terms.assign(unit_count(shape), 0.0);
    // For 6-10-10-2 this is 2 * 10 = 20 values.
    net.scratch.assign(2 * static_cast<std::size_t>(widest_layer(shape)), 0.0);
    if (choices.momentum != 0.0) {
        net.last_changes.assign(weight_count(shape), 0.0);
    }
    return net;
}

// Each matrix before l adds (sources + 1) * destinations, the 1 being its bias row. For 6-10-10-2
// and l = 2: 7 * 10 + 11 * 10 = 180.
std::size_t matrix_start(const Shape& shape, int l) {
    std::size_t start = 0;
    for (int m = 0; m < l; ++m) {
        start += (static_cast<std::size_t>(shape.sizes[m]) + 1) * static_cast<std::size_t>(shape.sizes[m + 1]);
    }
    return start;
}

// No bias is counted here, as biases have no unit: the outputs of 6-10-10-2 start at 6 + 10 + 10 =
// 26.
std::size_t layer_start(const Shape& shape, int l) {
    std::size_t start = 0;
    for (int m = 0; m < l; ++m) {
        start += static_cast<std::size_t>(shape.sizes[m]);
    }
    return start;
}

void init_weights(Network& net) {
    for (double& weight : net.weights) {
        // The cast keeps the division from being an integer one, which would leave only -0.5 and
        // 0.5. A draw of 0 gives -0.5 and one of 32767 gives 0.5, both ends included.
        weight = static_cast<double>(next_random()) / RANDOM_MAX - 0.5;
    }
}

void forward_pass(Network& net, const double* inputs) {
    in_kernel_for(
        net, [&] { reference::forward_pass(net, inputs); },
        [&](Propagation build) { fixed_lanes::forward_pass(net, inputs, build); },
        [&](Propagation build) { general_lanes::forward_pass(net, inputs, build); });
}

const double* output_units(const Network& net) {
    return net.units.data() + layer_start(net.shape, net.shape.layer_count - 1);
}

void answer_figure(Network& net, const double* inputs, double* outputs) {
    const auto in = static_cast<std::size_t>(input_count(net.shape));
    const auto out = static_cast<std::size_t>(output_count(net.shape));
    if (!is_scaled(net.scaling)) {
        forward_pass(net, inputs);
        std::copy(output_units(net), output_units(net) + out, outputs);
        return;
    }
    // The scratch has room for twice the widest layer, the inputs' too.
    double* const scaled = net.scratch.data();
    for (std::size_t k = 0; k < in; ++k) {
        scaled[k] = scaled_value(net.scaling, k, inputs[k]);
    }
    // The inputs now lie in the net's own scratch, so a forward pass must have read them before it
    // writes there.
    forward_pass(net, scaled);
    for (std::size_t i = 0; i < out; ++i) {
        // The scaling numbers its columns as a pattern does, inputs first, so output i is column
        // in + i.
        outputs[i] = unscaled_value(net.scaling, in + i, output_units(net)[i]);
    }
}

void backpropagate(Network& net, const double* targets, double rate) {
    in_kernel_for(
        net, [&] { reference::backpropagate(net, targets, rate); },
        [&](Propagation build) { fixed_lanes::backpropagate(net, targets, rate, build); },
        [&](Propagation build) { general_lanes::backpropagate(net, targets, rate, build); });
}

// The running sum goes into the kernel instead of being added afterwards, so a set split over
// several calls is rounded in the same order as in one call.
double add_squared_errors(Network& net, const double* patterns, std::size_t count, double sum) {
    in_kernel_for(
        net, [&] { sum = reference::add_squared_errors(net, patterns, count, sum); },
        [&](Propagation build) { sum = fixed_lanes::add_squared_errors(net, patterns, count, sum, build); },
        [&](Propagation build) { sum = general_lanes::add_squared_errors(net, patterns, count, sum, build); });
    return sum;
}

void train_patterns(Network& net, const double* patterns, std::size_t count, double rate, std::size_t passes) {
    in_kernel_for(
        net, [&] { reference::train_patterns(net, patterns, count, rate, passes); },
        [&](Propagation build) { fixed_lanes::train_patterns(net, patterns, count, rate, passes, build); },
        [&](Propagation build) { general_lanes::train_patterns(net, patterns, count, rate, passes, build); });
}
