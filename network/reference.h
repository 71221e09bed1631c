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
    // The sum's sigmoid: power = e^-sum, denominator = power + 1, output = 1 / denominator.
    void activated(double /*sum*/, double /*power*/, double /*denominator*/, double /*output*/) {}
    // The output layer's error terms begin; unit i's: the derivative as
    // complement = 1 - y and derivative = y * complement, error = t - y,
    // term = derivative * error.
    void output_terms() {}
    void output_term(int /*i*/, double /*y*/, double /*complement*/, double /*derivative*/, double /*target*/,
                     double /*error*/, double /*term*/) {}
    // The hidden error terms begin; hidden layer `layer` begins; unit i of it
    // begins; back_sum = back_sum + weight i-k * next term k (told once the
    // layer's back sums are made); then the term.
    void hidden_terms() {}
    void hidden_layer(int /*layer*/) {}
    void hidden_unit(int /*layer*/, int /*i*/) {}
    void back_term_added(int /*layer*/, int /*i*/, int /*k*/, double /*next_term*/, double /*weight*/) {}
    void hidden_term(double /*back_sum*/, double /*y*/, double /*complement*/, double /*derivative*/,
                     double /*term*/) {}
    // The weight changes begin; matrix `matrix` begins; destination i's
    // rate_term = rate * term; weight j-i's change = rate_term * source and
    // after = before + change; bias i's after = before + rate_term.
    void changes() {}
    void matrix_changes(int /*matrix*/) {}
    void rate_term(int /*i*/, double /*rate*/, double /*term*/, double /*rate_term*/) {}
    void weight_changed(int /*j*/, int /*i*/, double /*rate_term*/, double /*source*/, double /*before*/,
                        double /*change*/, double /*after*/) {}
    void bias_changed(int /*i*/, double /*before*/, double /*rate_term*/, double /*after*/) {}
};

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
// unit's sum from 0.0, source after source, the bias last; then its sigmoid.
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
            const double sum = sums[i] + bias;
            // The sigmoid, as sigmoid() computes it, one operation at a time.
            const double power = exponential(-sum);
            const double denominator = power + 1.0;
            const double output = 1.0 / denominator;
            observer.activated(sum, power, denominator, output);
            sums[i] = output;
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
            const double y = outputs[i];
            const double complement = 1.0 - y;  // sigmoid_derivative, one operation at a time
            const double derivative = y * complement;
            const double error = targets[i] - y;
            const double term = derivative * error;  // the derivative first
            observer.output_term(i, y, complement, derivative, targets[i], error, term);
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
            const double back_sum = back_sums[i];
            const double y = outputs[i];
            const double complement = 1.0 - y;
            const double derivative = y * complement;
            const double term = derivative * back_sum;  // the derivative first
            observer.hidden_term(back_sum, y, complement, derivative, term);
            terms[i] = term;
        }
    }
}

// Every weight and bias in storage order: change = (rate * term) * source,
// after = before + change; a bias's change is rate * term itself. Each
// changes once, from terms already fixed, so the order alters no value.
template <class Observer = Unobserved>
void change_weights(Network& net, double rate, Observer&& observer = Observer{}) {
    const Shape& shape = net.shape;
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
        for (int j = 0; j < shape.sizes[l]; ++j) {
            for (int i = 0; i < count; ++i) {
                double& weight = weights.at(j, i);
                const double before = weight;
                const double change = rate_terms[i] * source[j];
                const double after = before + change;
                observer.weight_changed(j, i, rate_terms[i], source[j], before, change, after);
                weight = after;
            }
        }
        for (int i = 0; i < count; ++i) {
            double& bias = weights.at(shape.sizes[l], i);
            const double before = bias;
            const double after = before + rate_terms[i];
            observer.bias_changed(i, before, rate_terms[i], after);
            bias = after;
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
