// A copy of all weights, and the net input of a unit written the plain way,
// one unit at a time. Shared by the tests and the benchmark; needs nothing
// but the network.
#pragma once

#include <cstring>

#include "network/network.h"

struct WeightCopy {
    double w1[INPUT_COUNT + 1][HIDDEN_COUNT];
    double w2[HIDDEN_COUNT + 1][HIDDEN_COUNT];
    double w3[HIDDEN_COUNT + 1][OUTPUT_COUNT];
};

inline WeightCopy copy_weights() {
    WeightCopy copy{};
    std::memcpy(copy.w1, weights1, sizeof weights1);
    std::memcpy(copy.w2, weights2, sizeof weights2);
    std::memcpy(copy.w3, weights3, sizeof weights3);
    return copy;
}

inline void restore_weights(const WeightCopy& copy) {
    std::memcpy(weights1, copy.w1, sizeof weights1);
    std::memcpy(weights2, copy.w2, sizeof weights2);
    std::memcpy(weights3, copy.w3, sizeof weights3);
}

inline bool same_bits(const WeightCopy& a, const WeightCopy& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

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
