// A file of training patterns of the person's own: one pattern a line, the
// net's inputs then its desired outputs, perhaps under a line of column
// names, or FANN's pairs of lines; and the plain form written back.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "formats/labelled_patterns.h"
#include "training/training.h"

// What a message on counts that are not the shape's ends with, to say how
// to mend it; the loader puts another in its place where the shape is a
// loaded net's.
constexpr const char* SHAPE_HINT = " (--shape chooses the shape)";

// Reads patterns for a net of `shape`, I inputs and O targets, in one of
// three forms, told apart by the file's first line that holds anything:
// - plain: on each line a pattern, its I inputs then its O targets;
// - named columns: a first line of I + O column names, then plain lines.
//   The names are separated by commas or semicolons where any stands
//   outside quotes (as a spreadsheet's CSV writes), otherwise by blanks;
//   each may be in double quotes ("" a quote inside them); no name may
//   begin with a word that reads as a number (nor with nan or inf), be
//   empty without quotes, or hold a control character, so that a line of values with a fault stays a
//   line of values and is told its fault;
// - pairs (FANN's training data): a first line of three whole numbers, each
//   1 or more, the pairs, the inputs and the outputs, then for each pair a
//   line of its inputs and a line of its outputs. Only a file whose next
//   line holds just the stated count of inputs is taken for one, so that a
//   plain line such as 0 0 0 stays plain. Counts other than the shape's are
//   told as such; where three values make a pattern of the shape, the file
//   is read as plain, and a fault in it is told with the counts too.
// Values are in the figure grammar, finite, separated by commas and/or
// blanks, with a comma after the last one allowed; lines that are empty or
// blank, or whose first character other than a blank is '#', are skipped
// in every form; LF or CRLF line ends. From 1 to PATTERN_LIMIT patterns. On
// a fault returns false and `problem` names the line (and the value's place
// in it) and says what is wrong, with the reminder that the decimal
// separator is a point where a comma between digits on a line of blanks or
// semicolons is the likely cause; `patterns` is then left as it was. A line
// of the wrong length, or of the wrong number of names, is told the count
// found and the count the shape needs; counts of pairs that differ from the shape's are
// told both, and a file of pairs that ends early or goes on past its pairs
// is told where. A good file with targets that an `output` unit cannot
// reach (outside 0 to 1 for a sigmoid, -1 to 1 for tanh, below 0 for
// relu; a linear one reaches any) is taken, and `warning` names the first
// such target (its line and its place there: on a line of outputs, among
// the outputs) and how many there are; otherwise it is empty. The first lines of a file of pairs or of
// names are read ahead, as far as 1 MiB; a file that goes on further there
// is read as plain. A file whose first lines show labels (shows_labels), or
// any file where `labels` says so, is read by read_labelled_patterns,
// whatever the shape: the caller checks that the patterns fit the net.
bool read_pattern_file(std::streambuf& file, const Shape& shape, PatternSet& patterns, std::string& problem,
                       std::string& warning, Activation output = Activation::sigmoid, const LabelRule& labels = {});

// read_pattern_file on the file of that name; `problem` also tells when the
// file cannot be opened or read, or is in UTF-16; a UTF-8 byte-order mark is
// skipped.
bool load_pattern_file(const std::string& name, const Shape& shape, PatternSet& patterns, std::string& problem,
                       std::string& warning, Activation output = Activation::sigmoid, const LabelRule& labels = {});

// Figures to answer, as --query reads them: row after row the I inputs,
// then the O targets where the row has them (0 where it has not).
struct QuerySet {
    int input_count = 0;
    int output_count = 0;
    std::vector<double> values;     // I + O values a row
    std::vector<char> targeted;     // for each row, 1 where it has targets
};

// Reads figures for a net of `shape` in the forms read_pattern_file reads,
// except that a line of values may hold just the I inputs as well as the I
// inputs then the O targets; a line of names names either, and every line
// under it then holds that many; a file of pairs has targets on every
// pair. From 1 line to as many as patterns. On a
// fault, false, `problem` naming the line as read_pattern_file does, and
// `queries` as it was. For a net of `labels` (not empty), a file whose
// first lines show labels holds on every line the inputs and a label, one
// of those: its targets are the label's one-hot ones.
bool read_query_file(std::streambuf& file, const Shape& shape, QuerySet& queries, std::string& problem,
                     const std::vector<std::string>* labels = nullptr);

// read_query_file on the file of that name, as load_pattern_file.
bool load_query_file(const std::string& name, const Shape& shape, QuerySet& queries, std::string& problem,
                     const std::vector<std::string>* labels = nullptr);

// Writes the patterns in the form read_pattern_file reads, after a comment
// line that says which columns are which; each value as format_shortest
// writes it, the fewest digits that read back as the same double; labelled
// patterns as write_labelled_patterns writes them.
void write_patterns(std::ostream& out, const PatternSet& patterns);

// Why patterns do not fit a net: "the patterns have 2 inputs and 1 target,
// but the net 6-10-10-2 has 6 inputs and 2 outputs".
std::string misfit_text(const PatternSet& patterns, const Shape& shape);
