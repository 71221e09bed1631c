// Patterns of classes: on each line a pattern's inputs, then in place of
// its targets one label, text such as setosa, naming its class. Each
// distinct label of the training patterns is one output of the net, in the
// order of the labels' first appearance there; a pattern's targets are 1
// for its label's output and 0 for the others.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "training/training.h"

// What tells labelled patterns from others, and the labels they must have.
struct LabelRule {
    bool classes = false;                          // every last column is a label, numbers too (--classes)
    const std::vector<std::string>* known = nullptr;  // of held-out patterns: the training patterns' labels
};

// Whether the lines of `head` (the first few lines of a file of patterns
// for a net of `inputs` inputs and `outputs` outputs) show labels: a line of
// numbers then a last column that is not one, unless the line is as wide
// as a pattern of the net (it is then one, with a fault); or FANN's counts,
// a line of that many inputs, then a line of one word that is not a number,
// unless the net has one output.
bool shows_labels(const std::string& head, int inputs, int outputs);

// Reads the whole text of `file` as labelled patterns, as many inputs as the
// first line (or FANN's counts) says, in the forms of the patterns file: plain lines, a first line of names
// (the inputs' and the label's), or FANN's pairs, whose output line is the
// label. Values and labels are separated by commas or semicolons where the
// line has any, otherwise by blanks; a label holds no separator, and may be
// in double quotes ("" a quote inside them), so that it can hold commas,
// blanks and semicolons too. Lines that are empty or start with '#' are
// skipped, LF or CRLF line ends. With `rule.known`, every label must be
// one of those and the outputs are theirs. On a fault, false with
// `problem` naming the line; `patterns` is then left as it was.
bool read_labelled_patterns(std::streambuf& file, const LabelRule& rule, PatternSet& patterns,
                            std::string& problem);

// "setosa, versicolor and virginica"; at most the first ten named.
std::string labels_text(const std::vector<std::string>& labels);

// A label written so that read_labelled_patterns reads it back: in quotes
// where it holds a separator, a quote, a '#' first, or blanks at its ends,
// or where it reads as a number.
std::string label_field(const std::string& label);

// Writes labelled patterns back in the form read_labelled_patterns reads:
// a comment line that says which columns are which, then on each line the
// inputs, as write_patterns writes values, and the label of the greatest
// target.
void write_labelled_patterns(std::ostream& out, const PatternSet& patterns);
