// Writing standard output and standard error: a write that waits for a full
// pipe or a stalled terminal is cut short by a signal (see signals.h).
#pragma once

#include <cstddef>
#include <string>

enum class StandardStream { output, error };
enum class WriteResult { written, failed, interrupted };

// Writes the first bytes of `data` (at least one, of `size` > 0), waiting as
// long as the stream cannot take them: `count` gets how many. `interrupted`
// as soon as a signal has been caught, before or while waiting; `failed` with
// what went wrong in `reason`. '\n' is the system's line end.
WriteResult write_standard(StandardStream stream, const char* data, std::size_t size, std::size_t& count,
                           std::string& reason);

// Writes what the stream takes at once, without waiting; returns how many
// bytes of `data` were written (0 on any failure).
std::size_t write_standard_now(StandardStream stream, const char* data, std::size_t size);
