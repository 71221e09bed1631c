// The forward pass and the step in standard C++, one unit at a time, for
// compilers without GNU vector extensions. Every sum is taken in the same
// order as in the vector lanes, so the bits are the same.
#include <cstddef>
#include <cstring>

#include "network/network.h"

namespace {

// Each unit i: from 0.0, every source j in ascending order, the bias last,
// then the sigmoid.
template <int N, int M>
void layer(const double (&source)[N], const double (&weights)[N + 1][M], double (&activation)[M]) {
    for (int i = 0; i < M; ++i) {
        double net = 0.0;
        for (int j = 0; j < N; ++j) {
            net = net + weights[j][i] * source[j];
        }
        activation[i] = sigmoid(net + weights[N][i]);
    }
}

// delta[i] = slope at unit i times the sum over j in ascending order of
// later_delta[j] * weights[i][j].
template <int M>
void error_terms(const double (&later_delta)[M], const double (&weights)[HIDDEN_COUNT + 1][M],
                 const double (&activation)[HIDDEN_COUNT], double (&delta)[HIDDEN_COUNT]) {
    for (int i = 0; i < HIDDEN_COUNT; ++i) {
        double sum = 0.0;
        for (int j = 0; j < M; ++j) {
            sum = sum + weights[i][j] * later_delta[j];
        }
        delta[i] = sigmoid_derivative(activation[i]) * sum;
    }
}

// W[j][i] += (delta[i] * rate) * source[j], then the bias W[N][i] += delta[i] * rate.
template <int N, int M>
void update(const double (&delta)[M], const double (&source)[N], double (&weights)[N + 1][M]) {
    for (int i = 0; i < M; ++i) {
        const double step = delta[i] * LEARNING_RATE;
        for (int j = 0; j < N; ++j) {
            weights[j][i] = weights[j][i] + step * source[j];
        }
        weights[N][i] = weights[N][i] + step;
    }
}

}  // namespace

// One build only: there is nothing to choose between.
void use_plain_hot_loops(bool) {}

void forward_pass() {
    layer(inputs, weights1, hidden1);
    layer(hidden1, weights2, hidden2);
    layer(hidden2, weights3, outputs);
}

void backpropagate() {
    for (int i = 0; i < OUTPUT_COUNT; ++i) {
        delta_out[i] = sigmoid_derivative(outputs[i]) * (targets[i] - outputs[i]);
    }
    error_terms(delta_out, weights3, hidden2, delta_hidden2);
    error_terms(delta_hidden2, weights2, hidden1, delta_hidden1);
    update(delta_out, hidden2, weights3);
    update(delta_hidden2, hidden1, weights2);
    update(delta_hidden1, inputs, weights1);
}

void train_patterns(const double* patterns, std::size_t count) {
    constexpr std::size_t WIDTH = INPUT_COUNT + OUTPUT_COUNT;
    for (const double* pattern = patterns; pattern != patterns + count * WIDTH; pattern += WIDTH) {
        std::memcpy(inputs, pattern, sizeof inputs);
        std::memcpy(targets, pattern + INPUT_COUNT, sizeof targets);
        forward_pass();
        backpropagate();
    }
}
