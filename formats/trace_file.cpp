#include "formats/trace_file.h"

#include <cstddef>
#include <functional>
#include <string>

#include "formats/number_text.h"
#include "network/net.h"
#include "network/reference.h"
#include "network/shape.h"

namespace {

using reference::Activated;
using reference::Changed;
using reference::Sloped;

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

// A value as the trace shows it: up to 17 significant digits, its double exactly.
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
void write_head(TraceText& out, const Shape& shape, const Choices& choices, const double* pattern,
                std::size_t pattern_number, std::size_t pattern_count, double rate) {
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
    if (choices.momentum != 0.0) {
        out.line("  momentum = " + number(choices.momentum));
    }
}

// An activation's formula, of the net sum `sum`.
std::string activation_formula(Activation activation) {
    switch (activation) {
    case Activation::tanh:
        return "2 / (e^-(2 * sum) + 1) - 1";
    case Activation::relu:
        return "sum if sum > 0, else 0";
    case Activation::linear:
        return "sum";
    case Activation::sigmoid:
        break;
    }
    return "1 / (e^-sum + 1)";
}

// A slope's formula, of the unit's output `y`.
std::string slope_formula(Activation activation, const std::string& y) {
    switch (activation) {
    case Activation::tanh:
        return "1 - " + y + " * " + y;
    case Activation::relu:
        return "1 if " + y + " > 0, else 0";
    case Activation::linear:
        return "1";
    case Activation::sigmoid:
        break;
    }
    return y + " * (1 - " + y + ")";
}

// Whether x > 0, in words, for the relu's choice.
std::string above_zero(double x) { return number(x) + (x > 0.0 ? " > 0" : " is not > 0"); }

// The slope at output y, each operation written, as "slope": for the
// sigmoid (1 - y), then y * (1 - y); for tanh y * y, then 1 - y * y.
void write_slope(TraceText& out, const std::string& y_name, const Sloped& s) {
    switch (s.activation) {
    case Activation::sigmoid:
        equation(out, "1 - " + y_name, "", "1 - " + number(s.y), s.part);
        equation(out, "slope", y_name + " * (1 - " + y_name + ")", number(s.y) + " * " + number(s.part), s.slope);
        break;
    case Activation::tanh:
        equation(out, y_name + " * " + y_name, "", number(s.y) + " * " + number(s.y), s.part);
        equation(out, "slope", "1 - " + y_name + " * " + y_name, "1 - " + number(s.part), s.slope);
        break;
    case Activation::relu:
        equation(out, "slope", slope_formula(s.activation, y_name), above_zero(s.y), s.slope);
        break;
    case Activation::linear:
        equation(out, "slope", "", "1, a linear unit's", s.slope);
        break;
    }
}

// The step as the reference makes it, written as each operation is told:
// the forward pass, layer after layer, each unit's sum from 0, source after
// source, the bias last, then its activation; every error term, output
// side first, through the weights of the forward pass; then every weight
// and bias in storage order, the weight file's.
class TracingObserver {
public:
    TracingObserver(TraceText& out, const Shape& shape, const Choices& choices)
        : out_(out), shape_(shape), choices_(choices) {}

    void forward_pass() {
        out_.blank();
        out_.line("The forward pass: sum = 0 + each source unit * its weight, in source order,");
        if (choices_.hidden == choices_.output) {
            out_.line("then + the bias; output = " + activation_formula(choices_.output) + ".");
        } else {
            out_.line("then + the bias; output = " + activation_formula(choices_.hidden) + " in the hidden");
            out_.line("layers, " + activation_formula(choices_.output) + " in the output layer.");
        }
    }
    void forward_layer(int layer) {
        out_.blank();
        out_.line(layer_heading(shape_, layer));
    }
    void forward_unit(int layer, int i) {
        out_.line("  unit " + unit_name(layer, i));
        sum_start(out_, "sum");
    }
    void source_added(int matrix, int j, int i, double source, double weight) {
        sum_line(out_, "sum", '+', "unit " + unit_name(matrix, j) + " * weight " + weight_name(matrix, j, i) + " = " +
                                       number(source) + " * " + number(weight));
    }
    void bias_added(int matrix, int i, double bias) {
        sum_line(out_, "sum", '+', "bias " + unit_name(matrix + 1, i) + " = " + number(bias));
    }
    void activated(const Activated& unit) {
        sum_line(out_, "sum", '=', number(unit.sum));
        switch (unit.activation) {
        case Activation::sigmoid:
            equation(out_, "e^-sum", "", "e^(" + number(-unit.sum) + ")", unit.power);
            equation(out_, "e^-sum + 1", "", number(unit.power) + " + 1", unit.denominator);
            equation(out_, "output", "1 / (e^-sum + 1)", "1 / " + number(unit.denominator), unit.output);
            break;
        case Activation::tanh:
            equation(out_, "2 * sum", "", "2 * " + number(unit.sum), unit.doubled);
            equation(out_, "e^-(2 * sum)", "", "e^(" + number(-unit.doubled) + ")", unit.power);
            equation(out_, "e^-(2 * sum) + 1", "", number(unit.power) + " + 1", unit.denominator);
            equation(out_, "2 / (e^-(2 * sum) + 1)", "", "2 / " + number(unit.denominator), unit.quotient);
            equation(out_, "output", "2 / (e^-(2 * sum) + 1) - 1", number(unit.quotient) + " - 1", unit.output);
            break;
        case Activation::relu:
            equation(out_, "output", activation_formula(unit.activation), above_zero(unit.sum), unit.output);
            break;
        case Activation::linear:
            equation(out_, "output", "sum", number(unit.sum), unit.output);
            break;
        }
    }

