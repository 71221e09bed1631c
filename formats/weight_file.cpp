#include "formats/weight_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <streambuf>
#include <string>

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
    lines.take_rest([&text](int c) {
        if (text.size() <= 64) {
            text.push_back(static_cast<char>(c));
        }
    });
    std::string why;
    const std::size_t word = sizeof SHAPE_WORD - 1;
    if (text.compare(0, word, SHAPE_WORD) != 0 || !parse_shape(text.substr(word), shape, why)) {
        problem = lines.at_line() + ": " + quote_text(text.substr(0, 64), text.size() > 64) +
                  " is not a shape line such as \"shape 2-3-1\"" + (why.empty() ? "" : ": " + why);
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

}  // namespace

bool read_weight_file(std::streambuf& file, Network& net, std::string& problem) {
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
    Network loaded = make_network(shape);
    double* value = loaded.weights.data();
    const long long rows = row_count(shape);
    for (long long row = 0; row < rows; ++row) {
        if (lines.peek() == END_OF_INPUT) {
            problem = lines.at_line() + ": the file ends here; " + length_text(shape);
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
    if (lines.peek() != END_OF_INPUT) {
        problem = lines.at_line() + ": " + (is_default_shape(shape) && !shape_line
                                                ? std::string("a weight file has only 29 lines")
                                                : "the shape " + shape_text(shape) + " has only " +
                                                      std::to_string(rows) + " lines of weights");
        return false;
    }
    net = std::move(loaded);
    return true;
}

bool load_weight_file(const std::string& name, Network& net, std::string& problem) {
    return read_named_file(
        name, [&net](std::streambuf& file, std::string& why) { return read_weight_file(file, net, why); }, problem);
}

bool WeightFileSlices::operator()(std::string& slice) {
    const Shape& shape = net_->shape;
    const long long rows = row_count(shape);
    slice.clear();
    if (row_ < 0) {
        if (!is_default_shape(shape)) {
            slice += SHAPE_WORD + shape_text(shape) + '\n';
        }
        row_ = 0;
    }
    if (row_ == rows && slice.empty()) {
        return false;
    }
    // Cut anywhere, even inside a row: a row may be a million values wide.
    while (row_ < rows && slice.size() < WEIGHT_SLICE_BYTES) {
        slice += format_number(net_->weights[value_++], digits_);
        slice += ',';
        if (++column_ == row_width(shape, row_)) {
            slice += '\n';
            column_ = 0;
            ++row_;
        }
    }
    return true;
}

void write_weight_file(std::ostream& weight_file, const Network& net, int digits) {
    WeightFileSlices slices(net, digits);
    std::string slice;
    while (slices(slice)) {
        weight_file << slice;
    }
}

std::string weight_file_text(const Network& net, int digits) {
    std::string text;
    WeightFileSlices slices(net, digits);
    std::string slice;
    while (slices(slice)) {
        text += slice;
    }
    return text;
}
