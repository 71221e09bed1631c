// One training step written out for a person to follow with a calculator:
// every sum, sigmoid, error term and weight change of one on-line step, each
// with its formula, the numbers in it and its value, in the order the
// network computes them (the legend of network/net.h).
//
// The step is the reference's (network/reference.h), which tells the trace
// each operation as it makes it, and every value written is the double it
// holds; so the net left behind is, bit for bit, the net that forward_pass
// and backpropagate, in any build, leave after the same step.
//
// Units are named layer.unit, both counted from 1: unit 1.2 is the second
// input, unit 3.1 a 2-3-1 net's output; weight 1.2-2.3 joins unit 1.2 to unit
// 2.3, and bias 2.3 is unit 2.3's. Every value the step computes has up to
// 17 significant digits (format_number with EXACT_DIGITS), enough to give back
// its double, written the same on every system and in every locale; the
// counts and the names in the text are written as they are.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "network/net.h"

// The most weights a net may have for its step to be traced: the text
// takes about 400 bytes a weight, some 40 MB at this limit, held whole
// until it is saved.
constexpr std::size_t TRACE_WEIGHT_LIMIT = 100000;

// One on-line training step of `net` on `pattern` (its inputs, then its
// targets) at `rate`, written out for a person to follow with a
// calculator; the head names the pattern number `pattern_number` of
// `pattern_count` (1-based, as people count). Makes the step on `net`:
// its weights, units and terms are left as forward_pass then
// backpropagate leave them, and the text is returned.
std::string traced_step(Network& net, const double* pattern, std::size_t pattern_number,
                        std::size_t pattern_count, double rate);

// The same text handed to `write` piece by piece, each of many whole
// lines, in order, so that the trace of a large net (millions of lines for
// one 1000 units wide) need not be held in memory at once.
void write_traced_step(Network& net, const double* pattern, std::size_t pattern_number, std::size_t pattern_count,
                       double rate, const std::function<void(const std::string&)>& write);
