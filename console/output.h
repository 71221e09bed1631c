// Standard output and standard error as stream buffers of the program's own,
// so that a write that waits (a full pipe nobody reads, a stalled terminal)
// ends as soon as a signal that ends the program is caught.
#pragma once

#include <streambuf>

#include "platform/output.h"

// After such a signal, standard output takes nothing more, and standard
// error only what it can take without waiting (the one closing line). A
// write that fails makes the stream fail.
class StandardOutput : public std::streambuf {
public:
    explicit StandardOutput(StandardStream stream) : stream_(stream) { setp(buffer_, buffer_ + sizeof buffer_); }
    ~StandardOutput() override { drain(); }
    StandardOutput(const StandardOutput&) = delete;
    StandardOutput& operator=(const StandardOutput&) = delete;

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    // Writes out the buffer; false if it could not all be written.
    bool drain();

    StandardStream stream_;
    // Room for about a thousand report lines, so that many short runs take
    // few writes.
    char buffer_[1 << 16];
};

// Puts std::cout and std::cerr on such buffers, for the rest of the run.
// Standard error is then written at each std::endl or flush, a message
// whole, rather than at each <<.
void use_own_standard_output();
