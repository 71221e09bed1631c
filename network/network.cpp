#include "network/network.h"

#include <cmath>

double inputs[INPUT_COUNT];
double targets[OUTPUT_COUNT];
double hidden1[HIDDEN_COUNT];
double hidden2[HIDDEN_COUNT];
double outputs[OUTPUT_COUNT];
double weights1[INPUT_COUNT + 1][HIDDEN_COUNT];
double weights2[HIDDEN_COUNT + 1][HIDDEN_COUNT];
double weights3[HIDDEN_COUNT + 1][OUTPUT_COUNT];
double delta_out[OUTPUT_COUNT];
double delta_hidden2[HIDDEN_COUNT];
double delta_hidden1[HIDDEN_COUNT];

namespace {

std::uint32_t random_state = 1;

template <int Rows, int Cols>
void fill_random(double (&matrix)[Rows][Cols]) {
    for (auto& row : matrix) {
        for (double& weight : row) {
            weight = static_cast<double>(next_random()) / 32767.0 - 0.5;
        }
    }
}

// One layer of the forward pass. The loops run over source units outside and
// destination units inside, so that the compiler can work on several
// destination units at once; each unit's own sum still starts at 0.0, takes
// its sources in ascending order and adds the bias last.
template <int N, int M>
inline void forward_layer(const double (&source)[N], const double (&weights)[N + 1][M],
                          double (&destination)[M]) {
    double net[M];
    for (int i = 0; i < M; ++i) {
        net[i] = 0.0;
    }
    for (int j = 0; j < N; ++j) {
        const double activation = source[j];
        for (int i = 0; i < M; ++i) {
            net[i] = net[i] + activation * weights[j][i];
        }
    }
    for (int i = 0; i < M; ++i) {
        net[i] = net[i] + weights[N][i];
    }
    // The exponentials of a layer do not depend on each other.
    double e[M];
    for (int i = 0; i < M; ++i) {
        e[i] = std::exp(-net[i]);
    }
    for (int i = 0; i < M; ++i) {
        destination[i] = 1.0 / (e[i] + 1.0);
    }
}

// Phase 1 for a hidden layer: the error term of each unit i of it, summed in
// ascending order over the weights that leave unit i.
template <int N, int M>
inline void hidden_deltas(const double (&activation)[N], const double (&weights)[N + 1][M],
                          const double (&delta_above)[M], double (&delta)[N]) {
    for (int i = 0; i < N; ++i) {
        double sum = 0.0;
        for (int j = 0; j < M; ++j) {
            sum = sum + delta_above[j] * weights[i][j];
        }
        delta[i] = sigmoid_derivative(activation[i]) * sum;
    }
}

// Phase 2 for one matrix: W[j][i] += (rate * delta[i]) * source[j], then the
// bias W[n][i] += rate * delta[i]. No update reads a changed weight, so the
// loops may run over sources outside and destinations inside.
template <int N, int M>
inline void update_weights(const double (&source)[N], const double (&delta)[M],
                           double (&weights)[N + 1][M]) {
    double step[M];
    for (int i = 0; i < M; ++i) {
        step[i] = LEARNING_RATE * delta[i];
    }
    for (int j = 0; j < N; ++j) {
        const double activation = source[j];
        for (int i = 0; i < M; ++i) {
            weights[j][i] = weights[j][i] + step[i] * activation;
        }
    }
    for (int i = 0; i < M; ++i) {
        weights[N][i] = weights[N][i] + step[i];
    }
}

}  // namespace

void seed_random(std::uint32_t seed) { random_state = seed; }

int next_random() {
    random_state = random_state * 214013U + 2531011U;
    return static_cast<int>((random_state >> 16) & 32767U);
}

void init_weights() {
    fill_random(weights1);
    fill_random(weights2);
    fill_random(weights3);
}

double sigmoid(double x) {
    const double e = std::exp(-x);
    const double s = e + 1.0;
    return 1.0 / s;
}

double sigmoid_derivative(double y) { return y * (1.0 - y); }

void forward_pass() {
    forward_layer(inputs, weights1, hidden1);
    forward_layer(hidden1, weights2, hidden2);
    forward_layer(hidden2, weights3, outputs);
}

void backpropagate() {
    for (int i = 0; i < OUTPUT_COUNT; ++i) {
        const double difference = targets[i] - outputs[i];
        delta_out[i] = sigmoid_derivative(outputs[i]) * difference;
    }
    hidden_deltas(hidden2, weights3, delta_out, delta_hidden2);
    hidden_deltas(hidden1, weights2, delta_hidden2, delta_hidden1);

    update_weights(hidden2, delta_out, weights3);
    update_weights(hidden1, delta_hidden2, weights2);
    update_weights(inputs, delta_hidden1, weights1);
}
