// The weight file "result.txt": one matrix row a line, every value followed
// by a comma, the matrices in storage order. A 6-10-10-2 net's file is its
// 29 lines alone; the file of any other shape opens with a line naming the
// shape, such as "shape 2-3-1".
#pragma once

#include <cstddef>
#include <ostream>
#include <streambuf>
#include <string>

#include "network/net.h"

// The file the weights are saved to unless the person names another.
const char* const WEIGHT_FILE_NAME = "result.txt";

// Writes the net's weights, each value with `digits` significant digits.
void write_weight_file(std::ostream& weight_file, const Network& net, int digits = 6);

// The text of the weight file, each value with `digits` significant digits.
std::string weight_file_text(const Network& net, int digits);

// The same text a slice at a time, of about WEIGHT_SLICE_BYTES each, so that a big net's file is never whole in memory and a signal is
// looked for between slices. Reads `net` as each slice is made: it must
// stay unchanged meanwhile.
class WeightFileSlices {
public:
    WeightFileSlices(const Network& net, int digits) : net_(&net), digits_(digits) {}

    // Puts the next slice in `slice`; false once the file is complete.
    bool operator()(std::string& slice);

private:
    const Network* net_;
    int digits_;
    long long row_ = -1;     // the row being written; -1: the shape line first
    int column_ = 0;         // the row's values written
    std::size_t value_ = 0;  // the next value's index in the weights
};

// About a few milliseconds of formatting at the most: short enough that a
// signal is obeyed at once, long enough that a slice's write costs nothing
// beside it.
constexpr std::size_t WEIGHT_SLICE_BYTES = std::size_t{1} << 16;

// Reads weights in the form write_weight_file writes them: the shape line if
// there is one (none is 6-10-10-2), then a line per matrix row of as many
// values as its destination layer has units, each value in the figure
// grammar and followed by a comma, each line ended by LF or CRLF. Only a
// whole file without a fault is taken into `net`, shape and all; otherwise
// it is left as it was, and `problem` names the line and the value's place
// in it and says what is wrong there, with the reminder that the decimal
// separator is a point where a decimal comma is the likely cause (a line
// with too many values, the extra one a digit; semicolons after values
// split at a comma).
bool read_weight_file(std::streambuf& file, Network& net, std::string& problem);

// read_weight_file on the file of that name; `problem` also tells when the
// file cannot be opened or read, or is in UTF-16; a UTF-8 byte-order mark is
// skipped.
bool load_weight_file(const std::string& name, Network& net, std::string& problem);
