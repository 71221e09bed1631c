#include "network/net.h"

#include <algorithm>
#include <cstring>

namespace {

int widest_layer(const Shape& shape) { return *std::max_element(shape.sizes, shape.sizes + shape.layer_count); }

// The sums of layer l + 1 from layer l, every destination unit's in its own
// lane: from 0.0, source j after source j - 1, the bias last. The inner loop
// runs over destination units, so each sum keeps its order and the compiler
// may still take several units at once.
void layer_forward(const double* weights, const double* source, int sources, double* destination, int count) {
    for (int i = 0; i < count; ++i) {
        destination[i] = 0.0;
    }
    for (int j = 0; j < sources; ++j) {
        const double* const row = weights + static_cast<std::size_t>(j) * static_cast<std::size_t>(count);
        const double value = source[j];
        for (int i = 0; i < count; ++i) {
            destination[i] = destination[i] + row[i] * value;
        }
    }
    const double* const bias = weights + static_cast<std::size_t>(sources) * static_cast<std::size_t>(count);
    for (int i = 0; i < count; ++i) {
        destination[i] = sigmoid(destination[i] + bias[i]);
    }
}

// The back sums of layer l from the terms of layer l + 1: for each unit i,
// term k times weight [i][k] in ascending k, from 0.0, into `sums`.
void back_sums(const double* weights, const double* next_terms, int next, double* sums, int count) {
    for (int i = 0; i < count; ++i) {
        sums[i] = 0.0;
    }
    for (int k = 0; k < next; ++k) {
        const double term = next_terms[k];
        for (int i = 0; i < count; ++i) {
            sums[i] = sums[i] + weights[static_cast<std::size_t>(i) * static_cast<std::size_t>(next) + k] * term;
        }
    }
}

// W[j][i] += (rate * term[i]) * source[j], then the bias row's W[N][i] +=
// rate * term[i]; `steps` holds room for the destination layer.
void layer_update(double* weights, const double* source, int sources, const double* terms, int count, double rate,
                  double* steps) {
    for (int i = 0; i < count; ++i) {
        steps[i] = rate * terms[i];
    }
    for (int j = 0; j < sources; ++j) {
        double* const row = weights + static_cast<std::size_t>(j) * static_cast<std::size_t>(count);
        const double value = source[j];
        for (int i = 0; i < count; ++i) {
            row[i] = row[i] + steps[i] * value;
        }
    }
    double* const bias = weights + static_cast<std::size_t>(sources) * static_cast<std::size_t>(count);
    for (int i = 0; i < count; ++i) {
        bias[i] = bias[i] + steps[i];
    }
}

}  // namespace

Network make_network(const Shape& shape) {
    Network net;
    net.shape = shape;
    net.weights.assign(weight_count(shape), 0.0);
    net.units.assign(unit_count(shape), 0.0);
    net.terms.assign(unit_count(shape), 0.0);
    net.scratch.assign(static_cast<std::size_t>(widest_layer(shape)), 0.0);
    return net;
}

std::size_t matrix_start(const Shape& shape, int l) {
    std::size_t start = 0;
    for (int m = 0; m < l; ++m) {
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

void forward_pass(Network& net, const double* inputs) {
    const Shape& shape = net.shape;
    std::copy(inputs, inputs + input_count(shape), net.units.begin());
    for (int l = 0; l + 1 < shape.layer_count; ++l) {
        layer_forward(net.weights.data() + matrix_start(shape, l), net.units.data() + layer_start(shape, l),
                      shape.sizes[l], net.units.data() + layer_start(shape, l + 1), shape.sizes[l + 1]);
    }
}

const double* output_units(const Network& net) {
    return net.units.data() + layer_start(net.shape, net.shape.layer_count - 1);
}

void backpropagate(Network& net, const double* targets, double rate) {
    const Shape& shape = net.shape;
    const int last = shape.layer_count - 1;
    // First every error term, output side first, through the old weights.
    {
        const std::size_t start = layer_start(shape, last);
        for (int i = 0; i < shape.sizes[last]; ++i) {
            const double output = net.units[start + i];
            net.terms[start + i] = sigmoid_derivative(output) * (targets[i] - output);  // the difference first
        }
    }
    for (int l = last - 1; l >= 1; --l) {
        const std::size_t start = layer_start(shape, l);
        double* const sums = net.scratch.data();
        back_sums(net.weights.data() + matrix_start(shape, l), net.terms.data() + layer_start(shape, l + 1),
                  shape.sizes[l + 1], sums, shape.sizes[l]);
        for (int i = 0; i < shape.sizes[l]; ++i) {
            net.terms[start + i] = sigmoid_derivative(net.units[start + i]) * sums[i];
        }
    }
    // Then the weights, output side first.
    for (int l = last - 1; l >= 0; --l) {
        layer_update(net.weights.data() + matrix_start(shape, l), net.units.data() + layer_start(shape, l),
                     shape.sizes[l], net.terms.data() + layer_start(shape, l + 1), shape.sizes[l + 1], rate,
                     net.scratch.data());
    }
}

void train_patterns(Network& net, const double* patterns, std::size_t count, double rate) {
    if (is_default_shape(net.shape)) {
        put_into_fixed(net);
        train_patterns(patterns, count, rate);
        take_from_fixed(net);
        return;
    }
    const auto width = static_cast<std::size_t>(input_count(net.shape) + output_count(net.shape));
    for (const double* pattern = patterns; pattern != patterns + count * width; pattern += width) {
        forward_pass(net, pattern);
        backpropagate(net, pattern + input_count(net.shape), rate);
    }
}

void put_into_fixed(const Network& net) {
    const double* from = net.weights.data();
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
