// Patterns of classes through the real binary: a small iris-like CSV with
// text labels, numeric labels with --classes, CRLF and a byte-order mark;
// the report's accuracy and confusion matrix, --query's predicted label,
// the weight file's labels line and --load; and every refusal, with its
// status and message and nothing written. The runs are checked against the
// tests' own plain net (choices_reference.h) on one-hot targets made here,
// and each accuracy and count is taken from that net's outputs by this
// file's own argmax.
#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "choices_reference.h"
#include "formats/number_text.h"
#include "network/bits.h"
#include "process.h"
#include "support.h"

namespace {

class Labels : public ScratchDirectory {
protected:
    ProcessResult run(const std::vector<std::string>& arguments) {
        ProcessOptions options;
        options.directory = directory_;
        options.arguments = arguments;
        return run_figurenet("", options);
    }
};

// Four measurements and a species a line; the species first met are not in
// alphabetical order, so that a sorted order would show.
const char* const FLOWERS =
    "sepal_length,sepal_width,petal_length,petal_width,species\n"
    "6.3,3.3,6.0,2.5,virginica\n"
    "5.1,3.5,1.4,0.2,setosa\n"
    "7.0,3.2,4.7,1.4,versicolor\n"
    "5.8,2.7,5.1,1.9,virginica\n"
    "4.9,3.0,1.4,0.2,setosa\n"
    "6.4,3.2,4.5,1.5,versicolor\n"
    "7.1,3.0,5.9,2.1,virginica\n"
    "4.7,3.2,1.3,0.2,setosa\n"
    "6.9,3.1,4.9,1.5,versicolor\n";
const char* const HELD_OUT =
    "sepal_length,sepal_width,petal_length,petal_width,species\n"
    "5.0,3.6,1.4,0.2,setosa\n"
    "5.5,2.3,4.0,1.3,versicolor\n"
    "6.5,3.0,5.8,2.2,virginica\n"
    "6.0,2.2,5.0,1.5,virginica\n";

// A file's patterns as this test reads them: the inputs, and the label of
// each row; the labels in order of first appearance.
struct Flowers {
    int inputs = 0;
    std::vector<std::vector<double>> rows;
    std::vector<std::string> names;  // each row's
    std::vector<std::string> labels;
};

Flowers flowers_of(const std::string& text) {
    Flowers f;
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);  // the names
    while (std::getline(lines, line)) {
        std::vector<std::string> cells;
        std::istringstream split(line);
        for (std::string cell; std::getline(split, cell, ',');) {
            cells.push_back(cell);
        }
        std::vector<double> row;
        for (std::size_t k = 0; k + 1 < cells.size(); ++k) {
            row.push_back(std::strtod(cells[k].c_str(), nullptr));
        }
        f.inputs = static_cast<int>(row.size());
        f.rows.push_back(row);
        f.names.push_back(cells.back());
        if (std::find(f.labels.begin(), f.labels.end(), cells.back()) == f.labels.end()) {
            f.labels.push_back(cells.back());
        }
    }
    return f;
}

// Rows of inputs then one-hot targets, the labels' outputs in `labels`' order.
std::vector<double> one_hot(const Flowers& f, const std::vector<std::string>& labels) {
    std::vector<double> values;
    for (std::size_t p = 0; p < f.rows.size(); ++p) {
        values.insert(values.end(), f.rows[p].begin(), f.rows[p].end());
        for (const std::string& label : labels) {
            values.push_back(label == f.names[p] ? 1.0 : 0.0);
        }
    }
    return values;
}

// The greatest output, the first on ties.
std::size_t greatest(const std::vector<double>& outputs) {
    std::size_t best = 0;
    for (std::size_t k = 1; k < outputs.size(); ++k) {
        if (outputs[k] > outputs[best]) {
            best = k;
        }
    }
    return best;
}

