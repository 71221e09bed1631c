/*
 * Turns command-line arguments into an Options value, or into one message saying why they are
 * refused, and builds the --help and --version texts. One constant table drives both: a row holds
 * an option's names, the way its value is read and pointers to the members of Options it fills.
 * For each argument parse_options finds the row and take_option parses the value and stores it
 * through those pointers. Once all arguments are in, check_pairs judges the options against one
 * another, so their order on the command line does not matter to it. The rules name options by
 * their places in the table, which are worked out when the program is compiled, and nothing here
 * keeps state between calls.
 */
#include "console/options.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <vector>

#include "formats/curve_file.h"
#include "formats/number_text.h"

namespace {

// A decimal from 0 to `largest`, digits only; leading zeros are allowed.
bool parse_whole(const std::string& text, std::uint64_t largest, std::uint64_t& value) {
    // Without this test an empty text, as in --train=, would pass the loop untouched and count as
    // 0.
    if (text.empty()) {
        return false;
    }
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        // The limit is tested after each digit, so value is at most largest before it is
        // multiplied and 64 bits cannot overflow for the limits in the table. With the limit
        // 4294967295, the text 4294967296 reaches 429496729 after nine digits, then 4294967296,
        // and is refused; leading zeros just keep value at 0.
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > largest) {
            return false;
        }
    }
    return true;
}

// The messages below repeat the person's own text through this one function, so the way it is
// quoted can be changed in one place.
std::string quoted(const std::string& text) { return quote_name(text); }

// A number in the figure's number form, the whole text, finite.
bool parse_finite(const std::string& text, double& value) {
    std::stringbuf in(text);
    std::string taken;
    // The order of these tests matters: text[0] may be looked at because the text is not empty,
    // and sgetc() finds the end only if read_number has taken everything. So 0.5 passes, while a
    // leading blank or anything left after the number is refused. value may have been written even
    // when a later test fails, which is why the callers read into a variable of their own.
    return !text.empty() && !is_whitespace(static_cast<unsigned char>(text[0])) &&
           read_number(in, value, taken) == NumberRead::value && in.sgetc() == std::char_traits<char>::eof() &&
           std::isfinite(value);
}

// A learning rate: positive.
bool parse_rate(const std::string& text, double& rate) {
    double value = 0;
    // Both 0 and -0 fail the comparison, and infinity has been refused by parse_finite. A refused
    // text leaves rate as it was.
    if (!parse_finite(text, value) || !(value > 0)) {
        return false;
    }
    rate = value;
    return true;
}

// A momentum: 0 or more and below 1 (-0 is 0).
bool parse_momentum(const std::string& text, double& momentum) {
    double value = 0;
    if (!parse_finite(text, value) || !(value >= 0 && value < 1)) {
        return false;
    }
    // Adding 0.0 turns -0 into +0 and changes no other value, so the text -0 passes the range test
    // and is kept without its sign.
    momentum = value + 0.0;
    return true;
}

// A target error: 0 or more (-0 is 0).
bool parse_target_error(const std::string& text, double& error) {
    double value = 0;
    if (!parse_finite(text, value) || value < 0) {
        return false;
    }
    // There is no upper limit but finiteness. The sum drops the sign of -0, as for the momentum.
    error = value + 0.0;
    return true;
}

// Endings of pictures and documents that a person may give --curve and that
// it cannot write: it writes an SVG picture or CSV.
const char* const UNWRITTEN_ENDINGS[] = {".png", ".jpg", ".jpeg", ".gif", ".webp", ".bmp", ".tif", ".tiff",
                                         ".eps", ".ps",  ".pdf", ".svgz", ".ico", ".heic", ".avif", ".xls",
                                         ".xlsx", ".ods"};

// False, with `problem` naming it, for a curve name whose ending (in any
// case) says a kind of file the curve is not written as.
bool curve_name_writable(const std::string& name, std::string& problem) {
    // This is a list of refusals: a name with an ending that is not listed, or with none, is
    // accepted and gets CSV unless it ends in .svg.
    for (const char* const ending : UNWRITTEN_ENDINGS) {
        const std::string lower = ending;
        if (name_ends_in(name, lower)) {
            // The ending is cut from the name itself, so the message shows it as it was typed: for
            // Plot.PDF it says .PDF, not the .pdf of the list. The subtraction cannot go below
            // zero, because the name has just been found to end in it.
            problem = "--curve cannot write " + quoted(name) + " as a " +
                      display_name(name.substr(name.size() - lower.size())) +
                      " file: it writes an SVG picture for a name ending in .svg, CSV for any other name";
            return false;
        }
    }
    return true;
}

// False, with `problem` naming it, for a picture of the net whose name does
// not end in .svg (in any case): it is only ever drawn as SVG.
bool draw_name_writable(const std::string& name, std::string& problem) {
    // Unlike --curve, which has CSV to fall back on, this accepts a single ending, so a name
    // without any ending is refused too.
    if (!name_ends_in(name, ".svg")) {
        problem = "--draw writes an SVG picture, so its file name must end in .svg, not " + quoted(name);
        return false;
    }
    return true;
}

// The option table: every option once, in the order --help lists them. A
// row gives the option's names, the name of its value if it takes one, how
// the value is read and where it goes in Options, and its lines in --help.
// The parser, the rules of the pairs and the help text all read it. A new
// option is a field in Options and a row here, and any pair it makes no
// sense in (check_pairs); the program finds it in ProgramStart::options.

