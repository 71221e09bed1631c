#include "formats/weight_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "formats/file_input.h"
#include "formats/lines.h"
#include "formats/number_text.h"
#include "platform/save.h"
#include "network/net.h"

namespace {

// The rows of the weight file: one per source unit and one of biases for
// each matrix.
long long row_count(const Shape& shape) {
    long long rows = 0;
    for (int l = 0; l + 1 < shape.layer_count; ++l) {
        rows += shape.sizes[l] + 1;
    }
    return rows;
}

// How many values row `row` (from 0) of the file holds: the destination
// layer's size of its matrix.
int row_width(const Shape& shape, long long row) {
    for (int l = 0; l + 1 < shape.layer_count; ++l) {
        if (row < shape.sizes[l] + 1) {
            return shape.sizes[l + 1];
        }
        row -= shape.sizes[l] + 1;
    }
    return 0;
}

// What the file's length is, for a message: "a weight file has 29 lines".
std::string length_text(const Shape& shape) {
    if (is_default_shape(shape)) {
        return "a weight file has " + std::to_string(row_count(shape)) + " lines";
    }
    return "a weight file of the shape " + shape_text(shape) + " has " + std::to_string(row_count(shape)) +
           " lines after its shape line";
}

const char SHAPE_WORD[] = "shape ";

bool ends_value(int c) { return c == ',' || ends_line(c); }

std::string values(int count) { return std::to_string(count) + (count == 1 ? " value" : " values"); }

// What stands where a line should have ended or a value begun.
std::string found(int c) {
    if (c == END_OF_INPUT) {
        return "the file ends";
    }
    if (c == '\n') {
        return "the line ends";
    }
    return quote_text(std::string(1, static_cast<char>(c)), false) + " follows";
}

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// What a line shows of values split at their decimal commas (0,5,-0,25,):
// commas directly followed by digits and no point anywhere, where a line of
// the program's own form has points in nearly every value.
struct CommaSigns {
    bool point = false;
    bool digit_after_comma = false;

    void see(const std::string& text) { point = point || text.find('.') != std::string::npos; }

    // Takes the rest of the line, as far as its line end, into the signs.
    void take_rest(LineReader& lines) {
        lines.take_rest([this](int c) { point = point || c == '.'; });
    }

    bool decimal_comma_likely() const { return digit_after_comma && !point; }
};

// `problem`, with the reminder that the decimal separator is a point where
// the line makes a decimal comma the likely cause.
std::string with_reminder(const std::string& problem, const CommaSigns& signs) {
    return signs.decimal_comma_likely() ? problem + "; " + DECIMAL_POINT_REMINDER : problem;
}

// Reads one value and its comma into `value`, and what they show into
// `signs`. False with `problem` set.
bool read_value(LineReader& lines, int index, int width, double& value, CommaSigns& signs, std::string& problem) {
    std::streambuf& file = lines.buffer();
    const int first = lines.head();
    if (first == '\r') {
        problem = lines.bare_carriage_return();
        return false;
    }
    if (ends_line(first) || is_whitespace(first)) {
        problem = lines.at_value(index) + (ends_line(first) ? found(first) + " after " + values(index - 1) +
                                                                  "; this line needs " + std::to_string(width)
                                                            : "a blank stands where the value should begin");
        return false;
    }
    std::string text;
    const NumberRead result = read_number(file, value, text);
    if (result != NumberRead::value) {
        // Quoted as far as its comma or the end of its line.
        problem = lines.at_value(index) + unreadable_value(file, text, result, ends_value);
        return false;
    }
    signs.see(text);
    if (file.sgetc() != ',') {
        const int c = lines.head();
        problem = c == '\r' ? lines.bare_carriage_return()
                            : lines.at_value(index) + "a comma must follow the value, but " + found(c);
        if (c == ';') {
            signs.take_rest(lines);
            problem = with_reminder(problem, signs);
        }
        return false;
    }
    const int next = file.snextc();
    signs.digit_after_comma = signs.digit_after_comma || is_digit(next);
    return true;
}

// Takes the line end, LF or CRLF, after the last value of a line.
bool read_line_end(LineReader& lines, int width, CommaSigns& signs, std::string& problem) {
    bool taken = false;
    if (!lines.take_line_end(taken, problem)) {
        return false;
    }
    if (taken) {
        return true;
    }
    const int c = lines.peek();
    problem = lines.at_value(width + 1) +
              (c == END_OF_INPUT ? "the file ends before the line does"
                                 : "this line has only " + values(width) + ", but " + found(c));
    if (is_digit(c)) {
        signs.take_rest(lines);
        problem = with_reminder(problem, signs);
    }
    return false;
}

}  // namespace

