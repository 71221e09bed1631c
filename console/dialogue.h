// The program's whole life: start-up, the question-and-answer loop and the
// save at exit, on any streams and with any seed.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

// Seeds the generator, checks that the weights can be saved, initialises the
// weights and holds the dialogue on `in` and `out` until the exit answer or
// the end of the input; then saves the weights to "result.txt" in the
// working directory. The dialogue also ends when the input cannot be read or
// the output cannot be written. Messages go to `err`. Returns the exit
// status: 0, or 1 when the weights could not be saved or the input or output
// failed.
int run_program(std::istream& in, std::ostream& out, std::ostream& err, std::uint32_t seed);
