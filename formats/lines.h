// The lines of a file being loaded: a cursor over a stream buffer that takes
// what ends a line, LF or CRLF, counts the lines, and names the place of a
// fault in the words every loader's messages use ("line 3, value 2: ...").
// It reads nothing ahead of the buffer's own position, so a loader reads its
// values straight from the same buffer between the reader's calls. The calls
// made at every value are defined here, so that they inline into the loaders.
#pragma once

#include <streambuf>
#include <string>

// What the buffer gives at the end of the input.
constexpr int END_OF_INPUT = std::char_traits<char>::eof();

// Whether `c` ends what a line holds: a line feed, a carriage return (before
// a line feed or not), or the end of the input.
inline bool ends_line(int c) { return c == '\n' || c == '\r' || c == END_OF_INPUT; }

// "line N", the start of a message about the whole line N.
std::string at_line(long long line);

// "line N, value K: ", the start of a message about the K-th value there.
std::string at_value(long long line, int value);

class LineReader {
public:
    explicit LineReader(std::streambuf& in) : in_(in) {}

    // The buffer, for reading the values between line ends.
    std::streambuf& buffer() { return in_; }

    // The line the input is on, from 1: one more than the line ends taken.
    long long number() const { return number_; }

    // The character at the head of the input, not taken.
    int peek() { return in_.sgetc(); }

    // The character at the head of the input, with a CRLF line end seen as
    // one line feed: '\r' only for a carriage return that no line feed
    // follows. A carriage return is taken to see what follows it, so this is
    // called only where a carriage return ends the read in any case.
    int head() {
        const int c = in_.sgetc();
        return c == '\r' && in_.snextc() == '\n' ? '\n' : c;
    }

    enum class End { taken, bare_carriage_return, none };

    // Takes the line end at the head of the input, LF or CRLF, and counts the
    // line: taken. bare_carriage_return, the carriage return taken and the
    // line not counted, when no line feed follows it; none, nothing taken,
    // when the head is no line end (the end of the input among them).
    End take_line_end() {
        int c = in_.sgetc();
        if (c == '\r') {
            c = in_.snextc();
            if (c != '\n') {
                return End::bare_carriage_return;
            }
        }
        if (c != '\n') {
            return End::none;
        }
        in_.sbumpc();
        ++number_;
        return End::taken;
    }

    // take_line_end() for the readers: false, with `problem` set, for a
    // carriage return without its line feed; otherwise true, and `taken`
    // says whether a line end was there.
    bool take_line_end(bool& taken, std::string& problem) {
        const End end = take_line_end();
        taken = end == End::taken;
        if (end == End::bare_carriage_return) {
            problem = bare_carriage_return();
            return false;
        }
        return true;
    }

    // Takes the rest of the line, its line feed included, and counts it; a
    // carriage return on the way is taken as any other character.
    void skip_line();

    // Hands each character left on the line to `see`, in order, taking them,
    // as far as the line's end, which it leaves.
    template <typename See>
    void take_rest(See see) {
        for (int c = in_.sgetc(); !ends_line(c); c = in_.snextc()) {
            see(c);
        }
    }

    // at_line and at_value for the line the input is on.
    std::string at_line() const { return ::at_line(number_); }
    std::string at_value(int value) const { return ::at_value(number_, value); }

    // The message for a carriage return without its line feed on this line.
    std::string bare_carriage_return() const;

private:
    std::streambuf& in_;
    long long number_ = 1;
};
