// The data as it comes, through the real program: --scale against the
// tests' plain net trained on values scaled here by the formula, the
// answers brought back to the targets' units, the held-out set scaled by
// the training set's columns; and --hold-out's split against a shuffle of
// the tests' own generator.
#include <algorithm>
#include <cstdint>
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

// FANN's exclusive or, with targets of -1 and 1, and a plane of inputs in
// hundreds with its targets in thousands.
const std::vector<double> XOR_SYMMETRIC = {-1, -1, -1, -1, 1, 1, 1, -1, 1, 1, 1, -1};
const std::vector<double> PLANE = {100, 5, 1000, 300, 5, 3000, 200, 7, 2500, 400, 9, 4200, 250, 6, 2600};

// Low and high of each column, the inputs then the targets, of rows `width` wide.
void columns(const std::vector<double>& rows, std::size_t width, std::vector<double>& low, std::vector<double>& high) {
    low.assign(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(width));
    high = low;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        low[k % width] = std::min(low[k % width], rows[k]);
        high[k % width] = std::max(high[k % width], rows[k]);
    }
}

// x' = (x - low) / (high - low), 0 where high equals low.
std::vector<double> scaled(const std::vector<double>& rows, std::size_t width, const std::vector<double>& low,
                           const std::vector<double>& high) {
    std::vector<double> out;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const double lo = low[k % width];
        const double hi = high[k % width];
        out.push_back(hi == lo ? 0.0 : (rows[k] - lo) / (hi - lo));
    }
    return out;
}

std::string plain_text(const std::vector<double>& rows, std::size_t width) {
    std::string text;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        text += format_number(rows[k], EXACT_DIGITS) + (k % width + 1 == width ? "\n" : " ");
    }
    return text;
}

// The weights of a saved file: every line of numbers.
std::vector<double> saved_weights(const std::string& text) {
    std::vector<double> values;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || (line[0] >= 'a' && line[0] <= 'z')) {
            continue;
        }
        std::istringstream numbers(line);
        for (std::string number; std::getline(numbers, number, ',');) {
            if (!number.empty()) {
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

class ProgramData : public ScratchDirectory {
protected:
    ProcessResult run(const std::vector<std::string>& arguments, const std::string& input = "") {
        ProcessOptions options;
        options.directory = directory_;
        options.arguments = arguments;
        return run_figurenet(input, options);
    }
};

struct ScaleCase {
    const char* shape;
    std::vector<int> sizes;
    Activation output;
    const std::vector<double>* rows;
    std::uint32_t seed;
    long long steps;
};

// The run on scaled values is the plain net's on the values scaled here;
// the file keeps every low and high; a query's answers come back in the
// targets' units, its error of the scaled values.
TEST_F(ProgramData, ScaledRunsAreThePlainNetsOnTheScaledValues) {
    const ScaleCase cases[] = {
        {"2-3-1", {2, 3, 1}, Activation::sigmoid, &XOR_SYMMETRIC, 1, 4000},
        {"2-4-1", {2, 4, 1}, Activation::linear, &PLANE, 2, 500},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.shape);
        const std::size_t width = 3;
        write_file("p.txt", plain_text(*c.rows, width));
        std::vector<std::string> arguments = {"--shape", c.shape, "--patterns", "p.txt", "--scale", "--seed",
                                              std::to_string(c.seed), "--steps", std::to_string(c.steps), "--train",
                                              "2", "--exact", "--save", "w.txt"};
        if (c.output != Activation::sigmoid) {
            arguments.insert(arguments.end(), {"--output-activation", activation_name(c.output)});
        }
        const ProcessResult r = run(arguments);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "") << "scaled targets lie in 0..1: no warning";

        std::vector<double> low;
        std::vector<double> high;
        columns(*c.rows, width, low, high);
        Choices choices;
        choices.output = c.output;
        ChoicesNet net = choices_net(c.sizes, choices, c.seed);
        const std::vector<double> values = scaled(*c.rows, width, low, high);
        for (int k = 0; k < 2; ++k) {
            choices_run(net, values, 0.2, c.steps, REFERENCE_EXPONENTIAL);
        }
        const std::string saved = read_file("w.txt");
        EXPECT_TRUE(same_bits(saved_weights(saved), choices_weights(net)));
        std::string scale_line = "\nscale ";
        for (std::size_t k = 0; k < width; ++k) {
            scale_line += format_number(low[k], EXACT_DIGITS) + "," + format_number(high[k], EXACT_DIGITS) + ",";
        }
        EXPECT_NE(saved.find(scale_line + "\n"), std::string::npos) << saved;

        // A figure and its target in the file's own units.
        const double figure[] = {(*c.rows)[0], (*c.rows)[1], (*c.rows)[2]};
        write_file("q.txt", plain_text({figure[0], figure[1], figure[2]}, 3));
        const ProcessResult q = run({"--load", "w.txt", "--query", "q.txt", "--exact"});
        ASSERT_EQ(q.status, 0) << q.err;
        const std::vector<double> inputs = scaled({figure[0], figure[1], figure[2]}, 3, low, high);
        const double o = choices_layers(net, inputs.data(), REFERENCE_EXPONENTIAL).back()[0];
        const double answer = low[2] + o * (high[2] - low[2]);
        const double error = (inputs[2] - o) * (inputs[2] - o);
        EXPECT_EQ(q.out, format_number(answer, EXACT_DIGITS) + "," + format_number(error, EXACT_DIGITS) + "\n");
    }
}

