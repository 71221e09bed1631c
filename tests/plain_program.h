// The tests' plain net for the end-to-end tests: seeded with the generator's
// recurrence written out, trained and measured by general_reference.h, and
// its weight file written the plain way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "general_reference.h"

using Rows = std::vector<std::vector<double>>;

// The tests' plain net (general_reference.h) with its shape's text and the
// steps it has taken, across all runs, as the curve counts them.
struct PlainNet {
    std::string shape;
    ReferenceNet reference;
    long long steps_done = 0;
};

// The starting weights of a seed, drawn with the generator's own recurrence
// (state * 214013 + 2531011, bits 16 to 30), matrix by matrix, row by row,
// rather than by the program's generator.
PlainNet seeded_net(const std::string& shape, std::uint32_t seed);

// The outputs for these inputs, with the program's exponential.
std::vector<double> plain_outputs(const PlainNet& net, const std::vector<double>& inputs);

// The rows one after another.
std::vector<double> flat(const Rows& patterns);

// The mean squared error over the rows, with the program's exponential.
double plain_error(const PlainNet& net, const Rows& patterns);

// The curve's points: the step counted across runs, and the error there.
struct Point {
    long long step;
    double error;
};

// `runs` runs of `steps` steps, each from the first pattern; the curve, if
// asked for, gets a point after each pass and at each run's end.
void plain_runs(PlainNet& net, const Rows& patterns, long long runs, long long steps, double rate,
                std::vector<Point>* curve = nullptr);

// The weight file of the net: its shape line, then one line per row, each
// value with `digits` digits and a comma.
std::string plain_file(const PlainNet& net, int digits);

// Patterns as a file gives them: numbers between blanks, a row a line.
Rows rows_of(const std::string& text);
