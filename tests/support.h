// Helpers shared by the tests: a scratch working directory, a fingerprint of
// all weights, and a plain one-unit-at-a-time network to check against.
#pragma once

#include <cstdint>
#include <cstring>
#include <locale>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "checks/known_answers/fingerprint.h"
#include "network/exponential.h"
#include "network/net.h"
#include "plain_network.h"

// A stream locale with a decimal comma and grouped digits, to show that
// nothing the program writes depends on the locale of its streams.
struct CommaPunctuation : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

// The weight file's shape: 29 lines, weights1's and weights2's rows of ten
// values (lines 1 to 18), then weights3's of two.
constexpr int WEIGHT_FILE_LINES = (INPUT_COUNT + 1) + (HIDDEN_COUNT + 1) + (HIDDEN_COUNT + 1);
constexpr int TEN_VALUE_LINES = (INPUT_COUNT + 1) + (HIDDEN_COUNT + 1);
constexpr int values_on_line(int line) { return line <= TEN_VALUE_LINES ? HIDDEN_COUNT : OUTPUT_COUNT; }

// Runs each test in a fresh empty directory, removed afterwards.
class ScratchDirectory : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string directory_;
    std::string previous_;
};

// The file's text; from a program that writes CRLF line ends, with each CRLF
// read as a line feed (and left as it is if any line feed stands alone).
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& text);
// Names in a directory, sorted, without "." and "..".
std::vector<std::string> list_directory(const std::string& path);

// Whether the program under test is a Windows build, whose text files and
// streams end their lines in CRLF.
bool program_writes_crlf();
// `text` as the tests compare it: CRLF read as a line feed where the program
// writes CRLF. A line feed that stands alone there is marked, so that the
// comparison fails, when `strict`; otherwise the text is left as it is (a
// file the test wrote itself, say).
std::string program_text(const std::string& text, bool strict);




// The forward pass and the step written the plain way, unit by unit, each
// sum in its stated order, on a copy of a 6-10-10-2 net's weights, with any
// exponential (the program's own unless told).
using Exponential = double (*)(double);
void reference_forward(const WeightSnapshot& w, const double (&in)[INPUT_COUNT], double (&h1)[HIDDEN_COUNT],
                       double (&h2)[HIDDEN_COUNT], double (&out)[OUTPUT_COUNT], Exponential exp_of = exponential);
void reference_step(WeightSnapshot& w, const double (&in)[INPUT_COUNT], const double (&target)[OUTPUT_COUNT],
                    Exponential exp_of = exponential, double rate = LEARNING_RATE);

// A training run, the mean squared error and the weight file of a
// 6-10-10-2 net: the program's own calls on the net that the tests set and read.
#include "training/training.h"
void train_fixed(Network& net, const PatternSet& patterns = builtin_patterns(), LearningCurve* curve = nullptr);
double fixed_mean_squared_error(Network& net, const PatternSet& patterns = builtin_patterns());
void write_fixed_weight_file(std::ostream& file, const Network& net, int digits = 6);
// One pattern of the fixed net's width.
PatternSet one_pattern(std::vector<double> values);
