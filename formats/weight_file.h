// The weight file "result.txt": one matrix row a line, every value followed
// by a comma, the matrices in storage order. A 6-10-10-2 net of the default
// choices has its 29 lines alone; the file of any other shape, or of a net
// with any choice that is not the default, opens with a line naming the
// shape, such as "shape 2-3-1", then a line for each such choice, in this
// order:
//   hidden-activation NAME   tanh, relu or linear (choices.h)
//   output-activation NAME
//   momentum M               M with 17 significant digits, its bits whole
//   shuffle
//   labels L1,L2,...         the class of each output, in order, where the
//                            net sorts patterns into classes; '%' and two
//                            hex digits stand for a '%', a comma, a blank
//                            at a label's end or a control character
// After the weight rows, the file of a net with momentum written with 17
// digits holds its last changes: a line "last changes", then the changes in
// the very layout of the weight rows.
#pragma once

#include <cstddef>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "network/net.h"

// The file the weights are saved to unless the person names another.
const char* const WEIGHT_FILE_NAME = "result.txt";

// Writes the net's file, each weight with `digits` significant digits; with
// EXACT_DIGITS and a nonzero momentum, its last changes too.
// With `labels` (not empty), the labels line too.
void write_weight_file(std::ostream& weight_file, const Network& net, int digits = 6,
                       const std::vector<std::string>* labels = nullptr);

// The text of the weight file, each value with `digits` significant digits.
std::string weight_file_text(const Network& net, int digits, const std::vector<std::string>* labels = nullptr);

// The same text a slice at a time, of about WEIGHT_SLICE_BYTES each, so that a big net's file is never whole in memory and a signal is
// looked for between slices. Reads `net` as each slice is made: it must
// stay unchanged meanwhile.
class WeightFileSlices {
public:
    WeightFileSlices(const Network& net, int digits, const std::vector<std::string>* labels = nullptr)
        : net_(&net), digits_(digits), labels_(labels) {}

    // Puts the next slice in `slice`; false once the file is complete.
    bool operator()(std::string& slice);

private:
    const Network* net_;
    int digits_;
    const std::vector<std::string>* labels_;  // or none
    enum class Block { weights, last_changes };
    Block block_ = Block::weights;  // the block of rows being written
    long long row_ = -1;            // the block's row being written; -1: the opening lines first
    int column_ = 0;                // the row's values written
    std::size_t value_ = 0;         // the next value's index in the block
};

// About a few milliseconds of formatting at the most: short enough that a
// signal is obeyed at once, long enough that a slice's write costs nothing
// beside it.
constexpr std::size_t WEIGHT_SLICE_BYTES = std::size_t{1} << 16;

// Reads weights in the form write_weight_file writes them: the shape line if
// there is one (none is 6-10-10-2), the lines of the net's choices if there
// are any (each at most once, in their order, only after a shape line; a
// line naming a default choice is taken too), then a line per matrix row of
// as many values as its destination layer has units, each value in the
// figure grammar and followed by a comma, each line ended by LF or CRLF;
// then, only after a nonzero momentum, the line "last changes" and the last
// changes in the rows' form, if they are there (otherwise they start at 0).
// Only a whole file without a fault is taken into `net`, shape, choices and
// all; otherwise it is left as it was, and `problem` names the line and the
// value's place in it and says what is wrong there, with the reminder that
// the decimal separator is a point where a decimal comma is the likely
// cause (a line with too many values, the extra one a digit; semicolons
// after values split at a comma).
// The labels line's labels go to `labels`, where given (none: empty).
bool read_weight_file(std::streambuf& file, Network& net, std::string& problem,
                      std::vector<std::string>* labels = nullptr);

// read_weight_file on the file of that name; `problem` also tells when the
// file cannot be opened or read, or is in UTF-16; a UTF-8 byte-order mark is
// skipped.
bool load_weight_file(const std::string& name, Network& net, std::string& problem,
                      std::vector<std::string>* labels = nullptr);
