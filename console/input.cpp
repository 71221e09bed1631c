#include "console/input.h"

#include <system_error>

#include "console/signals.h"

StandardInput::int_type StandardInput::underflow() {
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    std::size_t count = 0;
    int error = 0;
    switch (read_standard_input(buffer_, sizeof buffer_, count, error)) {
    case ReadResult::data:
        break;
    case ReadResult::failed:
        throw std::system_error(error, std::generic_category());
    case ReadResult::end:
    case ReadResult::interrupted:
        return traits_type::eof();
    }
    setg(buffer_, buffer_, buffer_ + count);
    return traits_type::to_int_type(*gptr());
}