enum class Reading {
    flag,            // no value: `given` is set
    whole_number,    // N, a decimal from `smallest` to `largest`: `store` keeps it, `given` is set
    steps,           // as whole_number, or "pass": Options::steps_per_pass is set
    rate,            // R, a positive finite number in the figure's form: kept in Options::rate, `given` is set
    target_error,    // E, as R but 0 allowed: kept in `error`, `given` is set
    shape,           // I-H-O, layer sizes: kept in Options::shape, `given` is set
    activation,      // NAME, an activation: kept in Options::choices.*`activation`, `given` is set
    momentum,        // M, 0 <= M < 1: kept in Options::choices.momentum, `given` is set
    share,           // P, 0 < P < 1: kept in Options::hold_out, `given` is set
    file_name,       // FILE, not empty, kept in `file` unless `check` refuses it
    end_of_options,  // what follows is no option
};

// Which members count depends on `reading`; the others are null or 0 and must not be followed. The
// places in Options are pointers to members, so one constant table serves whatever Options object
// the parser is filling.
struct Row {
    Reading reading;
    const char* short_name;  // "-h", or nullptr
    const char* name;
    const char* value_name;  // "N" or "FILE", or nullptr for an option without a value
    // Null for file names and for "--". A file option counts as given when its name is not empty,
    // so it needs no flag of its own.
    bool Options::*given;
    // Both ends are allowed values. They are looked at for whole_number and steps alone.
    std::uint64_t smallest;
    std::uint64_t largest;
    // Called after the range test, so a store function may narrow the number to its field's type
    // without losing anything, as --seed does to 32 bits.
    void (*store)(Options&, std::uint64_t);
    std::string Options::*file;
    // Null where a name that is not empty needs no further test. A check that refuses must fill
    // `problem` itself, since take_option adds nothing to it.
    bool (*check)(const std::string& value, std::string& problem);
    const char* help;  // its lines in --help, after the column of the names
    // This member and the next have defaults, so a builder that has no use for them can end its
    // list at `help`. New members belong after them, or the positional lists in the builders below
    // would fill the wrong ones.
    Activation Choices::*activation = nullptr;
    double Options::*error = nullptr;
};

// The builders name what each kind of row needs and fill the rest with null or 0. They are
// constexpr because row_of reads the table during compilation. A null value_name, as here, is what
// tells the parser that the option takes no value.
constexpr Row flag(const char* short_name, const char* name, bool Options::*given, const char* help) {
    return {Reading::flag, short_name, name, nullptr, given, 0, 0, nullptr, nullptr, nullptr, help};
}

// The table passes lambdas for `store`; as they capture nothing, they convert to the plain
// function pointer that a row holds.
constexpr Row whole_number(const char* name, std::uint64_t smallest, std::uint64_t largest,
                           bool Options::*given, void (*store)(Options&, std::uint64_t), const char* help) {
    return {Reading::whole_number, nullptr, name, "N", given, smallest, largest, store, nullptr, nullptr, help};
}

// Differs from whole_number in its reading alone, which lets take_option accept the word pass as
// well as a number.
constexpr Row steps(const char* name, std::uint64_t smallest, std::uint64_t largest, bool Options::*given,
                    void (*store)(Options&, std::uint64_t), const char* help) {
    return {Reading::steps, nullptr, name, "N", given, smallest, largest, store, nullptr, nullptr, help};
}

// The row does not say where the number goes: take_option names Options::rate itself. The same
// holds for shape, momentum and share, so a second option of one of these kinds would need a
// member pointer in Row, as target errors have.
constexpr Row rate(const char* name, bool Options::*given, const char* help) {
    return {Reading::rate, nullptr, name, "R", given, 0, 0, nullptr, nullptr, nullptr, help};
}

// The nullptr before `error` fills the place of `activation`, which comes first in Row. --until
// and --until-test share this reading and differ in the member they fill.
constexpr Row target_error(const char* name, bool Options::*given, double Options::*error, const char* help) {
    return {Reading::target_error, nullptr, name, "E", given, 0, 0, nullptr, nullptr, nullptr, help, nullptr, error};
}

constexpr Row shape(const char* name, bool Options::*given, const char* help) {
    return {Reading::shape, nullptr, name, "SHAPE", given, 0, 0, nullptr, nullptr, nullptr, help};
}

constexpr Row activation(const char* name, bool Options::*given, Activation Choices::*which, const char* help) {
    return {Reading::activation, nullptr, name, "NAME", given, 0, 0, nullptr, nullptr, nullptr, help, which};
}

constexpr Row momentum(const char* name, bool Options::*given, const char* help) {
    return {Reading::momentum, nullptr, name, "M", given, 0, 0, nullptr, nullptr, nullptr, help};
}

constexpr Row share(const char* name, bool Options::*given, const char* help) {
    return {Reading::share, nullptr, name, "P", given, 0, 0, nullptr, nullptr, nullptr, help};
}

// `given` stays null here: the function given() looks at the file name instead.
constexpr Row file_name(const char* name, std::string Options::*file,
                        bool (*check)(const std::string&, std::string&), const char* help) {
    return {Reading::file_name, nullptr, name, "FILE", nullptr, 0, 0, nullptr, file, check, help};
}

// Has neither a flag nor a value, so given() and take_option have nothing to follow in it; the
// parser deals with it before it asks either.
constexpr Row end_of_options(const char* name, const char* help) {
    return {Reading::end_of_options, nullptr, name, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, help};
}

