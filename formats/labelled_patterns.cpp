/*
 * Turns text whose lines end in a label into a PatternSet with one output per distinct label, and
 * writes such a set back as text. The reader takes the whole text, drops blank and comment lines,
 * splits each remaining line into columns, and accepts either one pattern per line or a line of
 * counts followed by pairs of lines. Inputs and class numbers are collected first; the table of
 * values is built once the last label is known. A separate check judges from the start of a file
 * whether it holds labels at all, using the same splitting and number tests.
 */
#include "formats/labelled_patterns.h"

#include <cmath>
#include <iterator>
#include <sstream>

#include "formats/lines.h"
#include "formats/number_text.h"

namespace {

// Space and tab only; label_field quotes a label that holds either, since both can separate
// columns.
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// One column of a line: its text, and whether it stood in quotes (text
// then, never a number).
struct Field {
    std::string text;
    bool quoted = false;
};

// Text of nothing but blanks gives an empty string: `first` runs up to `last` and the second loop
// has nothing to do.
std::string trimmed(const std::string& text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && is_blank(text[first])) {
        ++first;
    }
    while (last > first && is_blank(text[last - 1])) {
        --last;
    }
    return text.substr(first, last - first);
}

// Whether the whole of `field` reads as a finite number, into `value`.
bool number_of(const Field& field, double& value) {
    // A quoted "5" is therefore a label even though its text would read as a number.
    if (field.quoted || field.text.empty()) {
        return false;
    }
    std::stringbuf in(field.text, std::ios::in);
    std::string text;
    // The number has to reach the end of the field, so text left over after it makes the field no
    // number.
    return read_number(in, value, text) == NumberRead::value && in.sgetc() == END_OF_INPUT && std::isfinite(value);
}

