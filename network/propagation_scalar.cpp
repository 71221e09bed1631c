// The scalar path: the forward pass and the step in standard C++, one unit
// at a time. It is built everywhere: it is the whole propagation where the
// compiler has no vector lanes, and elsewhere a build that the tests force
// to compare the lanes with. Every sum is taken in the same order as in the
// lanes, so the bits are the same.
#include <cstddef>
#include <cstring>

#include "network/network.h"
#include "network/propagation.h"

namespace scalar {
namespace {

// The net input of each unit i of a layer: from 0.0, every source j in
// ascending order, the bias last.
template <int N, int M>
void net_input(const double (&source)[N], const double (&weights)[N + 1][M], double (&net)[M]) {
    for (int i = 0; i < M; ++i) {
        double sum = 0.0;
        for (int j = 0; j < N; ++j) {
            sum = sum + weights[j][i] * source[j];
        }
        net[i] = sum + weights[N][i];
    }
}

// 1 / (exp(-net) + 1) for each unit: the sigmoid.
template <int M>
void activate(const double (&net)[M], double (&activation)[M]) {
    for (int i = 0; i < M; ++i) {
        activation[i] = sigmoid(net[i]);
    }
}

// y * (1 - y): the sigmoid's slope, through its output y.
double slope(double y) { return sigmoid_derivative(y); }

// For each unit i of a hidden layer, the sum over j in ascending order of
// delta[j] * weights[i][j]: the error flowing back along the weights that
// leave unit i.
template <int M>
void back_sums(const double (&delta)[M], const double (&weights)[HIDDEN_COUNT + 1][M], double (&sums)[HIDDEN_COUNT]) {
    for (int i = 0; i < HIDDEN_COUNT; ++i) {
        double sum = 0.0;
        for (int j = 0; j < M; ++j) {
            sum = sum + weights[i][j] * delta[j];
        }
        sums[i] = sum;
    }
}

// W[j][i] += (rate * delta[i]) * source[j], then the bias row W[N][i] +=
// rate * delta[i]. No update reads a weight that another has changed.
template <int N, int M>
void update(double rate, const double (&delta)[M], const double (&source)[N], double (&weights)[N + 1][M]) {
    for (int i = 0; i < M; ++i) {
        const double step = rate * delta[i];
        for (int j = 0; j < N; ++j) {
            weights[j][i] = weights[j][i] + step * source[j];
        }
        weights[N][i] = weights[N][i] + step;
    }
}

// delta[i] = slope(activation[i]) * sums[i], the slope first.
void hidden_error_terms(const double (&activation)[HIDDEN_COUNT], const double (&sums)[HIDDEN_COUNT],
                        double (&delta)[HIDDEN_COUNT]) {
    for (int i = 0; i < HIDDEN_COUNT; ++i) {
        delta[i] = slope(activation[i]) * sums[i];
    }
}

// Phase 1 of the step: every error term, through the weights of the forward
// pass, output side first.
void error_terms() {
    for (int i = 0; i < OUTPUT_COUNT; ++i) {
        delta_out[i] = slope(outputs[i]) * (targets[i] - outputs[i]);  // the difference first
    }
    double sums[HIDDEN_COUNT];
    back_sums(delta_out, weights3, sums);
    hidden_error_terms(hidden2, sums, delta_hidden2);
    back_sums(delta_hidden2, weights2, sums);
    hidden_error_terms(hidden1, sums, delta_hidden1);
}

}  // namespace

void forward_pass() {
    double net[HIDDEN_COUNT];
    net_input(inputs, weights1, net);
    activate(net, hidden1);
    net_input(hidden1, weights2, net);
    activate(net, hidden2);
    double output_net[OUTPUT_COUNT];
    net_input(hidden2, weights3, output_net);
    activate(output_net, outputs);
}

void backpropagate(double rate) {
    error_terms();
    // Phase 2: the updates, output side first.
    update(rate, delta_out, hidden2, weights3);
    update(rate, delta_hidden2, hidden1, weights2);
    update(rate, delta_hidden1, inputs, weights1);
}

void backpropagate() { backpropagate(LEARNING_RATE); }

void train_patterns(const double* patterns, std::size_t count, double rate) {
    constexpr std::size_t WIDTH = INPUT_COUNT + OUTPUT_COUNT;
    for (const double* pattern = patterns; pattern != patterns + count * WIDTH; pattern += WIDTH) {
        std::memcpy(inputs, pattern, sizeof inputs);
        std::memcpy(targets, pattern + INPUT_COUNT, sizeof targets);
        forward_pass();
        backpropagate(rate);
    }
}

}  // namespace scalar