namespace {

// The words that open the lines of the net's choices, in the order the
// lines stand in; the index of each is its place in that order.
const char* const CHOICE_WORDS[] = {"hidden-activation", "output-activation", "momentum",
                                    "shuffle",           "scale",             "labels"};
constexpr int CHOICE_LINES = 6;
constexpr int HIDDEN_LINE = 0;
constexpr int OUTPUT_LINE = 1;
constexpr int MOMENTUM_LINE = 2;
constexpr int SHUFFLE_LINE = 3;
constexpr int SCALE_LINE = 4;
constexpr int LABELS_LINE = 5;

// The line between the weight rows and the last changes.
const char LAST_CHANGES_LINE[] = "last changes";

// What a message says may stand after the shape line.
const char CHOICE_LINES_TEXT[] =
    "after the shape line may stand, each at most once and in this order, the lines hidden-activation NAME, "
    "output-activation NAME, momentum M, shuffle, scale LOW,HIGH,... and labels L1,L2,..., then the weight rows";

// How much of a line a message about the whole line quotes.
constexpr std::size_t LINE_QUOTE_LIMIT = 64;

bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A line for a message: its first LINE_QUOTE_LIMIT characters, quoted.
std::string quoted_line(const std::string& text) {
    return quote_text(text.substr(0, LINE_QUOTE_LIMIT), text.size() > LINE_QUOTE_LIMIT);
}

// Takes what is left of the line, as far as its end, onto `text`, keeping
// one character more than a message quotes.
void take_rest_onto(LineReader& lines, std::string& text) {
    lines.take_rest([&text](int c) {
        if (text.size() <= LINE_QUOTE_LIMIT) {
            text.push_back(static_cast<char>(c));
        }
    });
}

// Takes the line's first word: its characters as far as a blank, a comma or
// the line's end, which it leaves. Keeps one character more than a message
// quotes of a value, so that a message made of it is the one a value gets.
std::string take_word(LineReader& lines) {
    std::string word;
    std::streambuf& file = lines.buffer();
    for (int c = file.sgetc(); c != ' ' && c != ',' && !ends_line(c); c = file.snextc()) {
        if (word.size() <= LINE_QUOTE_LIMIT) {
            word.push_back(static_cast<char>(c));
        }
    }
    return word;
}

// The place of the choice line this word opens, or -1.
int choice_line(const std::string& word) {
    for (int k = 0; k < CHOICE_LINES; ++k) {
        if (word == CHOICE_WORDS[k]) {
            return k;
        }
    }
    return -1;
}

// The message for a line of the net's choices before the shape line.
std::string choices_before_shape(const LineReader& lines) {
    return lines.at_line() +
           ": the net's choices follow the shape line, such as \"shape 6-10-10-2\", which opens the file";
}

// The message for a weight row whose first value, `word` taken of it, is
// not a number: the one read_value gives when it takes the whole value.
std::string unreadable_row(LineReader& lines, const std::string& word) {
    return lines.at_value(1) + unreadable_value(lines.buffer(), word, NumberRead::not_a_number, ends_value);
}

// Reads the line "shape I-H-O" that opens the file of a net of any shape
// but the default, if it is there; false with `problem` set if it is there
// and wrong.
bool read_shape_line(LineReader& lines, Shape& shape, bool& present, std::string& problem) {
    std::streambuf& file = lines.buffer();
    present = file.sgetc() == 's';
    if (!present) {
        return true;
    }
    std::string text;
    take_rest_onto(lines, text);
    std::string why;
    const std::size_t word = sizeof SHAPE_WORD - 1;
    if (text.compare(0, word, SHAPE_WORD) != 0 || !parse_shape(text.substr(word), shape, why)) {
        if (choice_line(text.substr(0, text.find(' '))) >= 0) {
            problem = choices_before_shape(lines);
            return false;
        }
        problem = lines.at_line() + ": " + quoted_line(text) + " is not a shape line such as \"shape 2-3-1\"" +
                  (why.empty() ? "" : ": " + why);
        return false;
    }
    bool taken = false;
    if (!lines.take_line_end(taken, problem)) {
        return false;
    }
    if (taken) {
        return true;
    }
    problem = lines.at_line() + ": the file ends after its shape line";
    return false;
}

// Where a file has no shape line, its first line is a weight row: false
// with `problem` set if it opens with a word, the message for a line of the
// net's choices if it is one, otherwise the one the row's first value gets.
bool refuse_words_without_shape(LineReader& lines, std::string& problem) {
    if (!is_letter(lines.peek())) {
        return true;
    }
    const std::string word = take_word(lines);
    problem = choice_line(word) >= 0 ? choices_before_shape(lines) : unreadable_row(lines, word);
    return false;
}

// The message for a line after the shape line that is neither a weight row
// nor a choice line that may stand there, `text` taken of it so far.
std::string not_a_choice_line(LineReader& lines, std::string text) {
    take_rest_onto(lines, text);
    return lines.at_line() + ": " + quoted_line(text) + " is neither a weight row nor a line of the net's choices; " +
           CHOICE_LINES_TEXT;
}

// Reads the activation named after the word of line `line` into
// `activation`. False with `problem` set.
bool read_activation(LineReader& lines, int line, Activation& activation, std::string& problem) {
    std::string name;
    if (lines.peek() == ' ') {
        lines.buffer().sbumpc();
        take_rest_onto(lines, name);
    }
    if (!parse_activation(name, activation)) {
        problem = lines.at_line() + ": the " + (line == HIDDEN_LINE ? "hidden" : "output") + " activation " +
                  quoted_line(name) + " is not " + activation_names();
        return false;
    }
    return true;
}

// Reads the momentum after the word "momentum" into `momentum`: a number in
// the figure grammar, 0 <= M < 1, alone on the rest of the line. False with
// `problem` set.
bool read_momentum(LineReader& lines, double& momentum, std::string& problem) {
    std::streambuf& file = lines.buffer();
    const std::string what = lines.at_line() + ": the momentum ";
    // A blank, then the value at once: read_number would look past the line's end for it.
    if (file.sgetc() != ' ' || is_whitespace(file.snextc()) || ends_line(file.sgetc())) {
        problem = what + "line has no value after a blank; the momentum M is a number, 0 <= M < 1";
        return false;
    }
    double value = 0.0;
    std::string text;
    const NumberRead result = read_number(file, value, text);
    // After a value, head() takes the carriage return of a CRLF to see its line feed.
    const int after = result == NumberRead::value ? lines.head() : ' ';
    if (after == '\r') {
        problem = lines.bare_carriage_return();
        return false;
    }
    if (!ends_line(after)) {
        // Quoted as far as the line's end: what follows a number makes it none.
        const NumberRead why = result == NumberRead::value ? NumberRead::not_a_number : result;
        const bool decimal_comma = after == ',' && text.find('.') == std::string::npos;
        problem = what + unreadable_value(file, text, why, ends_line) +
                  (decimal_comma ? std::string("; ") + DECIMAL_POINT_REMINDER : "");
        return false;
    }
    if (!(value >= 0.0 && value < 1.0)) {
        problem = what + quote_text(text.substr(0, QUOTE_LIMIT), text.size() > QUOTE_LIMIT) +
                  " is outside 0 <= M < 1";
        return false;
    }
    momentum = value + 0.0;  // a momentum of -0 is the plain step's 0
    return true;
}

// Reads the scaling after the word "scale": a blank, then for each input
// and each target of the shape its low and its high, each followed by a
// comma, as a weight row's values are. False with `problem` set.
bool read_scale(LineReader& lines, const Shape& shape, Scaling& scaling, std::string& problem) {
    std::streambuf& file = lines.buffer();
    if (file.sgetc() != ' ') {
        problem = lines.at_line() + ": the scale line needs a blank, then a low and a high for each input and target";
        return false;
    }
    file.sbumpc();
    const int width = 2 * (input_count(shape) + output_count(shape));
    std::vector<double> values(static_cast<std::size_t>(width));
    CommaSigns signs;
    for (int index = 1; index <= width; ++index) {
        if (!read_value(lines, index, width, values[static_cast<std::size_t>(index - 1)], signs, problem)) {
            return false;
        }
    }
    if (!ends_line(lines.peek())) {
        read_line_end(lines, width, signs, problem);  // says what stands after the last value
        return false;
    }
    scaling.low.clear();
    scaling.high.clear();
    for (std::size_t k = 0; k < values.size(); k += 2) {
        if (!(values[k] <= values[k + 1])) {
            problem = lines.at_line() + ", value " + std::to_string(k + 2) + ": a column's high is below its low";
            return false;
        }
        scaling.low.push_back(values[k]);
        scaling.high.push_back(values[k + 1]);
    }
    return true;
}

// A label as the labels line holds it: '%' and two hex digits in place of
// a '%', a comma, a blank at either end, and any control character, so that
// every label's text comes back whole.
std::string label_text(const std::string& label) {
    static const char HEX[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t k = 0; k < label.size(); ++k) {
        const auto c = static_cast<unsigned char>(label[k]);
        const bool end_blank = c == ' ' && (k == 0 || k + 1 == label.size());
        if (c == '%' || c == ',' || c < 0x20 || c == 0x7f || end_blank) {
            text += '%';
            text += HEX[c >> 4];
            text += HEX[c & 15];
        } else {
            text += static_cast<char>(c);
        }
    }
    return text;
}

int hex_digit(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Reads the rest of a labels line, after its word: a blank, then the labels
// separated by commas, each at least one character, none twice. False with
// `problem` set.
bool read_labels(LineReader& lines, std::vector<std::string>& labels, std::string& problem) {
    std::string text;
    lines.take_rest([&text](int c) { text.push_back(static_cast<char>(c)); });
    const std::string refused = lines.at_line() + ": a labels line is \"labels \" then the labels, separated by commas, "
                                                  "each with %XX for a '%', a comma or a control character";
    if (text.size() < 2 || text[0] != ' ') {
        problem = refused;
        return false;
    }
    labels.clear();
    std::string label;
    for (std::size_t k = 1; k <= text.size(); ++k) {
        if (k == text.size() || text[k] == ',') {
            if (label.empty()) {
                problem = lines.at_line() + ": label " + std::to_string(labels.size() + 1) + " is empty";
                return false;
            }
            for (const std::string& other : labels) {
                if (other == label) {
                    problem = lines.at_line() + ": the label " + quote_text(label, false) + " stands twice";
                    return false;
                }
            }
            labels.push_back(label);
            label.clear();
        } else if (text[k] == '%') {
            const int high = k + 2 < text.size() ? hex_digit(text[k + 1]) : -1;
            const int low = k + 2 < text.size() ? hex_digit(text[k + 2]) : -1;
            if (high < 0 || low < 0) {
                problem = refused;
                return false;
            }
            label.push_back(static_cast<char>(high * 16 + low));
            k += 2;
        } else {
            label.push_back(text[k]);
        }
    }
    return true;
}

// Reads the lines of the net's choices that may follow the shape line, as
// far as the first line that opens with anything but a letter: each choice
// line at most once, in their order. `any` tells whether there was one.
// False with `problem` set.
bool read_choice_lines(LineReader& lines, const Shape& shape, Choices& choices, Scaling& scaling,
                       std::vector<std::string>& labels, bool& any,
                       std::string& problem) {
    bool seen[CHOICE_LINES] = {};
    int last = -1;  // the last choice line read
    while (is_letter(lines.peek())) {
        const std::string word = take_word(lines);
        const int line = choice_line(word);
        if (line < 0) {
            // A word and a comma: a row of weights that begins with a word.
            problem = lines.peek() == ',' ? unreadable_row(lines, word) : not_a_choice_line(lines, word);
            return false;
        }
        if (line <= last) {
            problem = lines.at_line() + ": " +
                      (seen[line] ? "a second " + word + " line"
                                  : "the " + word + " line stands after the " + CHOICE_WORDS[last] + " line") +
                      "; " + CHOICE_LINES_TEXT;
            return false;
        }
        seen[line] = true;
        last = line;
        any = true;
        switch (line) {
        case HIDDEN_LINE:
            if (!read_activation(lines, line, choices.hidden, problem)) {
                return false;
            }
            break;
        case OUTPUT_LINE:
            if (!read_activation(lines, line, choices.output, problem)) {
                return false;
            }
            break;
        case MOMENTUM_LINE:
            if (!read_momentum(lines, choices.momentum, problem)) {
                return false;
            }
            break;
        case SCALE_LINE:
            if (!read_scale(lines, shape, scaling, problem)) {
                return false;
            }
            break;
        case LABELS_LINE:
            if (!read_labels(lines, labels, problem)) {
                return false;
            }
            break;
        default:  // SHUFFLE_LINE
            if (!ends_line(lines.peek())) {
                problem = not_a_choice_line(lines, word);
                return false;
            }
            choices.shuffle = true;
            break;
        }
        bool taken = false;
        if (!lines.take_line_end(taken, problem)) {
            return false;
        }
        if (!taken) {
            problem = lines.at_line() + ": the file ends after its " + word + " line";
            return false;
        }
    }
    return true;
}

// Reads the rows of one block of the file, the weights or the last
// changes, into `value` on: as many rows as the shape has, each as wide as
// its destination layer. `length` says how long the block is, for the
// message of a file that ends inside it. False with `problem` set.
bool read_rows(LineReader& lines, const Shape& shape, double* value, const std::string& length,
               std::string& problem) {
    const long long rows = row_count(shape);
    for (long long row = 0; row < rows; ++row) {
        if (lines.peek() == END_OF_INPUT) {
            problem = lines.at_line() + ": the file ends here; " + length;
            return false;
        }
        const int width = row_width(shape, row);
        CommaSigns signs;
        for (int index = 1; index <= width; ++index) {
            if (!read_value(lines, index, width, *value++, signs, problem)) {
                return false;
            }
        }
        if (!read_line_end(lines, width, signs, problem)) {
            return false;
        }
    }
    return true;
}

// What the file's length is where it names choices: its weight rows.
std::string rows_after_choices(const Shape& shape) {
    return "a weight file of the shape " + shape_text(shape) + " has " + std::to_string(row_count(shape)) +
           " lines of weights after its choices";
}

// Reads what may follow the weight rows: nothing, or with a nonzero
// momentum the line "last changes" and the last changes in the rows' form.
// False with `problem` set.
bool read_after_rows(LineReader& lines, Network& loaded, bool shape_line, std::string& problem) {
    if (lines.peek() == END_OF_INPUT) {
        return true;
    }
    const Shape& shape = loaded.shape;
    const std::string rows = std::to_string(row_count(shape));
    const std::string only_weights = is_default_shape(shape) && !shape_line
                                         ? std::string("a weight file has only 29 lines")
                                         : "the shape " + shape_text(shape) + " has only " + rows + " lines of weights";
    std::string text;
    if (lines.peek() == 'l') {
        take_rest_onto(lines, text);
    }
    const bool momentum = loaded.choices.momentum != 0.0;
    if (text != LAST_CHANGES_LINE) {
        problem = lines.at_line() + ": " + only_weights +
                  (momentum ? "; only the line \"last changes\" and the last changes may follow them" : "");
        return false;
    }
    if (!momentum) {
        problem = lines.at_line() + ": only the file of a net with a nonzero momentum line holds last changes";
        return false;
    }
    bool taken = false;
    if (!lines.take_line_end(taken, problem)) {
        return false;
    }
    const std::string length = "the last changes have " + rows + " lines, as the weights do";
    if (!taken) {
        problem = lines.at_line() + ": the file ends after the line \"last changes\"; " + length;
        return false;
    }
    if (!read_rows(lines, shape, loaded.last_changes.data(), length, problem)) {
        return false;
    }
    if (lines.peek() != END_OF_INPUT) {
        problem = lines.at_line() + ": the shape " + shape_text(shape) + " has only " + rows + " lines of last changes";
        return false;
    }
    return true;
}

}  // namespace

bool read_weight_file(std::streambuf& file, Network& net, std::string& problem, std::vector<std::string>* labels) {
    LineReader lines(file);
    if (lines.peek() == END_OF_INPUT) {
        problem = "the file is empty; " + length_text(Shape{});
        return false;
    }
    Shape shape{};
    bool shape_line = false;
    if (!read_shape_line(lines, shape, shape_line, problem)) {
        return false;
    }
    Choices choices;
    Scaling scaling;
    std::vector<std::string> read_labels;
    bool choice_lines = false;
    if (shape_line ? !read_choice_lines(lines, shape, choices, scaling, read_labels, choice_lines, problem)
                   : !refuse_words_without_shape(lines, problem)) {
        return false;
    }
    Network loaded = make_network(shape, choices);
    loaded.scaling = std::move(scaling);
    const std::string length = choice_lines ? rows_after_choices(shape) : length_text(shape);
    if (!read_rows(lines, shape, loaded.weights.data(), length, problem) ||
        !read_after_rows(lines, loaded, shape_line, problem)) {
        return false;
    }
    net = std::move(loaded);
    if (labels != nullptr) {
        *labels = std::move(read_labels);
    }
    return true;
}

bool load_weight_file(const std::string& name, Network& net, std::string& problem, std::vector<std::string>* labels) {
    return read_named_file(
        name, [&](std::streambuf& file, std::string& why) { return read_weight_file(file, net, why, labels); },
        problem);
}

namespace {

// The lines that open the file: the shape line where the shape or any
// choice is not the default, then a line for each choice that is not.
std::string head_lines(const Network& net, const std::vector<std::string>* labels) {
    const Choices& choices = net.choices;
    const Choices plain;
    std::string head;
    const bool labelled = labels != nullptr && !labels->empty();
    if (is_default_shape(net.shape) && is_default_choices(choices) && !is_scaled(net.scaling) && !labelled) {
        return head;
    }
    head += SHAPE_WORD + shape_text(net.shape) + '\n';
    if (choices.hidden != plain.hidden) {
        head += std::string(CHOICE_WORDS[HIDDEN_LINE]) + ' ' + activation_name(choices.hidden) + '\n';
    }
    if (choices.output != plain.output) {
        head += std::string(CHOICE_WORDS[OUTPUT_LINE]) + ' ' + activation_name(choices.output) + '\n';
    }
    if (choices.momentum != plain.momentum) {
        // Always every digit, so that a file of six-digit weights gives the same steps.
        head += std::string(CHOICE_WORDS[MOMENTUM_LINE]) + ' ' + format_number(choices.momentum, EXACT_DIGITS) + '\n';
    }
    if (choices.shuffle != plain.shuffle) {
        head += std::string(CHOICE_WORDS[SHUFFLE_LINE]) + '\n';
    }
    if (is_scaled(net.scaling)) {
        // Every digit, as the momentum's: the scaled values must be the trained ones.
        head += std::string(CHOICE_WORDS[SCALE_LINE]) + ' ';
        for (std::size_t k = 0; k < net.scaling.low.size(); ++k) {
            head += format_number(net.scaling.low[k], EXACT_DIGITS) + ',' +
                    format_number(net.scaling.high[k], EXACT_DIGITS) + ',';
        }
        head += '\n';
    }
    if (labelled) {
        head += CHOICE_WORDS[LABELS_LINE];
        for (std::size_t k = 0; k < labels->size(); ++k) {
            head += (k == 0 ? " " : ",") + label_text((*labels)[k]);
        }
        head += '\n';
    }
    return head;
}

// Whether the file holds the last changes too: only in the exact form,
// which alone gives them back, and only where there are any.
bool writes_last_changes(const Network& net, int digits) {
    return digits == EXACT_DIGITS && net.choices.momentum != 0.0 && net.last_changes.size() == net.weights.size();
}

}  // namespace

bool WeightFileSlices::operator()(std::string& slice) {
    const Shape& shape = net_->shape;
    const long long rows = row_count(shape);
    slice.clear();
    if (row_ < 0) {
        slice += head_lines(*net_, labels_);
        row_ = 0;
    }
    if (row_ == rows && block_ == Block::weights && writes_last_changes(*net_, digits_)) {
        slice += LAST_CHANGES_LINE;
        slice += '\n';
        block_ = Block::last_changes;
        row_ = 0;
        value_ = 0;
    }
    if (row_ == rows && slice.empty()) {
        return false;
    }
    const double* values = block_ == Block::weights ? net_->weights.data() : net_->last_changes.data();
    // Cut anywhere, even inside a row: a row may be a million values wide.
    while (row_ < rows && slice.size() < WEIGHT_SLICE_BYTES) {
        slice += format_number(values[value_++], digits_);
        slice += ',';
        if (++column_ == row_width(shape, row_)) {
            slice += '\n';
            column_ = 0;
            ++row_;
        }
    }
    return true;
}

void write_weight_file(std::ostream& weight_file, const Network& net, int digits,
                       const std::vector<std::string>* labels) {
    WeightFileSlices slices(net, digits, labels);
    std::string slice;
    while (slices(slice)) {
        weight_file << slice;
    }
}

std::string weight_file_text(const Network& net, int digits, const std::vector<std::string>* labels) {
    std::string text;
    WeightFileSlices slices(net, digits, labels);
    std::string slice;
    while (slices(slice)) {
        text += slice;
    }
    return text;
}
