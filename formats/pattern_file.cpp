#include "formats/pattern_file.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "formats/file_input.h"
#include "formats/lines.h"
#include "formats/number_text.h"
#include "formats/rewind_input.h"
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

std::string counted(const std::string& count, const char* one, const char* many) {
    return count + " " + (count == "1" ? one : many);
}
using ::counted;

// What a plain line of the wrong length, or a line of column names, is told:
// the count found and the count the shape needs.
std::string count_problem(const LineReader& lines, int count, const Shape& shape, const char* one,
                          const char* many) {
    return lines.at_line() + ": " + counted(count, one, many) + ", but the shape " + shape_text(shape) + " needs " +
           std::to_string(input_count(shape) + output_count(shape)) + ", " +
           counted(input_count(shape), "input", "inputs") + " then " +
           counted(output_count(shape), "target", "targets") + SHAPE_HINT;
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

// The first target outside what the output layer's activation reaches (0
// to 1 for a sigmoid) and how many there are.
struct TargetsOutside {
    Activation output = Activation::sigmoid;
    long long count = 0;
    long long line = 0;
    int index = 0;
    double value = 0.0;
};

// Takes the line end at the head of `lines`, if the file does not end
// there: false, with `problem` set, for a carriage return without its line
// feed.
bool take_line_end(LineReader& lines, std::string& problem) {
    bool taken = false;
    return lines.take_line_end(taken, problem);
}

// Reads the values of one line, whose first character is not a blank, into
// `row`, which holds as many as the line needs; `tell_count(count)` says
// what is wrong with a line of another count. Takes the line end. False
// with `problem` set.
template <typename TellCount>
bool read_row(LineReader& lines, std::vector<double>& row, const TellCount& tell_count, std::string& problem,
              int* short_count = nullptr) {
    const auto width = static_cast<int>(row.size());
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
    // A row may be short where the caller takes one of `*short_count`
    // values, and is told which it was.
    const bool short_taken = short_count != nullptr && count == *short_count;
    if (count != width && !short_taken) {
        problem = with_reminder(tell_count(count), signs);
        return false;
    }
    if (short_count != nullptr) {
        *short_count = short_taken ? 1 : 0;
    }
    return take_line_end(lines, problem);
}

// Whether an output of that activation can reach the target t.
bool reachable(Activation output, double t) {
    switch (output) {
    case Activation::tanh:
        return t >= -1.0 && t <= 1.0;
    case Activation::relu:
        return t >= 0.0;
    case Activation::linear:
        return true;
    case Activation::sigmoid:
        break;
    }
    return t >= 0.0 && t <= 1.0;
}

// What the outputs of that activation cannot reach, for the warning.
std::string unreachable_text(Activation output) {
    switch (output) {
    case Activation::tanh:
        return " lies outside -1 to 1, which a tanh output cannot reach";
    case Activation::relu:
        return " lies below 0, which a relu output cannot reach";
    case Activation::linear:
    case Activation::sigmoid:
        break;
    }
    return " lies outside 0 to 1, which a sigmoid output cannot reach";
}

// Notes the targets in `row` from `from` on that the outputs cannot reach,
// each named on `line` by its place in the row.
void note_targets(const std::vector<double>& row, std::size_t from, long long line, TargetsOutside& outside) {
    for (std::size_t k = from; k < row.size(); ++k) {
        if (!reachable(outside.output, row[k])) {
            if (outside.count == 0) {
                outside.line = line;
                outside.index = static_cast<int>(k) + 1;
                outside.value = row[k];
            }
            ++outside.count;
        }
    }
}

// Skips the blank lines and the comment lines from the start of a line on.
// True with `first` the first character of the next line that holds
// values (its blanks taken), or END_OF_INPUT; `last`, the number of the
// last line of the file seen, becomes that of each line looked at, so that
// at the end of the input it is the file's last line. False, with
// `problem` set, at a carriage return without its line feed.
bool skip_to_values(LineReader& lines, int& first, long long& last, std::string& problem) {
    while (lines.peek() != END_OF_INPUT) {
        last = lines.number();
        first = skip_spaces(lines.buffer());
        if (first != '#' && first != '\n' && first != '\r') {
            return true;
        }
        if (lines.head() == '\r') {
            problem = lines.bare_carriage_return();
            return false;
        }
        lines.skip_line();
    }
    first = END_OF_INPUT;
    return true;
}

// The values read, kept in blocks so that growing never moves them: a
// vector that doubles holds its old and its new copy at once, near twice
// the values at the cap. Handed over whole at the end, each block freed as
// soon as it is copied, into a vector whose pages the system gives only as
// they are written.
class ValueBlocks {
public:
    void append(const double* first, std::size_t count) {
        while (count > 0) {
            if (blocks_.empty() || blocks_.back().size() == BLOCK) {
                blocks_.emplace_back();
                blocks_.back().reserve(BLOCK);
            }
            std::vector<double>& last = blocks_.back();
            const std::size_t taken = std::min(count, BLOCK - last.size());
            last.insert(last.end(), first, first + taken);
            first += taken;
            count -= taken;
            size_ += taken;
        }
    }
    std::size_t size() const { return size_; }
    // All the values, in order; leaves none here.
    std::vector<double> take() {
        std::vector<double> all;
        all.reserve(size_);
        for (std::vector<double>& block : blocks_) {
            all.insert(all.end(), block.begin(), block.end());
            std::vector<double>().swap(block);
        }
        blocks_.clear();
        size_ = 0;
        return all;
    }

private:
    // 8 MB of values: few enough blocks for any file, little slack in the
    // last.
    static constexpr std::size_t BLOCK = std::size_t{1} << 20;
    std::vector<std::vector<double>> blocks_;
    std::size_t size_ = 0;
};

// Why a file of patterns this wide may hold no more: "" where the count
// alone limits it.
std::string limit_reason(std::size_t width) {
    return pattern_limit(width) < PATTERN_LIMIT ? " of " + std::to_string(width) + " values; a file holds at most 512 MB of values" : "";
}

// Reads the lines of values of `width` each from here to the end of the
// file, skipping blank and comment lines: `take()` reads each, its line
// number `lines.number()`, while `taken()` counts those read; a line past
// the limit of such rows is refused as one of more than that many `rows`.
template <typename Taken, typename Take>
bool read_value_lines(LineReader& lines, std::size_t width, const char* rows, const Taken& taken, const Take& take,
                      std::string& problem) {
    for (;;) {
        int first = 0;
        long long last = 0;
        if (!skip_to_values(lines, first, last, problem)) {
            return false;
        }
        if (first == END_OF_INPUT) {
            return true;
        }
        if (taken() == pattern_limit(width)) {
            problem = lines.at_line() + ": more than " + std::to_string(pattern_limit(width)) + " " + rows +
                      limit_reason(width);
            return false;
        }
        if (!take()) {
            return false;
        }
    }
}

// Reads one pattern a line, each its inputs then its targets, to the end of
// the file, after the patterns in `read`.
bool read_plain(LineReader& lines, const Shape& shape, ValueBlocks& read, TargetsOutside& outside,
                std::string& problem) {
    const std::size_t width =
        static_cast<std::size_t>(input_count(shape)) + static_cast<std::size_t>(output_count(shape));
    std::vector<double> row(width);
    const auto tell_count = [&](int count) { return count_problem(lines, count, shape, "value", "values"); };
    return read_value_lines(
        lines, width, "patterns", [&] { return read.size() / width; },
        [&] {
            const long long line = lines.number();
            if (!read_row(lines, row, tell_count, problem)) {
                return false;
            }
            note_targets(row, static_cast<std::size_t>(input_count(shape)), line, outside);
            read.append(row.data(), row.size());
            return true;
        },
        problem);
}

// The form of a file, as its first line that holds anything tells it.
enum class Form {
    plain,  // one pattern a line
    named,  // a line of column names, then one pattern a line
    pairs,  // a line of counts, then each pattern's inputs on a line and its outputs on the next
};

// A count on the first line of a file of pairs is held at this at most:
// past any shape and PATTERN_LIMIT, so that comparing it says the same.
constexpr long long COUNT_CAP = 1000000000000LL;

// What the first line says of the form; for pairs its counts, as numbers
// and as written, without leading zeros, for the messages.
struct FirstLine {
    Form form = Form::plain;
    bool misfit_counts = false;  // counts, and a line of that many inputs, as pairs begin, but not the shape's
    int names = 0;  // named: how many
    long long counts[3] = {0, 0, 0};  // pairs: pairs, inputs, outputs
    std::string written[3];
};

// How much of the file the look at its form reads ahead at most: a line of
// a thousand long names or of a thousand inputs of 17 digits fits many times
// over, and a file whose first lines go on further is read as plain.
constexpr std::size_t LOOK_AHEAD_LIMIT = std::size_t{1} << 20;

// Takes the rest of the line into `text`, as far as its line end, which it
// leaves: false past LOOK_AHEAD_LIMIT.
bool look_at_line(RewindInput& in, std::string& text) {
    text.clear();
    for (int c = in.sgetc(); !ends_line(c); c = in.snextc()) {
        if (in.taken_since_mark() > LOOK_AHEAD_LIMIT) {
            return false;
        }
        text.push_back(static_cast<char>(c));
    }
    return true;
}

// Takes a line end, LF or CRLF: false for none or a bare carriage return.
bool look_past_line_end(RewindInput& in) {
    int c = in.sgetc();
    if (c == '\r') {
        c = in.snextc();
    }
    if (c != '\n') {
        return false;
    }
    in.sbumpc();
    return true;
}

// The words of `text` between blanks and commas.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> found;
    std::string word;
    for (const char c : text) {
        if (is_space(c) || c == ',') {
            if (!word.empty()) {
                found.push_back(word);
            }
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    if (!word.empty()) {
        found.push_back(word);
    }
    return found;
}

// Whether `text` states the counts of a file of pairs: three whole numbers,
// each 1 or more, between blanks. Sets the counts of `first`.
bool states_counts(const std::string& text, FirstLine& first) {
    if (text.find(',') != std::string::npos) {
        return false;
    }
    const std::vector<std::string> found = words(text);
    if (found.size() != 3) {
        return false;
    }
    for (std::size_t k = 0; k < 3; ++k) {
        long long count = 0;
        std::string written;
        for (const char c : found[k]) {
            if (!is_digit(c)) {
                return false;
            }
            count = count * 10 + (c - '0');
            count = count < COUNT_CAP ? count : COUNT_CAP;
            if (!written.empty() || c != '0') {
                written.push_back(c);
            }
        }
        if (count == 0) {
            return false;
        }
        first.counts[k] = count;
        first.written[k] = written;
    }
    return true;
}

// Whether the next line that holds anything, past the end of this one and
// any blank or comment lines, holds `count` values between blanks or commas.
bool next_line_holds(RewindInput& in, long long count) {
    std::string text;
    for (;;) {
        if (!look_past_line_end(in)) {
            return false;
        }
        int c = in.sgetc();
        while (is_space(c)) {
            c = in.snextc();
        }
        if (c == '#') {
            // A comment runs to its line feed, as the plain reading skips it.
            while (c != '\n' && c != END_OF_INPUT && in.taken_since_mark() <= LOOK_AHEAD_LIMIT) {
                c = in.snextc();
            }
        } else if (c != '\n' && c != '\r') {
            return c != END_OF_INPUT && look_at_line(in, text) &&
                   static_cast<long long>(words(text).size()) == count;
        }
    }
}

// Whether `name`, or the first of its words between blanks, reads as a
// value of a pattern line, or is a word that programs write for a value
// that is not finite (nan, inf, infinity, signed or not, in any case):
// such a line is one of values, with a fault ("0.5 0,25" split at its
// comma), while "input 1" and "1st" are names.
bool reads_as_number(const std::string& name) {
    const std::string word = name.substr(0, name.find_first_of(" \t"));
    std::string bare;
    for (const char c : word) {
        bare.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    if (!bare.empty() && (bare[0] == '+' || bare[0] == '-')) {
        bare.erase(0, 1);
    }
    if (bare == "nan" || bare == "inf" || bare == "infinity") {
        return true;
    }
    std::stringbuf in(word, std::ios::in);
    double value = 0.0;
    std::string text;
    const NumberRead result = read_number(in, value, text);
    return (result == NumberRead::value || result == NumberRead::out_of_range) && in.sgetc() == END_OF_INPUT;
}

bool is_separator(char c) { return c == ',' || c == ';'; }

// Whether `text` is a line of column names, and how many: names that do
// not read as numbers, separated by commas or semicolons where any stands
// outside quotes, otherwise by blanks; each name in double quotes or not,
// "" standing for a quote inside quotes; one separator after the last name
// allowed. Blanks around a name are not part of it. Control characters, an
// empty name that is not quoted, a quote that is not closed or one inside a
// name make the line no line of names.
bool names_columns(const std::string& text, int& names) {
    bool quoted = false;
    bool separated = false;  // by commas or semicolons
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte == 0x7f) {
            return false;
        }
        quoted = quoted != (c == '"');
        separated = separated || (!quoted && is_separator(c));
    }
    const auto ends_name = [separated](char c) { return separated ? is_separator(c) : is_space(c); };
    const std::size_t end = text.size();
    std::size_t at = 0;
    const auto skip_blanks = [&] {
        const std::size_t from = at;
        while (at < end && is_space(text[at])) {
            ++at;
        }
        return at > from;
    };
    names = 0;
    skip_blanks();
    while (at < end) {
        std::string name;
        if (text[at] == '"') {
            for (++at;; ++at) {
                if (at == end) {
                    return false;
                }
                if (text[at] == '"') {
                    if (at + 1 == end || text[at + 1] != '"') {
                        ++at;
                        break;
                    }
                    ++at;
                }
                name.push_back(text[at]);
            }
        } else {
            while (at < end && text[at] != '"' && !ends_name(text[at])) {
                name.push_back(text[at++]);
            }
            if (at < end && text[at] == '"') {
                return false;
            }
            while (!name.empty() && is_space(name.back())) {
                name.pop_back();
            }
            if (name.empty()) {
                return false;
            }
        }
        if (reads_as_number(name)) {
            return false;
        }
        ++names;
        const bool blank = skip_blanks();
        if (at < end && separated) {
            if (!is_separator(text[at])) {
                return false;
            }
            ++at;
            skip_blanks();
        } else if (at < end && !blank) {
            return false;
        }
    }
    return names > 0;
}

// Looks at the file's first line that holds anything, the head of `in`
// being its first character other than a blank, and at the next one where
// the first states counts; then gives them again to be read. Where the
// counts do not fit the shape but three values make a plain pattern of it,
// the file is plain: "1 3 1" is a pattern of a 2-3-1 net, not a count of
// three inputs; should it not read as plain, its fault is told with the
// counts it seemed to state.
FirstLine look_at_form(RewindInput& in, const Shape& shape) {
    FirstLine first;
    in.mark();
    std::string text;
    const bool three_wide = input_count(shape) + output_count(shape) == 3;
    if (look_at_line(in, text)) {
        const bool counts = states_counts(text, first);
        const bool fit = counts && first.counts[1] == input_count(shape) && first.counts[2] == output_count(shape);
        const bool pairs_follow = counts && next_line_holds(in, first.counts[1]);
        first.misfit_counts = pairs_follow && !fit;
        if (pairs_follow && (fit || !three_wide)) {
            first.form = Form::pairs;
        } else if (names_columns(text, first.names)) {
            first.form = Form::named;
        }
    }
    in.rewind();
    return first;
}

// Takes the line of column names at the head of `lines`, which must name
// as many columns as the shape has inputs and targets.
bool take_names(LineReader& lines, const Shape& shape, int names, std::string& problem) {
    if (names != input_count(shape) + output_count(shape)) {
        problem = count_problem(lines, names, shape, "column name", "column names");
        return false;
    }
    lines.take_rest([](int) {});
    return take_line_end(lines, problem);
}

// What is wrong with counts of pairs that are not the shape's: "4 pairs of
// 5 inputs and 1 output, but the shape 2-3-1 needs 2 inputs and 1 output".
std::string counts_misfit(const FirstLine& first, const Shape& shape) {
    return counted(first.written[0], "pair", "pairs") + " of " + counted(first.written[1], "input", "inputs") +
           " and " + counted(first.written[2], "output", "outputs") + ", but the shape " + shape_text(shape) +
           " needs " + counted(input_count(shape), "input", "inputs") + " and " +
           counted(output_count(shape), "output", "outputs");
}

// A file read as plain that has a fault, where its first line (`stated`)
// reads as the counts of a file of pairs other than the shape's: the fault,
// then that the line was taken for a pattern, and why.
void tell_misfit_counts(const FirstLine& first, const std::string& stated, const Shape& shape,
                        std::string& problem) {
    if (first.form == Form::plain && first.misfit_counts) {
        const bool hinted = problem.find(SHAPE_HINT) != std::string::npos;
        problem += "; " + stated + ", taken for a pattern, reads as the counts that begin FANN's pairs: " +
                   counts_misfit(first, shape) + (hinted ? "" : SHAPE_HINT);
    }
}

// Reads a file of pairs, from its first line, which states the counts of
// `first`, to its end.
bool read_pairs(LineReader& lines, const Shape& shape, const FirstLine& first, ValueBlocks& read,
                TargetsOutside& outside, std::string& problem) {
    const long long pairs = first.counts[0];
    const std::string stated = lines.at_line();
    if (first.misfit_counts) {
        problem = stated + " states " + counts_misfit(first, shape) + SHAPE_HINT;
        return false;
    }
    const std::size_t width =
        static_cast<std::size_t>(input_count(shape)) + static_cast<std::size_t>(output_count(shape));
    if (pairs > static_cast<long long>(pattern_limit(width))) {
        problem = stated + ": " + first.written[0] + " pairs, more than " + std::to_string(pattern_limit(width)) +
                  " patterns" + limit_reason(width);
        return false;
    }
    const std::string of_pairs = " of the " + counted(pairs, "pair", "pairs") + " that " + stated + " states";
    lines.take_rest([](int) {});
    if (!take_line_end(lines, problem)) {
        return false;
    }
    std::vector<double> inputs(static_cast<std::size_t>(input_count(shape)));
    std::vector<double> outputs(static_cast<std::size_t>(output_count(shape)));
    // Reads the inputs or the outputs of pair `pair` from the next line that
    // holds anything, whose number goes to `line`.
    long long last = lines.number();
    const auto read_line_of = [&](std::vector<double>& values, const char* what, long long pair, long long& line) {
        int head = 0;
        if (!skip_to_values(lines, head, last, problem)) {
            return false;
        }
        if (head == END_OF_INPUT) {
            problem = "the file ends after " + at_line(last) + ", before the " + what + "s of pair " +
                      std::to_string(pair) + of_pairs;
            return false;
        }
        line = lines.number();
        last = line;
        const auto tell_count = [&](int count) {
            return lines.at_line() + ": " + counted(count, "value", "values") + ", but the " + what +
                   " line of pair " + std::to_string(pair) + " needs " + std::to_string(values.size());
        };
        return read_row(lines, values, tell_count, problem);
    };
    for (long long pair = 1; pair <= pairs; ++pair) {
        long long line = 0;
        if (!read_line_of(inputs, "input", pair, line) || !read_line_of(outputs, "output", pair, line)) {
            return false;
        }
        // Each target named by its place on its line of outputs.
        note_targets(outputs, 0, line, outside);
        read.append(inputs.data(), inputs.size());
        read.append(outputs.data(), outputs.size());
    }
    int head = 0;
    if (!skip_to_values(lines, head, last, problem)) {
        return false;
    }
    if (head != END_OF_INPUT) {
        problem = lines.at_line() + ": the file goes on past the " + counted(pairs, "pair", "pairs") + " that " +
                  stated + " states";
        return false;
    }
    return true;
}

// How many lines of the head of a file the look for labels takes: past a
// line of names and FANN's counts, the first patterns.
constexpr int LABEL_LOOK_LINES = 5;

// Whether the first lines of the file show labels; the input is then given
// again from its start.
bool first_lines_show_labels(RewindInput& in, const Shape& shape) {
    in.mark();
    std::string head;
    std::string text;
    for (int line = 0; line < LABEL_LOOK_LINES && in.sgetc() != END_OF_INPUT; ++line) {
        if (!look_at_line(in, text)) {
            break;
        }
        head += text + "\n";
        if (!look_past_line_end(in)) {
            break;
        }
    }
    in.rewind();
    return shows_labels(head, input_count(shape), output_count(shape));
}

}  // namespace