// Each row needs a long name, because the searches below read it without a null test, and the
// first row with a matching name wins. The help texts break their lines with a bare newline and do
// not end in one: options_help puts in the indents and the last line end.
constexpr Row OPTION_TABLE[] = {
    flag("-h", "--help", &Options::help, "print this help and exit"),
    flag(nullptr, "--version", &Options::version, "print the version and exit"),
    flag(nullptr, "--self-test", &Options::self_test,
         "check that this build computes the known answers and exit;\n"
         "with no other option"),
    whole_number("--seed", 0, 0xffffffffU, &Options::seeded,
                 [](Options& options, std::uint64_t seed) { options.seed = static_cast<std::uint32_t>(seed); },
                 "seed the random starting weights with N, 0 to 4294967295\n"
                 "(leading zeros allowed), instead of the milliseconds since\n"
                 "the system started"),
    file_name("--load", &Options::load_name, nullptr,
              "start from the weights in FILE, a file such as result.txt,\n"
              "instead of random ones (not with --seed unless --shuffle);\n"
              "the net takes the file's shape and training choices"),
    shape("--shape", &Options::shaped,
          "the layer sizes joined by '-', inputs first and outputs\n"
          "last, such as 2-3-1 (2 inputs, 3 hidden units, 1 output):\n"
          "2 to 6 layers of 1 to 1000 units, instead of 6-10-10-2;\n"
          "with --load it must be the file's shape"),
    whole_number("--train", 0, static_cast<std::uint64_t>(TRAINING_RUN_LIMIT), &Options::unattended,
                 [](Options& options, std::uint64_t runs) { options.training_runs = static_cast<long long>(runs); },
                 "no dialogue: N training runs, 0 to 1000000000, then save\n"
                 "the weights; standard input is not read"),
    steps("--steps", 1, static_cast<std::uint64_t>(TRAINING_STEP_LIMIT), &Options::stepped,
          [](Options& options, std::uint64_t steps) { options.steps = static_cast<long long>(steps); },
          "make every training run N steps, 1 to 1000000000, instead\n"
          "of 10000 (a step trains on one pattern); 'pass' makes\n"
          "every run one pass over the patterns, whatever their count"),
    rate("--rate", &Options::rated,
         "train at the learning rate R, a positive number such as\n"
         "0.5, instead of 0.2"),
    activation("--hidden-activation", &Options::hidden_given, &Choices::hidden,
               "the hidden units' activation:\n"
               "sigmoid (the default), tanh, relu or linear; with --load it\n"
               "must be the file's"),
    activation("--output-activation", &Options::output_given, &Choices::output,
               "the output units' activation, as\n"
               "above: tanh reaches -1 to 1, relu 0 and more, linear any\n"
               "target"),
    momentum("--momentum", &Options::momentum_given,
             "add M times each weight's last change to its change, M\n"
             "from 0 (the default, plain steps) to below 1, such as\n"
             "0.9; the last changes carry over from run to run, and\n"
             "with --exact the weight file keeps them, so that --load\n"
             "goes on as one unbroken run; without --exact a loaded net\n"
             "starts them at 0"),
    flag(nullptr, "--shuffle", &Options::shuffle_given,
         "shuffle the order of the patterns at the start of every\n"
         "pass (each run starts one) by the random generator, which\n"
         "drew the starting weights; with --load, --seed N seeds it\n"
         "for the order alone (else the milliseconds since the system\n"
         "started, which --report names); errors are still measured\n"
         "over the patterns in file order"),
    file_name("--save", &Options::save_name, nullptr, "save the weights to FILE instead of result.txt"),
    flag(nullptr, "--exact", &Options::exact,
         "save every value with 17 significant digits, so that\n"
         "--load gives back every weight bit for bit"),
    flag(nullptr, "--report", &Options::report,
         "write to standard error 'seed N' (or 'loaded FILE') first,\n"
         "then after each training run 'training run K: mean squared\n"
         "error A -> B', A and B the mean of (target - output)^2\n"
         "over every output of every pattern, before and after it,\n"
         "and with --test ', held-out C -> D', the same of those;\n"
         "of labelled patterns (--classes) ', accuracy P' after each,\n"
         "the share whose greatest output is their label's, and at\n"
         "the end the confusion matrix of --test's (else the training)\n"
         "patterns"),
    flag(nullptr, "--scale", &Options::scale,
         "map every input and target column of the training patterns\n"
         "to 0..1 by (x - low) / (high - low), low and high its least\n"
         "and greatest value there (a column of one value gives 0);\n"
         "the held-out patterns, the figures and the queries take the\n"
         "same scale, which the weight file keeps, and answers come\n"
         "back in the targets' units; the errors reported are of the\n"
         "scaled values"),
    file_name("--patterns", &Options::patterns_name, nullptr,
              "train on the patterns in FILE instead of the built-in\n"
              "twenty: one a line, the net's inputs then its targets,\n"
              "separated by commas or blanks; '#' starts a comment line;\n"
              "a first line naming the columns (CSV) is skipped, and a\n"
              "file in FANN's training-data form is read as such; targets\n"
              "outside 0 to 1, which no sigmoid reaches, are warned of"),
    flag(nullptr, "--classes", &Options::classes,
         "read the last column of the patterns as labels, numbers\n"
         "too: each distinct label is one output, in the order of its\n"
         "first line, target 1 for it and 0 for the others (a last\n"
         "column that is not all numbers is read so without it); a\n"
         "label is text without a comma, or in double quotes"),
    flag(nullptr, "--print-patterns", &Options::print_patterns,
         "write the patterns in use in that form and exit;\n"
         "the built-in twenty need 6 inputs and 2 outputs"),
    file_name("--curve", &Options::curve_name, curve_name_writable,
              "write the learning curve to FILE when the program ends:\n"
              "the mean squared error at step 0 and at the end of every\n"
              "pass and run; a picture if FILE ends in .svg (in any\n"
              "case), else CSV; a name ending in .png, .pdf or the like\n"
              "is refused"),
    file_name("--test", &Options::test_name, nullptr,
              "held-out patterns in FILE, in any form --patterns reads:\n"
              "never trained on, their mean squared error is measured\n"
              "wherever the training error is (the --report lines, and\n"
              "a second line or column in the --curve file); only with\n"
              "--report, --curve, --keep-best or --until-test"),
    share("--hold-out", &Options::hold_out_given,
          "hold out a share P (0 < P < 1, such as 0.2) of the patterns\n"
          "as the held-out set, instead of --test: chosen by the seed\n"
          "(--seed N, or the clock's, which --report names), each set\n"
          "in file order"),
    target_error("--until", &Options::until_given, &Options::until,
                 "with --train N: stop after the first run whose training\n"
                 "error at its end is at most E (0 or more, such as 0.001);\n"
                 "a line on standard error says whether it was reached"),
    target_error("--until-test", &Options::until_test_given, &Options::until_test,
                 "the same with the held-out error of --test"),
    flag(nullptr, "--keep-best", &Options::keep_best,
         "with --test: save the net of the run whose held-out error\n"
         "was the lowest (the first such run), not the last run's;\n"
         "--report says which run that was"),
    file_name("--query", &Options::query_name, nullptr,
              "no dialogue: for each line of FILE (a figure's inputs, or\n"
              "its inputs then its targets) write the outputs to standard\n"
              "output, separated by commas, then, where the line has\n"
              "targets, the sum of (target - output)^2 (for labels, the\n"
              "predicted label first); with --train N after training and\n"
              "saving, without it nothing is saved"),
    file_name("--trace", &Options::trace_name, nullptr,
              "write to FILE the first training step of the first run,\n"
              "every number with 17 significant digits and the formula\n"
              "it comes from, to be followed with a calculator"),
    file_name("--draw", &Options::draw_name, draw_name_writable,
              "draw the network as it ends in FILE, an SVG picture (the\n"
              "name must end in .svg): its units, biases and weights, and\n"
              "for a net of two inputs the first output over their plane"),
    end_of_options("--", "end of the options"),
};

