#include "console/options.h"

#include "console/number_text.h"

namespace {

// A decimal from 0 to 2^32 - 1, digits only.
bool parse_seed(const std::string& text, std::uint32_t& seed) {
    if (text.empty() || text.size() > 10) {
        return false;
    }
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value > 0xffffffffU) {
        return false;
    }
    seed = static_cast<std::uint32_t>(value);
    return true;
}

std::string quoted(const std::string& text) { return quote_text(text, false); }

}  // namespace

const char* const USAGE =
    "Usage: figurenet [OPTION]...\n"
    "Holds one neural network (6 inputs, two hidden layers of 10 sigmoid units,\n"
    "2 outputs) and asks, in turn, whether to exit, for a figure of six numbers,\n"
    "whose two outputs it prints, and whether to go on learning, which runs\n"
    "10000 training steps over twenty built-in patterns. When the dialogue ends\n"
    "(the exit answer 1, or the end of the input) every weight is saved to\n"
    "result.txt in the working directory.\n"
    "\n"
    "Options:\n"
    "  -h, --help       print this help and exit\n"
    "      --version    print the version and exit\n"
    "      --self-test  check that this build computes the known answers and exit\n"
    "      --seed N     seed the random starting weights with N, 0 to 4294967295,\n"
    "                   instead of the milliseconds since the system started\n"
    "      --report     after each training run, write to standard error\n"
    "                   'training run K: mean squared error A -> B', the mean\n"
    "                   over the 40 outputs of the patterns before and after it\n"
    "      --load FILE  start from the weights in FILE, a file such as result.txt,\n"
    "                   instead of random ones (not with --seed)\n"
    "      --           end of the options\n"
    "\n"
    "Exit status:\n"
    "  0    done\n"
    "  1    the weights could not be saved, or the input or output failed\n"
    "  2    a usage error, or a --load file that cannot be read\n"
    "  129  hung up; the weights were saved\n"
    "  130  interrupted; nothing was saved\n"
    "  143  terminated; the weights were saved\n"
    "\n"
    "Files:\n"
    "  result.txt  the weights, replaced whole at the end of every dialogue:\n"
    "              29 lines, of 10 values (lines 1 to 18) or 2 (lines 19 to 29),\n"
    "              each value with six significant digits and followed by a comma\n";

std::string version_text() { return std::string("figurenet ") + FIGURENET_VERSION; }

bool parse_options(const std::vector<std::string>& arguments, Options& options, std::string& problem) {
    bool options_ended = false;
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const std::string& argument = arguments[k];
        if (options_ended || argument.size() < 2 || argument[0] != '-') {
            problem = "unexpected argument " + quoted(argument) + "; figurenet takes options only";
            return false;
        }
        if (argument == "--") {
            options_ended = true;
            continue;
        }
        // --name VALUE or --name=VALUE
        std::string name = argument;
        std::string value;
        const std::size_t equals = argument.find('=');
        const bool attached = argument.compare(0, 2, "--") == 0 && equals != std::string::npos;
        if (attached) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        const bool takes_value = name == "--seed" || name == "--load";
        if (!takes_value && attached) {
            problem = "option " + quoted(name) + " takes no value";
            return false;
        }
        if (takes_value && !attached) {
            if (k + 1 == arguments.size()) {
                problem = "option " + quoted(name) + " needs a value";
                return false;
            }
            value = arguments[++k];
        }
        bool repeated = false;
        if (name == "-h" || name == "--help") {
            repeated = options.help;
            options.help = true;
        } else if (name == "--version") {
            repeated = options.version;
            options.version = true;
        } else if (name == "--self-test") {
            repeated = options.self_test;
            options.self_test = true;
        } else if (name == "--report") {
            repeated = options.report;
            options.report = true;
        } else if (name == "--seed") {
            repeated = options.seeded;
            options.seeded = true;
            if (!parse_seed(value, options.seed)) {
                problem = "--seed needs a whole number from 0 to 4294967295, not " + quoted(value);
                return false;
            }
        } else if (name == "--load") {
            repeated = options.load;
            options.load = true;
            options.load_name = value;
            if (value.empty()) {
                problem = "--load needs the name of a file";
                return false;
            }
        } else {
            problem = "unknown option " + quoted(name);
            return false;
        }
        if (repeated) {
            problem = "option " + quoted(name) + " is given twice";
            return false;
        }
    }
    if (options.seeded && options.load) {
        problem = "--seed and --load cannot be used together: loaded weights are not random";
        return false;
    }
    return true;
}