bool read_pattern_file(std::streambuf& file, const Shape& shape, PatternSet& patterns, std::string& problem,
                       std::string& warning, Activation output, const LabelRule& labels) {
    warning.clear();
    RewindInput input(file);
    if (labels.classes || labels.known != nullptr || first_lines_show_labels(input, shape)) {
        return read_labelled_patterns(input, labels, patterns, problem);
    }
    LineReader lines(input);
    ValueBlocks read;
    TargetsOutside outside;
    outside.output = output;
    int head = 0;
    long long last = 0;
    if (!skip_to_values(lines, head, last, problem)) {
        return false;
    }
    const FirstLine first = head == END_OF_INPUT ? FirstLine{} : look_at_form(input, shape);
    const std::string first_at = lines.at_line();
    bool good = false;
    switch (first.form) {
        case Form::pairs:
            good = read_pairs(lines, shape, first, read, outside, problem);
            break;
        case Form::named:
            good = take_names(lines, shape, first.names, problem) && read_plain(lines, shape, read, outside, problem);
            break;
        case Form::plain:
            good = read_plain(lines, shape, read, outside, problem);
            break;
    }
    if (!good) {
        tell_misfit_counts(first, first_at, shape, problem);
        return false;
    }
    if (read.size() == 0) {
        problem = "it holds no pattern; each line needs " + counted(input_count(shape), "input", "inputs") + " then " +
                  counted(output_count(shape), "target", "targets");
        return false;
    }
    if (outside.count > 0) {
        warning = at_value(outside.line, outside.index) + "the target " + format_shortest(outside.value) +
                  unreachable_text(output) +
                  (outside.count > 1 ? " (the first of " + std::to_string(outside.count) + " such targets)" : "");
    }
    patterns.input_count = input_count(shape);
    patterns.output_count = output_count(shape);
    patterns.values = read.take();
    return true;
}

