/*
 * Trains and evaluates a fully connected net one pattern at a time, in plain loops whose fixed
 * order of additions and products settles how every result rounds. For each row that choices_run
 * picks, choices_layers carries the inputs forward, and step turns the activations into changes of
 * the matrices and last changes held in the net. One generator serves both the starting weights
 * and the shuffles, so choices_net must come first and each extra or missing draw would alter all
 * later orders.
 */
#include "choices_reference.h"

namespace {

// Row-major place of a weight, the source being the row and the destination the column. In a 2-3-1
// net the bias of hidden unit 1 is at(2, 1, 3) = 7. Both factors are widened before the product,
// so it is not formed in int.
std::size_t at(int row, int column, int columns) {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column);
}

std::size_t width(const ChoicesNet& net) {
    return static_cast<std::size_t>(net.sizes.front()) + static_cast<std::size_t>(net.sizes.back());
}

Activation activation_of(const ChoicesNet& net, std::size_t layer) {
    return layer + 1 == net.sizes.size() ? net.choices.output : net.choices.hidden;
}

// A weight's or bias's change: the product, plus with momentum M the part
// M * last carried from the last change, which this change then becomes.
double change_of(double product, double momentum, double& last) {
    // Without momentum the last changes stay untouched, at the 0.0 they started with.
    if (momentum == 0.0) {
        return product;
    }
    const double carried = momentum * last;
    last = product + carried;
    return last;
}

// One step towards `targets` from the activations of `layers`.
void step(ChoicesNet& net, const std::vector<std::vector<double>>& layers, const double* targets, double rate) {
    // Needs two layers or more. With exactly two, the hidden loop starts at 0 and does not run.
    const std::size_t last = net.sizes.size() - 1;
    std::vector<std::vector<double>> terms(net.sizes.size());
    // First the output terms: the slope of the output, times the difference.
    for (int i = 0; i < net.sizes[last]; ++i) {
        const double o = layers[last][i];
        const double s = plain_slope(net.choices.output, o);
        const double difference = targets[i] - o;
        // Target minus output gives the term its sign, which is why changes are added below. A
        // sigmoid output of 0.5 with target 1 gives 0.25 * 0.5 = 0.125.
        terms[last].push_back(s * difference);
    }
    // Then the hidden terms, output side first, through the old weights.
    for (std::size_t l = last - 1; l >= 1; --l) {
        const std::vector<double>& w = net.matrices[l];
        const int next = net.sizes[l + 1];
        for (int i = 0; i < net.sizes[l]; ++i) {
            double sum = 0.0;
            for (int k = 0; k < next; ++k) {
                // Row i holds the weights leaving unit i; the bias row is not reached, as no unit
                // feeds it.
                sum = sum + w[at(i, k, next)] * terms[l + 1][k];
            }
            terms[l].push_back(plain_slope(net.choices.hidden, layers[l][i]) * sum);
        }
    }
    // Only then the weights and biases, each once, each with its own last change.
    const double m = net.choices.momentum;
    for (std::size_t l = 0; l < last; ++l) {
        std::vector<double>& w = net.matrices[l];
        std::vector<double>& c = net.lasts[l];
        const int sources = net.sizes[l];
        const int count = net.sizes[l + 1];
        for (int i = 0; i < count; ++i) {
            // Rate times term comes first and is shared by the unit's weights; grouping the three
            // factors otherwise could round differently.
            const double rate_term = rate * terms[l + 1][i];
            for (int j = 0; j < sources; ++j) {
                const double product = rate_term * layers[l][j];
                w[at(j, i, count)] = w[at(j, i, count)] + change_of(product, m, c[at(j, i, count)]);
            }
            // The bias acts as a weight from a source fixed at 1, so its product is rate_term
            // itself.
            w[at(sources, i, count)] = w[at(sources, i, count)] + change_of(rate_term, m, c[at(sources, i, count)]);
        }
    }
}

}  // namespace

ChoicesNet choices_net(const std::vector<int>& sizes, const Choices& choices, std::uint32_t seed) {
    ChoicesNet net;
    net.sizes = sizes;
    net.choices = choices;
    net.generator.state = seed;
    for (std::size_t l = 0; l + 1 < sizes.size(); ++l) {
        std::vector<double> w(static_cast<std::size_t>(sizes[l] + 1) * static_cast<std::size_t>(sizes[l + 1]));
        for (double& weight : w) {
            // The values 0 to 32767 map to -0.5 to 0.5, both ends included. A 2-3-1 net takes 9 +
            // 4 = 13 draws, biases among them.
            weight = static_cast<double>(net.generator.next()) / 32767.0 - 0.5;
        }
        net.lasts.emplace_back(w.size(), 0.0);
        net.matrices.push_back(w);
    }
    return net;
}

