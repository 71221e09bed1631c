// Standard input as a stream buffer. It ends at the end of the input and when
// a signal that ends the dialogue is caught while it waits; a read error
// throws std::runtime_error, saying what went wrong.
#pragma once

#include <streambuf>

class StandardInput : public std::streambuf {
public:
    StandardInput() { setg(buffer_, buffer_, buffer_); }
protected:
    int_type underflow() override;

private:
    char buffer_[4096];
};
