// Reading a file of patterns: the reminder of the decimal point where a
// decimal comma is the likely fault, and the warning of targets that a
// sigmoid output cannot reach.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/pattern_file.h"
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

}  // namespace
