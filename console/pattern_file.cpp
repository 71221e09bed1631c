/*
 * Turns lines of text into rows of numbers and back, looking at the next character of a stream
 * buffer before deciding to take it. read_pattern_file tells skipped lines from patterns and hands
 * each pattern to read_row, which must leave the buffer at the start of the next line. The first
 * fault stops the reading, with its place in the message. Rows gather in a local vector and reach
 * the caller only when the whole file has been read without a fault.
 */
#include "console/pattern_file.h"

#include "console/file_input.h"
#include "console/number_text.h"
#include "training/training.h"

namespace {

constexpr int END = std::char_traits<char>::eof();

bool is_space(int c) { return c == ' ' || c == '\t'; }
// The end of the file counts as a line end, so the last line needs none.
bool ends_line(int c) { return c == '\n' || c == '\r' || c == END; }

bool ends_value(int c) { return c == ',' || is_space(c) || ends_line(c); }

// The character returned is only looked at and is still the next one to be read.
int skip_spaces(std::streambuf& file) {
    int c = file.sgetc();
    while (is_space(c)) {
        c = file.snextc();
    }
    return c;
}

// Takes the rest of a line, its line end included.
void skip_line(std::streambuf& file) {
    int c = file.sgetc();
    while (c != '\n' && c != END) {
        c = file.snextc();
    }
    if (c == '\n') {
        file.sbumpc();
    }
}

std::string at_line(long long line) { return "line " + std::to_string(line); }

std::string at_value(long long line, int value) { return at_line(line) + ", value " + std::to_string(value) + ": "; }

// Reads one value of a pattern line; false with `problem` set.
bool read_value(std::streambuf& file, long long line, int index, double& value, std::string& problem) {
    std::string text;
    const NumberRead result = read_number(file, value, text);
    if (result == NumberRead::value) {
        return true;
    }
    // Quoted as far as the next separator or the end of its line.
    problem = at_value(line, index) + unreadable_value(file, text, result, ends_value);
    return false;
}

std::string count_problem(long long line, int count) {
    return at_line(line) + ": " + std::to_string(count) + (count == 1 ? " value" : " values") +
           "; a pattern has six inputs and two targets";
}

// Reads the values of one pattern line, whose first character is not a
// blank, into `row`. Takes the line end. False with `problem` set.
bool read_row(std::streambuf& file, long long line, double (&row)[PATTERN_WIDTH], std::string& problem) {
    int count = 0;
    for (;;) {
        int c = skip_spaces(file);
        if (c == ',') {
            problem = at_value(line, count + 1) + "a comma stands where a value should be";
            return false;
        }
        if (ends_line(c)) {
            break;
        }
        // Tested after the line end, so a comma behind the last value passes, and before
        // read_value, which would otherwise write past the end of the row.
        if (count == PATTERN_WIDTH) {
            problem = at_value(line, count + 1) + "a pattern has only six inputs and two targets";
            return false;
        }
        if (!read_value(file, line, count + 1, row[count], problem)) {
            return false;
        }
        ++count;
        // A separator: blanks, a comma, or a comma among blanks.
        const bool blank = is_space(file.sgetc());
        // The blanks are taken here, so `blank` has to be noted first. With "1 , 2" both flags are
        // true; with "1,,2" this takes the first comma and the next turn of the loop refuses the
        // second.
        const bool comma = skip_spaces(file) == ',';
        if (comma) {
            file.sbumpc();
        }
        c = file.sgetc();
        // With "1x" neither flag is set and x ends no line, so x is reported. The count has
        // already gone up, so it names the value just read.
        if (!blank && !comma && !ends_line(c)) {
            // The number stopped at a character that cannot end it.
            problem = at_value(line, count) + quote_text(std::string(1, static_cast<char>(c)), false) +
                      " follows the value; values are separated by commas or blanks";
            return false;
        }
    }
    if (count != PATTERN_WIDTH) {
        problem = count_problem(line, count);
        return false;
    }
    int c = file.sgetc();
    if (c == '\r') {
        c = file.snextc();
        if (c != '\n') {
            problem = at_line(line) + ": a carriage return must be followed by a line feed";
            return false;
        }
    }
    if (c == '\n') {
        file.sbumpc();
    }
    return true;
}

}  // namespace

bool read_pattern_file(std::streambuf& file, std::vector<double>& rows, std::string& problem) {
    // Emptied first, so that each return of false leaves no rows behind.
    rows.clear();
    std::vector<double> read;
    // Skipped lines are counted too, so messages give the line's place in the file.
    for (long long line = 1; file.sgetc() != END; ++line) {
        const int first = skip_spaces(file);
        if (first == '#' || first == '\n' || first == '\r') {
            // Moves on to the line feed, which skip_line then takes.
            if (first == '\r' && file.snextc() != '\n') {
                problem = at_line(line) + ": a carriage return must be followed by a line feed";
                return false;
            }
            skip_line(file);
            continue;
        }
        if (first == END) {
            break;
        }
        // Whole patterns read so far. Tested only when another pattern begins, so a file with
        // exactly PATTERN_LIMIT of them passes, even with comments after the last.
        if (read.size() / PATTERN_WIDTH == PATTERN_LIMIT) {
            problem = at_line(line) + ": more than " + std::to_string(PATTERN_LIMIT) + " patterns";
            return false;
        }
        double row[PATTERN_WIDTH];
        if (!read_row(file, line, row, problem)) {
            return false;
        }
        read.insert(read.end(), row, row + PATTERN_WIDTH);
    }
    if (read.empty()) {
        problem = "it holds no pattern; each line needs six inputs and two targets";
        return false;
    }
    rows = std::move(read);
    return true;
}

bool load_pattern_file(const std::string& name, std::vector<double>& rows, std::string& problem) {
    return read_named_file(
        name, [&rows](std::streambuf& file, std::string& why) { return read_pattern_file(file, rows, why); },
        problem);
}

void write_patterns(std::ostream& out) {
    // The leading '#' makes read_pattern_file skip this line when the output is read back.
    out << "# input 1 to input 6, then target 1 and target 2\n";
    const double* const rows = patterns_in_use();
    for (std::size_t p = 0; p < pattern_count(); ++p) {
        const double* const pattern = rows + p * PATTERN_WIDTH;
        for (int k = 0; k < PATTERN_WIDTH; ++k) {
            out << format_shortest(pattern[k]) << (k + 1 < PATTERN_WIDTH ? "," : "\n");
        }
    }
}
