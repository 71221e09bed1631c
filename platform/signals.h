// The signals (on Windows, the console's events) that end a dialogue early,
// and the one read that waits for standard input, which such a signal must
// be able to cut short.
#pragma once

#include <cstddef>
#include <string>

enum class Caught { nothing, hang_up, termination, interrupt };

// From here on: a broken output pipe makes writes fail instead of ending the
// program; a hang-up, termination or interrupt is only noted, and acted on
// by the dialogue at its next read or at the end of a training run.
void catch_signals();

// The first such signal caught since catch_signals(), or nothing.
Caught caught_signal();

// The exit status of a program ended by that signal: 128 plus its number.
int status_after(Caught signal);

enum class ReadResult { data, end, failed, interrupted };

// Waits for standard input and reads up to `size` bytes into `buffer`:
// `count` gets how many. `interrupted` as soon as a signal has been caught,
// `failed` with what went wrong in `reason`.
ReadResult read_standard_input(char* buffer, std::size_t size, std::size_t& count, std::string& reason);
