/*
 * Passes buffered characters to a standard stream piece by piece, looking for a caught signal
 * before each piece. Once use_own_standard_output has installed the buffers, a full one arrives
 * through overflow and a flush through sync; both rest on drain, whose false result makes the
 * stream fail.
 */
#include "console/output.h"

#include <iostream>
#include <string>

#include "platform/signals.h"

bool StandardOutput::drain() {
    const char* next = pbase();
    const char* const end = pptr();
    bool whole = true;
    while (next < end) {
        const std::size_t left = static_cast<std::size_t>(end - next);
        std::size_t count = 0;
        std::string reason;
        if (let_in_signal() != Caught::nothing ||
            write_standard(stream_, next, left, count, reason) == WriteResult::interrupted) {
            // Nothing more to the output; the error stream's closing line
            // only as far as it goes without waiting.
            if (stream_ == StandardStream::error) {
                // Starting at 1 only lets the loop begin; a write that takes nothing ends it.
                for (std::size_t now = 1; next < end && now > 0; next += now) {
                    now = write_standard_now(stream_, next, static_cast<std::size_t>(end - next));
                }
            }
            // Counted as success on standard error even if characters were dropped, so that the
            // stream stays good for the closing line.
            whole = stream_ == StandardStream::error;
            break;
        }
        if (count == 0) {
            whole = false;  // a failed write
            break;
        }
        next += count;
    }
    // Done on failure too: what was not written is dropped rather than sent twice.
    setp(buffer_, buffer_ + sizeof buffer_);
    return whole;
}

StandardOutput::int_type StandardOutput::overflow(int_type c) {
    if (!drain()) {
        return traits_type::eof();
    }
    // The buffer is empty after a drain, so the character fits.
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int StandardOutput::sync() { return drain() ? 0 : -1; }

void use_own_standard_output() {
    // Never destroyed: the streams flush them at the program's very end.
    static StandardOutput* const output = new StandardOutput(StandardStream::output);
    static StandardOutput* const error = new StandardOutput(StandardStream::error);
    std::cout.rdbuf(output);
    std::cerr.rdbuf(error);
    std::cerr.unsetf(std::ios::unitbuf);
}
