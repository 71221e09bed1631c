// The program's whole life: start-up, the question-and-answer loop and the
// save at exit, on any streams and with any seed.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

struct ProgramStart {
    std::uint32_t seed = 1;  // of the random starting weights
    bool loaded = false;     // the weights are in place already: no random ones
    bool report = false;     // a line on the error stream after each training run
};

// Seeds the generator and initialises the weights (unless they were
// loaded), checks that the weights can be saved, and holds the dialogue on `in` and `out` until the exit answer or
// the end of the input; then saves the weights to "result.txt" in the
// working directory. The dialogue also ends when the input cannot be read or
// the output cannot be written. Messages go to `err`. Returns the exit
// status: 0, or 1 when the weights could not be saved or the input or output
// failed.
int run_program(std::istream& in, std::ostream& out, std::ostream& err, const ProgramStart& start);
