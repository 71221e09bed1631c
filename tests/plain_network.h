// A comparison of two copies of all weights, and the net input of a unit
// written the plain way, one unit at a time. Shared by the tests and the
// benchmark; needs nothing but the network.
#pragma once

#include <cstring>

#include "network/network.h"

inline bool same_bits(const WeightSnapshot& a, const WeightSnapshot& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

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
