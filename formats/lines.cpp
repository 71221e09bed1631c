#include "formats/lines.h"

#include <string>

bool ends_line(int c) { return c == '\n' || c == '\r' || c == END_OF_INPUT; }

std::string at_line(long long line) { return "line " + std::to_string(line); }

std::string at_value(long long line, int value) { return at_line(line) + ", value " + std::to_string(value) + ": "; }

int LineReader::head() {
    const int c = in_.sgetc();
    return c == '\r' && in_.snextc() == '\n' ? '\n' : c;
}

LineReader::End LineReader::take_line_end() {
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

void LineReader::skip_line() {
    int c = in_.sgetc();
    while (c != '\n' && c != END_OF_INPUT) {
        c = in_.snextc();
    }
    if (c == '\n') {
        in_.sbumpc();
        ++number_;
    }
}

std::string LineReader::bare_carriage_return() const {
    return at_line() + ": a carriage return must be followed by a line feed";
}