// Whether `field` is meant as a number, if perhaps a faulty one: it
// begins as one, or it is a word that programs write for a value that is
// not finite (nan, inf), so that a line of values with a fault is told
// its fault rather than taken for a label.
bool meant_as_number(const Field& field) {
    if (field.quoted || field.text.empty()) {
        return false;
    }
    std::string bare;
    for (const char c : field.text) {
        bare.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    // One sign is dropped so that -inf and +nan match the words below; a lone sign leaves `bare`
    // empty and matches none of them.
    if (bare[0] == '+' || bare[0] == '-') {
        bare.erase(0, 1);
    }
    if (bare == "nan" || bare == "inf" || bare == "infinity") {
        return true;
    }
    std::stringbuf in(field.text, std::ios::in);
    std::string text;
    double value = 0.0;
    // Anything but not_a_number counts, so a number that begins well and then goes wrong is still
    // reported as a faulty number.
    return read_number(in, value, text) != NumberRead::not_a_number;
}

// Whether the first `count` columns are there and are all numbers; fewer columns than `count`
// gives false, and a `count` of 0 gives true.
bool all_numbers(const std::vector<Field>& fields, std::size_t count) {
    double value = 0.0;
    for (std::size_t k = 0; k < count && k < fields.size(); ++k) {
        if (!number_of(fields[k], value)) {
            return false;
        }
    }
    return count <= fields.size();
}

// Splits `line` into its columns: at commas and semicolons outside quotes
// where it has any, otherwise at blanks; one comma after the last column
// is allowed. False, with `problem` (without the line), for a quote that
// is not closed or that text follows.
bool split_line(const std::string& line, std::vector<Field>& fields, std::string& problem) {
    // A first pass settles how the whole line is split, since one comma or semicolon outside
    // quotes makes blanks part of the columns. A doubled quote inside quotes flips `inside` twice
    // and so leaves it as it was.
    fields.clear();
    bool separated = false;
    bool inside = false;
    for (const char c : line) {
        inside = c == '"' ? !inside : inside;
        separated = separated || (!inside && (c == ',' || c == ';'));
    }
    std::size_t at = 0;
    const std::size_t end = line.size();
    const auto skip_blanks = [&] {
        while (at < end && is_blank(line[at])) {
            ++at;
        }
    };
    skip_blanks();
    while (at < end) {
        Field field;
        if (line[at] == '"') {
            field.quoted = true;
            ++at;
            for (;;) {
                if (at == end) {
                    problem = "a quote is not closed";
                    return false;
                }
                if (line[at] == '"') {
                    // A doubled quote stands for one quote mark and does not close the column: "a
                    // ""b""" reads as a "b".
                    if (at + 1 < end && line[at + 1] == '"') {
                        field.text.push_back('"');
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                field.text.push_back(line[at++]);
            }
            skip_blanks();
            if (at < end && !(separated ? line[at] == ',' || line[at] == ';' : true)) {
                problem = "text follows the closing quote of column " + std::to_string(fields.size() + 1);
                return false;
            }
        } else {
            // With separators a column may be empty, as the middle one of "1,,2"; without them the
            // blanks before each column are already skipped, so it holds at least one character.
            const std::size_t from = at;
            while (at < end && !(separated ? line[at] == ',' || line[at] == ';' : is_blank(line[at]))) {
                ++at;
            }
            field.text = trimmed(line.substr(from, at - from));
        }
        fields.push_back(field);
        // Stepping past the separator may reach the end of the line, which ends the columns:
        // "1,2," gives two, while "1,2,," gives a third, empty one.
        if (at < end && separated) {
            ++at;  // the separator
        }
        skip_blanks();
        if (separated && at == end && !line.empty() && (line[end - 1] == ',' || line[end - 1] == ';')) {
            break;  // a separator after the last column
        }
    }
    if (separated) {
        // Values may be separated by blanks too: each column is split at
        // them, but for a last one, the label, that is not all numbers.
        std::vector<Field> split;
        // For example, "5.1 3.5, 1.4 0.2, Iris setosa" first gives three columns and here becomes
        // five: four numbers and the label Iris setosa, kept whole because its words are not all
        // numbers.
        for (std::size_t k = 0; k < fields.size(); ++k) {
            std::vector<Field> words;
            std::string word;
            // The added blank ends the last word, which would otherwise never be stored.
            for (const char c : fields[k].text + " ") {
                if (!is_blank(c)) {
                    word.push_back(c);
                } else if (!word.empty()) {
                    words.push_back({word, false});
                    word.clear();
                }
            }
            // An empty column is kept as it is, so that a missing value still counts as a column
            // and can be reported.
            const bool whole = fields[k].quoted || words.empty() ||
                               (k + 1 == fields.size() && !all_numbers(words, words.size()));
            if (whole) {
                split.push_back(fields[k]);
            } else {
                split.insert(split.end(), words.begin(), words.end());
            }
        }
        fields = std::move(split);
    }
    return true;
}

// Whether the line is three whole numbers, each 1 or more: FANN's counts.
bool states_counts(const std::vector<Field>& fields, long long& pairs) {
    if (fields.size() != 3) {
        return false;
    }
    // The digits and the length are tested before std::stoll, which throws on text it cannot
    // convert or hold; 12 digits always fit a long long. `pairs` is set only when all three
    // columns pass.
    for (const Field& field : fields) {
        if (field.quoted || field.text.empty() || field.text.size() > 12 ||
            field.text.find_first_not_of("0123456789") != std::string::npos || std::stoll(field.text) < 1) {
            return false;
        }
    }
    pairs = std::stoll(fields[0].text);
    return true;
}

// A line that holds something, with its number.
struct TextLine {
    long long number = 0;
    std::string text;
};

// The lines of `text` that hold anything but blanks, other than comment
// lines; a CR before a line's LF is not its text.
std::vector<TextLine> text_lines(const std::string& text) {
    // Dropped lines are still counted, so that messages give the line's number in the file: "# x",
    // an empty line and "1,2,a" give one entry, with number 3.
    std::vector<TextLine> lines;
    long long number = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            end = text.size();
        }
        ++number;
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::string bare = trimmed(line);
        if (!bare.empty() && bare[0] != '#') {
            lines.push_back({number, line});
        }
        // Without a final LF, `end` is the text's size and this steps beyond it, which ends the
        // loop; after a final LF no extra empty line is produced.
        at = end + 1;
    }
    return lines;
}

// A column's text for a message: its first 64 characters, quoted.
std::string quoted(const std::string& text) {
    constexpr std::size_t QUOTED = 64;  // a message stays a line
    return quote_text(text.substr(0, QUOTED), text.size() > QUOTED);
}

std::string counted_values(std::size_t count) { return counted(static_cast<long long>(count), "value", "values"); }

}  // namespace