// Counted from the table itself, so a new row needs no number changed.
constexpr std::size_t ROW_COUNT = sizeof OPTION_TABLE / sizeof OPTION_TABLE[0];

// Written out because std::strcmp cannot be used in a constant expression. The loop stops at the
// first difference or at the end of `one`, and the last comparison decides: for --until and
// --until-test it meets the end of one text and '-' in the other, so they differ.
constexpr bool same_text(const char* one, const char* other) {
    while (*one != '\0' && *one == *other) {
        ++one;
        ++other;
    }
    return *one == *other;
}

// Stands for a row that is not there. Not constexpr: a rule below that
// names an option by a name no row has does not compile.
std::size_t no_such_option() { return ROW_COUNT; }

// The place in the table of the option of that long name; only where the
// program is compiled (every rule keeps it in a constexpr).
constexpr std::size_t row_of(const char* name) {
    // Searching by name rather than by a written number keeps the rules right when rows are added
    // or moved.
    for (std::size_t k = 0; k < ROW_COUNT; ++k) {
        if (same_text(OPTION_TABLE[k].name, name)) {
            return k;
        }
    }
    return no_such_option();
}

// The index is not checked. It comes from the constants made by row_of and rows_of, which are
// places in the table.
const Row& row(std::size_t option) { return OPTION_TABLE[option]; }

// The long name, for messages. Inside parse_options a local variable called `name` hides this
// function.
std::string name(std::size_t option) { return row(option).name; }

