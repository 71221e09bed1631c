/*
 * Computes forward passes, on-line backpropagation and mean squared error with plain scalar loops,
 * so that another implementation's results can be compared with these to the bit. A training run
 * takes one pattern row at a time: the forward pass builds every layer's activations, and the step
 * then turns them and the targets into error terms and new weights. Both read the same row-major
 * matrices, so they must agree on the bias row coming last. Nothing is kept between calls but the
 * weights in the net.
 */
#include "general_reference.h"

#include "network/exponential.h"
#include "network/net.h"
#ifdef FIGURENET_MPFR
#include "exponential_mpfr.h"
#endif

#ifdef FIGURENET_MPFR
// The header's extern declaration gives this const external linkage; without it the name would be
// local to this file.
const Exponential REFERENCE_EXPONENTIAL = mpfr_exponential;
#else
const Exponential REFERENCE_EXPONENTIAL = exponential;
#endif

namespace {

using Matrix = std::vector<double>;

// Row-major, so the third argument is the row length: at(2, 1, 3) is 2 * 3 + 1 = 7.
std::size_t at(int row, int column, int columns) {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column);
}

double plain_sigmoid(double x, Exponential exp_of) {
    const double e = exp_of(-x);
    const double s = e + 1.0;
    return 1.0 / s;
}

// Takes the activation, not the sum that went into it: 0.5 gives 0.25, and 0 or 1 gives 0.
double slope(double y) { return y * (1.0 - y); }

std::size_t width(const ReferenceNet& net) {
    return static_cast<std::size_t>(net.sizes.front()) + static_cast<std::size_t>(net.sizes.back());
}

// One step towards `targets` from the activations of `layers`.
void step(ReferenceNet& net, const std::vector<std::vector<double>>& layers, const double* targets, double rate) {
    const std::size_t last = net.sizes.size() - 1;
    // Terms are appended in unit order, so a term's index is its unit's; the inputs' entry stays
    // empty.
    std::vector<std::vector<double>> terms(net.sizes.size());
    // First the output terms: the slope, then the difference.
    for (int i = 0; i < net.sizes[last]; ++i) {
        const double o = layers[last][i];
        terms[last].push_back(slope(o) * (targets[i] - o));
    }
    // Then the hidden terms, output side first, through the old weights.
    for (std::size_t l = last - 1; l >= 1; --l) {
        // Row i holds the weights leaving unit i; the bias row has no unit behind it and passes no
        // error back. With two layers this loop does not run.
        const Matrix& w = net.matrices[l];
        const int next = net.sizes[l + 1];
        for (int i = 0; i < net.sizes[l]; ++i) {
            double sum = 0.0;
            for (int k = 0; k < next; ++k) {
                sum = sum + w[at(i, k, next)] * terms[l + 1][k];
            }
            terms[l].push_back(slope(layers[l][i]) * sum);
        }
    }
    // Only then the weights, each once.
    for (std::size_t l = 0; l < last; ++l) {
        Matrix& w = net.matrices[l];
        const int sources = net.sizes[l];
        const int count = net.sizes[l + 1];
        for (int i = 0; i < count; ++i) {
            for (int j = 0; j < sources; ++j) {
                // The rate and the term are multiplied first; another grouping could round to a
                // different last bit.
                w[at(j, i, count)] = w[at(j, i, count)] + (rate * terms[l + 1][i]) * layers[l][j];
            }
            // The bias acts as a source whose activation is 1.
            w[at(sources, i, count)] = w[at(sources, i, count)] + rate * terms[l + 1][i];
        }
    }
}

}  // namespace

ReferenceNet reference_net(const std::vector<int>& sizes, std::uint32_t seed) {
    ReferenceNet net;
    net.sizes = sizes;
    seed_random(seed);
    for (std::size_t l = 0; l + 1 < sizes.size(); ++l) {
        Matrix w;
        // Sizes 2-3-1 take 9 draws, then 4.
        for (int k = 0; k < (sizes[l] + 1) * sizes[l + 1]; ++k) {
            w.push_back(static_cast<double>(next_random()) / RANDOM_MAX - 0.5);
        }
        net.matrices.push_back(w);
    }
    return net;
}

std::vector<std::vector<double>> reference_layers(const ReferenceNet& net, const double* inputs, Exponential exp_of) {
    std::vector<std::vector<double>> layers(net.sizes.size());
    layers[0].assign(inputs, inputs + net.sizes[0]);
    for (std::size_t l = 0; l + 1 < net.sizes.size(); ++l) {
        const Matrix& w = net.matrices[l];
        const int sources = net.sizes[l];
        const int count = net.sizes[l + 1];
        for (int i = 0; i < count; ++i) {
            // From 0.0, the sources in order, the bias last.
            double sum = 0.0;
            for (int j = 0; j < sources; ++j) {
                sum = sum + layers[l][j] * w[at(j, i, count)];
            }
            sum = sum + w[at(sources, i, count)];
            layers[l + 1].push_back(plain_sigmoid(sum, exp_of));
        }
    }
    return layers;
}

void reference_training(ReferenceNet& net, const std::vector<double>& patterns, double rate, long long steps,
                        Exponential exp_of) {
    const std::size_t rows = patterns.size() / width(net);
    for (long long s = 0; s < steps; ++s) {
        // Each call starts at row 0: with 7 rows, 10 steps take rows 0 to 6, then 0 to 2. At least
        // one whole row is needed, or the remainder divides by zero.
        const double* const row = patterns.data() + (static_cast<std::size_t>(s) % rows) * width(net);
        // The activations are complete before the step changes any weight.
        step(net, reference_layers(net, row, exp_of), row + net.sizes.front(), rate);
    }
}

double reference_mean_squared_error(const ReferenceNet& net, const std::vector<double>& patterns, Exponential exp_of) {
    const std::size_t rows = patterns.size() / width(net);
    const int outputs = net.sizes.back();
    double sum = 0.0;
    for (std::size_t p = 0; p < rows; ++p) {
        const double* const row = patterns.data() + p * width(net);
        const std::vector<double> out = reference_layers(net, row, exp_of).back();
        for (int i = 0; i < outputs; ++i) {
            const double error = row[net.sizes.front() + i] - out[i];
            sum = sum + error * error;
        }
    }
    // Divided once, after the whole sum: 5 rows of 2 outputs divide by 10.
    return sum / static_cast<double>(rows * static_cast<std::size_t>(outputs));
}

std::vector<double> reference_weights(const ReferenceNet& net) {
    std::vector<double> all;
    for (const Matrix& w : net.matrices) {
        all.insert(all.end(), w.begin(), w.end());
    }
    return all;
}
