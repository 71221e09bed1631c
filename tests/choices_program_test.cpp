// The training choices through the real binary: exact runs of several
// shapes with every kind of unit, momentum and the shuffle, from plain, CSV
// and FANN-format pattern files; resumed momentum runs; loaded nets whose
// choices an option contradicts; the seed of a loaded net's order; the
// trace, the curve, the report and --query of shuffled runs; and the
// dialogue, of a new net and of a loaded one. The tests that load a weight
// file with choices skip, saying so, where the program's files do not yet
// name them. Every weight, last change and answer is checked against the
// tests' own plain net with the choices (choices_reference.h), never
// against the program's output.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "choices_reference.h"
#include "dialogue_text.h"
#include "formats/number_text.h"
#include "network/bits.h"
#include "network/exponential.h"
#include "process.h"
#include "support.h"
#include "training/training.h"

namespace {

// The units' names as the options and the weight file write them.
const char* unit_name(Activation activation) {
    switch (activation) {
    case Activation::sigmoid:
        return "sigmoid";
    case Activation::tanh:
        return "tanh";
    case Activation::relu:
        return "relu";
    case Activation::linear:
        return "linear";
    }
    return "?";
}

// The options that give these choices, each only where it is not the default.
std::vector<std::string> choice_options(const Choices& c) {
    std::vector<std::string> options;
    if (c.hidden != Activation::sigmoid) {
        options.insert(options.end(), {"--hidden-activation", unit_name(c.hidden)});
    }
    if (c.output != Activation::sigmoid) {
        options.insert(options.end(), {"--output-activation", unit_name(c.output)});
    }
    if (c.momentum != 0.0) {
        options.insert(options.end(), {"--momentum", format_number(c.momentum, EXACT_DIGITS)});
    }
    if (c.shuffle) {
        options.emplace_back("--shuffle");
    }
    return options;
}

std::vector<int> sizes_of(const std::string& shape) {
    std::vector<int> sizes;
    std::istringstream parts(shape);
    for (std::string size; std::getline(parts, size, '-');) {
        sizes.push_back(std::stoi(size));
    }
    return sizes;
}

// Rows of matrices, each value with `digits` digits and a comma, a row a line.
std::string rows_text(const std::vector<int>& sizes, const std::vector<std::vector<double>>& matrices, int digits) {
    std::string text;
    for (std::size_t l = 0; l < matrices.size(); ++l) {
        const auto width = static_cast<std::size_t>(sizes[l + 1]);
        for (std::size_t at = 0; at < matrices[l].size(); ++at) {
            text += format_number(matrices[l][at], digits) + "," + (at % width + 1 == width ? "\n" : "");
        }
    }
    return text;
}

// The weight file of the net: the shape line (none for a 6-10-10-2 net of
// the default choices, whose file is the plain one); a line for each
// choice that is not the default, in this order; the weights a row
// a line; and with 17 digits and momentum, a line "last changes" and the
// last changes laid out as the weights.
std::string choices_file(const ChoicesNet& net, int digits) {
    std::string shape;
    for (const int size : net.sizes) {
        shape += (shape.empty() ? "" : "-") + std::to_string(size);
    }
    const Choices& c = net.choices;
    const bool plain = c.hidden == Activation::sigmoid && c.output == Activation::sigmoid && c.momentum == 0.0 &&
                       !c.shuffle;
    std::string text = shape == "6-10-10-2" && plain ? "" : "shape " + shape + "\n";
    if (c.hidden != Activation::sigmoid) {
        text += std::string("hidden-activation ") + unit_name(c.hidden) + "\n";
    }
    if (c.output != Activation::sigmoid) {
        text += std::string("output-activation ") + unit_name(c.output) + "\n";
    }
    if (c.momentum != 0.0) {
        text += "momentum " + format_number(c.momentum, EXACT_DIGITS) + "\n";
    }
    if (c.shuffle) {
        text += "shuffle\n";
    }
    text += rows_text(net.sizes, net.matrices, digits);
    if (digits == EXACT_DIGITS && c.momentum != 0.0) {
        text += "last changes\n" + rows_text(net.sizes, net.lasts, digits);
    }
    return text;
}

// The numbers of a weight file, whatever lines of words (the shape's, the
// choices') stand among them: the weights, and those after a line "last
// changes".
struct SavedValues {
    std::vector<double> weights;
    std::vector<double> lasts;
};
SavedValues saved_values(const std::string& text) {
    SavedValues values;
    std::vector<double>* into = &values.weights;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line == "last changes") {
            into = &values.lasts;
            continue;
        }
        if (line.empty() || (line[0] >= 'a' && line[0] <= 'z')) {
            continue;
        }
        std::istringstream numbers(line);
        numbers.imbue(std::locale::classic());
        for (std::string number; std::getline(numbers, number, ',');) {
            if (!number.empty()) {
                into->push_back(std::strtod(number.c_str(), nullptr));
            }
        }
    }
    return values;
}

