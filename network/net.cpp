/*
 * Keeps a network of any shape in flat vectors and works out where each layer and matrix begins by
 * summing the sizes before it. Single passes and steps go to the general routines on those
 * vectors. Training splits by shape: the default shape borrows the global arrays of the fixed net
 * for the whole run, other shapes stay in their own storage.
 */
#include "network/net.h"

#include <algorithm>
#include <cstring>

#include "network/general.h"

namespace {

int widest_layer(const Shape& shape) { return *std::max_element(shape.sizes, shape.sizes + shape.layer_count); }

}  // namespace

Network make_network(const Shape& shape) {
    Network net;
    net.shape = shape;
    net.weights.assign(weight_count(shape), 0.0);
    net.units.assign(unit_count(shape), 0.0);
    net.terms.assign(unit_count(shape), 0.0);
    net.scratch.assign(2 * static_cast<std::size_t>(widest_layer(shape)), 0.0);
    return net;
}

std::size_t matrix_start(const Shape& shape, int l) {
    std::size_t start = 0;
    for (int m = 0; m < l; ++m) {
        // The + 1 is the bias row: for 6-10-10-2, matrix 1 starts at 7 * 10 = 70 and matrix 2 at
        // 70 + 11 * 10 = 180.
        start += (static_cast<std::size_t>(shape.sizes[m]) + 1) * static_cast<std::size_t>(shape.sizes[m + 1]);
    }
    return start;
}

std::size_t layer_start(const Shape& shape, int l) {
    std::size_t start = 0;
    for (int m = 0; m < l; ++m) {
        start += static_cast<std::size_t>(shape.sizes[m]);
    }
    return start;
}

void init_weights(Network& net) {
    for (double& weight : net.weights) {
        weight = static_cast<double>(next_random()) / RANDOM_MAX - 0.5;
    }
}

void forward_pass(Network& net, const double* inputs) { general_forward_pass(net, inputs); }

const double* output_units(const Network& net) {
    return net.units.data() + layer_start(net.shape, net.shape.layer_count - 1);
}

void backpropagate(Network& net, const double* targets, double rate) { general_backpropagate(net, targets, rate); }

void train_patterns(Network& net, const double* patterns, std::size_t count, double rate, std::size_t passes) {
    if (is_default_shape(net.shape)) {
        // Overwrites the global weights. Only weights are copied back, once after the last pass,
        // so net.units and net.terms keep their earlier values.
        put_into_fixed(net);
        for (std::size_t pass = 0; pass < passes; ++pass) {
            train_patterns(patterns, count, rate);
        }
        take_from_fixed(net);
        return;
    }
    general_train_patterns(net, patterns, count, rate, passes);
}

void put_into_fixed(const Network& net) {
    const double* from = net.weights.data();
    // The lengths come from the fixed arrays, not from net, so net.weights must hold 70 + 110 + 22
    // = 202 values.
    std::memcpy(weights1, from, sizeof weights1);
    from += sizeof weights1 / sizeof(double);
    std::memcpy(weights2, from, sizeof weights2);
    from += sizeof weights2 / sizeof(double);
    std::memcpy(weights3, from, sizeof weights3);
}

void take_from_fixed(Network& net) {
    double* to = net.weights.data();
    std::memcpy(to, weights1, sizeof weights1);
    to += sizeof weights1 / sizeof(double);
    std::memcpy(to, weights2, sizeof weights2);
    to += sizeof weights2 / sizeof(double);
    std::memcpy(to, weights3, sizeof weights3);
}
