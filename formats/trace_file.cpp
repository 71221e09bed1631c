#include "formats/trace_file.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "formats/number_text.h"
#include "network/exponential.h"
#include "network/network.h"
#include "network/shape.h"

namespace {

// How much text gathers before it is handed on: large enough that the
// handing costs nothing, small enough that no net's trace is held whole.
constexpr std::size_t PIECE_SIZE = std::size_t{1} << 16;

// The text, gathered line by line and handed on in pieces of whole lines.
class TraceText {
public:
    explicit TraceText(const std::function<void(const std::string&)>& write) : write_(write) {}

    void line(const std::string& text) {
        text_ += text;
        text_ += '\n';
        if (text_.size() >= PIECE_SIZE) {
            flush();
        }
    }

    void blank() { line(""); }

    void flush() {
        if (!text_.empty()) {
            write_(text_);
            text_.clear();
        }
    }

private:
    const std::function<void(const std::string&)>& write_;
    std::string text_;
};

// A value as the trace shows it: 17 significant digits, its double exactly.
std::string number(double value) { return format_number(value, EXACT_DIGITS); }

// A 1-based count for people.
std::string count_text(std::size_t count) { return std::to_string(count); }

// Unit `unit` of layer `layer`, both counted from 0 here: "2.3" for the
// third unit of the first hidden layer.
std::string unit_name(int layer, int unit) { return std::to_string(layer + 1) + "." + std::to_string(unit + 1); }

// The weight from unit `source` of layer `layer` to unit `destination` of
// the next layer: "1.2-2.3".
std::string weight_name(int layer, int source, int destination) {
    return unit_name(layer, source) + "-" + unit_name(layer + 1, destination);
}

// What a layer is, for its heading.
std::string layer_heading(const Shape& shape, int layer) {
    const std::string name = "Layer " + std::to_string(layer + 1);
    if (layer == 0) {
        return name + ", the inputs";
    }
    if (layer == shape.layer_count - 1) {
        return name + ", the outputs";
    }
    return name + ", hidden";
}

// The weights of matrix `layer` (from that layer to the next), addressed
// [source][destination], the bias row last, as net.h lays them out.
struct Matrix {
    double* start;
    int destinations;
    double& at(int source, int destination) const {
        return start[static_cast<std::size_t>(source) * static_cast<std::size_t>(destinations) +
                     static_cast<std::size_t>(destination)];
    }
};

Matrix matrix(Network& net, int layer) {
    return Matrix{net.weights.data() + matrix_start(net.shape, layer), net.shape.sizes[layer + 1]};
}

double* layer_units(Network& net, int layer) { return net.units.data() + layer_start(net.shape, layer); }
double* layer_terms(Network& net, int layer) { return net.terms.data() + layer_start(net.shape, layer); }

// One quantity: "left = formula", then "= the numbers in it", then "= its
// value", the signs aligned under one another; without a formula the
// numbers follow the left side at once.
void equation(TraceText& out, const std::string& left, const std::string& formula, const std::string& numbers,
              double value) {
    const std::string pad = "    " + std::string(left.size(), ' ') + " = ";
    if (formula.empty()) {
        out.line("    " + left + " = " + numbers);
    } else {
        out.line("    " + left + " = " + formula);
        out.line(pad + numbers);
    }
    out.line(pad + number(value));
}

// The first line of a sum from 0 named `left`; the terms and the value
// follow, each aligned under its sign by sum_line.
void sum_start(TraceText& out, const std::string& left) { out.line("    " + left + " = 0"); }
void sum_line(TraceText& out, const std::string& left, char sign, const std::string& text) {
    out.line("    " + std::string(left.size(), ' ') + " " + sign + " " + text);
}

// The head: the net, the pattern's place, how units are named and numbers
// written; then the pattern's values and the rate.
void write_head(TraceText& out, const Shape& shape, const double* pattern, std::size_t pattern_number,
                std::size_t pattern_count, double rate) {
    const int last = shape.layer_count - 1;
    out.line("One training step, traced: the net " + shape_text(shape) + ", pattern " + count_text(pattern_number) +
             " of " + count_text(pattern_count) + ".");
    out.line("Units are named layer.unit, both counted from 1: layer 1 holds the inputs,");
    // The example names the last unit of each of the first two layers, units this net has.
    const std::string source = unit_name(0, shape.sizes[0] - 1);
    const std::string destination = unit_name(1, shape.sizes[1] - 1);
    out.line("layer " + std::to_string(last + 1) + " the outputs. Weight " + source + "-" + destination + " joins unit " +
             source + " to unit " + destination + ";");
    out.line("bias " + destination + " is unit " + destination + "'s. Each number has up to 17 significant digits,");
    out.line("which give back its double exactly; each operation is rounded to a double");
    out.line("on its own, in the order written.");
    out.blank();
    out.line("The pattern and the rate");
    for (int j = 0; j < input_count(shape); ++j) {
        out.line("  input " + unit_name(0, j) + " = " + number(pattern[j]));
    }
    for (int i = 0; i < output_count(shape); ++i) {
        out.line("  target " + unit_name(last, i) + " = " + number(pattern[input_count(shape) + i]));
    }
    out.line("  rate = " + number(rate));
}

// The forward pass, layer after layer: each unit's sum from 0, source
// after source, the bias last; then 1 / (e^-sum + 1).
void write_forward_pass(TraceText& out, Network& net, const double* inputs) {
    const Shape& shape = net.shape;
    double* const input_units = layer_units(net, 0);
    for (int j = 0; j < input_count(shape); ++j) {
        input_units[j] = inputs[j];
    }
    out.blank();
    out.line("The forward pass: sum = 0 + each source unit * its weight, in source order,");
    out.line("then + the bias; output = 1 / (e^-sum + 1).");
    for (int l = 0; l + 1 < shape.layer_count; ++l) {
        const Matrix weights = matrix(net, l);
        const double* const source = layer_units(net, l);
        double* const destination = layer_units(net, l + 1);
        out.blank();
        out.line(layer_heading(shape, l + 1));
        for (int i = 0; i < shape.sizes[l + 1]; ++i) {
            out.line("  unit " + unit_name(l + 1, i));
            sum_start(out, "sum");
            double sum = 0.0;
            for (int j = 0; j < shape.sizes[l]; ++j) {
                const double weight = weights.at(j, i);
                sum_line(out, "sum", '+', "unit " + unit_name(l, j) + " * weight " + weight_name(l, j, i) + " = " +
                                              number(source[j]) + " * " + number(weight));
                sum = sum + source[j] * weight;
            }
            const double bias = weights.at(shape.sizes[l], i);
            sum_line(out, "sum", '+', "bias " + unit_name(l + 1, i) + " = " + number(bias));
            sum = sum + bias;
            sum_line(out, "sum", '=', number(sum));
            const double power = exponential(-sum);
            equation(out, "e^-sum", "", "e^(" + number(-sum) + ")", power);
            const double denominator = power + 1.0;
            equation(out, "e^-sum + 1", "", number(power) + " + 1", denominator);
            const double output = 1.0 / denominator;
            equation(out, "output", "1 / (e^-sum + 1)", "1 / " + number(denominator), output);
            destination[i] = output;
        }
    }
}

// (1 - y), then y * (1 - y): the sigmoid's slope at output y, both written.
double write_slope(TraceText& out, const std::string& y_name, double y) {
    const double complement = 1.0 - y;
    equation(out, "1 - " + y_name, "", "1 - " + number(y), complement);
    const double slope = y * complement;
    equation(out, "slope", y_name + " * (1 - " + y_name + ")", number(y) + " * " + number(complement), slope);
    return slope;
}

// Every error term, output side first, through the weights of the forward
// pass: none of them has changed yet.
void write_error_terms(TraceText& out, Network& net, const double* targets) {
    const Shape& shape = net.shape;
    const int last = shape.layer_count - 1;
    out.blank();
    out.line("The output error terms: term = (o * (1 - o)) * (t - o), the slope first,");
    out.line("o the output and t its target.");
    out.blank();
    out.line(layer_heading(shape, last));
    {
        const double* const outputs = layer_units(net, last);
        double* const terms = layer_terms(net, last);
        for (int i = 0; i < shape.sizes[last]; ++i) {
            out.line("  unit " + unit_name(last, i));
            const double slope = write_slope(out, "o", outputs[i]);
            const double error = targets[i] - outputs[i];
            equation(out, "error", "t - o", number(targets[i]) + " - " + number(outputs[i]), error);
            const double term = slope * error;
            equation(out, "term", "slope * error", number(slope) + " * " + number(error), term);
            terms[i] = term;
        }
    }
    if (last < 2) {
        return;
    }
    out.blank();
    out.line("The hidden error terms, from the outputs' side, through the old weights:");
    out.line("back sum = 0 + each next unit's term * the weight to it, in next-unit order;");
    out.line("term = (h * (1 - h)) * back sum, the slope first, h the unit's output.");
    for (int l = last - 1; l >= 1; --l) {
        const Matrix weights = matrix(net, l);
        const double* const next_terms = layer_terms(net, l + 1);
        const double* const outputs = layer_units(net, l);
        double* const terms = layer_terms(net, l);
        out.blank();
        out.line(layer_heading(shape, l));
        for (int i = 0; i < shape.sizes[l]; ++i) {
            out.line("  unit " + unit_name(l, i));
            sum_start(out, "back sum");
            double back_sum = 0.0;
            for (int k = 0; k < shape.sizes[l + 1]; ++k) {
                const double weight = weights.at(i, k);
                sum_line(out, "back sum", '+', "term " + unit_name(l + 1, k) + " * weight " + weight_name(l, i, k) + " = " +
                                                   number(next_terms[k]) + " * " + number(weight));
                back_sum = back_sum + weight * next_terms[k];
            }
            sum_line(out, "back sum", '=', number(back_sum));
            const double slope = write_slope(out, "h", outputs[i]);
            const double term = slope * back_sum;
            equation(out, "term", "slope * back sum", number(slope) + " * " + number(back_sum), term);
            terms[i] = term;
        }
    }
}

// Every weight and bias in storage order, the weight file's: its change
// (rate * term) * source, and before + change. Each is changed once, from
// terms already fixed, so the order of the changes alters no value.
void write_updates(TraceText& out, Network& net, double rate) {
    const Shape& shape = net.shape;
    out.blank();
    out.line("The weights and biases, in the order of the weight file:");
    out.line("step = rate * term of the unit the weight leads to;");
    out.line("change = step * source unit; after = before + change;");
    out.line("a bias's change is the step itself.");
    std::vector<double> steps;
    for (int l = 0; l + 1 < shape.layer_count; ++l) {
        const Matrix weights = matrix(net, l);
        const double* const source = layer_units(net, l);
        const double* const terms = layer_terms(net, l + 1);
        const int count = shape.sizes[l + 1];
        out.blank();
        out.line("From layer " + std::to_string(l + 1) + " to layer " + std::to_string(l + 2));
        steps.assign(static_cast<std::size_t>(count), 0.0);
        for (int i = 0; i < count; ++i) {
            const double step = rate * terms[i];
            out.line("  unit " + unit_name(l + 1, i));
            equation(out, "step", "rate * term " + unit_name(l + 1, i), number(rate) + " * " + number(terms[i]), step);
            steps[static_cast<std::size_t>(i)] = step;
        }
        for (int j = 0; j < shape.sizes[l]; ++j) {
            for (int i = 0; i < count; ++i) {
                const double step = steps[static_cast<std::size_t>(i)];
                const double before = weights.at(j, i);
                out.line("  weight " + weight_name(l, j, i));
                const double change = step * source[j];
                equation(out, "change", "step " + unit_name(l + 1, i) + " * unit " + unit_name(l, j),
                         number(step) + " * " + number(source[j]), change);
                const double after = before + change;
                equation(out, "after", "before + change", number(before) + " + " + number(change), after);
                weights.at(j, i) = after;
            }
        }
        for (int i = 0; i < count; ++i) {
            const double step = steps[static_cast<std::size_t>(i)];
            const double before = weights.at(shape.sizes[l], i);
            const double after = before + step;
            out.line("  bias " + unit_name(l + 1, i));
            equation(out, "after", "before + step " + unit_name(l + 1, i), number(before) + " + " + number(step), after);
            weights.at(shape.sizes[l], i) = after;
        }
    }
}

}  // namespace

void write_traced_step(Network& net, const double* pattern, std::size_t pattern_number, std::size_t pattern_count,
                       double rate, const std::function<void(const std::string&)>& write) {
    TraceText out(write);
    write_head(out, net.shape, pattern, pattern_number, pattern_count, rate);
    write_forward_pass(out, net, pattern);
    write_error_terms(out, net, pattern + input_count(net.shape));
    write_updates(out, net, rate);
    out.flush();
}

std::string traced_step(Network& net, const double* pattern, std::size_t pattern_number, std::size_t pattern_count,
                        double rate) {
    std::string text;
    write_traced_step(net, pattern, pattern_number, pattern_count, rate,
                      [&text](const std::string& piece) { text += piece; });
    return text;
}
