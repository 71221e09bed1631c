/*
 * Refills an exhausted input buffer with one platform read, whose outcome becomes a character, an
 * end of file or an exception.
 */
#include "console/input.h"

#include <stdexcept>
#include <string>

#include "platform/input.h"

StandardInput::int_type StandardInput::underflow() {
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    std::size_t count = 0;
    std::string reason;
    switch (read_standard_input(buffer_, sizeof buffer_, count, reason)) {
    case ReadResult::data:
        break;
    case ReadResult::failed:
        throw std::runtime_error(reason);
    case ReadResult::end:
    case ReadResult::interrupted:
        // The get area stays empty, so a later read asks the platform again.
        return traits_type::eof();
    }
    setg(buffer_, buffer_, buffer_ + count);
    // The conversion makes a byte 0xff 255, distinct from end of file.
    return traits_type::to_int_type(*gptr());
}
