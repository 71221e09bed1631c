// A 6-10-10-2 network seen as the plain network's arrays, a copy of all its
// weights and their comparison, and the net input of a unit written the
// plain way, one unit at a time. Shared by the tests and the benchmark;
// needs nothing but the network.
#pragma once

#include <cstddef>
#include <cstring>

#include "network/net.h"

// Every weight and bias of a 6-10-10-2 net, as three matrices: a copy to
// save and restore in one line.
struct WeightSnapshot {
    double w1[INPUT_COUNT + 1][HIDDEN_COUNT];
    double w2[HIDDEN_COUNT + 1][HIDDEN_COUNT];
    double w3[HIDDEN_COUNT + 1][OUTPUT_COUNT];
};

inline bool same_bits(const WeightSnapshot& a, const WeightSnapshot& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A 6-10-10-2 network, its weights, units and terms seen as the arrays
// weights1 [7][10], weights2 [11][10], weights3 [11][2], inputs, hidden1,
// hidden2, outputs and the terms of each layer, with targets of its own, so
// that a test sets and reads them one by one; and the program's calls on it.
template <int Rows, int Columns>
double (&as_matrix(double* start))[Rows][Columns] {
    return *reinterpret_cast<double(*)[Rows][Columns]>(start);
}
template <int Count>
double (&as_layer(double* start))[Count] {
    return *reinterpret_cast<double(*)[Count]>(start);
}

struct DefaultNet {
    static constexpr int W2 = (INPUT_COUNT + 1) * HIDDEN_COUNT;
    static constexpr int W3 = W2 + (HIDDEN_COUNT + 1) * HIDDEN_COUNT;
    static constexpr int H1 = INPUT_COUNT;
    static constexpr int H2 = H1 + HIDDEN_COUNT;
    static constexpr int OUT = H2 + HIDDEN_COUNT;

    Network net = make_network(Shape{});
    double targets[OUTPUT_COUNT] = {};
    double (&weights1)[INPUT_COUNT + 1][HIDDEN_COUNT] = as_matrix<INPUT_COUNT + 1, HIDDEN_COUNT>(net.weights.data());
    double (&weights2)[HIDDEN_COUNT + 1][HIDDEN_COUNT] = as_matrix<HIDDEN_COUNT + 1, HIDDEN_COUNT>(net.weights.data() + W2);
    double (&weights3)[HIDDEN_COUNT + 1][OUTPUT_COUNT] = as_matrix<HIDDEN_COUNT + 1, OUTPUT_COUNT>(net.weights.data() + W3);
    double (&inputs)[INPUT_COUNT] = as_layer<INPUT_COUNT>(net.units.data());
    double (&hidden1)[HIDDEN_COUNT] = as_layer<HIDDEN_COUNT>(net.units.data() + H1);
    double (&hidden2)[HIDDEN_COUNT] = as_layer<HIDDEN_COUNT>(net.units.data() + H2);
    double (&outputs)[OUTPUT_COUNT] = as_layer<OUTPUT_COUNT>(net.units.data() + OUT);
    double (&terms_hidden1)[HIDDEN_COUNT] = as_layer<HIDDEN_COUNT>(net.terms.data() + H1);
    double (&terms_hidden2)[HIDDEN_COUNT] = as_layer<HIDDEN_COUNT>(net.terms.data() + H2);
    double (&terms_out)[OUTPUT_COUNT] = as_layer<OUTPUT_COUNT>(net.terms.data() + OUT);

    DefaultNet() = default;
    DefaultNet(const DefaultNet&) = delete;
    DefaultNet& operator=(const DefaultNet&) = delete;

    void init_weights() { ::init_weights(net); }
    // The forward pass on the inputs as they stand.
    void forward_pass() {
        double in[INPUT_COUNT];
        std::memcpy(in, inputs, sizeof in);
        ::forward_pass(net, in);
    }
    // The step towards the targets as they stand.
    void backpropagate(double rate = LEARNING_RATE) { ::backpropagate(net, targets, rate); }
    void train_patterns(const double* patterns, std::size_t count, double rate = LEARNING_RATE) {
        ::train_patterns(net, patterns, count, rate);
    }
    WeightSnapshot take_weights() const {
        WeightSnapshot snapshot{};
        std::memcpy(&snapshot, net.weights.data(), sizeof snapshot);
        return snapshot;
    }
    void put_weights(const WeightSnapshot& snapshot) { std::memcpy(net.weights.data(), &snapshot, sizeof snapshot); }
};
static_assert(sizeof(WeightSnapshot) == 202 * sizeof(double), "the default net's weights, without padding");

// The net input of destination unit i: from 0.0, each source in ascending
// order, the bias last.
template <int N, int M>
double plain_net_input(const double (&source)[N], const double (&weights)[N + 1][M], int i) {
    double net = 0.0;
    for (int j = 0; j < N; ++j) {
        net = net + source[j] * weights[j][i];
    }
    return net + weights[N][i];
}