bool load_pattern_file(const std::string& name, const Shape& shape, PatternSet& patterns, std::string& problem,
                       std::string& warning, Activation output, const LabelRule& labels) {
    return read_named_file(
        name,
        [&](std::streambuf& file, std::string& why) {
            return read_pattern_file(file, shape, patterns, why, warning, output, labels);
        },
        problem);
}

namespace {

// What a line of a query file of the wrong length is told.
std::string query_count_problem(const LineReader& lines, int count, const Shape& shape, const char* one,
                                const char* many) {
    const int in = input_count(shape);
    const int out = output_count(shape);
    return lines.at_line() + ": " + counted(count, one, many) + ", but the shape " + shape_text(shape) + " needs " +
           counted(in, "input", "inputs") + ", or " + std::to_string(in + out) + ", its inputs then " +
           counted(out, "target", "targets") + SHAPE_HINT;
}

// Reads one figure a line, with its targets or without, to the end of the
// file, into `values` and `targeted`. Under a line of `names` column names
// (0: none), every line holds that many values.
bool read_queries(LineReader& lines, const Shape& shape, int names, const std::string& named_at,
                  ValueBlocks& values, std::vector<char>& targeted, std::string& problem) {
    const int in = input_count(shape);
    const std::size_t width = static_cast<std::size_t>(in) + static_cast<std::size_t>(output_count(shape));
    std::vector<double> row(names == in ? static_cast<std::size_t>(in) : width);
    const std::vector<double> no_targets(width - static_cast<std::size_t>(in), 0.0);
    const auto tell_count = [&](int count) {
        if (names == 0) {
            return query_count_problem(lines, count, shape, "value", "values");
        }
        return lines.at_line() + ": " + counted(count, "value", "values") + ", but " + named_at + " names " +
               counted(names, "column", "columns") +
               (names == in ? ", the inputs alone" : ", the inputs then the targets");
    };
    return read_value_lines(
        lines, width, "lines", [&] { return targeted.size(); },
        [&] {
            int short_row = in;
            if (!read_row(lines, row, tell_count, problem, names == 0 ? &short_row : nullptr)) {
                return false;
            }
            const bool with_targets = names == 0 ? short_row == 0 : row.size() == width;
            values.append(row.data(), with_targets ? width : static_cast<std::size_t>(in));
            if (!with_targets) {
                // No targets: zeros in their place.
                values.append(no_targets.data(), no_targets.size());
            }
            targeted.push_back(with_targets ? 1 : 0);
            return true;
        },
        problem);
}

}  // namespace