// The reference's counts: matrix[true][predicted].
std::vector<std::vector<long long>> confusion(const ChoicesNet& net, const Flowers& f,
                                              const std::vector<std::string>& labels) {
    std::vector<std::vector<long long>> matrix(labels.size(), std::vector<long long>(labels.size(), 0));
    for (std::size_t p = 0; p < f.rows.size(); ++p) {
        const auto layers = choices_layers(net, f.rows[p].data(), REFERENCE_EXPONENTIAL);
        const std::size_t truth = static_cast<std::size_t>(
            std::find(labels.begin(), labels.end(), f.names[p]) - labels.begin());
        ++matrix[truth][greatest(layers.back())];
    }
    return matrix;
}

double share_right(const std::vector<std::vector<long long>>& matrix) {
    long long right = 0;
    long long all = 0;
    for (std::size_t t = 0; t < matrix.size(); ++t) {
        for (std::size_t p = 0; p < matrix.size(); ++p) {
            all += matrix[t][p];
            right += t == p ? matrix[t][p] : 0;
        }
    }
    return static_cast<double>(right) / static_cast<double>(all);
}

// The matrix as the report lays it out: the labels down the left, padded
// to the longest, each column right-aligned two blanks after the last.
std::string matrix_text(const std::vector<std::vector<long long>>& matrix, const std::vector<std::string>& labels,
                        const std::string& noun) {
    std::size_t left = 0;
    for (const std::string& label : labels) {
        left = std::max(left, label.size());
    }
    std::vector<std::size_t> widths(labels.size());
    for (std::size_t c = 0; c < labels.size(); ++c) {
        widths[c] = labels[c].size();
        for (const auto& row : matrix) {
            widths[c] = std::max(widths[c], std::to_string(row[c]).size());
        }
    }
    const auto pad = [](const std::string& text, std::size_t width) {
        return std::string(width - text.size(), ' ') + text;
    };
    std::string text = "confusion matrix of the " + noun +
                       ", a row for each true label, a column for each predicted one:\n" + std::string(left, ' ');
    for (std::size_t c = 0; c < labels.size(); ++c) {
        text += "  " + pad(labels[c], widths[c]);
    }
    text += "\n";
    for (std::size_t t = 0; t < labels.size(); ++t) {
        text += labels[t] + std::string(left - labels[t].size(), ' ');
        for (std::size_t c = 0; c < labels.size(); ++c) {
            text += "  " + pad(std::to_string(matrix[t][c]), widths[c]);
        }
        text += "\n";
    }
    return text;
}

// The weights of an exact weight file, its lines of words skipped.
std::vector<double> weights_of(const std::string& text) {
    std::vector<double> values;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || (line[0] >= 'a' && line[0] <= 'z')) {
            continue;
        }
        std::istringstream numbers(line);
        for (std::string number; std::getline(numbers, number, ',');) {
            if (!number.empty() && number != "\r") {
                values.push_back(std::strtod(number.c_str(), nullptr));
            }
        }
    }
    return values;
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (bits_of(a[k]) != bits_of(b[k])) {
            return false;
        }
    }
    return true;
}

constexpr int RUNS = 3;
constexpr long long STEPS = 40;

// Trains the reference as `--shape 4-3-3 --seed 5 --steps 40 --rate 0.5`
// does, RUNS runs, and gives the report the program must write.
std::string reference_report(ChoicesNet& net, const Flowers& train, const Flowers& test) {
    const std::vector<double> values = one_hot(train, train.labels);
    const std::vector<double> test_values = one_hot(test, train.labels);
    std::string report = "seed 5\n";
    double before = choices_error(net, values, REFERENCE_EXPONENTIAL);
    double test_before = choices_error(net, test_values, REFERENCE_EXPONENTIAL);
    for (int run = 1; run <= RUNS; ++run) {
        choices_run(net, values, 0.5, STEPS, REFERENCE_EXPONENTIAL);
        const double after = choices_error(net, values, REFERENCE_EXPONENTIAL);
        const double test_after = choices_error(net, test_values, REFERENCE_EXPONENTIAL);
        report += "training run " + std::to_string(run) + ": mean squared error " + format_number(before) + " -> " +
                  format_number(after) + ", accuracy " +
                  format_number(share_right(confusion(net, train, train.labels))) + ", held-out " +
                  format_number(test_before) + " -> " + format_number(test_after) + ", held-out accuracy " +
                  format_number(share_right(confusion(net, test, train.labels))) + "\n";
        before = after;
        test_before = test_after;
    }
    return report + matrix_text(confusion(net, test, train.labels), train.labels, "held-out patterns");
}

