// A net of any shape with the training choices, written the plain way as
// the tests' known answer: every activation on the hidden and the output
// layers, momentum with a last-change array of its own, and the shuffled
// order of each pass by a generator and a draw of its own. It calls none of
// the network's or the training's code: the generator's recurrence, the
// draw, Fisher-Yates and every formula are written out below from the rules
// they follow, and the exponential is whichever the test passes (MPFR's,
// correctly rounded, where it is installed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "general_reference.h"
#include "network/choices.h"

// The generator: state = state * 214013 + 2531011, the value bits 16 to 30.
struct PlainGenerator {
    std::uint32_t state = 1U;

    int next() {
        state = state * 214013U + 2531011U;
        return static_cast<int>((state >> 16) & 32767U);
    }
    // From 0 to m - 1: r % m where m <= 32768, else ((r * 32768) + r2) % m,
    // r2 the value after r.
    std::size_t draw(std::size_t m) {
        const auto r = static_cast<std::uint64_t>(next());
        if (m <= 32768) {
            return static_cast<std::size_t>(r % m);
        }
        const auto r2 = static_cast<std::uint64_t>(next());
        return static_cast<std::size_t>((r * 32768U + r2) % m);
    }
    // Fisher-Yates from the last place: for i from n - 1 down to 1, j =
    // draw(i + 1), then places i and j swap.
    void shuffle(std::vector<std::size_t>& order) {
        for (std::size_t i = order.size(); i > 1; --i) {
            const std::size_t j = draw(i);
            const std::size_t kept = order[i - 1];
            order[i - 1] = order[j];
            order[j] = kept;
        }
    }
};

struct ChoicesNet {
    std::vector<int> sizes;  // inputs first, outputs last
    // Matrix l joins layers l and l + 1: sizes[l] + 1 rows of sizes[l + 1]
    // values, [source][destination], the bias row last.
    std::vector<std::vector<double>> matrices;
    // Each weight's and bias's last change, laid out as the matrices, 0.0 at
    // the start.
    std::vector<std::vector<double>> lasts;
    Choices choices;
    // Drew the starting weights; goes on to draw the orders.
    PlainGenerator generator;
    // The order of the last pass; file order before the first.
    std::vector<std::size_t> order;
};

// A net of these sizes and choices whose weights are, in storage order, each
// value of the generator seeded with `seed`, over 32767, minus 0.5.
ChoicesNet choices_net(const std::vector<int>& sizes, const Choices& choices, std::uint32_t seed);

// The value of a unit of that activation with net sum x, and its slope from
// its value y.
double plain_activation(Activation activation, double x, Exponential exp_of);
double plain_slope(Activation activation, double y);

// Every layer's activations for these inputs, the inputs first.
std::vector<std::vector<double>> choices_layers(const ChoicesNet& net, const double* inputs, Exponential exp_of);

// One training run of `steps` on-line steps at `rate` over `patterns` (rows
// of inputs then targets): pass after pass, each from the first row of the
// pass's order, the last pass cut short where the steps end. With the
// shuffle, each pass first shuffles the order the last one left.
void choices_run(ChoicesNet& net, const std::vector<double>& patterns, double rate, long long steps,
                 Exponential exp_of);

// The mean of (target - output)^2 over the rows in file order: summed
// pattern by pattern, output 0 first, then divided by outputs times rows.
double choices_error(const ChoicesNet& net, const std::vector<double>& patterns, Exponential exp_of);

// Every weight, and every last change, in storage order.
std::vector<double> choices_weights(const ChoicesNet& net);
std::vector<double> choices_lasts(const ChoicesNet& net);