    void output_terms() {
        const int last = shape_.layer_count - 1;
        out_.blank();
        out_.line("The output error terms: term = (" + slope_formula(choices_.output, "o") +
                  ") * (t - o), the slope first,");
        out_.line("o the output and t its target.");
        out_.blank();
        out_.line(layer_heading(shape_, last));
    }
    void output_term(int i, const Sloped& s, double target, double error, double term) {
        out_.line("  unit " + unit_name(shape_.layer_count - 1, i));
        write_slope(out_, "o", s);
        equation(out_, "error", "t - o", number(target) + " - " + number(s.y), error);
        equation(out_, "term", "slope * error", number(s.slope) + " * " + number(error), term);
    }
    void hidden_terms() {
        out_.blank();
        out_.line("The hidden error terms, from the outputs' side, through the old weights:");
        out_.line("back sum = 0 + each next unit's term * the weight to it, in next-unit order;");
        out_.line("term = (" + slope_formula(choices_.hidden, "h") + ") * back sum, the slope first, h the unit's output.");
    }
    void hidden_layer(int layer) {
        out_.blank();
        out_.line(layer_heading(shape_, layer));
    }
    void hidden_unit(int layer, int i) {
        out_.line("  unit " + unit_name(layer, i));
        sum_start(out_, "back sum");
    }
    void back_term_added(int layer, int i, int k, double next_term, double weight) {
        sum_line(out_, "back sum", '+', "term " + unit_name(layer + 1, k) + " * weight " + weight_name(layer, i, k) +
                                            " = " + number(next_term) + " * " + number(weight));
    }
    void hidden_term(double back_sum, const Sloped& s, double term) {
        sum_line(out_, "back sum", '=', number(back_sum));
        write_slope(out_, "h", s);
        equation(out_, "term", "slope * back sum", number(s.slope) + " * " + number(back_sum), term);
    }

    // The printed "step" is the rate term, rate * term.
    void changes() {
        out_.blank();
        out_.line("The weights and biases, in the order of the weight file:");
        out_.line("step = rate * term of the unit the weight leads to;");
        if (choices_.momentum == 0.0) {
            out_.line("change = step * source unit; after = before + change;");
            out_.line("a bias's change is the step itself.");
        } else {
            out_.line("change = step * source unit + momentum * last change, the last change");
            out_.line("the one made at the step before (0 at the first); after = before + change;");
            out_.line("a bias's change is the step + momentum * its last change.");
        }
    }
    void matrix_changes(int matrix) {
        matrix_ = matrix;
        out_.blank();
        out_.line("From layer " + std::to_string(matrix + 1) + " to layer " + std::to_string(matrix + 2));
    }
    void rate_term(int i, double rate, double term, double rate_term) {
        out_.line("  unit " + unit_name(matrix_ + 1, i));
        equation(out_, "step", "rate * term " + unit_name(matrix_ + 1, i), number(rate) + " * " + number(term),
                 rate_term);
    }
    void weight_changed(int j, int i, const Changed& c) {
        out_.line("  weight " + weight_name(matrix_, j, i));
        const std::string product = "step " + unit_name(matrix_ + 1, i) + " * unit " + unit_name(matrix_, j);
        if (choices_.momentum == 0.0) {
            equation(out_, "change", product, number(c.rate_term) + " * " + number(c.source), c.change);
        } else {
            equation(out_, "product", product, number(c.rate_term) + " * " + number(c.source), c.product);
            write_carried(c);
            equation(out_, "change", "product + carried", number(c.product) + " + " + number(c.carried), c.change);
        }
        equation(out_, "after", "before + change", number(c.before) + " + " + number(c.change), c.after);
    }
    void bias_changed(int i, const Changed& c) {
        out_.line("  bias " + unit_name(matrix_ + 1, i));
        if (choices_.momentum == 0.0) {
            equation(out_, "after", "before + step " + unit_name(matrix_ + 1, i),
                     number(c.before) + " + " + number(c.rate_term), c.after);
        } else {
            write_carried(c);
            equation(out_, "change", "step " + unit_name(matrix_ + 1, i) + " + carried",
                     number(c.rate_term) + " + " + number(c.carried), c.change);
            equation(out_, "after", "before + change", number(c.before) + " + " + number(c.change), c.after);
        }
    }

private:
    // momentum * the last change, as "carried".
    void write_carried(const Changed& c) {
        equation(out_, "carried", "momentum * last change", number(c.momentum) + " * " + number(c.last), c.carried);
    }

    TraceText& out_;
    const Shape& shape_;
    const Choices& choices_;
    int matrix_ = 0;
};

}  // namespace

void write_traced_step(Network& net, const double* pattern, std::size_t pattern_number, std::size_t pattern_count,
                       double rate, const std::function<void(const std::string&)>& write) {
    TraceText out(write);
    write_head(out, net.shape, net.choices, pattern, pattern_number, pattern_count, rate);
    TracingObserver observer(out, net.shape, net.choices);
    reference::forward_pass(net, pattern, observer);
    reference::backpropagate(net, pattern + input_count(net.shape), rate, observer);
    out.flush();
}

std::string traced_step(Network& net, const double* pattern, std::size_t pattern_number, std::size_t pattern_count,
                        double rate) {
    std::string text;
    write_traced_step(net, pattern, pattern_number, pattern_count, rate,
                      [&text](const std::string& piece) { text += piece; });
    return text;
}
