// The reader of lines that both loaders share: what each call takes from the
// input, which line it is then on, and the words of its messages.
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "formats/lines.h"

namespace {

struct LineEndCase {
    const char* input;
    LineReader::End end;
    long long line;  // the line the reader is on afterwards
    int head;        // the character then at the head of the input
};

TEST(Lines, ALineEndIsLfOrCrlfAndABareCarriageReturnIsNone) {
    const LineEndCase cases[] = {
        {"\nX", LineReader::End::taken, 2, 'X'},
        {"\r\nX", LineReader::End::taken, 2, 'X'},
        {"\rX", LineReader::End::bare_carriage_return, 1, 'X'},
        {"\r", LineReader::End::bare_carriage_return, 1, END_OF_INPUT},
        {"\r\r\n", LineReader::End::bare_carriage_return, 1, '\r'},
        {"X\n", LineReader::End::none, 1, 'X'},
        {"", LineReader::End::none, 1, END_OF_INPUT},
    };
    for (const LineEndCase& c : cases) {
        std::stringbuf in(c.input);
        LineReader lines(in);
        EXPECT_EQ(lines.take_line_end(), c.end) << testing::PrintToString(c.input);
        EXPECT_EQ(lines.number(), c.line) << testing::PrintToString(c.input);
        EXPECT_EQ(lines.peek(), c.head) << testing::PrintToString(c.input);
    }
}

// Calling head() drops a carriage return from the buffer whether or not a line feed follows; only
// the returned character tells the two apart. The line feed of a CRLF stays in the buffer, so the
// line number is still 1.
TEST(Lines, TheHeadSeesCrlfAsOneLineFeed) {
    const struct {
        const char* input;
        int head;
        int left;  // at the head of the buffer afterwards
    } cases[] = {{"\r\nX", '\n', '\n'}, {"\rX", '\r', 'X'}, {"\nX", '\n', '\n'}, {"AB", 'A', 'A'}, {"", END_OF_INPUT, END_OF_INPUT}};
    for (const auto& c : cases) {
        std::stringbuf in(c.input);
        LineReader lines(in);
        EXPECT_EQ(lines.head(), c.head) << testing::PrintToString(c.input);
        EXPECT_EQ(lines.peek(), c.left) << testing::PrintToString(c.input);
        EXPECT_EQ(lines.number(), 1) << testing::PrintToString(c.input);
    }
}

TEST(Lines, SkippingALineTakesItsLineFeedAndPassesCarriageReturns) {
    std::stringbuf in("# a\rb\r\nnext\n\nlast");
    LineReader lines(in);
    // Takes "# a\rb\r\n" whole: the carriage return after the a does not end the line, so the
    // count rises by one only.
    lines.skip_line();
    EXPECT_EQ(lines.number(), 2);
    EXPECT_EQ(lines.peek(), 'n');
    // These two take "next" and the empty line after it, which counts as a line of its own: 2
    // becomes 4.
    lines.skip_line();
    lines.skip_line();
    EXPECT_EQ(lines.number(), 4);
    lines.skip_line();  // the last line has no line end: not counted
    EXPECT_EQ(lines.number(), 4);
    EXPECT_EQ(lines.peek(), END_OF_INPUT);
}

TEST(Lines, TheRestOfALineStopsAtItsEnd) {
    // The third input has a bare carriage return, which stops take_rest() although skip_line()
    // would pass it. The character that stops it is left in the buffer, as the peek below shows.
    for (const char* input : {"a.b\r\nc", "a.b\nc", "a.b\rc", "a.b"}) {
        std::stringbuf in(input);
        LineReader lines(in);
        std::string seen;
        lines.take_rest([&seen](int c) { seen.push_back(static_cast<char>(c)); });
        EXPECT_EQ(seen, "a.b") << testing::PrintToString(input);
        EXPECT_TRUE(ends_line(lines.peek())) << testing::PrintToString(input);
    }
}

TEST(Lines, MessagesNameTheLineAndTheValue) {
    EXPECT_EQ(at_line(12), "line 12");
    EXPECT_EQ(at_value(3, 7), "line 3, value 7: ");
    // A line number past the 32-bit range must print in full.
    EXPECT_EQ(at_line(5000000000LL), "line 5000000000");
    std::stringbuf in("\n\r\n\rX");
    LineReader lines(in);
    EXPECT_EQ(lines.take_line_end(), LineReader::End::taken);
    EXPECT_EQ(lines.take_line_end(), LineReader::End::taken);
    EXPECT_EQ(lines.at_line(), "line 3");
    EXPECT_EQ(lines.at_value(2), "line 3, value 2: ");
    EXPECT_EQ(lines.take_line_end(), LineReader::End::bare_carriage_return);
    EXPECT_EQ(lines.bare_carriage_return(), "line 3: a carriage return must be followed by a line feed");
}

TEST(Lines, OnlyLineFeedCarriageReturnAndTheEndEndALine) {
    // Runs over -1 and each byte value as an unsigned number, so that a byte of 255 is not
    // mistaken for the end of input.
    for (int c = -1; c < 256; ++c) {
        EXPECT_EQ(ends_line(c), c == '\n' || c == '\r' || c == END_OF_INPUT) << c;
    }
}

}  // namespace
