#include "console/options.h"

#include "formats/curve_file.h"
#include "formats/number_text.h"

namespace {

// A decimal from 0 to `largest`, digits only; leading zeros are allowed.
bool parse_whole(const std::string& text, std::uint64_t largest, std::uint64_t& value) {
    if (text.empty()) {
        return false;
    }
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > largest) {
            return false;
        }
    }
    return true;
}

std::string quoted(const std::string& text) { return quote_name(text); }

// The options that take a value, and where each one's value goes.
std::string* file_value(Options& options, const std::string& name) {
    if (name == "--load") {
        return &options.load_name;
    }
    if (name == "--save") {
        return &options.save_name;
    }
    if (name == "--patterns") {
        return &options.patterns_name;
    }
    if (name == "--curve") {
        return &options.curve_name;
    }
    return nullptr;
}

bool takes_value(const std::string& name) { return name == "--seed" || name == "--train" || name == "--load" ||
                                                   name == "--save" || name == "--patterns" || name == "--curve"; }

// Endings of pictures and documents that a person may give --curve and that
// it cannot write: it writes an SVG picture or CSV.
const char* const UNWRITTEN_ENDINGS[] = {".png", ".jpg", ".jpeg", ".gif", ".webp", ".bmp", ".tif", ".tiff",
                                         ".eps", ".ps",  ".pdf", ".svgz", ".ico", ".heic", ".avif", ".xls",
                                         ".xlsx", ".ods"};

// False, with `problem` naming it, for a curve name whose ending (in any
// case) says a kind of file the curve is not written as.
bool curve_name_writable(const std::string& name, std::string& problem) {
    for (const char* const ending : UNWRITTEN_ENDINGS) {
        const std::string lower = ending;
        if (name_ends_in(name, lower)) {
            problem = "--curve cannot write " + quoted(name) + " as a " +
                      display_name(name.substr(name.size() - lower.size())) +
                      " file: it writes an SVG picture for a name ending in .svg, CSV for any other name";
            return false;
        }
    }
    return true;
}

// Reads one option and its value; `repeated` tells that it was given before.
bool take_option(const std::string& name, const std::string& value, Options& options, bool& repeated,
                 std::string& problem) {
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
    } else if (name == "--exact") {
        repeated = options.exact;
        options.exact = true;
    } else if (name == "--print-patterns") {
        repeated = options.print_patterns;
        options.print_patterns = true;
    } else if (name == "--seed") {
        repeated = options.seeded;
        options.seeded = true;
        std::uint64_t seed = 0;
        if (!parse_whole(value, 0xffffffffU, seed)) {
            problem = "--seed needs a whole number from 0 to 4294967295, not " + quoted(value);
            return false;
        }
        options.seed = static_cast<std::uint32_t>(seed);
    } else if (name == "--train") {
        repeated = options.batch;
        options.batch = true;
        std::uint64_t runs = 0;
        if (!parse_whole(value, TRAINING_RUN_LIMIT, runs)) {
            problem = "--train needs a whole number from 0 to 1000000000, not " + quoted(value);
            return false;
        }
        options.training_runs = static_cast<long long>(runs);
    } else if (std::string* const file = file_value(options, name)) {
        repeated = !file->empty();
        if (value.empty()) {
            problem = name + " needs the name of a file";
            return false;
        }
        if (name == "--curve" && !curve_name_writable(value, problem)) {
            return false;
        }
        *file = value;
    } else {
        problem = "unknown option " + quoted(name);
        return false;
    }
    return true;
}