// The edits (a character put in, left out, changed, or two neighbours
// swapped) that make one name the other.
std::size_t edits_between(const std::string& a, const std::string& b) {
    // d[i][j] is the number of edits between the first i characters of a and the first j of b. An
    // entry depends on ones above it and to its left, so filling the rows in order has them ready,
    // and the last entry is the answer.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    // Against an empty text the one way is to leave out all i characters, or, in the first row, to
    // put in all j. These edges must be there before the main loops read them.
    for (std::size_t i = 0; i <= a.size(); ++i) {
        d[i][0] = i;
    }
    for (std::size_t j = 0; j <= b.size(); ++j) {
        d[0][j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // The characters are at i - 1 and j - 1 because row and column 0 stand for empty
            // beginnings. Equal characters cost nothing here; the next line compares this with
            // leaving out a character of a and putting in one of b.
            const std::size_t changed = d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, changed});
            // Two neighbours in swapped order cost one edit on top of what came before both. So
            // --sede is 1 away from --seed, d[4][4] + 1, where changing the two letters would
            // count 2. The tests on i and j keep the indexes from going below zero.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

// The option a mistyped name most likely meant: the one fewest edits away,
// at most two (one for a name of up to four characters), where no other is
// as near; "" for none.
std::string nearest_option(const std::string& name) {
    // The table of edits grows with the product of both lengths, so a very long argument is not
    // measured. Nothing is lost by it: no option name is long enough to be within two edits of
    // such a text.
    if (name.size() > 64) {
        return "";
    }
    // In a name this short two edits would replace too much of it to be a hint. For instance --ra
    // is two edits from --rate and gets no suggestion.
    const std::size_t most = name.size() <= 4 ? 1 : 2;
    std::string nearest;
    // Starting one above the allowed number lets the comparison below do the limiting: a distance
    // greater than `most` is never less than this, so `nearest` stays empty.
    std::size_t fewest = most + 1;
    bool tied = false;
    for (const Row& r : OPTION_TABLE) {
        // The row "--" would be one edit from mistakes such as -x, and suggesting it would help
        // nobody.
        if (r.reading == Reading::end_of_options) {
            continue;
        }
        const std::size_t edits = edits_between(name, r.name);
        if (edits < fewest) {
            fewest = edits;
            nearest = r.name;
            // A tie found earlier was at a greater distance and no longer counts.
            tied = false;
        } else if (edits == fewest) {
            tied = true;
        }
    }
    // For --rave both --rate and --save are one edit away, so neither is suggested.
    return tied ? "" : nearest;
}

// The row of an option by either of its names, or nullptr for no option.
const Row* find_row(const std::string& name) {
    // Names must match exactly, in case and length; shortened long names are not taken. The result
    // points into the constant table, so it stays valid and is not to be freed.
    for (const Row& r : OPTION_TABLE) {
        if (name == r.name || (r.short_name != nullptr && name == r.short_name)) {
            return &r;
        }
    }
    return nullptr;
}

// Whether the option of the row is in `options` already.
bool given(const Options& options, const Row& r) {
    // The readings are all listed and there is no default, so a compiler that warns about
    // unhandled enumerators points here when one is added. What matters for a new reading is
    // whether its rows have a `given` member to follow.
    switch (r.reading) {
    case Reading::file_name:
        // An empty name can stand for "not given" because take_option refuses an empty value.
        return !(options.*r.file).empty();
    case Reading::end_of_options:
        return false;
    case Reading::flag:
    case Reading::whole_number:
    case Reading::steps:
    case Reading::rate:
    case Reading::target_error:
    case Reading::shape:
    case Reading::activation:
    case Reading::momentum:
    case Reading::share:
        break;
    }
    // Reached for rows whose `given` is set; a null member pointer must not be followed.
    return options.*r.given;
}

// The rules in check_pairs hold places in the table, not rows, and ask through this form.
bool given(const Options& options, std::size_t option) { return given(options, row(option)); }

// Puts the option and its value in `options`. False, with `problem` naming
// the option, for a value it does not take.
bool take_option(const Row& r, const std::string& value, Options& options, std::string& problem) {
    // The word leaves Options::steps alone, since the number of patterns is not known yet: main
    // puts it there once the files are loaded. The option's `given` flag is still set at the end,
    // as for a number.
    if (r.reading == Reading::steps && value == "pass") {
        options.steps_per_pass = true;
    } else if (r.reading == Reading::whole_number || r.reading == Reading::steps) {
        std::uint64_t number = 0;
        // parse_whole knows the upper limit alone, so the lower one is tested here. It is what
        // refuses --steps 0, while --train 0 is accepted.
        if (!parse_whole(value, r.largest, number) || number < r.smallest) {
            problem = std::string(r.name) + " needs a whole number from " + std::to_string(r.smallest) + " to " +
                      std::to_string(r.largest) + (r.reading == Reading::steps ? ", or pass" : "") + ", not " +
                      quoted(value);
            return false;
        }
        r.store(options, number);
    }
    // A row has one reading, so at most one of the blocks from here on does anything. Each refusal
    // returns before the option is marked as given.
    if (r.reading == Reading::rate && !parse_rate(value, options.rate)) {
        problem = std::string(r.name) + " needs a positive number such as 0.5, with a point as the decimal separator, not " +
                  quoted(value);
        return false;
    }
    // The reading must be tested first: r.error is null in rows of other readings, and && keeps it
    // from being followed there.
    if (r.reading == Reading::target_error && !parse_target_error(value, options.*r.error)) {
        problem = std::string(r.name) + " needs a number of 0 or more such as 0.001, with a point as the decimal separator, not " +
                  quoted(value);
        return false;
    }
    if (r.reading == Reading::shape) {
        std::string why;
        // parse_shape gives its own reason in `why`, which is put after the general rule, so the
        // person sees both what is allowed and what was wrong.
        if (!parse_shape(value, options.shape, why)) {
            problem = std::string(r.name) + " needs layer sizes joined by '-', 2 to " + std::to_string(LAYER_LIMIT) +
                      " layers of 1 to " + std::to_string(UNIT_LIMIT) + " units, such as 2-3-1, not " +
                      quoted(value) + ": " + why;
            return false;
        }
    }
    // As with the target error, r.activation may be followed only once the reading is known to be
    // an activation.
    if (r.reading == Reading::activation && !parse_activation(value, options.choices.*r.activation)) {
        problem = std::string(r.name) + " needs one of " + activation_names() + ", not " + quoted(value);
        return false;
    }
    if (r.reading == Reading::momentum && !parse_momentum(value, options.choices.momentum)) {
        problem = std::string(r.name) +
                  " needs a number from 0 to below 1 such as 0.9, with a point as the decimal separator, not " +
                  quoted(value);
        return false;
    }
    if (r.reading == Reading::share) {
        // Read into a variable of its own, so that hold_out changes only for a share within the
        // open range: 0 and 1 would each leave one of the two sets empty.
        double p = 0.0;
        if (!parse_finite(value, p) || !(p > 0.0 && p < 1.0)) {
            problem = std::string(r.name) +
                      " needs a share above 0 and below 1 such as 0.2, with a point as the decimal separator, not " +
                      quoted(value);
            return false;
        }
        options.hold_out = p;
    }
    if (r.reading == Reading::file_name) {
        // Reachable by --save= or an empty argument. Storing the empty name would make the option
        // look as if it had not been given, both to the rules and to the test for repeats.
        if (value.empty()) {
            problem = std::string(r.name) + " needs the name of a file";
            return false;
        }
        if (r.check != nullptr && !r.check(value, problem)) {
            return false;
        }
        options.*r.file = value;
    }
    // File names have no flag, hence the null test. Coming last, it marks an option once its value
    // has been accepted.
    if (r.given != nullptr) {
        options.*r.given = true;
    }
    return true;
}

// The places of the options of those long names, found in the table when
// the program is compiled.
template <typename... Names>
constexpr std::array<std::size_t, sizeof...(Names)> rows_of(Names... names) {
    // Expands to one row_of call per name, so the array has as many places as names and keeps
    // their order. Held in a constexpr variable, a misspelt name stops the compilation.
    return {row_of(names)...};
}

// The options the rules name one by one.
constexpr std::size_t SEED = row_of("--seed");
constexpr std::size_t LOAD = row_of("--load");
constexpr std::size_t TRAIN = row_of("--train");
constexpr std::size_t UNTIL = row_of("--until");
constexpr std::size_t QUERY = row_of("--query");
constexpr std::size_t PRINT_PATTERNS = row_of("--print-patterns");
constexpr std::size_t SELF_TEST = row_of("--self-test");
constexpr std::size_t SHUFFLE = row_of("--shuffle");
constexpr std::size_t PATTERNS = row_of("--patterns");
constexpr std::size_t HOLD_OUT = row_of("--hold-out");
constexpr std::size_t CLASSES = row_of("--classes");
constexpr std::size_t TEST = row_of("--test");
// What shows or uses the held-out patterns of --test (or --hold-out).
constexpr auto USING_TEST = rows_of("--report", "--curve", "--keep-best", "--until-test");
// --report and --curve are left out because they have something to show without held-out patterns
// too; these two work from the held-out error alone.
constexpr auto NEEDING_TEST = rows_of("--keep-best", "--until-test");
constexpr std::size_t UNTIL_TEST = row_of("--until-test");

// The options that make no sense with --print-patterns, and with
// --self-test, in the order in which the first one given is named.
constexpr auto NOT_WITH_PRINT_PATTERNS =
    rows_of("--train", "--save", "--exact", "--curve", "--report", "--load", "--seed", "--steps", "--rate",
            "--hidden-activation", "--output-activation", "--momentum", "--shuffle", "--test", "--until",
            "--until-test", "--keep-best", "--hold-out", "--query", "--trace", "--draw");
// --print-patterns takes --scale: it writes the scaled patterns.
constexpr auto NOT_WITH_SELF_TEST =
    rows_of("--help", "--version", "--print-patterns", "--train", "--save", "--exact", "--curve", "--report",
            "--load", "--patterns", "--seed", "--steps", "--rate", "--hidden-activation", "--output-activation",
            "--momentum", "--shuffle", "--scale", "--classes", "--shape", "--test", "--hold-out", "--until",
            "--until-test", "--keep-best", "--query", "--trace", "--draw");
// What --query without --train makes no sense with: it trains and saves
// nothing.
constexpr auto NOT_WITH_QUERY_ALONE = rows_of("--save", "--curve", "--trace", "--draw", "--test", "--hold-out");
// The outputs, in the order in which two that name one file are told.
constexpr auto OUTPUT_NAMES = rows_of("--save", "--curve", "--trace", "--draw");

// Names the options in the order of its arguments, not in the order they were typed.
std::string refused_pair(std::size_t first, std::size_t second, const std::string& why) {
    return name(first) + " and " + name(second) + " cannot be used together: " + why;
}

// The pairs of options that make no sense together.
bool check_pairs(const Options& options, std::string& problem) {
    // With --load a seed still has a use if it shuffles the patterns or chooses the held-out ones,
    // so either option lifts the refusal. The first rule broken ends the function, so the order of
    // the rules decides which message a person gets when several are broken.
    if (given(options, SEED) && given(options, LOAD) && !given(options, SHUFFLE) && !given(options, HOLD_OUT)) {
        problem = refused_pair(SEED, LOAD, "loaded weights are not random");
        return false;
    }
    // The list's order picks the message: --print-patterns with both --seed and --train is told
    // about --train, which stands first in the list.
    for (const std::size_t other : NOT_WITH_PRINT_PATTERNS) {
        if (given(options, PRINT_PATTERNS) && given(options, other)) {
            problem = refused_pair(PRINT_PATTERNS, other, name(PRINT_PATTERNS) + " only writes the patterns");
            return false;
        }
    }
    // The list holds --help and --version too, so these pairs are refused here before main gets to
    // choose between them.
    for (const std::size_t other : NOT_WITH_SELF_TEST) {
        if (given(options, SELF_TEST) && given(options, other)) {
            problem = refused_pair(SELF_TEST, other, name(SELF_TEST) + " only checks this build");
            return false;
        }
    }
    // Without --train there is a dialogue, where the person decides after each run whether to go
    // on, and no series of runs to end early.
    if (given(options, UNTIL) && !given(options, TRAIN)) {
        problem = name(UNTIL) + " needs " + name(TRAIN) + " N: it ends unattended training runs early";
        return false;
    }
    // The same pairs are fine once --train is there: --query with --save is refused, but adding
    // --train 5 gives weights worth saving. This stands before the held-out rules, so --query with
    // --test gets this message and not the one about --report.
    for (const std::size_t other : NOT_WITH_QUERY_ALONE) {
        if (given(options, QUERY) && !given(options, TRAIN) && given(options, other)) {
            problem = name(QUERY) + " and " + name(other) + " cannot be used together without " +
                      name(TRAIN) + ": " + name(QUERY) + " alone trains and saves nothing";
            return false;
        }
    }
    // Either of the two excuses is enough: --train fits the weights to these patterns first, and
    // --load brings weights from a file.
    if (given(options, QUERY) && given(options, PATTERNS) && !given(options, TRAIN) && !given(options, LOAD)) {
        problem = name(QUERY) + " and " + name(PATTERNS) + " without " + name(TRAIN) + " or " + name(LOAD) +
                  " would answer from untrained weights: " + name(TRAIN) + " N trains on the patterns first";
        return false;
    }
    if (given(options, CLASSES) && !given(options, PATTERNS)) {
        problem = name(CLASSES) + " needs " + name(PATTERNS) + " FILE: the built-in patterns have no labels";
        return false;
    }
    // After this rule at most one of the two is given, which the choice of `held_out` just below
    // relies on.
    if (given(options, HOLD_OUT) && given(options, TEST)) {
        problem = refused_pair(HOLD_OUT, TEST, "each gives the held-out patterns");
        return false;
    }
    // When neither is given this falls to HOLD_OUT, whose given() is then false, so the rule is
    // passed over. Otherwise it is the option the person used, and the message names that one.
    const std::size_t held_out = given(options, TEST) ? TEST : HOLD_OUT;
    if (given(options, held_out) &&
        std::none_of(USING_TEST.begin(), USING_TEST.end(), [&](std::size_t k) { return given(options, k); })) {
        problem = name(held_out) +
                  " needs --report or --curve, which show the held-out error, or --keep-best or --until-test, "
                  "which use it: nothing else measures it";
        return false;
    }
    // The other direction of the rule above: there held-out patterns had no use, here a use has no
    // held-out patterns.
    for (const std::size_t option : NEEDING_TEST) {
        if (given(options, option) && !given(options, TEST) && !given(options, HOLD_OUT)) {
            problem = name(option) + " needs " + name(TEST) + " FILE or " + name(HOLD_OUT) +
                      " P: it goes by the held-out error";
            return false;
        }
    }
    // Comes after the rule on held-out patterns, so --until-test with neither --test nor --train
    // is told about --test first.
    if (given(options, UNTIL_TEST) && !given(options, TRAIN)) {
        problem = name(UNTIL_TEST) + " needs " + name(TRAIN) + " N: it ends unattended training runs early";
        return false;
    }
    for (const std::size_t one : OUTPUT_NAMES) {
        for (const std::size_t other : OUTPUT_NAMES) {
            // Every option in OUTPUT_NAMES must be a file_name row: `file` is followed here before
            // anything is tested, and it is null in other rows.
            const std::string& first = options.*row(one).file;
            // `one < other` compares places in the table. It keeps an option from being compared
            // with itself and takes each pair once, with the earlier row named first in the
            // message.
            const bool both = one < other && given(options, one) &&
                              given(options, other);
            // The names are compared as text, character by character; the file system is not
            // asked.
            if (both && first == options.*row(other).file) {
                problem = name(one) + " and " + name(other) + " name the same file, " + quoted(first);
                return false;
            }
        }
    }
    return true;
}

// --help before the options' lines and after them.
const char* const USAGE_HEAD =
    "Usage: figurenet [OPTION]...\n"
    "Holds one feed-forward network of sigmoid units, of the shape 6-10-10-2 (6\n"
    "inputs, two hidden layers of 10 units, 2 outputs) unless --shape or --load\n"
    "gives another, and asks, in turn, whether to exit, for a figure (a number\n"
    "per input, separated by blanks), whose outputs it prints, and whether to go\n"
    "on learning, which runs 10000 training steps over the patterns: the twenty\n"
    "built-in ones, which fit a net of 6 inputs and 2 outputs, or those of\n"
    "--patterns. When the dialogue ends (the exit answer 1, or the end of the\n"
    "input) every weight is saved to result.txt in the working directory.\n"
    "\n"
    "Options:\n";
// Plain text that does not follow the table or the code, so a change of exit status or file form
// must be made here as well. The 29 lines come from 6 + 1 rows into the first hidden layer, 10 + 1
// into the second, which makes 18 rows of 10 values, and 10 + 1 rows of 2 into the outputs.
const char* const USAGE_TAIL =
    "\n"
    "Exit status:\n"
    "  0    done\n"
    "  1    a file could not be saved, or the input, output or error output failed\n"
    "  2    a usage error, or a file of --load, --patterns, --test or --query\n"
    "       that cannot be read (files are read as UTF-8 text; UTF-16 is refused)\n"
    "  129  ended by SIGHUP (a hang-up) after saving the weights\n"
    "  130  ended by SIGINT (an interrupt); nothing was saved, unless the last\n"
    "       line on standard error says which files were\n"
    "  143  ended by SIGTERM (a termination) after saving the weights\n"
    "\n"
    "Files:\n"
    "  result.txt  the weights, replaced whole at the end of a dialogue or of\n"
    "              --train runs. For 6-10-10-2, 29 lines of 10 values (lines 1\n"
    "              to 18) or 2 (lines 19 to 29); for another shape, a first line\n"
    "              such as 'shape 2-3-1', then for each layer after the inputs a\n"
    "              line per unit of the layer before (its weights to this layer's\n"
    "              units) and a line of this layer's biases. Each value has six\n"
    "              significant digits and is followed by a comma. A net of other\n"
    "              training choices has the shape line, then a line for each\n"
    "              choice that is not the default ('hidden-activation tanh',\n"
    "              'output-activation linear', 'momentum 0.9', 'shuffle'),\n"
    "              then its weights; with --exact and momentum, the line 'last\n"
    "              changes' and every weight's last change in the same rows. A\n"
    "              net of labelled patterns has the line 'labels a,b,c' after\n"
    "              its choices, '%2C' in a label for a comma, '%25' for a '%'.\n";

// The column where the options' help begins; names that reach it are
// followed by two blanks.
constexpr std::size_t HELP_COLUMN = 19;

// The options' lines of --help, from the table.
std::string options_help() {
    std::string text;
    for (const Row& r : OPTION_TABLE) {
        std::string names = r.short_name != nullptr ? std::string("  ") + r.short_name + ", " : std::string(6, ' ');
        // What stands before the long name is 6 characters wide with or without a short name, so
        // the long names line up.
        names += r.name;
        if (r.value_name != nullptr) {
            names += std::string(" ") + r.value_name;
        }
        // "  -h, --help" is 12 characters and gets 7 blanks, which reaches column 19. The names of
        // --hidden-activation with its NAME take 30, past the column, so they get 2 blanks and
        // their first help line starts further right than the rest.
        text += names + std::string(names.size() + 2 < HELP_COLUMN ? HELP_COLUMN - names.size() : 2, ' ');
        for (const char* c = r.help; *c != '\0'; ++c) {
            text += *c;
            // The indent goes in after each line break within a text, so the table's texts need
            // not know the column.
            if (*c == '\n') {
                text += std::string(HELP_COLUMN, ' ');
            }
        }
        text += '\n';
    }
    return text;
}

}  // namespace