bool read_query_file(std::streambuf& file, const Shape& shape, QuerySet& queries, std::string& problem,
                     const std::vector<std::string>* labels) {
    RewindInput input(file);
    if (labels != nullptr && !labels->empty() && first_lines_show_labels(input, shape)) {
        // Figures with labels: their one-hot targets, every line targeted.
        PatternSet set;
        if (!read_labelled_patterns(input, {false, labels}, set, problem)) {
            return false;
        }
        if (set.input_count != input_count(shape)) {
            problem = "its figures have " + counted(set.input_count, "input", "inputs") + " and a label, but the net " +
                      shape_text(shape) + " has " + counted(input_count(shape), "input", "inputs");
            return false;
        }
        queries.input_count = set.input_count;
        queries.output_count = set.output_count;
        queries.targeted.assign(pattern_count(set), 1);
        queries.values = std::move(set.values);
        return true;
    }
    LineReader lines(input);
    const int in = input_count(shape);
    const int out = output_count(shape);
    ValueBlocks values;
    std::vector<char> targeted;
    int head = 0;
    long long last = 0;
    if (!skip_to_values(lines, head, last, problem)) {
        return false;
    }
    const FirstLine first = head == END_OF_INPUT ? FirstLine{} : look_at_form(input, shape);
    const std::string first_at = lines.at_line();
    bool good = false;
    switch (first.form) {
        case Form::pairs: {
            // Every pair has its targets.
            TargetsOutside outside;
            good = read_pairs(lines, shape, first, values, outside, problem);
            targeted.assign(values.size() / static_cast<std::size_t>(in + out), 1);
            break;
        }
        case Form::named: {
            if (first.names != in && first.names != in + out) {
                problem = query_count_problem(lines, first.names, shape, "column name", "column names");
                return false;
            }
            const std::string named_at = lines.at_line();
            lines.take_rest([](int) {});
            good = take_line_end(lines, problem) &&
                   read_queries(lines, shape, first.names, named_at, values, targeted, problem);
            break;
        }
        case Form::plain:
            good = read_queries(lines, shape, 0, "", values, targeted, problem);
            break;
    }
    if (!good) {
        tell_misfit_counts(first, first_at, shape, problem);
        return false;
    }
    if (targeted.empty()) {
        problem = "it holds no figure; each line needs " + counted(in, "input", "inputs") + ", perhaps followed by " +
                  counted(out, "target", "targets");
        return false;
    }
    queries.input_count = in;
    queries.output_count = out;
    queries.values = values.take();
    queries.targeted = std::move(targeted);
    return true;
}