// "" when both hold the same bits, otherwise where they first differ.
std::string first_difference(const std::vector<double>& computed, const std::vector<double>& expected) {
    if (computed.size() != expected.size()) {
        return std::to_string(computed.size()) + " values, the reference " + std::to_string(expected.size());
    }
    for (std::size_t k = 0; k < expected.size(); ++k) {
        if (bits_of(computed[k]) != bits_of(expected[k])) {
            std::ostringstream text;
            text << std::hexfloat << "value " << k << ": " << computed[k] << ", the reference " << expected[k];
            return text.str();
        }
    }
    return "";
}

std::string number_text(double value) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text.precision(17);
    text << value;
    return text.str();
}

// The patterns' values (rows of inputs then targets) as each kind of file
// gives them: plain lines; a spreadsheet's CSV under a line of column names;
// FANN's training data, a line of counts and then a line of inputs and a
// line of targets for each pattern.
enum class Form { plain, csv, fann };
std::string pattern_text(const std::vector<double>& values, int inputs, int outputs, Form form) {
    const auto width = static_cast<std::size_t>(inputs + outputs);
    std::string text;
    if (form == Form::csv) {
        for (int k = 0; k < inputs + outputs; ++k) {
            text += (k == 0 ? "" : ",") + std::string(k < inputs ? "x" : "y") + std::to_string(k);
        }
        text += "\n";
    }
    if (form == Form::fann) {
        text += std::to_string(values.size() / width) + " " + std::to_string(inputs) + " " +
                std::to_string(outputs) + "\n";
    }
    for (std::size_t at = 0; at < values.size(); ++at) {
        const std::size_t column = at % width;
        const bool last_input = column + 1 == static_cast<std::size_t>(inputs);
        const std::string separator = form == Form::csv ? "," : " ";
        text += number_text(values[at]);
        text += column + 1 == width || (form == Form::fann && last_input) ? "\n" : separator;
    }
    return text;
}

struct ExactCase {
    const char* shape;
    Choices choices;
    std::vector<double> patterns;
    Form form;
    std::uint32_t seed;
    int runs;
    long long steps;
    const char* rate;
    double rate_value;
};

class ProgramChoices : public ScratchDirectory {
protected:
    ProcessResult run(const std::vector<std::string>& arguments, const std::string& input = "") {
        ProcessOptions options;
        options.directory = directory_;
        options.arguments = arguments;
        return run_figurenet(input, options);
    }
    void exact_run(const ExactCase& c, std::string& saved, ChoicesNet& net);
};



// FANN's exclusive or, with targets of -1 and 1; a plane y = x1 - 2 * x2 +
// 0.5; and three patterns of three inputs and two targets in 0 to 1.
const std::vector<double> XOR_SYMMETRIC = {-1, -1, -1, -1, 1, 1, 1, -1, 1, 1, 1, -1};
const std::vector<double> PLANE = {0, 0, 0.5, 1, 0, 1.5, 0, 1, -1.5, 1, 1, -0.5, 0.5, 0.5, 0, 0.25, 0.75, -0.75};
const std::vector<double> THREE = {0.1, 0.9, 0.3, 0.2, 0.8, 0.7, 0.4, 0.6, 0.9, 0.1, 1, 0, 0.5, 0.25, 0.75};

