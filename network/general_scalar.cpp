// The general path one unit at a time, in plain loops: each sum and each
// update in the order net.h states, the reference that the lanes must match.
#include <algorithm>
#include <cstddef>

#include "network/general.h"

namespace {

// The sums of layer l + 1 from layer l, every destination unit's in its own
// lane: from 0.0, source j after source j - 1, the bias last.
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

namespace general_scalar {

void forward_pass(Network& net, const double* inputs) {
    const Shape& shape = net.shape;
    std::copy(inputs, inputs + input_count(shape), net.units.begin());
    for (int l = 0; l + 1 < shape.layer_count; ++l) {
        layer_forward(net.weights.data() + matrix_start(shape, l), net.units.data() + layer_start(shape, l),
                      shape.sizes[l], net.units.data() + layer_start(shape, l + 1), shape.sizes[l + 1]);
    }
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
    const auto width = static_cast<std::size_t>(input_count(net.shape)) + static_cast<std::size_t>(output_count(net.shape));
    for (const double* pattern = patterns; pattern != patterns + count * width; pattern += width) {
        general_scalar::forward_pass(net, pattern);
        general_scalar::backpropagate(net, pattern + input_count(net.shape), rate);
    }
}

}  // namespace general_scalar
