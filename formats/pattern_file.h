// A file of training patterns of the person's own: one pattern a line, the
// net's inputs then its desired outputs, and the same form written back.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "training/training.h"

// Reads patterns for a net of `shape`: on each line its inputs then its
// targets, values in the figure grammar,
// finite, separated by commas and/or blanks, with a comma after the last
// one allowed; lines that are empty or blank, or whose first character
// other than a blank is '#', are skipped; LF or CRLF line ends. From 1 to
// PATTERN_LIMIT patterns. On a fault returns false and `problem` names the
// line (and the value's place in it) and says what is wrong, with the
// reminder that the decimal separator is a point where a comma between
// digits on a line of blanks or semicolons is the likely cause; `patterns`
// is then left as it was. A line of the wrong length is told the count
// found and the count the shape needs. A good file whose targets are not all from 0 to 1 is
// taken, and `warning` names the first target outside and how many there
// are; otherwise it is empty.
bool read_pattern_file(std::streambuf& file, const Shape& shape, PatternSet& patterns, std::string& problem,
                       std::string& warning);

// read_pattern_file on the file of that name; `problem` also tells when the
// file cannot be opened or read, or is in UTF-16; a UTF-8 byte-order mark is
// skipped.
bool load_pattern_file(const std::string& name, const Shape& shape, PatternSet& patterns, std::string& problem,
                       std::string& warning);

// Writes the patterns in the form read_pattern_file reads, after a comment
// line that says which columns are which; each value as format_shortest
// writes it, the fewest digits that read back as the same double.
void write_patterns(std::ostream& out, const PatternSet& patterns);