const ExactCase EXACT_CASES[] = {
    {"2-3-1", {Activation::tanh, Activation::tanh, 0.0, false}, XOR_SYMMETRIC, Form::fann, 1, 2, 501, "0.1", 0.1},
    {"2-4-1", {Activation::relu, Activation::linear, 0.0, false}, PLANE, Form::csv, 2, 3, 200, "0.05", 0.05},
    {"2-3-1", {Activation::sigmoid, Activation::tanh, 0.9, true}, XOR_SYMMETRIC, Form::plain, 3, 2, 301, "0.3", 0.3},
    {"3-5-4-2", {Activation::tanh, Activation::sigmoid, 0.5, true}, THREE, Form::csv, 4, 3, 50, "0.7", 0.7},
    {"3-1-2", {Activation::linear, Activation::relu, 0.25, false}, THREE, Form::fann, 5, 2, 40, "0.2", 0.2},
    {"6-10-10-2", {Activation::relu, Activation::sigmoid, 0.75, true}, {}, Form::plain, 6, 2, 45, "0.2", 0.2},
};

std::vector<double> built_in_values() {
    std::vector<double> values;
    for (const auto& row : training_set) {
        values.insert(values.end(), row, row + PATTERN_WIDTH);
    }
    return values;
}

// Runs the case's exact training through the program, which must succeed
// in silence, and the reference alike; `saved` is the program's weight file.
void ProgramChoices::exact_run(const ExactCase& c, std::string& saved, ChoicesNet& net) {
    const std::vector<int> sizes = sizes_of(c.shape);
    std::vector<std::string> arguments = {"--shape", c.shape, "--seed", std::to_string(c.seed), "--train",
                                          std::to_string(c.runs), "--steps", std::to_string(c.steps), "--rate",
                                          c.rate, "--exact", "--save", "w.txt"};
    const std::vector<std::string> choices = choice_options(c.choices);
    arguments.insert(arguments.end(), choices.begin(), choices.end());
    if (!c.patterns.empty()) {
        write_file("p.txt", pattern_text(c.patterns, sizes.front(), sizes.back(), c.form));
        arguments.insert(arguments.end(), {"--patterns", "p.txt"});
    }
    const ProcessResult r = run(arguments);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    saved = read_file("w.txt");

    net = choices_net(sizes, c.choices, c.seed);
    const std::vector<double> values = c.patterns.empty() ? built_in_values() : c.patterns;
    for (int k = 0; k < c.runs; ++k) {
        choices_run(net, values, c.rate_value, c.steps, REFERENCE_EXPONENTIAL);
    }
}

TEST_F(ProgramChoices, ExactRunsWithChoicesAreThePlainNetsBitForBit) {
    for (const ExactCase& c : EXACT_CASES) {
        SCOPED_TRACE(std::string(c.shape) + ", seed " + std::to_string(c.seed));
        std::string saved;
        ChoicesNet net;
        exact_run(c, saved, net);
        EXPECT_EQ(first_difference(saved_values(saved).weights, choices_weights(net)), "");
    }
}

// The file names each choice that is not the default and, with momentum,
// keeps the last changes.
TEST_F(ProgramChoices, AnExactFileNamesTheChoicesAndKeepsTheLastChanges) {
    for (const ExactCase& c : EXACT_CASES) {
        SCOPED_TRACE(std::string(c.shape) + ", seed " + std::to_string(c.seed));
        std::string saved;
        ChoicesNet net;
        exact_run(c, saved, net);
        EXPECT_EQ(saved, choices_file(net, EXACT_DIGITS));
        if (c.choices.momentum != 0.0) {
            EXPECT_EQ(first_difference(saved_values(saved).lasts, choices_lasts(net)), "");
        }
    }
}

