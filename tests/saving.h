// Saving the weights through the whole program, in the process of the test.
#pragma once

#include <sstream>
#include <string>

#include "console/program.h"
#include "formats/weight_file.h"
#include "network/net.h"
#include "support.h"

// The file the seed-1 network saves when the dialogue ends at once.
inline std::string seed_one_file() {
    Network net = make_network(Shape{});
    seed_random(1U);
    init_weights(net);
    std::ostringstream file;
    write_fixed_weight_file(file, net);
    return file.str();
}

class Saving : public ScratchDirectory {
protected:
    static int run(const std::string& input, std::string& err) {
        std::istringstream in(input);
        std::ostringstream out;
        std::ostringstream messages;
        const int status = run_program(in, out, messages, ProgramStart{});
        err = messages.str();
        return status;
    }
};
