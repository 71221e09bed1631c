// A file of training patterns of the person's own: one pattern a line, six
// inputs then the two desired outputs, and the same form written back.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

// Reads patterns: on each line PATTERN_WIDTH values in the figure grammar,
// finite, separated by commas and/or blanks, with a comma after the last
// one allowed; lines that are empty or blank, or whose first character
// other than a blank is '#', are skipped; LF or CRLF line ends. From 1 to
// PATTERN_LIMIT patterns. On a fault returns false and `problem` names the
// line (and the value's place in it) and says what is wrong; `rows` is then
// left empty.
bool read_pattern_file(std::streambuf& file, std::vector<double>& rows, std::string& problem);

// read_pattern_file on the file of that name; `problem` also tells when the
// file cannot be opened or read.
bool load_pattern_file(const std::string& name, std::vector<double>& rows, std::string& problem);

// Writes the patterns in use in the form read_pattern_file reads, after a
// comment line that says which columns are which; each value with the
// fewest digits that read back as the same double.
void write_patterns(std::ostream& out);
