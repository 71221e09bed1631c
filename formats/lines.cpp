/*
 * Words the place of a fault for messages, and skips a line's rest while keeping the count in
 * step.
 */
#include "formats/lines.h"

#include <string>

std::string at_line(long long line) { return "line " + std::to_string(line); }

std::string at_value(long long line, int value) { return at_line(line) + ", value " + std::to_string(value) + ": "; }

void LineReader::skip_line() {
    int c = in_.sgetc();
    while (c != '\n' && c != END_OF_INPUT) {
        c = in_.snextc();
    }
    // The end of the input also stops the loop; then nothing is taken and the number stays.
    if (c == '\n') {
        in_.sbumpc();
        ++number_;
    }
}

std::string LineReader::bare_carriage_return() const {
    return at_line() + ": a carriage return must be followed by a line feed";
}