// Held-out patterns take the training set's scale, not their own: their
// error is the plain net's on them scaled by the training columns.
TEST_F(ProgramData, HeldOutPatternsTakeTheTrainingSetsScale) {
    const std::vector<double> held = {150, 8, 2000, 350, 6, 3900};
    write_file("p.txt", plain_text(PLANE, 3));
    write_file("t.txt", plain_text(held, 3));
    const ProcessResult r = run({"--shape", "2-4-1", "--output-activation", "linear", "--patterns", "p.txt", "--test",
                                 "t.txt", "--scale", "--report", "--seed", "3", "--steps", "100", "--train", "1",
                                 "--save", "w.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<double> low;
    std::vector<double> high;
    columns(PLANE, 3, low, high);
    Choices choices;
    choices.output = Activation::linear;
    ChoicesNet net = choices_net({2, 4, 1}, choices, 3);
    const std::vector<double> held_scaled = scaled(held, 3, low, high);
    const double before = choices_error(net, held_scaled, REFERENCE_EXPONENTIAL);
    choices_run(net, scaled(PLANE, 3, low, high), 0.2, 100, REFERENCE_EXPONENTIAL);
    const double after = choices_error(net, held_scaled, REFERENCE_EXPONENTIAL);
    EXPECT_NE(r.err.find(", held-out " + format_number(before) + " -> " + format_number(after) + "\n"),
              std::string::npos)
        << r.err;
}

// A loaded net keeps its scale; --scale cannot scale a net trained on
// values that were not.
TEST_F(ProgramData, ALoadedNetKeepsItsScaleAndAnUnscaledOneIsNotScaled) {
    write_file("p.txt", plain_text(XOR_SYMMETRIC, 3));
    ASSERT_EQ(run({"--shape", "2-3-1", "--patterns", "p.txt", "--scale", "--seed", "5", "--train", "1", "--steps",
                   "8", "--exact", "--save", "a.txt"})
                  .status,
              0);
    ASSERT_EQ(run({"--load", "a.txt", "--patterns", "p.txt", "--train", "1", "--steps", "8", "--exact", "--save",
                   "b.txt"})
                  .status,
              0);
    ASSERT_EQ(run({"--shape", "2-3-1", "--patterns", "p.txt", "--scale", "--seed", "5", "--train", "2", "--steps",
                   "8", "--exact", "--save", "c.txt"})
                  .status,
              0);
    EXPECT_EQ(read_file("b.txt"), read_file("c.txt")) << "loaded, the scale of the file goes on";

    ASSERT_EQ(run({"--shape", "2-3-1", "--patterns", "p.txt", "--train", "0", "--save", "plain.txt"}).status, 0);
    const ProcessResult r = run({"--load", "plain.txt", "--patterns", "p.txt", "--scale", "--train", "1"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "figurenet: the weights in \"plain.txt\" were trained on values not scaled, and --scale would "
                     "give them scaled ones\n");
}

// The held-out share: the first places of a shuffle of all the places by
// the tests' generator seeded with the seed, each set in file order, the
// nearest count; the weights are drawn as without it.
TEST_F(ProgramData, AHeldOutShareIsChosenByTheSeed) {
    std::vector<double> rows;
    for (int k = 0; k < 10; ++k) {
        rows.insert(rows.end(), {k / 10.0, (k % 3) / 3.0, k > 5 ? 1.0 : 0.0});
    }
    write_file("p.txt", plain_text(rows, 3));
    const ProcessResult r = run({"--shape", "2-3-1", "--patterns", "p.txt", "--hold-out", "0.26", "--report",
                                 "--seed", "7", "--steps", "30", "--train", "1", "--exact", "--save", "w.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("seed 7\nheld out 3 of the 10 patterns, chosen by seed 7\n"), std::string::npos) << r.err;

    PlainGenerator generator;
    generator.state = 7;
    std::vector<std::size_t> order(10);
    for (std::size_t k = 0; k < 10; ++k) {
        order[k] = k;
    }
    generator.shuffle(order);
    std::vector<char> is_held(10, 0);
    for (std::size_t k = 0; k < 3; ++k) {
        is_held[order[k]] = 1;
    }
    std::vector<double> kept;
    std::vector<double> held;
    for (std::size_t p = 0; p < 10; ++p) {
        std::vector<double>& to = is_held[p] != 0 ? held : kept;
        to.insert(to.end(), rows.begin() + static_cast<std::ptrdiff_t>(3 * p),
                  rows.begin() + static_cast<std::ptrdiff_t>(3 * p + 3));
    }
    ChoicesNet net = choices_net({2, 3, 1}, Choices{}, 7);
    const double before = choices_error(net, held, REFERENCE_EXPONENTIAL);
    choices_run(net, kept, 0.2, 30, REFERENCE_EXPONENTIAL);
    const double after = choices_error(net, held, REFERENCE_EXPONENTIAL);
    EXPECT_TRUE(same_bits(saved_weights(read_file("w.txt")), choices_weights(net)));
    EXPECT_NE(r.err.find(", held-out " + format_number(before) + " -> " + format_number(after) + "\n"),
              std::string::npos)
        << r.err;

    for (const auto& bad : std::vector<std::pair<std::string, std::string>>{
             {"0.04", "--hold-out 0.04 of 10 patterns holds out 0, but each set needs one pattern at least"},
             {"0.96", "--hold-out 0.96 of 10 patterns holds out 10, but each set needs one pattern at least"}}) {
        const ProcessResult refused = run({"--shape", "2-3-1", "--patterns", "p.txt", "--hold-out", bad.first,
                                           "--report", "--train", "1", "--save", "x.txt"});
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.err, "figurenet: " + bad.second + "\n");
    }
}

}  // namespace