// The pairs of options that make no sense together.
bool check_pairs(const Options& options, std::string& problem) {
    if (options.seeded && !options.load_name.empty()) {
        problem = "--seed and --load cannot be used together: loaded weights are not random";
        return false;
    }
    if (options.print_patterns) {
        const char* other = options.batch                  ? "--train"
                            : !options.save_name.empty()   ? "--save"
                            : options.exact                ? "--exact"
                            : !options.curve_name.empty()  ? "--curve"
                            : options.report               ? "--report"
                            : !options.load_name.empty()   ? "--load"
                            : options.seeded               ? "--seed"
                                                           : nullptr;
        if (other != nullptr) {
            problem = std::string("--print-patterns and ") + other +
                      " cannot be used together: --print-patterns only writes the patterns";
            return false;
        }
    }
    if (options.self_test) {
        const char* other = options.help                   ? "--help"
                            : options.version              ? "--version"
                            : options.print_patterns       ? "--print-patterns"
                            : options.batch                ? "--train"
                            : !options.save_name.empty()   ? "--save"
                            : options.exact                ? "--exact"
                            : !options.curve_name.empty()  ? "--curve"
                            : options.report               ? "--report"
                            : !options.load_name.empty()   ? "--load"
                            : !options.patterns_name.empty() ? "--patterns"
                            : options.seeded               ? "--seed"
                                                           : nullptr;
        if (other != nullptr) {
            problem = std::string("--self-test and ") + other +
                      " cannot be used together: --self-test only checks this build";
            return false;
        }
    }
    if (!options.curve_name.empty() && options.curve_name == options.save_name) {
        problem = "--save and --curve name the same file, " + quoted(options.save_name);
        return false;
    }
    return true;
}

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
    "      --self-test  check that this build computes the known answers and exit;\n"
    "                   with no other option\n"
    "      --seed N     seed the random starting weights with N, 0 to 4294967295\n"
    "                   (leading zeros allowed), instead of the milliseconds since\n"
    "                   the system started\n"
    "      --load FILE  start from the weights in FILE, a file such as result.txt,\n"
    "                   instead of random ones (not with --seed)\n"
    "      --train N    no dialogue: N training runs, 0 to 1000000000, then save\n"
    "                   the weights; standard input is not read\n"
    "      --save FILE  save the weights to FILE instead of result.txt\n"
    "      --exact      save every value with 17 significant digits, so that\n"
    "                   --load gives back every weight bit for bit\n"
    "      --report     write to standard error 'seed N' (or 'loaded FILE') first,\n"
    "                   then after each training run 'training run K: mean squared\n"
    "                   error A -> B', the mean over the outputs of the patterns\n"
    "                   before and after it\n"
    "      --patterns FILE  train on the patterns in FILE instead of the built-in\n"
    "                   twenty: one a line, six inputs then two targets, separated\n"
    "                   by commas or blanks; '#' starts a comment line; targets\n"
    "                   outside 0 to 1, which no sigmoid reaches, are warned of\n"
    "      --print-patterns  write the patterns in use in that form and exit\n"
    "      --curve FILE  write the learning curve to FILE when the program ends:\n"
    "                   the mean squared error at step 0 and at the end of every\n"
    "                   pass and run; a picture if FILE ends in .svg (in any\n"
    "                   case), else CSV; a name ending in .png, .pdf or the like\n"
    "                   is refused\n"
    "      --           end of the options\n"
    "\n"
    "Exit status:\n"
    "  0    done\n"
    "  1    a file could not be saved, or the input, output or error output failed\n"
    "  2    a usage error, or a --load or --patterns file that cannot be read\n"
    "       (files are read as UTF-8 text; UTF-16 is refused)\n"
    "  129  ended by SIGHUP (a hang-up) after saving the weights\n"
    "  130  ended by SIGINT (an interrupt); nothing was saved, unless the last\n"
    "       line on standard error says which files were\n"
    "  143  ended by SIGTERM (a termination) after saving the weights\n"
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
        if (!takes_value(name) && attached) {
            problem = "option " + quoted(name) + " takes no value";
            return false;
        }
        if (takes_value(name) && !attached) {
            if (k + 1 == arguments.size()) {
                problem = "option " + quoted(name) + " needs a value";
                return false;
            }
            value = arguments[++k];
        }
        bool repeated = false;
        if (!take_option(name, value, options, repeated, problem)) {
            return false;
        }
        if (repeated) {
            problem = "option " + quoted(name) + " is given twice";
            return false;
        }
    }
    return check_pairs(options, problem);
}