// With --exact the file keeps the last changes: three runs saved and a
// fourth after --load are one unbroken run of four, the reference's.
TEST_F(ProgramChoices, AnExactMomentumRunResumesAsOneUnbrokenRun) {
    const Choices choices{Activation::tanh, Activation::linear, 0.9, false};
    write_file("p.txt", pattern_text(PLANE, 2, 1, Form::plain));
    const std::vector<std::string> settings = {"--patterns", "p.txt", "--steps", "13", "--rate", "0.03", "--exact"};
    auto with = [&](std::vector<std::string> arguments, bool chosen) {
        arguments.insert(arguments.end(), settings.begin(), settings.end());
        const std::vector<std::string> options = choice_options(choices);
        if (chosen) {
            arguments.insert(arguments.end(), options.begin(), options.end());
        }
        return arguments;
    };
    ASSERT_EQ(run(with({"--shape", "2-4-1", "--seed", "8", "--train", "3", "--save", "w.txt"}, true)).status, 0);
    ChoicesNet net = choices_net({2, 4, 1}, choices, 8);
    for (int k = 0; k < 3; ++k) {
        choices_run(net, PLANE, 0.03, 13, REFERENCE_EXPONENTIAL);
    }
    ASSERT_EQ(read_file("w.txt"), choices_file(net, EXACT_DIGITS));
    choices_run(net, PLANE, 0.03, 13, REFERENCE_EXPONENTIAL);
    // The choices come from the file, with the options that agree or without them.
    for (const bool chosen : {false, true}) {
        const ProcessResult r = run(with({"--load", "w.txt", "--train", "1", "--save", "v.txt"}, chosen));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(read_file("v.txt"), choices_file(net, EXACT_DIGITS)) << chosen;
    }
    ASSERT_EQ(run(with({"--shape", "2-4-1", "--seed", "8", "--train", "4", "--save", "all.txt"}, true)).status, 0);
    EXPECT_EQ(read_file("all.txt"), read_file("v.txt"));
}

// A loaded net's choices come from its file: an option that says otherwise
// is refused before anything is trained or written, naming both.
TEST_F(ProgramChoices, AnOptionThatDisagreesWithTheLoadedNetIsRefused) {
    const ChoicesNet net = choices_net({2, 3, 1}, Choices{Activation::tanh, Activation::relu, 0.5, false}, 1);
    write_file("w.txt", choices_file(net, EXACT_DIGITS));
    write_file("p.txt", pattern_text(XOR_SYMMETRIC, 2, 1, Form::plain));
    struct Case {
        std::vector<std::string> options;
        std::string given;
        std::string file;
    };
    const Case cases[] = {
        {{"--hidden-activation", "sigmoid"}, "sigmoid", "tanh"},
        {{"--output-activation", "linear"}, "linear", "relu"},
        {{"--momentum", "0.25"}, "0.25", "0.5"},
        {{"--momentum", "0"}, "0", "0.5"},
        {{"--shuffle"}, "--shuffle", "file order"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"--load",  "w.txt", "--patterns", "p.txt",
                                              "--train", "1",     "--save",     "v.txt"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ProcessResult r = run(arguments);
        EXPECT_EQ(r.status, 2) << c.given;
        EXPECT_EQ(r.out, "") << c.given;
        EXPECT_NE(r.err.find(c.given), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.file), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("w.txt"), std::string::npos) << r.err;
        EXPECT_EQ(list_directory("."), (std::vector<std::string>{"p.txt", "w.txt"})) << c.given;
    }
    // What agrees is taken.
    const ProcessResult agreed = run({"--load", "w.txt", "--patterns", "p.txt", "--train", "1", "--steps", "1",
                                      "--hidden-activation", "tanh", "--output-activation", "relu", "--momentum",
                                      "0.5", "--save", "v.txt"});
    EXPECT_EQ(agreed.status, 0) << agreed.err;
}

// A loaded shuffled net's order is drawn by the generator seeded with
// --seed alone, from file order; the report names that seed, and without
// --seed names the tick count's, which then gives the order.
TEST_F(ProgramChoices, ALoadedShuffledNetsOrderIsSeededAndReported) {
    const Choices choices{Activation::sigmoid, Activation::sigmoid, 0.0, true};
    ChoicesNet net = choices_net({2, 3, 1}, choices, 1);
    const std::vector<double> xor_values = {0, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1, 0};
    choices_run(net, xor_values, 0.7, 11, REFERENCE_EXPONENTIAL);
    write_file("w.txt", choices_file(net, EXACT_DIGITS));
    write_file("p.txt", pattern_text(xor_values, 2, 1, Form::plain));
    auto expected_after = [&](std::uint32_t seed) {
        ChoicesNet loaded = net;
        loaded.generator.state = seed;
        loaded.order.clear();
        for (int k = 0; k < 2; ++k) {
            choices_run(loaded, xor_values, 0.7, 7, REFERENCE_EXPONENTIAL);
        }
        return choices_file(loaded, EXACT_DIGITS);
    };
    const std::vector<std::string> training = {"--load", "w.txt", "--patterns", "p.txt", "--train", "2", "--steps",
                                               "7", "--rate", "0.7", "--exact", "--report", "--save", "v.txt"};
    for (const std::uint32_t seed : {5U, 4000000000U}) {
        std::vector<std::string> arguments = training;
        arguments.insert(arguments.end(), {"--shuffle", "--seed", std::to_string(seed)});
        const ProcessResult r = run(arguments);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), "loaded w.txt, seed " + std::to_string(seed) + "\n");
        EXPECT_EQ(read_file("v.txt"), expected_after(seed)) << seed;
    }
    const ProcessResult ticked = run(training);
    ASSERT_EQ(ticked.status, 0) << ticked.err;
    const std::string head = "loaded w.txt, seed ";
    ASSERT_EQ(ticked.err.rfind(head, 0), 0U) << ticked.err;
    const auto seed = static_cast<std::uint32_t>(std::stoul(ticked.err.substr(head.size())));
    EXPECT_EQ(read_file("v.txt"), expected_after(seed)) << seed;
}