double plain_activation(Activation activation, double x, Exponential exp_of) {
    switch (activation) {
    case Activation::sigmoid:
        return 1.0 / (exp_of(-x) + 1.0);
    case Activation::tanh: {
        const double twice = 2.0 * x;
        const double e = exp_of(-twice);
        const double s = e + 1.0;
        const double q = 2.0 / s;
        // tanh x as 2 / (1 + e^(-2x)) - 1, with one exponential: x = 0 gives 2 / 2 - 1 = 0.
        return q - 1.0;
    }
    case Activation::relu:
        // +0.0 for every sum not above 0, -0.0 and NaN included.
        if (x > 0.0) {
            return x;
        }
        return 0.0;
    case Activation::linear:
        return x;
    }
    return 0.0;
}

double plain_slope(Activation activation, double y) {
    switch (activation) {
    case Activation::sigmoid:
        return y * (1.0 - y);
    case Activation::tanh: {
        const double p = y * y;
        return 1.0 - p;
    }
    case Activation::relu:
        // The value is enough to tell the side: a relu's y is above 0 exactly when its sum was.
        return y > 0.0 ? 1.0 : 0.0;
    case Activation::linear:
        return 1.0;
    }
    return 0.0;
}

std::vector<std::vector<double>> choices_layers(const ChoicesNet& net, const double* inputs, Exponential exp_of) {
    std::vector<std::vector<double>> layers(net.sizes.size());
    layers[0].assign(inputs, inputs + net.sizes[0]);
    for (std::size_t l = 0; l + 1 < net.sizes.size(); ++l) {
        const std::vector<double>& w = net.matrices[l];
        const int sources = net.sizes[l];
        const int count = net.sizes[l + 1];
        for (int i = 0; i < count; ++i) {
            // From 0.0, the sources in order, the bias last.
            double sum = 0.0;
            for (int j = 0; j < sources; ++j) {
                sum = sum + layers[l][j] * w[at(j, i, count)];
            }
            sum = sum + w[at(sources, i, count)];
            layers[l + 1].push_back(plain_activation(activation_of(net, l + 1), sum, exp_of));
        }
    }
    return layers;
}

void choices_run(ChoicesNet& net, const std::vector<double>& patterns, double rate, long long steps,
                 Exponential exp_of) {
    const std::size_t rows = patterns.size() / width(net);
    // An order of the right length is kept, so a later run shuffles on from where the last one
    // stopped.
    if (net.order.size() != rows) {
        net.order.clear();
        for (std::size_t k = 0; k < rows; ++k) {
            net.order.push_back(k);
        }
    }
    for (long long left = steps; left > 0;) {
        if (net.choices.shuffle) {
            // The whole order is shuffled even when the pass will be cut short, so the draws spent
            // depend on the rows, not on the steps left.
            net.generator.shuffle(net.order);
        }
        // 17 steps over 7 rows make passes of 7, 7 and 3. There must be at least one whole row,
        // since left falls only by the rows taken.
        const long long pass = left < static_cast<long long>(rows) ? left : static_cast<long long>(rows);
        for (long long k = 0; k < pass; ++k) {
            const auto place = static_cast<std::size_t>(k);
            const std::size_t p = net.choices.shuffle ? net.order[place] : place;
            const double* const row = patterns.data() + p * width(net);
            // The activations are complete before step changes a weight, and the next row already
            // sees the changed weights.
            step(net, choices_layers(net, row, exp_of), row + net.sizes.front(), rate);
        }
        left -= pass;
    }
}

double choices_error(const ChoicesNet& net, const std::vector<double>& patterns, Exponential exp_of) {
    const std::size_t rows = patterns.size() / width(net);
    const int outputs = net.sizes.back();
    double sum = 0.0;
    for (std::size_t p = 0; p < rows; ++p) {
        const double* const row = patterns.data() + p * width(net);
        // Copied out, because the layers themselves are gone at the end of this statement.
        const std::vector<double> out = choices_layers(net, row, exp_of).back();
        for (int i = 0; i < outputs; ++i) {
            const double error = row[net.sizes.front() + i] - out[i];
            sum = sum + error * error;
        }
    }
    // One division at the end, not one per pattern, which would round differently. With no rows,
    // 0.0 / 0.0 gives NaN.
    return sum / static_cast<double>(rows * static_cast<std::size_t>(outputs));
}

std::vector<double> choices_weights(const ChoicesNet& net) {
    std::vector<double> all;
    for (const std::vector<double>& w : net.matrices) {
        all.insert(all.end(), w.begin(), w.end());
    }
    return all;
}

// Place k here belongs to place k of choices_weights, as both join equally sized matrices in the
// same order.
std::vector<double> choices_lasts(const ChoicesNet& net) {
    std::vector<double> all;
    for (const std::vector<double>& c : net.lasts) {
        all.insert(all.end(), c.begin(), c.end());
    }
    return all;
}
