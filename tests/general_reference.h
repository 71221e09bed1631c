// A network of any shape written the plain way, as the tests' known answer
// for the program's network: one vector per weight matrix, one loop per unit,
// every sum in the order net.h states, and any exponential in the sigmoid
// (MPFR's where it is installed). It calls none of the network's arithmetic,
// only the program's generator for the starting weights.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

using Exponential = double (*)(double);

// The exponential the tests take for the known answers: MPFR's, correctly
// rounded, where it is installed; otherwise the program's.
extern const Exponential REFERENCE_EXPONENTIAL;

struct ReferenceNet {
    std::vector<int> sizes;  // inputs first, outputs last
    // Matrix l joins layers l and l + 1: sizes[l] + 1 rows of sizes[l + 1]
    // values, [source][destination], the bias row last.
    std::vector<std::vector<double>> matrices;
};

// A net of these sizes whose weights are, in storage order, each draw of the
// generator seeded with `seed`, over RANDOM_MAX, minus 0.5.
ReferenceNet reference_net(const std::vector<int>& sizes, std::uint32_t seed);

// Every layer's activations for these inputs, the inputs first.
std::vector<std::vector<double>> reference_layers(const ReferenceNet& net, const double* inputs, Exponential exp_of);

// `steps` on-line steps at `rate` over `patterns` (rows of inputs then
// targets), from the first row and starting over after the last.
void reference_training(ReferenceNet& net, const std::vector<double>& patterns, double rate, long long steps,
                        Exponential exp_of);

// The mean of (target - output)^2: summed in pattern order, output 0 first,
// then divided by outputs times patterns.
double reference_mean_squared_error(const ReferenceNet& net, const std::vector<double>& patterns, Exponential exp_of);

// Every weight in storage order, the order of the program's network and of
// the weight file.
std::vector<double> reference_weights(const ReferenceNet& net);
