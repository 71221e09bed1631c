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

std::string count_problem(const LineReader& lines, int count) {
    return lines.at_line() + ": " + std::to_string(count) + (count == 1 ? " value" : " values") +
           "; a pattern has six inputs and two targets";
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
// blank, into `row`. Takes the line end. False with `problem` set.
bool read_row(LineReader& lines, double (&row)[PATTERN_WIDTH], std::string& problem) {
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
        if (count == PATTERN_WIDTH) {
            signs.take_rest(lines);
            problem = with_reminder(lines.at_value(count + 1) + "a pattern has only six inputs and two targets", signs);
            return false;
        }
        std::string text;
        if (!read_value(lines, count + 1, row[count], text, problem)) {
            return false;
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
    if (count != PATTERN_WIDTH) {
        problem = with_reminder(count_problem(lines, count), signs);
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
void note_targets(const double (&row)[PATTERN_WIDTH], long long line, TargetsOutside& outside) {
    for (int k = INPUT_COUNT; k < PATTERN_WIDTH; ++k) {
        if (row[k] < 0.0 || row[k] > 1.0) {
            if (outside.count == 0) {
                outside.line = line;
                outside.index = k + 1;
                outside.value = row[k];
            }
            ++outside.count;
        }
    }
}

}  // namespace

bool read_pattern_file(std::streambuf& file, std::vector<double>& rows, std::string& problem,
                       std::string& warning) {
    rows.clear();
    warning.clear();
    std::vector<double> read;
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
        if (read.size() / PATTERN_WIDTH == PATTERN_LIMIT) {
            problem = lines.at_line() + ": more than " + std::to_string(PATTERN_LIMIT) + " patterns";
            return false;
        }
        double row[PATTERN_WIDTH];
        if (!read_row(lines, row, problem)) {
            return false;
        }
        note_targets(row, line, outside);
        read.insert(read.end(), row, row + PATTERN_WIDTH);
    }
    if (read.empty()) {
        problem = "it holds no pattern; each line needs six inputs and two targets";
        return false;
    }
    if (outside.count > 0) {
        warning = at_value(outside.line, outside.index) + "the target " + format_shortest(outside.value) +
                  " lies outside 0 to 1, which a sigmoid output cannot reach" +
                  (outside.count > 1 ? " (the first of " + std::to_string(outside.count) + " such targets)" : "");
    }
    rows = std::move(read);
    return true;
}

bool load_pattern_file(const std::string& name, std::vector<double>& rows, std::string& problem,
                       std::string& warning) {
    return read_named_file(
        name,
        [&rows, &warning](std::streambuf& file, std::string& why) { return read_pattern_file(file, rows, why, warning); },
        problem);
}

void write_patterns(std::ostream& out) {
    out << "# input 1 to input 6, then target 1 and target 2\n";
    const double* const rows = patterns_in_use();
    for (std::size_t p = 0; p < pattern_count(); ++p) {
        const double* const pattern = rows + p * PATTERN_WIDTH;
        for (int k = 0; k < PATTERN_WIDTH; ++k) {
            out << format_shortest(pattern[k]) << (k + 1 < PATTERN_WIDTH ? "," : "\n");
        }
    }
}
