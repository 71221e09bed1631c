// Reading a file of patterns: the reminder of the decimal point where a
// decimal comma is the likely fault, the warning of targets that a sigmoid
// output cannot reach, and the three forms (plain lines, a first line of
// column names, FANN's pairs of lines) for nets of several shapes. The
// values read are compared bit for bit with doubles written here.
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/pattern_file.h"
#include "network/shape.h"
#include "training/training.h"

namespace {

const std::string REMINDER = "; the decimal separator is a point";

// What a failed read must leave as it was.
PatternSet one_row() {
    PatternSet rows;
    rows.values = {1, 2, 3, 4, 5, 6, 7, 8};
    return rows;
}

struct Refused {
    std::string text;
    std::string problem;
};

TEST(PatternFile, ADecimalCommaIsRemindedOfWhereItIsTheLikelyFault) {
    const auto count = [](int line, int values) {
        return "line " + std::to_string(line) + ": " + std::to_string(values) +
               " values, but the shape 6-10-10-2 needs 8, 6 inputs then 2 targets (--shape chooses the shape)";
    };
    const std::string glued = "follows the value; values are separated by commas or blanks";
    const Refused cases[] = {
        // Decimal commas among blanks or semicolons: each number splits in two.
        {"0,5 0,25 0,1 0,2 0,3 0,4 0,5 0,6\n", count(1, 16) + REMINDER},
        {"0,5\t0,25\t0,1\t0,2\t0,3\t0,4\t0,5\t0,6\r\n", count(1, 16) + REMINDER},
        {"0,5;0,25;0,1;0,2;0,3;0,4;0,5;0,6\n", "line 1, value 2: \";\" " + glued + REMINDER},
        {"0,5, 0,25, 0,1\n", count(1, 6) + REMINDER},
        {"1 2 3 0,5\n", count(1, 5) + REMINDER},
        // One slip among points, and one past the ninth value.
        {"0.5 0,25 0.1 0.2 0.3 0.4 0.5 0.6\n", count(1, 9) + REMINDER},
        {"1 2 3 4 5 6 7 8 0,5\n", count(1, 10) + REMINDER},
        {"1 2 3 4 5 6 7 8\n0,5 0,25 0,1 0,2 0,3 0,4 0,5 0,6\n", count(2, 16) + REMINDER},
        // Nothing points to a decimal comma: the message stays as it was.
        {"1,2,3,4,5,6,7,8,9\n", count(1, 9)},
        {"1, 2, 3, 4, 5, 6, 7, 8, 9\n", count(1, 9)},
        {"1 2 3 4 5 6 7 8 9\n", count(1, 9)},
        {"1,2,3,4,5,6,7\n", count(1, 7)},
        {"1 ,2 ,3\n", count(1, 3)},
        {"0.5;0.25;0.1\n", "line 1, value 1: \";\" " + glued},
        {"1,2,3,4,5,6,7,8\n1 2 3\n", count(2, 3)},
        {"0,5 abc 0,1\n", "line 1, value 3: \"abc\" is not a number"},
        {"1 2 3 4 5 6 7 8x,5\n", "line 1, value 8: \"x\" " + glued},
    };
    for (const Refused& c : cases) {
        std::stringbuf file(c.text);
        PatternSet rows = one_row();
        std::string problem;
        std::string warning = "left";
        EXPECT_FALSE(read_pattern_file(file, Shape{}, rows, problem, warning)) << c.text;
        EXPECT_EQ(problem, c.problem) << c.text;
        EXPECT_EQ(rows.values, one_row().values) << c.text;
        EXPECT_EQ(warning, "") << c.text;
    }
    // Grammar allows a comma between digits: eight values are eight values.
    std::stringbuf file("1,2 3,4 5,6 7,8\n");
    PatternSet rows;
    std::string problem;
    std::string warning;
    ASSERT_TRUE(read_pattern_file(file, Shape{}, rows, problem, warning)) << problem;
    EXPECT_EQ(rows.values, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
}

struct Warned {
    std::string text;
    std::string warning;
};

TEST(PatternFile, TargetsOutsideZeroToOneAreTakenAndTheFirstNamed) {
    const std::string cannot = " lies outside 0 to 1, which a sigmoid output cannot reach";
    const Warned cases[] = {
        {"1 2 3 4 5 6 0 1\n-9 9 0.5 2 3 4 -0 0.5\n", ""},  // inputs may be anything
        {"1 2 3 4 5 6 0.5 1.5\n", "line 1, value 8: the target 1.5" + cannot},
        {"# targets\n\n1 2 3 4 5 6 1.0000000000000002 0\n",
         "line 3, value 7: the target 1.0000000000000002" + cannot},
        {"1 2 3 4 5 6 0.5 0.5\n1 2 3 4 5 6 -1e-300 20\n1 2 3 4 5 6 7 0.5\n",
         "line 2, value 7: the target -1e-300" + cannot + " (the first of 3 such targets)"},
    };
    for (const Warned& c : cases) {
        std::stringbuf file(c.text);
        PatternSet rows;
        std::string problem;
        std::string warning;
        ASSERT_TRUE(read_pattern_file(file, Shape{}, rows, problem, warning)) << problem;
        EXPECT_EQ(warning, c.warning) << c.text;
        EXPECT_EQ(rows.values.size() % 8, 0U);
    }
    std::stringbuf file("1 2 3 4 5 6 0.5 1.5\n1 2 3\n");
    PatternSet rows;
    std::string problem;
    std::string warning;
    EXPECT_FALSE(read_pattern_file(file, Shape{}, rows, problem, warning));
    EXPECT_EQ(warning, "");
}

TEST(PatternFile, AMillionPatternsAreTakenAndOneMoreIsRefusedAtItsLine) {
    // A comment and a blank line first, so that the line named counts the
    // lines of the file, not the patterns.
    std::string text = "# a comment\r\n\r\n";
    for (std::size_t p = 0; p < PATTERN_LIMIT; ++p) {
        text += "0 0 0 0 0 0 0 1\n";
    }
    PatternSet rows;
    std::string problem;
    std::string warning;
    std::stringbuf whole(text);
    ASSERT_TRUE(read_pattern_file(whole, Shape{}, rows, problem, warning)) << problem;
    EXPECT_EQ(rows.values.size(), std::size_t{1000000} * 8);
    EXPECT_EQ(warning, "");
    std::stringbuf one_more(text + "0 0 0 0 0 0 0 1\n");
    rows = one_row();
    EXPECT_FALSE(read_pattern_file(one_more, Shape{}, rows, problem, warning));
    EXPECT_EQ(problem, "line 1000003: more than 1000000 patterns");
    EXPECT_EQ(rows.values, one_row().values);
}

// The shape that `text` names.
Shape shape_of(const std::string& text) {
    Shape shape;
    std::string problem;
    EXPECT_TRUE(parse_shape(text, shape, problem)) << text << ": " << problem;
    return shape;
}

std::vector<std::uint64_t> bits_of(const std::vector<double>& values) {
    std::vector<std::uint64_t> bits(values.size());
    for (std::size_t k = 0; k < values.size(); ++k) {
        std::memcpy(&bits[k], &values[k], sizeof(double));
    }
    return bits;
}

struct Taken {
    std::string shape;
    std::string text;
    std::vector<double> values;  // the patterns, each its inputs then its targets
    std::string warning;
};

// Reads each file for its shape and checks the patterns bit for bit.
void expect_taken(const Taken& c) {
    const Shape shape = shape_of(c.shape);
    std::stringbuf file(c.text);
    PatternSet rows;
    std::string problem;
    std::string warning = "left";
    ASSERT_TRUE(read_pattern_file(file, shape, rows, problem, warning)) << c.shape << ": " << c.text << problem;
    EXPECT_EQ(rows.input_count, input_count(shape)) << c.text;
    EXPECT_EQ(rows.output_count, output_count(shape)) << c.text;
    EXPECT_EQ(bits_of(rows.values), bits_of(c.values)) << c.shape << ": " << c.text;
    EXPECT_EQ(warning, c.warning) << c.text;
}

struct Refusal {
    std::string shape;
    std::string text;
    std::string problem;
};

// Reads each file for its shape, sees it refused with the problem given,
// and the patterns it was to fill left as they were.
void expect_refused(const Refusal& c) {
    std::stringbuf file(c.text);
    PatternSet rows = one_row();
    std::string problem;
    std::string warning = "left";
    EXPECT_FALSE(read_pattern_file(file, shape_of(c.shape), rows, problem, warning)) << c.shape << ": " << c.text;
    EXPECT_EQ(problem, c.problem) << c.shape << ": " << c.text;
    EXPECT_EQ(rows.values, one_row().values) << c.text;
    EXPECT_EQ(rows.input_count, 6) << c.text;
    EXPECT_EQ(warning, "") << c.text;
}

const std::string CANNOT = " lies outside 0 to 1, which a sigmoid output cannot reach";

TEST(PatternFile, PlainLinesAreReadForAnyShape) {
    const Taken cases[] = {
        // XOR: its first line, three numbers, is a pattern, not counts.
        {"2-3-1", "0 0 0\n0 1 1\n1 0 1\n1 1 0\n", {0, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1, 0}, ""},
        {"1-1", "0.1 0.30000000000000004\r\n-0 5e-324,\n", {0.1, 0.30000000000000004, -0.0, 5e-324}, ""},
        {"4-5-3", "# four in, three out\n1e-300 -2.5 1.7976931348623157e308 0.125, 0, 1, 0.5\n",
         {1e-300, -2.5, 1.7976931348623157e308, 0.125, 0, 1, 0.5}, ""},
        {"4-5-3", "1 2 3 4 0 0.5 1\n1 2 3 4 0.25 1 -0.5\n", {1, 2, 3, 4, 0, 0.5, 1, 1, 2, 3, 4, 0.25, 1, -0.5},
         "line 2, value 7: the target -0.5" + CANNOT},
    };
    for (const Taken& c : cases) {
        expect_taken(c);
    }
    const Refusal refused[] = {
        {"2-3-1", "0 0 0\n0 1\n",
         "line 2: 2 values, but the shape 2-3-1 needs 3, 2 inputs then 1 target (--shape chooses the shape)"},
        {"1-1", "0.5\n",
         "line 1: 1 value, but the shape 1-1 needs 2, 1 input then 1 target (--shape chooses the shape)"},
        {"4-5-3", "\n# nothing\n", "it holds no pattern; each line needs 4 inputs then 3 targets"},
        {"1-1", "", "it holds no pattern; each line needs 1 input then 1 target"},
    };
    for (const Refusal& c : refused) {
        expect_refused(c);
    }
}

TEST(PatternFile, AFirstLineOfColumnNamesIsSkipped) {
    const std::string long_name(5000, 'n');  // past the reader's first chunk of the file
    const Taken cases[] = {
        {"2-3-1", "x1,x2,target\n0,1,1\n1,0,1\n", {0, 1, 1, 1, 0, 1}, ""},
        // As spreadsheets export it: names in quotes, CRLF.
        {"2-3-1", "\"x1\",\"x2\",\"y\"\r\n0.5,0.25,1\r\n", {0.5, 0.25, 1}, ""},
        // A separator or a doubled quote inside quotes is part of the name.
        {"2-3-1", "\"a, b\";\"say \"\"hi\"\"\"; y\n1 2 0\n", {1, 2, 0}, ""},
        {"2-3-1", "\"\" \"x 2\"\t\"1\"\"\"\n1 2 0\n", {1, 2, 0}, ""},
        {"2-3-1", "input 1, input 2, target,\n1, 2, 0,\n", {1, 2, 0}, ""},
        {"2-3-1", "# exported\n\n  x\ty\tz  \n# data\n1 2 0\n", {1, 2, 0}, ""},
        // Names that begin with a number, or hold only part of one, are names.
        {"2-3-1", "1st,2nd,-\n3,4,0\n", {3, 4, 0}, ""},
        {"2-3-1", "e,1e,.5.\n3,4,0\n", {3, 4, 0}, ""},
        {"1-1", "Gr\xc3\xb6\xc3\x9f" "e;Ziel\n0.1,0.30000000000000004\n", {0.1, 0.30000000000000004}, ""},
        {"1-1", long_name + "," + long_name + "\n0 1\n", {0, 1}, ""},
        {"4-5-3", "a b c d p q r\n1 2 3 4 0.5 1 2\n", {1, 2, 3, 4, 0.5, 1, 2},
         "line 2, value 7: the target 2" + CANNOT},
        {"6-10-10-2", "i1,i2,i3,i4,i5,i6,t1,t2\n1,2,3,4,5,6,0,1\n", {1, 2, 3, 4, 5, 6, 0, 1}, ""},
    };
    for (const Taken& c : cases) {
        expect_taken(c);
    }
    const std::string needs_3 = ", but the shape 2-3-1 needs 3, 2 inputs then 1 target (--shape chooses the shape)";
    const Refusal refused[] = {
        {"2-3-1", "x1,x2\n0,1,1\n", "line 1: 2 column names" + needs_3},
        {"2-3-1", "# x then y\nx1 x2 x3 y\n0,1,1\n", "line 2: 4 column names" + needs_3},
        {"2-3-1", "\"x1\"\"y\" z\n", "line 1: 2 column names" + needs_3},  // x1"y and z
        {"1-1", "x\n0 1\n",
         "line 1: 1 column name, but the shape 1-1 needs 2, 1 input then 1 target (--shape chooses the shape)"},
        {"2-3-1", "x1,x2,y\n", "it holds no pattern; each line needs 2 inputs then 1 target"},
        {"2-3-1", "\"x1\";\"x2\";\"y\"\r\n\r\n", "it holds no pattern; each line needs 2 inputs then 1 target"},
        // A line that mixes names and numbers is a line of values.
        {"2-3-1", "x1,2,y\n0,1,1\n", "line 1, value 1: \"x1\" is not a number"},
        {"2-3-1", "1,x2,y\n0,1,1\n", "line 1, value 2: \"x2\" is not a number"},
        {"2-3-1", "\"x1\",\"2\",\"y\"\n", "line 1, value 1: \"\\x22x1\\x22\" is not a number"},
        {"2-3-1", "x1 1e999 y\n", "line 1, value 1: \"x1\" is not a number"},
        {"2-3-1", "x1,x2,0.5 y\n", "line 1, value 1: \"x1\" is not a number"},
        {"2-3-1", "\"x1\",\"x2\",\"1 y\"\n", "line 1, value 1: \"\\x22x1\\x22\" is not a number"},
        // nan and inf are values, never names: such a line keeps its fault.
        {"2-3-1", "nan,nan,nan\n", "line 1, value 1: \"nan\" is not a number"},
        {"2-3-1", "x,-Inf,y\n", "line 1, value 1: \"x\" is not a number"},
        {"1-1", "x,INFINITY\n", "line 1, value 1: \"x\" is not a number"},
        // Only the first line may name the columns.
        {"2-3-1", "x,y,z\na,b,c\n", "line 2, value 1: \"a\" is not a number"},
        {"2-3-1", "0 1 1\nx,y,z\n", "line 2, value 1: \"x\" is not a number"},
        // Not a line of names: a quote left open or inside a name, an empty
        // name, a control character.
        {"2-3-1", "\"x1,x2,y\n", "line 1, value 1: \"\\x22x1\" is not a number"},
        {"2-3-1", "x\"1,x2,y\n", "line 1, value 1: \"x\\x221\" is not a number"},
        {"2-3-1", "\"x1\"y,x2,z\n", "line 1, value 1: \"\\x22x1\\x22y\" is not a number"},
        {"2-3-1", "x,,y,z\n", "line 1, value 1: \"x\" is not a number"},
        {"2-3-1", ",x,y\n", "line 1, value 1: a comma stands where a value should be"},
        {"2-3-1", "x\x01,y,z\n", "line 1, value 1: \"x\\x01\" is not a number"},
        {"2-3-1", "x,y,z\r0 1 1\n", "line 1: a carriage return must be followed by a line feed"},
    };
    for (const Refusal& c : refused) {
        expect_refused(c);
    }
}

TEST(PatternFile, FannPairsOfLinesAreRead) {
    std::string wide = "1 1000 1\n";  // a line of inputs past the reader's first chunk
    std::vector<double> wide_values;
    for (int k = 0; k < 1000; ++k) {
        wide += "0.125 ";
        wide_values.push_back(0.125);
    }
    wide += "\n0.75\n";
    wide_values.push_back(0.75);
    std::string thousand;  // a line of 1000 values
    for (int k = 0; k < 1000; ++k) {
        thousand += "0.5 ";
    }
    thousand += "\n";
    const Taken cases[] = {
        {"2-3-1", "4 2 1\n0 0\n0\n0 1\n1\n1 0\n1\n1 1\n0\n", {0, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1, 0}, ""},
        {"4-5-3", "2 4 3\r\n0.1 0.2 0.3 0.4\r\n1 0 0.5\r\n-1e-300 -0 1.7976931348623157e308 4\r\n0 1 0\r\n",
         {0.1, 0.2, 0.3, 0.4, 1, 0, 0.5, -1e-300, -0.0, 1.7976931348623157e308, 4, 0, 1, 0}, ""},
        {"1-1", "1 1 1\n0.30000000000000004\n5e-324", {0.30000000000000004, 5e-324}, ""},
        // Blank lines and comments anywhere, leading zeros, blanks around.
        {"2-3-1", "# xor, half of it\n\n  002\t2 01 \n\n0 0\n# its output\n0\n1,1,\n  0\n\n", {0, 0, 0, 1, 1, 0}, ""},
        {"1000-1", wide, wide_values, ""},
        // A target outside 0 to 1 is named by its place on its line of outputs.
        {"2-3-2", "2 2 2\n0 0\n0.5 1.5\n1 1\n-1 0\n", {0, 0, 0.5, 1.5, 1, 1, -1, 0},
         "line 3, value 2: the target 1.5" + CANNOT + " (the first of 2 such targets)"},
        {"2-3-1", "1 2 1\n9 -9\n# over\n\n2\n", {9, -9, 2}, "line 5, value 1: the target 2" + CANNOT},
    };
    for (const Taken& c : cases) {
        expect_taken(c);
    }
    const Refusal refused[] = {
        {"4-5-3", "4 2 1\n0 0\n0\n",
         "line 1 states 4 pairs of 2 inputs and 1 output, but the shape 4-5-3 needs 4 inputs and 3 outputs "
         "(--shape chooses the shape)"},
        {"2-3-2", "# pairs\n1 2 1\n0 0\n0\n",
         "line 2 states 1 pair of 2 inputs and 1 output, but the shape 2-3-2 needs 2 inputs and 2 outputs "
         "(--shape chooses the shape)"},
        // Counts that do not fit a net of three columns, where the line is a
        // plain pattern of it: read as plain, and refused where the next line
        // is no pattern, with the counts the first line seemed to state.
        {"2-3-1", "# pairs\n1 2 2\n0 0\n0 0\n",
         "line 3: 2 values, but the shape 2-3-1 needs 3, 2 inputs then 1 target (--shape chooses the shape); line "
         "2, taken for a pattern, reads as the counts that begin FANN's pairs: 1 pair of 2 inputs and 2 outputs, "
         "but the shape 2-3-1 needs 2 inputs and 1 output"},
        {"2-3-1", "4 5 1\n1 2 3 4 5\n1\n",
         "line 2: 5 values, but the shape 2-3-1 needs 3, 2 inputs then 1 target (--shape chooses the shape); line "
         "1, taken for a pattern, reads as the counts that begin FANN's pairs: 4 pairs of 5 inputs and 1 output, "
         "but the shape 2-3-1 needs 2 inputs and 1 output"},
        {"2-3-1", "2 3 2\n0 1 1\n0 x 1\n",
         "line 3, value 2: \"x\" is not a number; line 1, taken for a pattern, reads as the counts that begin "
         "FANN's pairs: 2 pairs of 3 inputs and 2 outputs, but the shape 2-3-1 needs 2 inputs and 1 output "
         "(--shape chooses the shape)"},
        // No line of that many inputs follows: only the fault is told.
        {"2-3-1", "4 5 1\n1 2 x\n", "line 2, value 3: \"x\" is not a number"},
        {"1-1", "0003 1 0000099999999999999999999999\n0\n",
         "line 1 states 3 pairs of 1 input and 99999999999999999999999 outputs, but the shape 1-1 needs 1 input "
         "and 1 output (--shape chooses the shape)"},
        {"1-1", "1000001 1 1\n0\n0\n", "line 1: 1000001 pairs, more than 1000000 patterns"},
        {"1-1", "99999999999999999999 1 1\n0\n0\n", "line 1: 99999999999999999999 pairs, more than 1000000 patterns"},
        // Wide patterns are held to 512 MB of values (2^26): 33554 of 2000 values.
        {"1000-1000", "33555 1000 1000\n" + thousand + thousand,
         "line 1: 33555 pairs, more than 33554 patterns of 2000 values; a file holds at most 512 MB of values"},
        // Too few lines: where the file ends and what it lacks.
        {"2-3-1", "3 2 1\n0 0\n0\n1 1\n0\n",
         "the file ends after line 5, before the inputs of pair 3 of the 3 pairs that line 1 states"},
        {"2-3-1", "2 2 1\n0 0\n0\n1 1\n",
         "the file ends after line 4, before the outputs of pair 2 of the 2 pairs that line 1 states"},
        {"2-3-1", "2 2 1\r\n0 0\r\n0\r\n1 1",
         "the file ends after line 4, before the outputs of pair 2 of the 2 pairs that line 1 states"},
        {"2-3-1", "2 2 1\n0 0\n0\n\n\n",
         "the file ends after line 5, before the inputs of pair 2 of the 2 pairs that line 1 states"},
        {"2-3-1", "2 2 1\n0 0\n0\n# the end",
         "the file ends after line 4, before the inputs of pair 2 of the 2 pairs that line 1 states"},
        {"2-3-1", "1 2 1\n0 0\n  ",
         "the file ends after line 3, before the outputs of pair 1 of the 1 pair that line 1 states"},
        // More lines than stated: the first extra one.
        {"2-3-1", "1 2 1\n0 0\n0\n\n# more\n1 1\n1\n", "line 6: the file goes on past the 1 pair that line 1 states"},
        {"2-3-1", "2 2 1\n0 0\n0\n1 1\n1\n0 1\n", "line 6: the file goes on past the 2 pairs that line 1 states"},
        // A line of the wrong length, and values as on a plain line.
        {"2-3-1", "2 2 1\n0 0\n0\n1 1 1\n0\n", "line 4: 3 values, but the input line of pair 2 needs 2"},
        {"2-3-1", "2 2 1\n0 0\n0 1\n", "line 3: 2 values, but the output line of pair 1 needs 1"},
        {"4-5-3", "1 4 3\n1 2 3 4\n\n0,5 0,25 1\n",
         "line 4: 5 values, but the output line of pair 1 needs 3; the decimal separator is a point"},
        {"2-3-1", "2 2 1\n0 0\nabc\n", "line 3, value 1: \"abc\" is not a number"},
        {"2-3-1", "1 2 1\n0 0\nnan\n", "line 3, value 1: \"nan\" is not a number"},
        {"2-3-1", "1 2 1\n0 1e999\n0\n", "line 2, value 2: \"1e999\" is too large or too small for a double"},
        {"2-3-1", "1 2 1\n0 0\r0\n", "line 2: a carriage return must be followed by a line feed"},
        {"2-3-1", "1 2 1\r\n0 0\r\n0\r1\n", "line 3: a carriage return must be followed by a line feed"},
        // The counts do not fit the net but the line is a plain pattern of
        // it, and the next line holds three values, as many as the inputs
        // stated: a plain file, its third line short.
        {"2-3-1", "1 3 1\n0 1 1\n1\n",
         "line 3: 1 value, but the shape 2-3-1 needs 3, 2 inputs then 1 target (--shape chooses the shape); line "
         "1, taken for a pattern, reads as the counts that begin FANN's pairs: 1 pair of 3 inputs and 1 output, "
         "but the shape 2-3-1 needs 2 inputs and 1 output"},
    };
    for (const Refusal& c : refused) {
        expect_refused(c);
    }
}

TEST(PatternFile, LinesThatOnlyLookLikeCountsArePlain) {
    const Taken cases[] = {
        // The next line does not hold the inputs stated (2), or there is none.
        {"2-3-1", "4 2 1\n0 1 1\n", {4, 2, 1, 0, 1, 1}, ""},
        {"2-3-1", "4 2 1\n\n# next\n0 1 0.5\n", {4, 2, 1, 0, 1, 0.5}, ""},
        {"2-3-1", "4 2 1\n", {4, 2, 1}, ""},
        {"2-1", "1 1 1\n5 5 5\n", {1, 1, 1, 5, 5, 5}, "line 2, value 3: the target 5" + CANNOT},
        // The next line holds the inputs stated (3), but the counts do not
        // fit the net, whose pattern the line is.
        {"2-3-1", "1 3 1\n0 1 1\n", {1, 3, 1, 0, 1, 1}, ""},
        {"1-2", "2 3 1\n1 1 0\n0 0 1\n", {2, 3, 1, 1, 1, 0, 0, 0, 1}, "line 1, value 2: the target 3" + CANNOT},
        // Four whole numbers: a plain pattern.
        {"3-1", "1 3 1 1\n0 0 0 1\n", {1, 3, 1, 1, 0, 0, 0, 1}, ""},
    };
    for (const Taken& c : cases) {
        expect_taken(c);
    }
    const auto count = [](int line, int values, const char* shape, int width) {
        return "line " + std::to_string(line) + ": " + std::to_string(values) + (values == 1 ? " value" : " values") +
               ", but the shape " + shape + " needs " + std::to_string(width) + ", " + std::to_string(width - 1) +
               (width == 2 ? " input" : " inputs") + " then 1 target (--shape chooses the shape)";
    };
    // Past the look ahead of 1 MiB the file is taken to be plain.
    const std::string far(std::size_t{1} << 20, ' ');
    const Refusal refused[] = {
        // Not three whole numbers of 1 or more.
        {"2-3-1", "0 0 0\n0 0\n", count(2, 2, "2-3-1", 3)},
        {"2-3-1", "0 2 1\n0 0\n", count(2, 2, "2-3-1", 3)},
        {"2-3-1", "1 2 0\n0 0\n", count(2, 2, "2-3-1", 3)},
        {"2-3-1", "1 2 00\n0 0\n", count(2, 2, "2-3-1", 3)},
        {"2-3-1", "2 0 1\n\n0 0 1\n1\n", count(4, 1, "2-3-1", 3)},
        {"2-3-1", "2 1 1.0\n1\n", count(2, 1, "2-3-1", 3)},
        {"2-3-1", "2 1 +1\n1\n", count(2, 1, "2-3-1", 3)},
        {"2-3-1", "-2 1 1\n1\n", count(2, 1, "2-3-1", 3)},
        {"2-3-1", "2 1e0 1\n1\n", count(2, 1, "2-3-1", 3)},
        {"2-3-1", "2,1,1\n1\n", count(2, 1, "2-3-1", 3)},
        {"2-3-1", "2 1 1 1\n1\n", count(1, 4, "2-3-1", 3)},
        // Four whole numbers are a pattern of a net of four columns, even
        // where the first three would state counts that fit it.
        {"3-1", "1 3 1 1\n0 0 0\n1\n", count(2, 3, "3-1", 4)},
        {"2-2", "1 2 2 1\n0 0\n1 1\n",
         "line 2: 2 values, but the shape 2-2 needs 4, 2 inputs then 2 targets (--shape chooses the shape)"},
        // Counts, but the next line does not hold the inputs stated.
        {"2-3-1", "4 2 1\n0 0 0\n0\n", count(3, 1, "2-3-1", 3)},
        {"2-3-1", "4 2 1\n0\n0\n", count(2, 1, "2-3-1", 3)},
        {"1-1", "1 1 1\n0" + far + "\n1\n", count(1, 3, "1-1", 2)},
        {"1-1", std::string(far.size(), 'a') + ",b\n0 1\n",
         "line 1, value 1: \"" + std::string(40, 'a') + "...\" is not a number"},
    };
    for (const Refusal& c : refused) {
        expect_refused(c);
    }
}

// A carriage return ends a line only before a line feed: one at the start
// of a line, alone or after blanks, is refused on that line in every form;
// inside a comment it is part of the comment, which runs to its line feed.
TEST(PatternFile, ABareCarriageReturnWhereALineStartsIsRefused) {
    const Taken cases[] = {
        {"2-3-1", "\r\n  \r\n0 0 0\r\n", {0, 0, 0}, ""},
        {"2-3-1", "# a\r0 0 0\n0 1 1\n", {0, 1, 1}, ""},
        {"2-3-1", "1 2 1\n# a\r0 0 0\n0 0\n1\n", {0, 0, 1}, ""},
        {"2-3-1", "1 2 1\r\n\r\n \t\r\n0 0\r\n1\r\n", {0, 0, 1}, ""},
    };
    for (const Taken& c : cases) {
        expect_taken(c);
    }
    const auto at = [](int line) {
        return "line " + std::to_string(line) + ": a carriage return must be followed by a line feed";
    };
    const Refusal refused[] = {
        {"2-3-1", "\r0 0 0\n", at(1)},
        {"2-3-1", " \t\r0 0 0\n", at(1)},
        {"2-3-1", "\r\r\n0 0 0\n", at(1)},
        {"2-3-1", "\r", at(1)},
        {"2-3-1", "0 0 0\n\r0 1 1\n", at(2)},
        {"2-3-1", "0 0 0\r\n\r", at(2)},
        {"2-3-1", "# a\r\n\r\n \r# b\n", at(3)},
        {"2-3-1", "x,y,z\n\r0 1 1\n", at(2)},
        // In a file of pairs: before a line of inputs, of outputs, and past the pairs.
        {"2-3-1", "2 2 1\n0 0\n0\n\r1 1\n1\n", at(4)},
        {"2-3-1", "1 2 1\n0 0\n\r0\n", at(3)},
        {"2-3-1", "1 2 1\n0 0\n0\n\r", at(4)},
    };
    for (const Refusal& c : refused) {
        expect_refused(c);
    }
}

}  // namespace
