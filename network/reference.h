// The reference: the forward pass, the error terms and the weight changes of
// a net of any shape in plain loops, one operation at a time, in the order
// net.h's legend states. Every fast kernel (kernels.h) is tested against it,
// and it is the whole propagation where there are no vector lanes.
//
// Each operation is reported to an observer, so that whatever explains a
// step (the trace) reports the step itself and cannot drift from it. The
// plain path's observer, Unobserved, does nothing, inline, and costs nothing.
#pragma once

#include <cstddef>

#include "network/exponential.h"
#include "network/net.h"

namespace reference {

// A unit's activation as it is made, one operation at a time (choices.h):
// for sigmoid, power = e^-sum, denominator = power + 1, output = 1 /
// denominator; for tanh, doubled = 2 * sum, power = e^-doubled, denominator
// = power + 1, quotient = 2 / denominator, output = quotient - 1; for relu
// and linear the output alone. What a formula does not use stays 0.
struct Activated {
    Activation activation;
    double sum;
    double doubled;
    double power;
    double denominator;
    double quotient;
    double output;
};

// A unit's slope from its value y: for sigmoid, part = 1 - y and slope =
// y * part; for tanh, part = y * y and slope = 1 - part; for relu and
// linear the slope alone, part 0.
struct Sloped {
    Activation activation;
    double y;
    double part;
    double slope;
};

// A weight's or bias's change: product = rate_term * source (a bias's is the
// rate term itself, source 1); with momentum, carried = momentum * last, the
// last change, and change = product + carried; without, change = product.
// after = before + change.
struct Changed {
    double rate_term;
    double source;
    double product;
    double momentum;
    double last;
    double carried;
    double change;
    double before;
    double after;
};

// What an observer is told, in the order it happens. Layers and units are
// counted from 0; matrix l joins layer l to layer l + 1.
struct Unobserved {
    // The forward pass begins; layer `layer` (1 on) begins; unit i of it begins.
    void forward_pass() {}
    void forward_layer(int /*layer*/) {}
    void forward_unit(int /*layer*/, int /*i*/) {}
    // sum = sum + source j * weight j-i of matrix `matrix`; then + the bias
    // (told once the layer's sums are made, each unit's in order).
    void source_added(int /*matrix*/, int /*j*/, int /*i*/, double /*source*/, double /*weight*/) {}
    void bias_added(int /*matrix*/, int /*i*/, double /*bias*/) {}
    // The sum's activation.
    void activated(const Activated& /*unit*/) {}
    // The output layer's error terms begin; unit i's: its slope, error = t -
    // y, term = slope * error.
    void output_terms() {}
    void output_term(int /*i*/, const Sloped& /*slope*/, double /*target*/, double /*error*/, double /*term*/) {}
    // The hidden error terms begin; hidden layer `layer` begins; unit i of it
    // begins; back_sum = back_sum + weight i-k * next term k (told once the
    // layer's back sums are made); then its slope and term = slope * back_sum.
    void hidden_terms() {}
    void hidden_layer(int /*layer*/) {}
    void hidden_unit(int /*layer*/, int /*i*/) {}
    void back_term_added(int /*layer*/, int /*i*/, int /*k*/, double /*next_term*/, double /*weight*/) {}
    void hidden_term(double /*back_sum*/, const Sloped& /*slope*/, double /*term*/) {}
    // The weight changes begin; matrix `matrix` begins; destination i's
    // rate_term = rate * term; weight j-i's change; bias i's change.
    void changes() {}
    void matrix_changes(int /*matrix*/) {}
    void rate_term(int /*i*/, double /*rate*/, double /*term*/, double /*rate_term*/) {}
    void weight_changed(int /*j*/, int /*i*/, const Changed& /*change*/) {}
    void bias_changed(int /*i*/, const Changed& /*change*/) {}
};

// The activation of layer l (1 on) of a net of `layer_count` layers.
inline Activation layer_activation(const Network& net, int l) {
    return l == net.shape.layer_count - 1 ? net.choices.output : net.choices.hidden;
}

// The activation, one operation at a time, by its formula in choices.h.
inline Activated activated(Activation activation, double sum) {
    Activated unit{activation, sum, 0.0, 0.0, 0.0, 0.0, 0.0};
    switch (activation) {
    case Activation::sigmoid:
        unit.power = exponential(-sum);
        unit.denominator = unit.power + 1.0;
        unit.output = 1.0 / unit.denominator;
        break;
    case Activation::tanh:
        unit.doubled = 2.0 * sum;
        unit.power = exponential(-unit.doubled);
        unit.denominator = unit.power + 1.0;
        unit.quotient = 2.0 / unit.denominator;
        unit.output = unit.quotient - 1.0;
        break;
    case Activation::relu:
        unit.output = sum > 0.0 ? sum : 0.0;
        break;
    case Activation::linear:
        unit.output = sum;
        break;
    }
    return unit;
}

// The slope, one operation at a time, by its formula in choices.h.
inline Sloped sloped(Activation activation, double y) {
    Sloped s{activation, y, 0.0, 0.0};
    switch (activation) {
    case Activation::sigmoid:
        s.part = 1.0 - y;
        s.slope = y * s.part;
        break;
    case Activation::tanh:
        s.part = y * y;
        s.slope = 1.0 - s.part;
        break;
    case Activation::relu:
        s.slope = y > 0.0 ? 1.0 : 0.0;
        break;
    case Activation::linear:
        s.slope = 1.0;
        break;
    }
    return s;
}

// A change of `before` by product, with the momentum's carried part where
// there is momentum; `last` is then the change made.
inline Changed changed(double rate_term, double source, double product, double before, double momentum,
                       double* last) {
    Changed c{rate_term, source, product, momentum, 0.0, 0.0, product, before, 0.0};
    if (last != nullptr) {
        c.last = *last;
        c.carried = momentum * c.last;
        c.change = product + c.carried;
        *last = c.change;
    }
    c.after = before + c.change;
    return c;
}

// Matrix l of `net`, addressed [source j][destination i], the bias row
// j = sizes[l] last.
struct Matrix {
    double* start;
    std::size_t destinations;
    double& at(int j, int i) const {
        return start[static_cast<std::size_t>(j) * destinations + static_cast<std::size_t>(i)];
    }
};
inline Matrix matrix(Network& net, int l) {
    return Matrix{net.weights.data() + matrix_start(net.shape, l), static_cast<std::size_t>(net.shape.sizes[l + 1])};
}

// Sets the input layer to `inputs` and fills every layer after it: each
// unit's sum from 0.0, source after source, the bias last; then its
// activation.
// The sums of a layer are taken side by side, a row of weights at a time in
// storage order, which reads the matrix in the order it lies in memory and
// gives each sum the same operations in the same order as a unit at a time.
// Only the sum is then told, unit by unit, with the sources and weights it
// was made of.
template <class Observer = Unobserved>
void forward_pass(Network& net, const double* inputs, Observer&& observer = Observer{}) {
    const Shape& shape = net.shape;
    double* const units = net.units.data();
    for (int j = 0; j < input_count(shape); ++j) {
        units[j] = inputs[j];
    }
    observer.forward_pass();
    for (int l = 0; l + 1 < shape.layer_count; ++l) {
        const double* const source = units + layer_start(shape, l);
        double* const sums = units + layer_start(shape, l + 1);
        const Matrix weights = matrix(net, l);
        const int count = shape.sizes[l + 1];
        const Activation activation = layer_activation(net, l + 1);
        for (int i = 0; i < count; ++i) {
            sums[i] = 0.0;
        }
        for (int j = 0; j < shape.sizes[l]; ++j) {
            const double* const row = &weights.at(j, 0);
            for (int i = 0; i < count; ++i) {
                sums[i] = sums[i] + source[j] * row[i];
            }
        }
        observer.forward_layer(l + 1);
        for (int i = 0; i < count; ++i) {
            observer.forward_unit(l + 1, i);
            for (int j = 0; j < shape.sizes[l]; ++j) {
                observer.source_added(l, j, i, source[j], weights.at(j, i));
            }
            const double bias = weights.at(shape.sizes[l], i);
            observer.bias_added(l, i, bias);
            const Activated unit = activated(activation, sums[i] + bias);
            observer.activated(unit);
            sums[i] = unit.output;
        }
    }
}

// Every error term, output side first, through the weights of the forward
// pass just made: none has changed yet.
template <class Observer = Unobserved>
void error_terms(Network& net, const double* targets, Observer&& observer = Observer{}) {
    const Shape& shape = net.shape;
    const int last = shape.layer_count - 1;
    observer.output_terms();
    {
        const double* const outputs = net.units.data() + layer_start(shape, last);
        double* const terms = net.terms.data() + layer_start(shape, last);
        for (int i = 0; i < shape.sizes[last]; ++i) {
            const Sloped s = sloped(net.choices.output, outputs[i]);
            const double error = targets[i] - outputs[i];
            const double term = s.slope * error;  // the slope first
            observer.output_term(i, s, targets[i], error, term);
            terms[i] = term;
        }
    }
    if (last < 2) {
        return;
    }
    observer.hidden_terms();
    for (int l = last - 1; l >= 1; --l) {
        const double* const next_terms = net.terms.data() + layer_start(shape, l + 1);
        const double* const outputs = net.units.data() + layer_start(shape, l);
        double* const terms = net.terms.data() + layer_start(shape, l);
        const Matrix weights = matrix(net, l);
        // The back sums side by side, as the forward pass's sums: next term
        // after next term, each added to every unit's sum.
        double* const back_sums = net.scratch.data();
        for (int i = 0; i < shape.sizes[l]; ++i) {
            back_sums[i] = 0.0;
        }
        for (int k = 0; k < shape.sizes[l + 1]; ++k) {
            for (int i = 0; i < shape.sizes[l]; ++i) {
                back_sums[i] = back_sums[i] + weights.at(i, k) * next_terms[k];
            }
        }
        observer.hidden_layer(l);
        for (int i = 0; i < shape.sizes[l]; ++i) {
            observer.hidden_unit(l, i);
            for (int k = 0; k < shape.sizes[l + 1]; ++k) {
                observer.back_term_added(l, i, k, next_terms[k], weights.at(i, k));
            }
            const Sloped s = sloped(net.choices.hidden, outputs[i]);
            const double term = s.slope * back_sums[i];  // the slope first
            observer.hidden_term(back_sums[i], s, term);
            terms[i] = term;
        }
    }
}

// Every weight and bias in storage order: change = (rate * term) * source,
// after = before + change; a bias's change is rate * term itself. With
// momentum, each change also carries momentum times the last one, and is
// kept as the next step's last. Each changes once, from terms already
// fixed, so the order alters no value.
template <class Observer = Unobserved>
void change_weights(Network& net, double rate, Observer&& observer = Observer{}) {
    const Shape& shape = net.shape;
    const double momentum = net.choices.momentum;
    double* const lasts = net.last_changes.empty() ? nullptr : net.last_changes.data();
    observer.changes();
    for (int l = 0; l + 1 < shape.layer_count; ++l) {
        const double* const source = net.units.data() + layer_start(shape, l);
        const double* const terms = net.terms.data() + layer_start(shape, l + 1);
        double* const rate_terms = net.scratch.data();
        const int count = shape.sizes[l + 1];
        const Matrix weights = matrix(net, l);
        observer.matrix_changes(l);
        for (int i = 0; i < count; ++i) {
            rate_terms[i] = rate * terms[i];
            observer.rate_term(i, rate, terms[i], rate_terms[i]);
        }
        // The last changes lie as the weights do.
        double* const last = lasts == nullptr ? nullptr : lasts + (&weights.at(0, 0) - net.weights.data());
        const auto at = [count](int j, int i) {
            return static_cast<std::size_t>(j) * static_cast<std::size_t>(count) + static_cast<std::size_t>(i);
        };
        for (int j = 0; j < shape.sizes[l]; ++j) {
            for (int i = 0; i < count; ++i) {
                double& weight = weights.at(j, i);
                const Changed c = changed(rate_terms[i], source[j], rate_terms[i] * source[j], weight, momentum,
                                          last == nullptr ? nullptr : last + at(j, i));
                observer.weight_changed(j, i, c);
                weight = c.after;
            }
        }
        for (int i = 0; i < count; ++i) {
            double& bias = weights.at(shape.sizes[l], i);
            const Changed c = changed(rate_terms[i], 1.0, rate_terms[i], bias, momentum,
                                      last == nullptr ? nullptr : last + at(shape.sizes[l], i));
            observer.bias_changed(i, c);
            bias = c.after;
        }
    }
}

// One on-line step towards `targets` from the forward pass just made: every
// error term, then every weight change.
template <class Observer = Unobserved>
void backpropagate(Network& net, const double* targets, double rate, Observer&& observer = Observer{}) {
    error_terms(net, targets, observer);
    change_weights(net, rate, observer);
}

// For each of `count` patterns in turn (inputs, then targets), the forward
// pass and the step at `rate`; the whole set `passes` times over.
void train_patterns(Network& net, const double* patterns, std::size_t count, double rate, std::size_t passes);
double add_squared_errors(Network& net, const double* patterns, std::size_t count, double sum);

}  // namespace reference
