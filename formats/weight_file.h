// The weight file "result.txt": 29 lines, weights1 then weights2 then
// weights3, one matrix row a line, every value followed by a comma.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>

// The file the weights are saved to unless the person names another.
const char* const WEIGHT_FILE_NAME = "result.txt";

// Writes the three matrices, each value with six significant digits, or with
// `digits` of them.
void write_weight_file(std::ostream& weight_file);
void write_weight_file(std::ostream& weight_file, int digits);

// The text of the weight file, each value with `digits` significant digits.
std::string weight_file_text(int digits);

// Writes the weights (with 17 significant digits when `exact`, so that they
// read back bit for bit) to a new file beside `name`, flushes it to disk and
// puts it in the place of `name` in one step, so the earlier file is
// replaced whole or not at all. On false, `reason` says what failed; the new
// file is removed and whatever stood at `name` is left as it was.
bool save_weights(const std::string& name, bool exact, std::string& reason);

// Reads weights in the form write_weight_file writes them: 29 lines of 10
// (lines 1 to 18) or 2 (lines 19 to 29) values, each value in the figure
// grammar and followed by a comma, each line ended by LF or CRLF. Only a
// whole file without a fault is taken into weights1, weights2 and weights3;
// otherwise they are left as they were, and `problem` names the line and the
// value's place in it and says what is wrong there, with the reminder that
// the decimal separator is a point where a decimal comma is the likely
// cause (a line with too many values, the extra one a digit; semicolons
// after values split at a comma).
bool read_weight_file(std::streambuf& file, std::string& problem);

// read_weight_file on the file of that name; `problem` also tells when the
// file cannot be opened or read, or is in UTF-16; a UTF-8 byte-order mark is
// skipped.
bool load_weight_file(const std::string& name, std::string& problem);
