#include "plain_program.h"

#include <algorithm>
#include <locale>
#include <sstream>

#include "formats/number_text.h"
#include "network/exponential.h"

// The starting weights of a seed, drawn with the generator's own recurrence
// (state * 214013 + 2531011, bits 16 to 30), matrix by matrix, row by row,
// rather than by the program's generator.
PlainNet seeded_net(const std::string& shape, std::uint32_t seed) {
    PlainNet net;
    net.shape = shape;
    std::istringstream sizes(shape);
    for (std::string size; std::getline(sizes, size, '-');) {
        net.reference.sizes.push_back(std::stoi(size));
    }
    const std::vector<int>& layers = net.reference.sizes;
    std::uint32_t state = seed;
    for (std::size_t l = 0; l + 1 < layers.size(); ++l) {
        std::vector<double> matrix((static_cast<std::size_t>(layers[l]) + 1) * static_cast<std::size_t>(layers[l + 1]));
        for (double& weight : matrix) {
            state = state * 214013U + 2531011U;
            weight = static_cast<double>((state >> 16) & 32767U) / 32767.0 - 0.5;
        }
        net.reference.matrices.push_back(matrix);
    }
    return net;
}

// The outputs for these inputs, with the program's exponential.
std::vector<double> plain_outputs(const PlainNet& net, const std::vector<double>& inputs) {
    return reference_layers(net.reference, inputs.data(), exponential).back();
}

std::vector<double> flat(const Rows& patterns) {
    std::vector<double> values;
    for (const std::vector<double>& row : patterns) {
        values.insert(values.end(), row.begin(), row.end());
    }
    return values;
}

double plain_error(const PlainNet& net, const Rows& patterns) {
    return reference_mean_squared_error(net.reference, flat(patterns), exponential);
}


// `runs` runs of `steps` steps, each from the first pattern; the curve, if
// asked for, gets a point after each pass and at each run's end.
void plain_runs(PlainNet& net, const Rows& patterns, long long runs, long long steps, double rate,
                std::vector<Point>* curve) {
    const std::vector<double> values = flat(patterns);
    const auto pass = static_cast<long long>(patterns.size());
    for (long long run = 0; run < runs; ++run) {
        for (long long done = 0; done < steps; done += pass) {
            const long long part = std::min(pass, steps - done);
            reference_training(net.reference, values, rate, part, exponential);
            net.steps_done += part;
            if (curve != nullptr) {
                curve->push_back({net.steps_done, plain_error(net, patterns)});
            }
        }
    }
}

// The weight file of the net: its shape line, then one line per row, each
// value with `digits` digits and a comma.
std::string plain_file(const PlainNet& net, int digits) {
    std::string text = "shape " + net.shape + "\n";
    const std::vector<int>& layers = net.reference.sizes;
    for (std::size_t l = 0; l < net.reference.matrices.size(); ++l) {
        const auto width = static_cast<std::size_t>(layers[l + 1]);
        const std::vector<double>& matrix = net.reference.matrices[l];
        for (std::size_t at = 0; at < matrix.size(); ++at) {
            text += format_number(matrix[at], digits) + "," + (at % width + 1 == width ? "\n" : "");
        }
    }
    return text;
}

// Patterns as a file gives them: numbers between blanks, a row a line.
Rows rows_of(const std::string& text) {
    Rows rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream values(line);
        values.imbue(std::locale::classic());
        rows.emplace_back();
        for (double value; values >> value;) {
            rows.back().push_back(value);
        }
    }
    return rows;
}