const std::vector<std::string> TRAINING = {"--shape", "4-3-3", "--seed", "5", "--steps", "40", "--rate", "0.5",
                                           "--train", "3", "--exact", "--save", "w.txt"};

}  // namespace

// The labels' outputs in order of first appearance, one-hot targets: the
// weights bit for bit, each report line's accuracy and the held-out
// confusion matrix as the plain net gives them.
TEST_F(Labels, TextLabelsTrainAsOneHotTargetsAndTheReportCountsTheClasses) {
    write_file("flowers.csv", FLOWERS);
    write_file("held.csv", HELD_OUT);
    std::vector<std::string> arguments = TRAINING;
    arguments.insert(arguments.end(),
                     {"--patterns", "flowers.csv", "--test", "held.csv", "--report", "--curve", "c.csv"});
    const ProcessResult r = run(arguments);
    ASSERT_EQ(r.status, 0) << r.err;
    ChoicesNet net = choices_net({4, 3, 3}, Choices{}, 5);
    const Flowers train = flowers_of(FLOWERS);
    const Flowers test = flowers_of(HELD_OUT);
    // The curve's first and last rows: the errors, then each set's accuracy.
    const auto row = [&](const std::string& step) {
        const auto exact = [](double value) { return format_number(value, EXACT_DIGITS); };
        return step + "," + exact(choices_error(net, one_hot(train, train.labels), REFERENCE_EXPONENTIAL)) + "," +
               exact(choices_error(net, one_hot(test, train.labels), REFERENCE_EXPONENTIAL)) + "," +
               exact(share_right(confusion(net, train, train.labels))) + "," +
               exact(share_right(confusion(net, test, train.labels))) + "\n";
    };
    const std::string first = row("0");
    EXPECT_EQ(r.err, reference_report(net, train, test));
    const std::string curve = read_file("c.csv");
    EXPECT_EQ(curve.substr(0, curve.find('\n') + 1),
              "step,mean_squared_error,test_mean_squared_error,accuracy,test_accuracy\n");
    EXPECT_NE(curve.find("\n" + first), std::string::npos) << curve;
    const std::string last = row(std::to_string(RUNS * STEPS));
    EXPECT_EQ(curve.substr(curve.size() - last.size()), last);
    const std::string saved = read_file("w.txt");
    EXPECT_TRUE(same_bits(weights_of(saved), choices_weights(net)));
    EXPECT_EQ(saved.substr(0, saved.find('\n', saved.find('\n') + 1) + 1),
              "shape 4-3-3\nlabels virginica,setosa,versicolor\n");
}

