#include "formats/pattern_file.h"

#include "formats/file_input.h"
#include "formats/lines.h"
#include "formats/number_text.h"
#include "training/training.h"

namespace {

bool is_space(int c) { return c == ' ' || c == '\t'; }

bool ends_value(int c) { return c == ',' || is_space(c) || ends_line(c); }

int skip_spaces(std::streambuf& file) {
    int c = file.sgetc();
    while (is_space(c)) {
        c = file.snextc();
    }
    return c;
}

// Reads one value of a pattern line, its text (the first 64 characters)
// into `text`; false with `problem` set.
bool read_value(LineReader& lines, int index, double& value, std::string& text, std::string& problem) {
    const NumberRead result = read_number(lines.buffer(), value, text);
    if (result == NumberRead::value) {
        return true;
    }
    // Quoted as far as the next separator or the end of its line.
    problem = lines.at_value(index) + unreadable_value(lines.buffer(), text, result, ends_value);
    return false;
}

std::string counted(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// What a line of the wrong length is told: the count found and the count
// the shape needs.
std::string count_problem(const LineReader& lines, int count, const Shape& shape) {
    return lines.at_line() + ": " + counted(count, "value", "values") + ", but the shape " + shape_text(shape) +
           " needs " + std::to_string(input_count(shape) + output_count(shape)) + ", " +
           counted(input_count(shape), "input", "inputs") + " then " +
           counted(output_count(shape), "target", "targets") + " (--shape chooses the shape)";
}

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// What a line shows of a comma meant as a decimal separator (0,5 0,25): a
// comma directly between two digits, on a line whose values are also
// separated otherwise, by blanks or by semicolons (as spreadsheets write
// where the comma is the decimal separator). A line of commas alone
// (1,2,3) or of commas and blanks (1, 2, 3) shows nothing of the kind.
class CommaSigns {
public:
    bool decimal_comma_likely() const { return between_digits_ && other_separator_; }

    // Takes the line's next character, in order; a value may be given as
    // the first 64 characters of its text, since it holds no separator.
    void see(int c) {
        if (is_space(c)) {
            blank_ = true;
            return;
        }
        other_separator_ = other_separator_ || c == ';' || (blank_ && last_ != 0);
        between_digits_ = between_digits_ || (is_digit(c) && !blank_ && digit_comma_);
        digit_comma_ = c == ',' && !blank_ && is_digit(last_);
        last_ = c;
        blank_ = false;
    }

    void see(const std::string& text) {
        for (const char c : text) {
            see(static_cast<unsigned char>(c));
        }
    }

    // Takes the rest of the line, as far as its line end, into the signs.
    void take_rest(LineReader& lines) {
        lines.take_rest([this](int c) { see(c); });
    }

private:
    bool between_digits_ = false;
    bool other_separator_ = false;
    bool digit_comma_ = false;  // the last character is a comma right after a digit
    bool blank_ = false;        // blanks since the last character
    int last_ = 0;              // the last character other than a blank, or 0
};

// `problem`, with the reminder of the decimal point where the line makes a
// decimal comma the likely cause.
std::string with_reminder(const std::string& problem, const CommaSigns& signs) {
    return signs.decimal_comma_likely() ? problem + "; " + DECIMAL_POINT_REMINDER : problem;
}

// The first target outside 0 to 1 (which a sigmoid output cannot reach)
// and how many there are.
struct TargetsOutside {
    long long count = 0;
    long long line = 0;
    int index = 0;
    double value = 0.0;
};

// Reads the values of one pattern line, whose first character is not a
// blank, into `row`, which holds as many as the shape needs. Takes the line
// end. False with `problem` set.
bool read_row(LineReader& lines, const Shape& shape, std::vector<double>& row, std::string& problem) {
    const int width = input_count(shape) + output_count(shape);
    std::streambuf& file = lines.buffer();
    CommaSigns signs;
    int count = 0;
    for (;;) {
        int c = skip_spaces(file);
        if (c == ',') {
            problem = lines.at_value(count + 1) + "a comma stands where a value should be";
            return false;
        }
        if (ends_line(c)) {
            break;
        }
        // Values past the width are read too, to tell how many the line holds.
        double value = 0.0;
        std::string text;
        if (!read_value(lines, count + 1, value, text, problem)) {
            return false;
        }
        if (count < width) {
            row[static_cast<std::size_t>(count)] = value;
        }
        signs.see(text);
        ++count;
        // A separator: blanks, a comma, or a comma among blanks.
        const bool blank = is_space(file.sgetc());
        if (blank) {
            signs.see(' ');
        }
        const bool comma = skip_spaces(file) == ',';
        if (comma) {
            signs.see(',');
            file.sbumpc();
        }
        c = file.sgetc();
        if (!blank && !comma && !ends_line(c)) {
            // The number stopped at a character that cannot end it.
            const std::string follows = quote_text(std::string(1, static_cast<char>(c)), false);
            signs.take_rest(lines);
            problem = with_reminder(
                lines.at_value(count) + follows + " follows the value; values are separated by commas or blanks", signs);
            return false;
        }
        if (is_space(c)) {
            signs.see(' ');
        }
    }
    if (count != width) {
        problem = with_reminder(count_problem(lines, count, shape), signs);
        return false;
    }
    // The line ends here, or the file does.
    if (lines.take_line_end() == LineReader::End::bare_carriage_return) {
        problem = lines.bare_carriage_return();
        return false;
    }
    return true;
}

// Notes the pattern's targets that lie outside 0 to 1.
void note_targets(const std::vector<double>& row, int inputs, long long line, TargetsOutside& outside) {
    for (std::size_t k = static_cast<std::size_t>(inputs); k < row.size(); ++k) {
        if (row[k] < 0.0 || row[k] > 1.0) {
            if (outside.count == 0) {
                outside.line = line;
                outside.index = static_cast<int>(k) + 1;
                outside.value = row[k];
            }
            ++outside.count;
        }
    }
}

}  // namespace

bool read_pattern_file(std::streambuf& file, const Shape& shape, PatternSet& patterns, std::string& problem,
                       std::string& warning) {
    warning.clear();
    const auto width = static_cast<std::size_t>(input_count(shape) + output_count(shape));
    std::vector<double> read;
    std::vector<double> row(width);
    TargetsOutside outside;
    LineReader lines(file);
    while (lines.peek() != END_OF_INPUT) {
        const long long line = lines.number();
        const int first = skip_spaces(file);
        if (first == '#' || first == '\n' || first == '\r') {
            if (lines.head() == '\r') {
                problem = lines.bare_carriage_return();
                return false;
            }
            lines.skip_line();
            continue;
        }
        if (first == END_OF_INPUT) {
            break;
        }
        if (read.size() / width == PATTERN_LIMIT) {
            problem = lines.at_line() + ": more than " + std::to_string(PATTERN_LIMIT) + " patterns";
            return false;
        }
        if (!read_row(lines, shape, row, problem)) {
            return false;
        }
        note_targets(row, input_count(shape), line, outside);
        read.insert(read.end(), row.begin(), row.end());
    }
    if (read.empty()) {
        problem = "it holds no pattern; each line needs " + counted(input_count(shape), "input", "inputs") + " then " +
                  counted(output_count(shape), "target", "targets");
        return false;
    }
    if (outside.count > 0) {
        warning = at_value(outside.line, outside.index) + "the target " + format_shortest(outside.value) +
                  " lies outside 0 to 1, which a sigmoid output cannot reach" +
                  (outside.count > 1 ? " (the first of " + std::to_string(outside.count) + " such targets)" : "");
    }
    patterns.input_count = input_count(shape);
    patterns.output_count = output_count(shape);
    patterns.values = std::move(read);
    return true;
}

bool load_pattern_file(const std::string& name, const Shape& shape, PatternSet& patterns, std::string& problem,
                       std::string& warning) {
    return read_named_file(
        name,
        [&](std::streambuf& file, std::string& why) { return read_pattern_file(file, shape, patterns, why, warning); },
        problem);
}

namespace {

// "input 1 to input 6", "input 1", "input 1 and input 2".
std::string columns(const char* what, int count) {
    const std::string first = std::string(what) + " 1";
    if (count == 1) {
        return first;
    }
    return first + (count == 2 ? " and " : " to ") + what + " " + std::to_string(count);
}

}  // namespace

void write_patterns(std::ostream& out, const PatternSet& patterns) {
    out << "# " << columns("input", patterns.input_count) << ", then " << columns("target", patterns.output_count)
        << "\n";
    const auto width = static_cast<std::size_t>(patterns.input_count + patterns.output_count);
    const double* const rows = patterns.values.data();
    for (std::size_t p = 0; p < pattern_count(patterns); ++p) {
        const double* const pattern = rows + p * width;
        for (std::size_t k = 0; k < width; ++k) {
            out << format_shortest(pattern[k]) << (k + 1 < width ? "," : "\n");
        }
    }
}