// Looks for a line of numbers ending in something not meant as one, or for counts followed by a
// pair with a label. A line whose quotes are faulty ends the search with false.
bool shows_labels(const std::string& head, int inputs, int outputs) {
    const std::vector<TextLine> lines = text_lines(head);
    std::vector<Field> fields;
    std::string ignored;
    long long pairs = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (!split_line(lines[k].text, fields, ignored)) {
            return false;
        }
        const std::size_t count = fields.size();
        // A line as wide as the net's patterns is one of them, with a fault.
        bool numbers = count >= 2;
        for (std::size_t j = 0; j + 1 < count; ++j) {
            numbers = numbers && meant_as_number(fields[j]);
        }
        const bool label_last = numbers && !meant_as_number(fields.back());
        // With 4 inputs and 3 outputs, "5.1,3.5,1.4,0.2,setosa" has 5 columns rather than 7 and
        // shows labels; with 4 inputs and 1 output it has the net's 5 and is taken for a pattern
        // with a faulty output.
        if (label_last && static_cast<int>(count) != inputs + outputs) {
            return true;
        }
        if (k == 0 && outputs != 1 && states_counts(fields, pairs) && lines.size() >= 3) {
            // FANN's counts, a line of that many inputs, then one label;
            // where the net has one output, that line is a faulty output.
            const long long inputs = std::stoll(fields[1].text);
            std::vector<Field> label;
            const bool split = split_line(lines[1].text, fields, ignored) && split_line(lines[2].text, label, ignored);
            if (split && static_cast<long long>(fields.size()) == inputs && all_numbers(fields, fields.size()) &&
                label.size() == 1 && !meant_as_number(label[0])) {
                return true;
            }
        }
    }
    return false;
}