// Without --exact the file holds six digits and no last changes, and a net
// loaded from it starts its last changes at 0: a run after --load is the
// reference's from the weights as the file gives them.
TEST_F(ProgramChoices, ASixDigitMomentumFileStartsTheLastChangesAtZero) {
    const Choices choices{Activation::relu, Activation::tanh, 0.9, false};
    write_file("p.txt", pattern_text(XOR_SYMMETRIC, 2, 1, Form::plain));
    const std::vector<std::string> settings = {"--patterns", "p.txt", "--steps", "9", "--rate", "0.1"};
    auto with = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), settings.begin(), settings.end());
        return arguments;
    };
    std::vector<std::string> first = with({"--shape", "2-3-1", "--seed", "4", "--train", "2", "--save", "w.txt"});
    const std::vector<std::string> options = choice_options(choices);
    first.insert(first.end(), options.begin(), options.end());
    ASSERT_EQ(run(first).status, 0);
    ChoicesNet net = choices_net({2, 3, 1}, choices, 4);
    for (int k = 0; k < 2; ++k) {
        choices_run(net, XOR_SYMMETRIC, 0.1, 9, REFERENCE_EXPONENTIAL);
    }
    const std::string saved = read_file("w.txt");
    ASSERT_EQ(saved, choices_file(net, 6));

    const ProcessResult r = run(with({"--load", "w.txt", "--train", "1", "--exact", "--save", "v.txt"}));
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<double> read = saved_values(saved).weights;
    std::size_t at = 0;
    for (std::size_t l = 0; l < net.matrices.size(); ++l) {
        for (std::size_t k = 0; k < net.matrices[l].size(); ++k) {
            net.matrices[l][k] = read.at(at++);
            net.lasts[l][k] = 0.0;
        }
    }
    choices_run(net, XOR_SYMMETRIC, 0.1, 9, REFERENCE_EXPONENTIAL);
    EXPECT_EQ(read_file("v.txt"), choices_file(net, EXACT_DIGITS));
}

// A shuffled run's trace is of the step it takes first: the first pattern
// of the first shuffled pass, which the generator draws after the weights.
TEST_F(ProgramChoices, TheTraceOfAShuffledRunIsOfItsFirstPassesFirstPattern) {
    const std::vector<double> values = {0, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1, 0, 0.5, 0.5, 0.5, 0.25, 0.75, 1};
    write_file("p.txt", pattern_text(values, 2, 1, Form::plain));
    std::vector<std::size_t> firsts;
    for (const std::uint32_t seed : {1U, 2U, 3U, 4U, 5U, 6U, 7U, 8U}) {
        const ProcessResult r = run({"--shape", "2-3-1", "--seed", std::to_string(seed), "--patterns", "p.txt",
                                     "--train", "2", "--steps", "8", "--shuffle", "--trace", "t.txt", "--save",
                                     "w.txt"});
        ASSERT_EQ(r.status, 0) << r.err;
        ChoicesNet net = choices_net({2, 3, 1}, Choices{Activation::sigmoid, Activation::sigmoid, 0.0, true}, seed);
        choices_run(net, values, 0.2, 1, REFERENCE_EXPONENTIAL);
        const std::string trace = read_file("t.txt");
        EXPECT_EQ(trace.substr(0, trace.find('\n')), "One training step, traced: the net 2-3-1, pattern " +
                                                         std::to_string(net.order[0] + 1) + " of 6.")
            << seed;
        firsts.push_back(net.order[0]);
    }
    // The seeds start from different patterns, so that the test tells them apart.
    EXPECT_NE(std::count(firsts.begin(), firsts.end(), firsts[0]), static_cast<long>(firsts.size()));
}

