// The question-and-answer loop with the person at the console.
#pragma once

#include <ostream>
#include <streambuf>

#include "console/program.h"

// Asks, round after round, whether to exit, for a figure, whose outputs it
// prints, and whether to go on learning, which trains one run at the head of
// the next round. Returns at the exit answer 1, at the end of the input,
// when the output cannot be written, or when a signal that ends the dialogue
// has been caught. Unreadable figure values are reported on `err`; a read
// error throws std::runtime_error.
void hold_dialogue(std::streambuf& in, std::ostream& out, std::ostream& err, ConsoleRuns& console);
