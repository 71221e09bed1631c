// Reading standard input as the dialogue needs it: a wait that a signal
// (see signals.h) cuts short.
#pragma once

#include <cstddef>
#include <string>

enum class ReadResult { data, end, failed, interrupted };

// Waits for standard input and reads up to `size` bytes into `buffer`:
// `count` gets how many. `interrupted` as soon as a signal has been caught,
// also when input was ready; `failed` with what went wrong in `reason`.
ReadResult read_standard_input(char* buffer, std::size_t size, std::size_t& count, std::string& reason);