// With the shuffle the curve and the report still measure the patterns in
// file order: a point after every pass and at each run's end, the steps
// counted across runs, each error the reference's over the rows in file order.
TEST_F(ProgramChoices, TheCurveAndTheReportOfShuffledRunsMeasureInFileOrder) {
    const Choices choices{Activation::tanh, Activation::sigmoid, 0.5, true};
    const std::vector<double> values = {0, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1, 0, 0.5, 0.25, 0.75};
    write_file("p.txt", pattern_text(values, 2, 1, Form::plain));
    const ProcessResult r = run({"--shape", "2-3-1", "--patterns", "p.txt", "--seed", "3", "--train", "3", "--steps",
                                 "7", "--rate", "0.5", "--report", "--curve", "c.csv", "--exact", "--save", "w.txt",
                                 "--hidden-activation", "tanh", "--momentum", "0.5", "--shuffle"});
    ChoicesNet net = choices_net({2, 3, 1}, choices, 3);
    auto error = [&] { return choices_error(net, values, REFERENCE_EXPONENTIAL); };
    std::string csv = "step,mean_squared_error\n0," + format_number(error(), EXACT_DIGITS) + "\n";
    std::string report = "seed 3\n";
    long long step = 0;
    for (int k = 1; k <= 3; ++k) {
        const double before = error();
        // A pass of five, then one of two: each call of the reference shuffles once.
        for (const long long part : {5, 2}) {
            choices_run(net, values, 0.5, part, REFERENCE_EXPONENTIAL);
            step += part;
            csv += std::to_string(step) + "," + format_number(error(), EXACT_DIGITS) + "\n";
        }
        report += "training run " + std::to_string(k) + ": mean squared error " + format_number(before) + " -> " +
                  format_number(error()) + "\n";
    }
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, report);
    EXPECT_EQ(read_file("c.csv"), csv);
    EXPECT_EQ(first_difference(saved_values(read_file("w.txt")).weights, choices_weights(net)), "");
}

// --query after training with choices: each figure's outputs with every
// digit, and where the line has targets the sum of (target - output)^2,
// output 0 first, all the reference's.
TEST_F(ProgramChoices, QueriedFiguresAreAnsweredWithTheChoices) {
    const Choices choices{Activation::relu, Activation::tanh, 0.5, true};
    write_file("p.txt", pattern_text(THREE, 3, 2, Form::plain));
    write_file("q.txt", "0.2 0.4 0.9\n0.7 0.1 0.3 0.5 -0.5\n1 1 1 0 1\n");
    std::vector<std::string> arguments = {"--shape", "3-4-2", "--seed", "6", "--patterns", "p.txt", "--train", "2",
                                          "--steps", "7", "--rate", "0.3", "--exact", "--query", "q.txt", "--save",
                                          "w.txt"};
    const std::vector<std::string> options = choice_options(choices);
    arguments.insert(arguments.end(), options.begin(), options.end());
    const ProcessResult r = run(arguments);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    ChoicesNet net = choices_net({3, 4, 2}, choices, 6);
    for (int k = 0; k < 2; ++k) {
        choices_run(net, THREE, 0.3, 7, REFERENCE_EXPONENTIAL);
    }
    const std::vector<std::vector<double>> lines = {{0.2, 0.4, 0.9}, {0.7, 0.1, 0.3, 0.5, -0.5}, {1, 1, 1, 0, 1}};
    std::string expected;
    for (const std::vector<double>& line : lines) {
        const std::vector<std::vector<double>> layers = choices_layers(net, line.data(), REFERENCE_EXPONENTIAL);
        const std::vector<double>& outputs = layers.back();
        double sum = 0.0;
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            expected += (i == 0 ? "" : ",") + format_number(outputs[i], EXACT_DIGITS);
            if (line.size() > 3) {
                const double error = line[3 + i] - outputs[i];
                sum = sum + error * error;
            }
        }
        expected += (line.size() > 3 ? "," + format_number(sum, EXACT_DIGITS) : "") + "\n";
    }
    EXPECT_EQ(r.out, expected);
}