bool load_query_file(const std::string& name, const Shape& shape, QuerySet& queries, std::string& problem,
                     const std::vector<std::string>* labels) {
    return read_named_file(
        name,
        [&](std::streambuf& file, std::string& why) { return read_query_file(file, shape, queries, why, labels); },
        problem);
}

namespace {

// "input 1 to input 6", "input 1", "input 1 and input 2".
std::string columns(const char* what, int count) {
    std::string first = std::string(what) + " 1";  // not const: returned by a move
    if (count == 1) {
        return first;
    }
    return first + (count == 2 ? " and " : " to ") + what + " " + std::to_string(count);
}

}  // namespace

void write_patterns(std::ostream& out, const PatternSet& patterns) {
    if (!patterns.labels.empty()) {
        write_labelled_patterns(out, patterns);
        return;
    }
    out << "# " << columns("input", patterns.input_count) << ", then " << columns("target", patterns.output_count)
        << "\n";
    const std::size_t width =
        static_cast<std::size_t>(patterns.input_count) + static_cast<std::size_t>(patterns.output_count);
    const double* const rows = patterns.values.data();
    for (std::size_t p = 0; p < pattern_count(patterns); ++p) {
        const double* const pattern = rows + p * width;
        for (std::size_t k = 0; k < width; ++k) {
            out << format_shortest(pattern[k]) << (k + 1 < width ? "," : "\n");
        }
    }
}

std::string misfit_text(const PatternSet& patterns, const Shape& shape) {
    return "the patterns have " + counted(patterns.input_count, "input", "inputs") + " and " +
           counted(patterns.output_count, "target", "targets") + ", but the net " + shape_text(shape) + " has " +
           counted(input_count(shape), "input", "inputs") + " and " + counted(output_count(shape), "output", "outputs");
}
