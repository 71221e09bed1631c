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
#include "network/network.h"

namespace {

template <int Rows, int Cols>
void write_matrix(std::ostream& weight_file, const double (&matrix)[Rows][Cols], int digits) {
    for (const auto& row : matrix) {
        for (const double weight : row) {
            weight_file << format_number(weight, digits) << ',';
        }
        weight_file << '\n';
    }
}

constexpr int LINE_COUNT = INPUT_COUNT + 1 + HIDDEN_COUNT + 1 + HIDDEN_COUNT + 1;

// Line `line` (from 1) of the file: the row it fills and how many values.
// The matrices as read are taken into the network only once the whole file
// has been read without a fault.
double* row_of(WeightSnapshot& loaded, int line, int& width) {
    const int index = line - 1;
    if (index < INPUT_COUNT + 1) {
        width = HIDDEN_COUNT;
        return loaded.w1[index];
    }
    if (index < INPUT_COUNT + 1 + HIDDEN_COUNT + 1) {
        width = HIDDEN_COUNT;
        return loaded.w2[index - (INPUT_COUNT + 1)];
    }
    width = OUTPUT_COUNT;
    return loaded.w3[index - (INPUT_COUNT + 1 + HIDDEN_COUNT + 1)];
}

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
    switch (lines.take_line_end()) {
    case LineReader::End::taken:
        return true;
    case LineReader::End::bare_carriage_return:
        problem = lines.bare_carriage_return();
        return false;
    case LineReader::End::none:
        break;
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

bool read_weight_file(std::streambuf& file, std::string& problem) {
    WeightSnapshot loaded{};
    LineReader lines(file);
    for (int line = 1; line <= LINE_COUNT; ++line) {
        if (lines.peek() == END_OF_INPUT) {
            problem = line == 1 ? "the file is empty; a weight file has 29 lines"
                                : lines.at_line() + ": the file ends here; a weight file has 29 lines";
            return false;
        }
        int width = 0;
        double* const row = row_of(loaded, line, width);
        CommaSigns signs;
        for (int index = 1; index <= width; ++index) {
            if (!read_value(lines, index, width, row[index - 1], signs, problem)) {
                return false;
            }
        }
        if (!read_line_end(lines, width, signs, problem)) {
            return false;
        }
    }
    if (lines.peek() != END_OF_INPUT) {
        problem = lines.at_line() + ": a weight file has only 29 lines";
        return false;
    }
    put_weights(loaded);
    return true;
}

bool load_weight_file(const std::string& name, std::string& problem) {
    return read_named_file(name, read_weight_file, problem);
}

void write_weight_file(std::ostream& weight_file, int digits) {
    write_matrix(weight_file, weights1, digits);
    write_matrix(weight_file, weights2, digits);
    write_matrix(weight_file, weights3, digits);
}

void write_weight_file(std::ostream& weight_file) { write_weight_file(weight_file, 6); }

std::string weight_file_text(int digits) {
    std::ostringstream text;
    write_weight_file(text, digits);
    return text.str();
}

bool save_weights(const std::string& name, bool exact, std::string& reason) {
    return save_file_whole(name.c_str(), weight_file_text(exact ? EXACT_DIGITS : 6), reason);
}