std::string usage_text() { return USAGE_HEAD + options_help() + USAGE_TAIL; }

// Has no line end of its own; main adds it when printing.
std::string version_text() { return std::string("figurenet ") + FIGURENET_VERSION; }

// `options` is filled as the arguments are read, so after a false return it may hold part of them
// and should not be used. Fields of options that were not given keep the values they came with.
bool parse_options(const std::vector<std::string>& arguments, Options& options, std::string& problem) {
    bool options_ended = false;
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const std::string& argument = arguments[k];
        // The size test covers an empty argument and a lone "-", and lets argument[0] be read.
        // After "--" whatever follows is refused, since there are no arguments other than options.
        // A value in an argument of its own does not come through here, because it is taken
        // together with its option below.
        if (options_ended || argument.size() < 2 || argument[0] != '-') {
            problem = "unexpected argument " + quoted(argument) + "; figurenet takes options only";
            return false;
        }
        // --name VALUE or --name=VALUE
        std::string name = argument;
        std::string value;
        // The first '=' divides the two, so a value may hold others: --save=a=b.txt gives the name
        // a=b.txt. The form is for long names alone; -h=1 is looked up whole and found to be no
        // option.
        const std::size_t equals = argument.find('=');
        const bool attached = argument.compare(0, 2, "--") == 0 && equals != std::string::npos;
        if (attached) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        const Row* const r = find_row(name);
        const bool takes_value = r != nullptr && r->value_name != nullptr;
        if (!takes_value && attached) {
            problem = "option " + quoted(name) + " takes no value";
            return false;
        }
        if (takes_value && !attached) {
            if (k + 1 == arguments.size()) {
                problem = "option " + quoted(name) + " needs a value";
                return false;
            }
            // The next argument is taken as it stands, even if it begins with '-', and k moves
            // past it. So --save -x saves to -x, and --seed --train complains that --train is no
            // whole number.
            value = arguments[++k];
        }
        if (r == nullptr) {
            const std::string nearest = nearest_option(name);
            problem = "unknown option " + quoted(name) + (nearest.empty() ? "" : "; did you mean " + nearest + "?");
            return false;
        }
        // Must come before given() and take_option, as this row has nothing to store.
        if (r->reading == Reading::end_of_options) {
            options_ended = true;
            continue;
        }
        // Asked before take_option, which marks the option as given; asked afterwards, the answer
        // would be yes the first time too.
        const bool repeated = given(options, *r);
        if (!take_option(*r, value, options, problem)) {
            return false;
        }
        // Told after the value has been read, so --seed 1 --seed x complains about x, and --seed 1
        // --seed 2 about the repeat. Flags without a value may not be repeated either.
        if (repeated) {
            problem = "option " + quoted(name) + " is given twice";
            return false;
        }
    }
    // A flag row can set a bool of Options itself but not one inside its Choices, so the shuffle
    // choice is copied over once all arguments are in.
    options.choices.shuffle = options.shuffle_given;
    return check_pairs(options, problem);
}