// Class numbers are kept in `classes` and turned into outputs only at the end, because the number
// of outputs is not known until every label has been seen. `patterns` is left untouched unless the
// whole text is good.
bool read_labelled_patterns(std::streambuf& file, const LabelRule& rule, PatternSet& patterns,
                            std::string& problem) {
    const std::string text{std::istreambuf_iterator<char>(&file), std::istreambuf_iterator<char>()};
    const std::vector<TextLine> lines = text_lines(text);
    std::size_t width = 0;  // the inputs, as the first line that holds any says
    // Known labels come first and in their given order, so a class has the same output here as in
    // the set they came from; otherwise classes are numbered as they first appear.
    std::vector<std::string> labels = rule.known != nullptr ? *rule.known : std::vector<std::string>{};
    std::vector<double> read_inputs;
    std::vector<std::size_t> classes;
    std::vector<long long> label_lines;
    std::vector<Field> fields;
    std::size_t next = 0;
    // Each call replaces the shared `fields`, so whatever is needed from one line must be used or
    // copied before the next is split.
    const auto split = [&](const TextLine& line) {
        if (!split_line(line.text, fields, problem)) {
            problem = at_line(line.number) + ": " + problem;
            return false;
        }
        return true;
    };
    // The inputs from the first `width` columns of the line.
    const auto take_inputs = [&](const TextLine& line) {
        // The callers check the number of columns first, since `fields` is indexed here without a
        // test.
        for (std::size_t k = 0; k < width; ++k) {
            double value = 0.0;
            if (!number_of(fields[k], value)) {
                problem = at_value(line.number, static_cast<int>(k) + 1) + quoted(fields[k].text) +
                          " is not a number; the columns before the label are the inputs";
                return false;
            }
            read_inputs.push_back(value);
        }
        return true;
    };
    const auto take_label = [&](const TextLine& line, const Field& field) {
        if (field.text.empty()) {
            problem = at_line(line.number) + ": the label is empty";
            return false;
        }
        // Labels are compared as exact text: Yes and yes are two classes, as are 1 and 1.0, while
        // a quoted and an unquoted Yes are one.
        std::size_t index = 0;
        while (index < labels.size() && labels[index] != field.text) {
            ++index;
        }
        if (index == labels.size()) {
            if (rule.known != nullptr) {
                problem = at_line(line.number) + ": the label " + quoted(field.text) +
                          " is not among the training patterns' labels (" + labels_text(labels) + ")";
                return false;
            }
            labels.push_back(field.text);
        }
        classes.push_back(index);
        label_lines.push_back(line.number);
        return true;
    };
    long long pairs = 0;
    if (lines.empty()) {
        problem = "it holds no pattern; each line needs its inputs then a label";
        return false;
    }
    if (!split(lines[0])) {
        return false;
    }
    const bool counts = states_counts(fields, pairs) && lines.size() > 1;
    std::vector<Field> second;
    if (counts) {
        // The second line has to be seen to tell counts from a pattern of whole numbers, so the
        // first line's columns are put aside and restored.
        const std::vector<Field> first = fields;
        if (!split(lines[1])) {
            return false;
        }
        second = fields;
        fields = first;
    }
    // "3,2,1" followed by "4,1,2" is not counts: 2 inputs are stated but the second line has 3
    // columns, so both lines are read as patterns.
    if (counts && !second.empty() && all_numbers(second, second.size()) &&
        std::stoll(fields[1].text) == static_cast<long long>(second.size())) {
        // FANN's pairs: a line of inputs, then a line of one label.
        width = second.size();
        if (std::stoll(fields[2].text) != 1) {
            problem = at_line(lines[0].number) + ": pairs of labelled patterns have 1 output, the label, not " +
                      fields[2].text;
            return false;
        }
        next = 1;
        for (long long pair = 1; pair <= pairs; ++pair) {
            // `next` is the pair's input line and `next + 1` its label line, so both must exist.
            // Nothing is reserved from the stated count, so one that is far too large simply ends
            // here.
            if (next + 1 >= lines.size()) {
                problem = "the file ends before pair " + std::to_string(pair) + " of the " + std::to_string(pairs) +
                          " that " + at_line(lines[0].number) + " states";
                return false;
            }
            if (!split(lines[next])) {
                return false;
            }
            if (fields.size() != width) {
                problem = at_line(lines[next].number) + ": " + counted_values(fields.size()) +
                          ", but the input line of pair " + std::to_string(pair) + " needs " + std::to_string(width);
                return false;
            }
            // The inputs are taken before the label line is split, as that replaces `fields`.
            if (!take_inputs(lines[next]) || !split(lines[next + 1])) {
                return false;
            }
            // A label of several words on its own line needs quotes: without a separator, Iris
            // setosa splits at the blank into two columns.
            if (fields.size() != 1) {
                problem = at_line(lines[next + 1].number) + ": " + counted_values(fields.size()) +
                          ", but the output line of pair " + std::to_string(pair) + " needs one label";
                return false;
            }
            if (!take_label(lines[next + 1], fields[0])) {
                return false;
            }
            next += 2;
        }
        if (next < lines.size()) {
            problem = at_line(lines[next].number) + ": the file goes on past the " + std::to_string(pairs) +
                      " pairs that " + at_line(lines[0].number) + " states";
            return false;
        }
    } else {
        // A first line of which no column reads as a number names them.
        double value = 0.0;
        bool named = true;
        for (const Field& field : fields) {
            named = named && !number_of(field, value);
        }
        if (named && fields.size() < 2) {
            problem = at_line(lines[0].number) + ": 1 column name, but labelled patterns need the inputs' and the label's";
            return false;
        }
        // There is at least one column, as lines of blanks were dropped, so this cannot wrap. A
        // single number gives a width of 0, and the loop then refuses that line for having fewer
        // than two columns.
        width = fields.size() - 1;
        const std::string widths = named ? at_line(lines[0].number) + " names" : at_line(lines[0].number) + " holds";
        // Without column names the first line is itself a pattern, so it is split again and read
        // with the rest.
        for (next = named ? 1 : 0; next < lines.size(); ++next) {
            if (!split(lines[next])) {
                return false;
            }
            if (fields.size() < 2) {
                problem = at_line(lines[next].number) + ": " + counted_values(fields.size()) +
                          ", but a labelled pattern needs its inputs then its label";
                return false;
            }
            if (fields.size() != width + 1) {
                problem = at_line(lines[next].number) + ": " + counted_values(fields.size()) + ", but " + widths + " " +
                          std::to_string(width + 1) + " columns, " +
                          counted(static_cast<long long>(width), "input", "inputs") + " then the label";
                return false;
            }
            if (!take_inputs(lines[next]) || !take_label(lines[next], fields.back())) {
                return false;
            }
        }
    }
    // Reached when the only line is one of column names.
    if (classes.empty()) {
        problem = "it holds no pattern; each line needs its inputs then a label";
        return false;
    }
    // Known labels that do not occur in this text still count, so the number of outputs matches
    // the set they came from.
    const std::size_t outputs = labels.size();
    if (classes.size() > pattern_limit(width + outputs)) {
        problem = "it holds more than " + std::to_string(pattern_limit(width + outputs)) + " patterns";
        return false;
    }
    std::vector<double> values;
    values.reserve(classes.size() * (width + outputs));
    // Each pattern added exactly `width` inputs, so pattern p's start at p * width. With labels a
    // and b, the line "3,4,b" becomes 3, 4, 0, 1.
    for (std::size_t p = 0; p < classes.size(); ++p) {
        values.insert(values.end(), read_inputs.begin() + static_cast<std::ptrdiff_t>(p * width),
                      read_inputs.begin() + static_cast<std::ptrdiff_t>((p + 1) * width));
        for (std::size_t k = 0; k < outputs; ++k) {
            values.push_back(k == classes[p] ? 1.0 : 0.0);
        }
    }
    patterns.input_count = static_cast<int>(width);
    patterns.output_count = static_cast<int>(outputs);
    patterns.values = std::move(values);
    patterns.labels = std::move(labels);
    return true;
}