// The dialogue with choices: a figure's answers before a training run and
// after each of two are the reference's, each output on a line of its own;
// the second run goes on from the first one's order and last changes.
TEST_F(ProgramChoices, TheDialogueAnswersWithTheChoicesAfterEachTrainingRun) {
    struct Case {
        const char* shape;
        Choices choices;
        std::vector<double> patterns;
        std::string figure;
    };
    const Case cases[] = {
        {"2-3-1", {Activation::tanh, Activation::linear, 0.5, true}, PLANE, "0.5 -0.25"},
        {"3-4-2", {Activation::relu, Activation::tanh, 0.0, false}, THREE, "0.2 0.4 0.9"},
        {"2-2-1", {Activation::linear, Activation::sigmoid, 0.9, false}, {0, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1, 0}, "1 0"},
    };
    for (const Case& c : cases) {
        const std::vector<int> sizes = sizes_of(c.shape);
        write_file("p.txt", pattern_text(c.patterns, sizes.front(), sizes.back(), Form::plain));
        std::vector<std::string> arguments = {"--shape", c.shape, "--seed", "3", "--patterns", "p.txt", "--steps",
                                              "29", "--rate", "0.1"};
        const std::vector<std::string> choices = choice_options(c.choices);
        arguments.insert(arguments.end(), choices.begin(), choices.end());
        const std::string query = "0\n" + c.figure + "\n";
        const ProcessResult r = run(arguments, query + "1\n" + query + "1\n" + query + "0\n1\n");
        EXPECT_EQ(r.status, 0) << c.shape;
        EXPECT_EQ(r.err, "") << c.shape;

        ChoicesNet net = choices_net(sizes, c.choices, 3);
        std::istringstream figure_values(c.figure);
        std::vector<double> figure;
        for (double v; figure_values >> v;) {
            figure.push_back(v);
        }
        auto answer = [&] {
            std::string text = "\n";
            const std::vector<std::vector<double>> layers = choices_layers(net, figure.data(), REFERENCE_EXPONENTIAL);
            for (const double output : layers.back()) {
                text += format_number(output) + "\n\n";
            }
            return text;
        };
        std::string expected;
        for (int k = 0; k < 3; ++k) {
            if (k > 0) {
                choices_run(net, c.patterns, 0.1, 29, REFERENCE_EXPONENTIAL);
            }
            const std::string answers = answer();
            EXPECT_EQ(expected.find(answers), std::string::npos) << "the runs move the outputs: " << c.shape;
            expected += EXIT + FIGURE + answers + LEARN;
        }
        EXPECT_EQ(r.out, expected + EXIT) << c.shape;
    }
}

// A loaded net in the dialogue answers with its file's choices, and its
// training run goes on from the file's last changes.
TEST_F(ProgramChoices, TheDialogueOfALoadedNetTakesItsChoicesFromTheFile) {
    ChoicesNet net = choices_net({2, 3, 1}, Choices{Activation::tanh, Activation::linear, 0.5, false}, 9);
    choices_run(net, PLANE, 0.1, 10, REFERENCE_EXPONENTIAL);
    write_file("w.txt", choices_file(net, EXACT_DIGITS));
    write_file("p.txt", pattern_text(PLANE, 2, 1, Form::plain));
    const std::vector<double> figure = {0.5, -0.25};
    auto answer = [&] {
        const std::vector<std::vector<double>> layers = choices_layers(net, figure.data(), REFERENCE_EXPONENTIAL);
        return "\n" + format_number(layers.back()[0]) + "\n\n";
    };
    std::string expected = EXIT + FIGURE + answer() + LEARN;
    choices_run(net, PLANE, 0.1, 6, REFERENCE_EXPONENTIAL);
    expected += EXIT + FIGURE + answer() + LEARN + EXIT;
    const ProcessResult r = run({"--load", "w.txt", "--patterns", "p.txt", "--steps", "6", "--rate", "0.1"},
                                "0\n0.5 -0.25\n1\n0\n0.5 -0.25\n0\n1\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, expected);
}

}  // namespace
