// The command line: every option the program takes, read in one place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Options {
    bool help = false;
    bool version = false;
    bool self_test = false;    // --self-test: the known-answer checks, then exit
    bool seeded = false;       // --seed N: the seed instead of the tick count
    std::uint32_t seed = 0;
    bool report = false;       // --report: a line on standard error per training run
    bool load = false;         // --load FILE: start from the weights in FILE
    std::string load_name;
};

// Reads the arguments that follow the program's name. On a usage error
// (an unknown option, a missing or bad value, an option given twice, a
// pair that makes no sense together, any argument that is not an option)
// returns false, and `problem` says what is wrong, naming the argument.
bool parse_options(const std::vector<std::string>& arguments, Options& options, std::string& problem);

// The text of --help: the options, the exit statuses and the weight file.
extern const char* const USAGE;

// "figurenet X.Y.Z".
std::string version_text();