std::string labels_text(const std::vector<std::string>& labels) {
    constexpr std::size_t NAMED = 10;  // a message stays a line however many classes there are
    std::string text;
    for (std::size_t k = 0; k < labels.size() && k < NAMED; ++k) {
        text += (k == 0 ? "" : ", ") + label_field(labels[k]);
    }
    // Twelve labels give the first ten, then ", ... 2 more".
    if (labels.size() > NAMED) {
        text += ", ... " + std::to_string(labels.size() - NAMED) + " more";
    }
    return text;
}

// Quotes a label that split_line or text_lines would otherwise take apart or drop, and one that
// reads as a number: 5 is written as "5", which shows_labels then recognises as a label.
std::string label_field(const std::string& label) {
    double value = 0.0;
    const bool plain = !label.empty() && label.find_first_of(",;\"\t ") == std::string::npos && label[0] != '#' &&
                       !number_of(Field{label, false}, value);
    if (plain) {
        return label;
    }
    std::string quoted = "\"";
    for (const char c : label) {
        // Quote marks are doubled, as split_line expects: a"b becomes "a""b".
        quoted += c == '"' ? "\"\"" : std::string(1, c);
    }
    return quoted + "\"";
}

void write_labelled_patterns(std::ostream& out, const PatternSet& patterns) {
    const int inputs = patterns.input_count;
    // The leading # makes this a comment line, which text_lines skips when the file is read back.
    out << "# " << (inputs == 1 ? std::string("input 1") : "input 1 to input " + std::to_string(inputs))
        << ", then the label\n";
    const std::size_t width = static_cast<std::size_t>(inputs) + static_cast<std::size_t>(patterns.output_count);
    for (std::size_t p = 0; p < pattern_count(patterns); ++p) {
        const double* const pattern = patterns.values.data() + p * width;
        for (int k = 0; k < inputs; ++k) {
            out << format_shortest(pattern[k]) << ',';
        }
        // The label is looked up by the class that the pattern's outputs give, so patterns.labels
        // needs an entry for each output.
        const int label = predicted_class(pattern + inputs, patterns.output_count);
        out << label_field(patterns.labels[static_cast<std::size_t>(label)]) << '\n';
    }
}
