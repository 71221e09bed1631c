// Input that can be read ahead and then given again from a marked place: a
// reader that must see a file's first lines before it knows their form reads
// them, rewinds, and reads them again in that form, from a file or a pipe
// alike. It holds what was read since the mark, otherwise one chunk.
#pragma once

#include <cstddef>
#include <streambuf>
#include <string>

class RewindInput : public std::streambuf {
public:
    explicit RewindInput(std::streambuf& source) : source_(source) {}

    // Marks the head of the input as the place rewind returns to; all that
    // is read from here on is held until then.
    void mark() {
        mark_ = static_cast<std::size_t>(gptr() - eback());
        holding_ = true;
    }

    // How many characters have been taken since the mark.
    std::size_t taken_since_mark() const { return static_cast<std::size_t>(gptr() - eback()) - mark_; }

    // Gives again all that was taken since the mark, then the rest.
    void rewind() {
        setg(eback(), eback() + mark_, egptr());
        holding_ = false;
    }

protected:
    int_type underflow() override;

private:
    static constexpr std::size_t CHUNK = 4096;

    std::streambuf& source_;
    std::string held_;
    std::size_t mark_ = 0;  // where the mark is in held_
    bool holding_ = false;
};