// Without a held-out set the matrix is the training patterns'; --query of
// the loaded net writes the label of the greatest output first.
TEST_F(Labels, TheLoadedNetKeepsItsLabelsAndQueriesAnswerWithTheLabelFirst) {
    write_file("flowers.csv", FLOWERS);
    std::vector<std::string> arguments = TRAINING;
    arguments.insert(arguments.end(), {"--patterns", "flowers.csv"});
    ASSERT_EQ(run(arguments).status, 0);
    ChoicesNet net = choices_net({4, 3, 3}, Choices{}, 5);
    const Flowers train = flowers_of(FLOWERS);
    for (int run = 0; run < RUNS; ++run) {
        choices_run(net, one_hot(train, train.labels), 0.5, STEPS, REFERENCE_EXPONENTIAL);
    }
    write_file("q.txt", "6.3,3.3,6.0,2.5\n5.1,3.5,1.4,0.2\n");
    const ProcessResult asked = run({"--load", "w.txt", "--query", "q.txt", "--exact"});
    ASSERT_EQ(asked.status, 0) << asked.err;
    std::string expected;
    for (const std::vector<double>& figure : {std::vector<double>{6.3, 3.3, 6.0, 2.5}, {5.1, 3.5, 1.4, 0.2}}) {
        const auto outputs = choices_layers(net, figure.data(), REFERENCE_EXPONENTIAL).back();
        expected += train.labels[greatest(outputs)];
        for (std::size_t k = 0; k < outputs.size(); ++k) {
            expected += "," + format_number(outputs[k], EXACT_DIGITS);
        }
        expected += "\n";
    }
    EXPECT_EQ(asked.out, expected);
    // Figures with labels have one-hot targets: the sum of squared errors follows.
    write_file("ql.txt", "5.1,3.5,1.4,0.2,setosa\n7.0,3.2,4.7,1.4,virginica\n");
    const ProcessResult targeted = run({"--load", "w.txt", "--query", "ql.txt", "--exact"});
    ASSERT_EQ(targeted.status, 0) << targeted.err;
    expected.clear();
    for (std::size_t p = 1; p < 3; ++p) {
        const auto outputs = choices_layers(net, train.rows[p].data(), REFERENCE_EXPONENTIAL).back();
        expected += train.labels[greatest(outputs)];
        double sum = 0.0;
        for (std::size_t k = 0; k < outputs.size(); ++k) {
            expected += "," + format_number(outputs[k], EXACT_DIGITS);
            // The labels given: setosa (output 1), then virginica (output 0).
            const double error = (k == (p == 1 ? 1U : 0U) ? 1.0 : 0.0) - outputs[k];
            sum = sum + error * error;
        }
        expected += "," + format_number(sum, EXACT_DIGITS) + "\n";
    }
    EXPECT_EQ(targeted.out, expected);
    const ProcessResult again = run({"--load", "w.txt", "--patterns", "flowers.csv", "--train", "0", "--report"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.err, "loaded w.txt\n" + matrix_text(confusion(net, train, train.labels), train.labels,
                                                         "training patterns"));
}

// Outputs that tie (a net of zero weights gives every output 0.5) go to the
// first label.
TEST_F(Labels, TiedOutputsPredictTheFirstLabel) {
    write_file("flowers.csv", FLOWERS);
    std::string zeros = "shape 4-2-3\nlabels virginica,setosa,versicolor\n";
    for (int row = 0; row < 5 + 3; ++row) {
        zeros += row < 5 ? "0,0,\n" : "0,0,0,\n";
    }
    write_file("zero.txt", zeros);
    const ProcessResult r = run({"--load", "zero.txt", "--patterns", "flowers.csv", "--train", "0", "--report"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::vector<long long>> all_first = {{3, 0, 0}, {3, 0, 0}, {3, 0, 0}};
    const Flowers train = flowers_of(FLOWERS);
    EXPECT_EQ(r.err, "loaded zero.txt\n" + matrix_text(all_first, train.labels, "training patterns"));
    write_file("q.txt", "1 2 3 4\n");
    EXPECT_EQ(run({"--load", "zero.txt", "--query", "q.txt"}).out, "virginica,0.5,0.5,0.5\n");
}

// Numbers in the last column are labels with --classes: "2" is met first,
// so it is output 0.
TEST_F(Labels, ClassesMakesNumbersLabels) {
    write_file("xor.txt", "0 0 2\n0 1 1\n1 0 1\n1 1 2\n");
    const ProcessResult r =
        run({"--shape", "2-3-2", "--seed", "3", "--steps", "9", "--train", "1", "--exact", "--classes",
             "--patterns", "xor.txt", "--save", "w.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    ChoicesNet net = choices_net({2, 3, 2}, Choices{}, 3);
    choices_run(net, {0, 0, 1, 0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 1, 1, 0}, 0.2, 9, REFERENCE_EXPONENTIAL);
    const std::string saved = read_file("w.txt");
    EXPECT_TRUE(same_bits(weights_of(saved), choices_weights(net)));
    EXPECT_NE(saved.find("\nlabels 2,1\n"), std::string::npos) << saved;
    // Written back, the numbers are quoted so that they read as labels alone.
    const ProcessResult printed = run({"--shape", "2-3-2", "--classes", "--patterns", "xor.txt", "--print-patterns"});
    EXPECT_EQ(printed.out, "# input 1 to input 2, then the label\n0,0,\"2\"\n0,1,\"1\"\n1,0,\"1\"\n1,1,\"2\"\n");
}

// A file with CRLF line ends, or a byte-order mark, trains the same net.
TEST_F(Labels, CrlfAndAByteOrderMarkReadAlike) {
    std::string crlf;
    for (const char c : std::string(FLOWERS)) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    const std::vector<std::pair<std::string, std::string>> files = {
        {"lf.csv", FLOWERS}, {"crlf.csv", crlf}, {"bom.csv", "\xEF\xBB\xBF" + std::string(FLOWERS)}};
    std::vector<std::string> saved;
    for (const auto& file : files) {
        write_file(file.first, file.second);
        std::vector<std::string> arguments = TRAINING;
        arguments.insert(arguments.end(), {"--patterns", file.first});
        const ProcessResult r = run(arguments);
        EXPECT_EQ(r.status, 0) << file.first << ": " << r.err;
        saved.push_back(read_file("w.txt"));
    }
    EXPECT_EQ(saved[1], saved[0]);
    EXPECT_EQ(saved[2], saved[0]);
    EXPECT_NE(saved[0].find("labels virginica,setosa,versicolor\n"), std::string::npos);
}

// Each refusal: status 2, its message, and nothing written.
TEST_F(Labels, WhatDoesNotFitIsRefusedWithItsReason) {
    write_file("flowers.csv", FLOWERS);
    write_file("daisy.csv", "5.0,3.6,1.4,0.2,setosa\n5.5,2.3,4.0,1.3,daisy\n");
    write_file("plain.txt", "0 0 0 0 0 1 0\n");
    write_file("q.csv", "1,2,3,4,a\n1,2,3,4,daisy\n");
    write_file("abc.txt", "shape 4-2-3\nlabels a,b,c\n0,0,\n0,0,\n0,0,\n0,0,\n0,0,\n0,0,0,\n0,0,0,\n0,0,0,\n");
    write_file("empty.txt", "shape 4-2-3\nlabels a,,c\n0,0,\n0,0,\n0,0,\n0,0,\n0,0,\n0,0,0,\n0,0,0,\n0,0,0,\n");
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--shape", "4-10-2", "--patterns", "flowers.csv", "--train", "1"},
         "the patterns have 4 inputs and 3 labels (virginica, setosa, versicolor), but the net 4-10-2 has 4 inputs "
         "and 2 outputs; --shape 4-10-3 fits"},
        {{"--patterns", "flowers.csv", "--train", "1"},
         "the patterns have 4 inputs and 3 labels (virginica, setosa, versicolor), but the net 6-10-10-2 has 6 inputs "
         "and 2 outputs; --shape 4-10-10-3 fits"},
        {{"--shape", "4-10-3", "--patterns", "flowers.csv", "--test", "daisy.csv", "--report", "--train", "1"},
         "cannot read held-out patterns from \"daisy.csv\": line 2: the label \"daisy\" is not among the training "
         "patterns' labels (virginica, setosa, versicolor)"},
        {{"--load", "abc.txt", "--patterns", "flowers.csv", "--train", "1"},
         "the patterns have the labels virginica, setosa, versicolor, but the weights in \"abc.txt\" have the labels "
         "a, b, c"},
        {{"--load", "empty.txt", "--train", "1"}, "cannot load weights from \"empty.txt\": line 2: label 2 is empty"},
        {{"--load", "abc.txt", "--query", "q.csv"},
         "cannot read figures from \"q.csv\": line 2: the label \"daisy\" is not among the training patterns' labels "
         "(a, b, c)"},
        {{"--shape", "6-10-1", "--patterns", "plain.txt", "--test", "flowers.csv", "--report", "--train", "1"},
         "the held-out patterns in \"flowers.csv\" have labels (virginica, setosa, versicolor), but the patterns the "
         "net learns have none"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> before = list_directory(".");
        const ProcessResult r = run(c.arguments);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_EQ(r.err, "figurenet: " + c.message + "\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(list_directory("."), before) << c.message;
    }
}
