#include "formats/rewind_input.h"

RewindInput::int_type RewindInput::underflow() {
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    // Everything held is taken here: it is kept only since a mark.
    const std::size_t kept = holding_ ? held_.size() : 0;
    held_.resize(kept + CHUNK);
    const std::streamsize got = source_.sgetn(&held_[kept], static_cast<std::streamsize>(CHUNK));
    held_.resize(kept + static_cast<std::size_t>(got));
    setg(&held_[0], &held_[0] + kept, &held_[0] + held_.size());
    return got == 0 ? traits_type::eof() : traits_type::to_int_type(*gptr());
}
