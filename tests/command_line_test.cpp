// The command line of the real binary: its options, its refusals, and the
// weights it loads, each checked on the bytes it writes and the files it
// leaves.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "process.h"
#include "dialogue_text.h"
#include "support.h"
#include "svg_text.h"

namespace {

// This is the second line of every usage error here: a test expects "figurenet: ", the message,
// then this text, whose leading newline ends the message's own line. Refusals of a file's contents
// also exit with 2 but end in a plain newline, so the tests of weight files leave this constant
// out.
const std::string HINT = "\nTry 'figurenet --help' for the options.\n";

// Lines 1 and 29 of the file saved at once by the seed-1 network.
const std::string SEED_ONE_FIRST_LINE =
    "-0.498749,0.0635853,-0.306696,0.308741,0.0850093,-0.020127,-0.149709,0.395962,0.32284,0.246605,";
// The last line holds two values and not ten, as it is the row of biases for the two outputs. The
// first and last line together show that the draws kept their order through the whole file.
const std::string SEED_ONE_LAST_LINE = "-0.0633106,-0.267571,";

// Each test gets a fresh fixture object from googletest. The tests name files by bare relative
// names, both in the helpers and in direct calls such as unlink, while the program is started in
// directory_. They hold only as long as the two mean the same directory.
class CommandLine : public ScratchDirectory {
protected:
    // The default input answers the first question, whether to exit, with 1. A run whose options
    // are accepted and that starts a dialogue therefore ends at once and saves its starting
    // weights, untrained. Tests of refusals use this as well: had the options been taken,
    // result.txt would have been overwritten and the comparison afterwards would show it.
    ProcessResult run(const std::vector<std::string>& arguments, const std::string& input = "1\n") {
        ProcessOptions options;
        options.directory = directory_;
        options.arguments = arguments;
        return run_figurenet(input, options);
    }
};

// A weight file of known values, some of them in exponent form, with the
// given line end: line L holds L.1 to L.9 and -L.25, or L.1 and L.2 (line 3
// holds small values, line 4 begins with a negative and a positive zero).
std::string known_weight_file(const std::string& line_end = "\n") {
    // Every value has at most six significant digits and stands in the form the program itself
    // writes, three-digit exponents included. Loading this text and saving it again must therefore
    // give the same characters. A value such as 1.234567 or 1e-5 put in here would break that
    // round trip.
    std::string text;
    for (int line = 1; line <= WEIGHT_FILE_LINES; ++line) {
        // The width is asked for line by line because the first lines have ten values and the
        // later ones two. Lines of two values never reach the k == 10 branch below.
        const int width = values_on_line(line);
        for (int k = 1; k <= width; ++k) {
            text += line == 3             ? (k % 2 == 0 ? "-4e-005," : "1.52593e-005,")
                    : line == 4 && k <= 2 ? (k == 1 ? "-0," : "0,")
                    : k == 10             ? "-" + std::to_string(line) + ".25,"
                                          : std::to_string(line) + "." + std::to_string(k) + ",";
        }
        text += line_end;
    }
    return text;
}

// One table drives the whole test: each entry is a command line and the message it must give. The
// entries name files such as p.txt and t.txt that do not exist, and the message is still about the
// options, so the options are judged before a file is opened. Where --load names result.txt, that
// file exists but holds no weights, and this too goes unmentioned.
TEST_F(CommandLine, UsageErrorsAreRefusedBeforeAnythingHappens) {
    struct Case {
        std::vector<std::string> arguments;
        // The text between "figurenet: " and the hint, without a line end. It also labels the
        // failed checks, which is the only way to tell which entry of the table went wrong.
        std::string message;
    };
    // Several entries fix which of two faults is reported. In "--seed 1 --seed x" the bad value
    // wins over the repetition. A clash of --seed with --load comes before the clashes of
    // --print-patterns, and those come before the clashes of --self-test. The numbers sit at the
    // edges: 4294967296 is one more than 32 bits hold, and leading zeros do not hide it. A long
    // option that is not known but has "=value" is told that it takes no value, without a
    // suggestion.
    const Case cases[] = {
        {{"foo"}, "unexpected argument \"foo\"; figurenet takes options only"},
        {{"--foo"}, "unknown option \"--foo\""},
        {{"-x"}, "unknown option \"-x\""},
        {{"-"}, "unexpected argument \"-\"; figurenet takes options only"},
        {{"--seed"}, "option \"--seed\" needs a value"},
        {{"--load"}, "option \"--load\" needs a value"},
        {{"--seed", "x"}, "--seed needs a whole number from 0 to 4294967295, not \"x\""},
        {{"--seed", "-1"}, "--seed needs a whole number from 0 to 4294967295, not \"-1\""},
        {{"--seed", "+1"}, "--seed needs a whole number from 0 to 4294967295, not \"+1\""},
        {{"--seed", "4294967296"}, "--seed needs a whole number from 0 to 4294967295, not \"4294967296\""},
        {{"--seed", "99999999999"}, "--seed needs a whole number from 0 to 4294967295, not \"99999999999\""},
        {{"--seed", "000004294967296"}, "--seed needs a whole number from 0 to 4294967295, not \"000004294967296\""},
        {{"--seed", " 1"}, "--seed needs a whole number from 0 to 4294967295, not \" 1\""},
        {{"-h", "-h"}, "option \"-h\" is given twice"},
        {{"--help", "-h"}, "option \"-h\" is given twice"},
        {{"--version", "--version"}, "option \"--version\" is given twice"},
        {{"-h=1"}, "unknown option \"-h=1\""},
        {{"--help=1"}, "option \"--help\" takes no value"},
        {{"--load", "a", "--load", "b"}, "option \"--load\" is given twice"},
        {{"--train"}, "option \"--train\" needs a value"},
        {{"--train", "x"}, "--train needs a whole number from 0 to 1000000000, not \"x\""},
        {{"--train", "-1"}, "--train needs a whole number from 0 to 1000000000, not \"-1\""},
        {{"--train", "1000000001"}, "--train needs a whole number from 0 to 1000000000, not \"1000000001\""},
        {{"--train=", "1"}, "--train needs a whole number from 0 to 1000000000, not \"\""},
        {{"--train", "1", "--train", "1"}, "option \"--train\" is given twice"},
        {{"--steps", "x"}, "--steps needs a whole number from 1 to 1000000000, or pass, not \"x\""},
        {{"--steps", "0"}, "--steps needs a whole number from 1 to 1000000000, or pass, not \"0\""},
        {{"--steps", "00"}, "--steps needs a whole number from 1 to 1000000000, or pass, not \"00\""},
        {{"--steps", "1000000001"}, "--steps needs a whole number from 1 to 1000000000, or pass, not \"1000000001\""},
        {{"--steps", "-1"}, "--steps needs a whole number from 1 to 1000000000, or pass, not \"-1\""},
        {{"--steps", " 1"}, "--steps needs a whole number from 1 to 1000000000, or pass, not \" 1\""},
        {{"--steps", ""}, "--steps needs a whole number from 1 to 1000000000, or pass, not \"\""},
        {{"--rate", "0"}, "--rate needs a positive number such as 0.5, with a point as the decimal separator, not \"0\""},
        {{"--rate", "-0.5"}, "--rate needs a positive number such as 0.5, with a point as the decimal separator, not \"-0.5\""},
        {{"--rate", "+0"}, "--rate needs a positive number such as 0.5, with a point as the decimal separator, not \"+0\""},
        {{"--rate", "0,5"}, "--rate needs a positive number such as 0.5, with a point as the decimal separator, not \"0,5\""},
        {{"--rate", "nan"}, "--rate needs a positive number such as 0.5, with a point as the decimal separator, not \"nan\""},
        {{"--rate", "inf"}, "--rate needs a positive number such as 0.5, with a point as the decimal separator, not \"inf\""},
        {{"--rate", "1e999"}, "--rate needs a positive number such as 0.5, with a point as the decimal separator, not \"1e999\""},
        {{"--rate", "1e-999"}, "--rate needs a positive number such as 0.5, with a point as the decimal separator, not \"1e-999\""},
        {{"--rate", "0.5x"}, "--rate needs a positive number such as 0.5, with a point as the decimal separator, not \"0.5x\""},
        {{"--rate", " 0.5"}, "--rate needs a positive number such as 0.5, with a point as the decimal separator, not \" 0.5\""},
        {{"--rate", "0.5 "}, "--rate needs a positive number such as 0.5, with a point as the decimal separator, not \"0.5 \""},
        {{"--rate", ""}, "--rate needs a positive number such as 0.5, with a point as the decimal separator, not \"\""},
        {{"--rate", "e5"}, "--rate needs a positive number such as 0.5, with a point as the decimal separator, not \"e5\""},
        {{"--rate", "."}, "--rate needs a positive number such as 0.5, with a point as the decimal separator, not \".\""},
        {{"--rate", "1", "--rate", "1"}, "option \"--rate\" is given twice"},
        {{"--steps", "1", "--steps", "1"}, "option \"--steps\" is given twice"},
        {{"--print-patterns", "--rate", "1"}, "--print-patterns and --rate cannot be used together: --print-patterns only writes the patterns"},
        {{"--self-test", "--steps", "5"}, "--self-test and --steps cannot be used together: --self-test only checks this build"},
        {{"--save"}, "option \"--save\" needs a value"},
        {{"--save="}, "--save needs the name of a file"},
        {{"--save", "a", "--save", "b"}, "option \"--save\" is given twice"},
        {{"--exact", "--exact"}, "option \"--exact\" is given twice"},
        {{"--exact=1"}, "option \"--exact\" takes no value"},
        {{"--patterns"}, "option \"--patterns\" needs a value"},
        {{"--patterns", "a", "--patterns", "a"}, "option \"--patterns\" is given twice"},
        {{"--curve="}, "--curve needs the name of a file"},
        {{"--curve", "a.svg", "--curve", "b.svg"}, "option \"--curve\" is given twice"},
        {{"--curve", "same.txt", "--save", "same.txt"}, "--save and --curve name the same file, \"same.txt\""},
        {{"--print-patterns", "--print-patterns"}, "option \"--print-patterns\" is given twice"},
        {{"--print-patterns", "--train", "1"},
         "--print-patterns and --train cannot be used together: --print-patterns only writes the patterns"},
        {{"--curve", "c.csv", "--print-patterns"},
         "--print-patterns and --curve cannot be used together: --print-patterns only writes the patterns"},
        {{"--print-patterns", "--seed", "1"},
         "--print-patterns and --seed cannot be used together: --print-patterns only writes the patterns"},
        {{"--print-patterns", "--save", "x"},
         "--print-patterns and --save cannot be used together: --print-patterns only writes the patterns"},
        {{"--seed="}, "--seed needs a whole number from 0 to 4294967295, not \"\""},
        {{"--seed", "1", "--seed", "2"}, "option \"--seed\" is given twice"},
        {{"--report", "--report"}, "option \"--report\" is given twice"},
        {{"--report=yes"}, "option \"--report\" takes no value"},
        {{"--load="}, "--load needs the name of a file"},
        {{"--seed", "1", "--load", "result.txt"},
         "--seed and --load cannot be used together: loaded weights are not random"},
        {{"--", "--report"}, "unexpected argument \"--report\"; figurenet takes options only"},
        {{"--help", "extra"}, "unexpected argument \"extra\"; figurenet takes options only"},
        {{"\x1b[2J"}, "unexpected argument \"\\x1b[2J\"; figurenet takes options only"},
        // Quotes and backslashes in a value cannot be mistaken for its end or an escape.
        {{"--seed", "1\"2"}, "--seed needs a whole number from 0 to 4294967295, not \"1\\x222\""},
        {{"--train", "\\x07"}, "--train needs a whole number from 0 to 1000000000, not \"\\x5cx07\""},
        {{"--train", "C:\\x"}, "--train needs a whole number from 0 to 1000000000, not \"C:\\x\""},
        {{"--no\xc2\x85"}, "unknown option \"--no\\xc2\\x85\""},
        {{"--self-test", "--seed", "1"}, "--self-test and --seed cannot be used together: --self-test only checks this build"},
        {{"--train", "1", "--self-test"}, "--self-test and --train cannot be used together: --self-test only checks this build"},
        {{"--self-test", "--help"}, "--self-test and --help cannot be used together: --self-test only checks this build"},
        {{"--version", "--self-test"}, "--self-test and --version cannot be used together: --self-test only checks this build"},
        {{"--self-test", "--print-patterns"},
         "--self-test and --print-patterns cannot be used together: --self-test only checks this build"},
        {{"--self-test", "--patterns", "p.txt"},
         "--self-test and --patterns cannot be used together: --self-test only checks this build"},
        {{"--self-test", "--load", "result.txt"},
         "--self-test and --load cannot be used together: --self-test only checks this build"},
        {{"--self-test", "--save", "s.txt"}, "--self-test and --save cannot be used together: --self-test only checks this build"},
        {{"--exact", "--self-test"}, "--self-test and --exact cannot be used together: --self-test only checks this build"},
        {{"--self-test", "--report"}, "--self-test and --report cannot be used together: --self-test only checks this build"},
        {{"--self-test", "--curve", "c.svg"}, "--self-test and --curve cannot be used together: --self-test only checks this build"},
        // Of several that clash, the one named is the first of a fixed order, not of the command line.
        {{"--self-test", "--seed", "1", "--report", "--help"},
         "--self-test and --help cannot be used together: --self-test only checks this build"},
        {{"--self-test", "--version", "--help"},
         "--self-test and --help cannot be used together: --self-test only checks this build"},
        {{"--seed", "1", "--self-test", "--curve", "c.svg", "--patterns", "p.txt"},
         "--self-test and --curve cannot be used together: --self-test only checks this build"},
        {{"--print-patterns", "--seed", "1", "--report", "--train", "1"},
         "--print-patterns and --train cannot be used together: --print-patterns only writes the patterns"},
        {{"--load", "result.txt", "--print-patterns", "--exact"},
         "--print-patterns and --exact cannot be used together: --print-patterns only writes the patterns"},
        {{"--self-test", "--print-patterns", "--train", "1"},
         "--print-patterns and --train cannot be used together: --print-patterns only writes the patterns"},
        {{"--self-test", "--seed", "1", "--load", "result.txt"},
         "--seed and --load cannot be used together: loaded weights are not random"},
        {{"--seed", "1", "--seed", "x"}, "--seed needs a whole number from 0 to 4294967295, not \"x\""},
        {{"--curve", "c.svg", "--curve="}, "--curve needs the name of a file"},
        {{"--foo=1"}, "option \"--foo\" takes no value"},
        {{"--=1"}, "option \"--\" takes no value"},
        {{"--seed", "4294967295", "-h", "--print-patterns"},
         "--print-patterns and --seed cannot be used together: --print-patterns only writes the patterns"},
        // A mistyped option: the nearest one is suggested, where one is near.
        {{"--trian", "5"}, "unknown option \"--trian\"; did you mean --train?"},
        {{"--reprot"}, "unknown option \"--reprot\"; did you mean --report?"},
        {{"--shufle"}, "unknown option \"--shufle\"; did you mean --shuffle?"},
        {{"--hidden-activations", "tanh"}, "unknown option \"--hidden-activations\"; did you mean --hidden-activation?"},
        {{"--rat=2"}, "option \"--rat\" takes no value"},
        {{"--sed"}, "unknown option \"--sed\"; did you mean --seed?"},
        {{"--xyzzy"}, "unknown option \"--xyzzy\""},
        {{"-x"}, "unknown option \"-x\""},
        // Two options as near: neither is suggested.
        {{"--sate"}, "unknown option \"--sate\""},
        // Answers from weights nobody trained, and held-out patterns nothing measures.
        {{"--patterns", "p.txt", "--query", "q.txt"},
         "--query and --patterns without --train or --load would answer from untrained weights: --train N trains on "
         "the patterns first"},
        {{"--train", "1", "--test", "t.txt"},
         "--test needs --report or --curve, which show the held-out error, or --keep-best or --until-test, which use "
         "it: nothing else measures it"},
        {{"--test", "t.txt", "--save", "w.txt", "--train", "3", "--exact"},
         "--test needs --report or --curve, which show the held-out error, or --keep-best or --until-test, which use "
         "it: nothing else measures it"},
        {{"--steps", "passes"}, "--steps needs a whole number from 1 to 1000000000, or pass, not \"passes\""},
        {{"--steps", "0"}, "--steps needs a whole number from 1 to 1000000000, or pass, not \"0\""},
        {{"--steps", "pass", "--steps", "3"}, "option \"--steps\" is given twice"},
        {{"--keep-best", "--train", "3"}, "--keep-best needs --test FILE or --hold-out P: it goes by the held-out error"},
        {{"--until-test", "0.1", "--train", "3", "--report"},
         "--until-test needs --test FILE or --hold-out P: it goes by the held-out error"},
        {{"--until-test", "0.1", "--test", "t.txt"},
         "--until-test needs --train N: it ends unattended training runs early"},
        {{"--until-test", "-1", "--test", "t.txt", "--train", "1"},
         "--until-test needs a number of 0 or more such as 0.001, with a point as the decimal separator, not \"-1\""},
        {{"--keep-best", "--keep-best"}, "option \"--keep-best\" is given twice"},
        {{"--self-test", "--classes"},
         "--self-test and --classes cannot be used together: --self-test only checks this build"},
        {{"--classes", "--train", "1"}, "--classes needs --patterns FILE: the built-in patterns have no labels"},
        // The training choices.
        {{"--momentum", "1"},
         "--momentum needs a number from 0 to below 1 such as 0.9, with a point as the decimal separator, not \"1\""},
        {{"--momentum", "-0.1"},
         "--momentum needs a number from 0 to below 1 such as 0.9, with a point as the decimal separator, not \"-0.1\""},
        {{"--momentum=nan"},
         "--momentum needs a number from 0 to below 1 such as 0.9, with a point as the decimal separator, not \"nan\""},
        {{"--momentum", "0,5"},
         "--momentum needs a number from 0 to below 1 such as 0.9, with a point as the decimal separator, not \"0,5\""},
        {{"--momentum", "0.5", "--momentum", "0.5"}, "option \"--momentum\" is given twice"},
        {{"--hidden-activation", "softmax"},
         "--hidden-activation needs one of sigmoid, tanh, relu or linear, not \"softmax\""},
        {{"--output-activation", "Tanh"},
         "--output-activation needs one of sigmoid, tanh, relu or linear, not \"Tanh\""},
        {{"--output-activation="}, "--output-activation needs one of sigmoid, tanh, relu or linear, not \"\""},
        {{"--shuffle", "--shuffle"}, "option \"--shuffle\" is given twice"},
        {{"--shuffle=yes"}, "option \"--shuffle\" takes no value"},
        {{"--print-patterns", "--momentum", "0.5"},
         "--print-patterns and --momentum cannot be used together: --print-patterns only writes the patterns"},
        {{"--self-test", "--shuffle"},
         "--self-test and --shuffle cannot be used together: --self-test only checks this build"},
        {{"--self-test", "--hidden-activation", "tanh"},
         "--self-test and --hidden-activation cannot be used together: --self-test only checks this build"},
        {{"--seed", "1", "--load", "result.txt", "--momentum", "0.5"},
         "--seed and --load cannot be used together: loaded weights are not random"},
    };
    // These entries are built in a loop because the message repeats both the file name and its
    // ending, and writing each by hand would invite slips.
    std::vector<Case> curves;
    // The endings come in mixed case on purpose: ".PNG" and ".Jpeg" must be recognised like
    // ".png", yet the message has to show the ending as it was typed. For "curve.Jpeg" it says "as
    // a .Jpeg file".
    for (const char* ending : {".png", ".PNG", ".jpg", ".Jpeg", ".gif", ".webp", ".bmp", ".tif", ".TIFF", ".eps", ".ps",
                               ".pdf", ".svgz", ".xlsx", ".ods"}) {
        const std::string name = std::string("curve") + ending;
        // Apart from the name of the curve this command line is a valid one, with a seed and one
        // training run. The refusal can only come from the name, and it must come before the
        // training run would save any weights.
        curves.push_back({{"--seed", "1", "--train", "1", "--curve", name},
                          "--curve cannot write \"" + name + "\" as a " + ending +
                              " file: it writes an SVG picture for a name ending in .svg, CSV for any other name"});
    }
    // Only the end of the whole path decides. The directory called in.svg does not make this an
    // SVG name, and the quote inside the file name is shown as \x22 so that it cannot be taken for
    // the closing quote of the message.
    curves.push_back({{"--curve=in.svg/a\"b.png"},
                      "--curve cannot write \"in.svg/a\\x22b.png\" as a .png file: it writes an SVG picture for a name "
                      "ending in .svg, CSV for any other name"});
    // Both tables are copied into one vector so that the generated entries go through the same
    // five checks as the written ones.
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.insert(all.end(), curves.begin(), curves.end());
    for (const Case& c : all) {
        // The file is written anew for each entry. If one entry fails and the program does replace
        // the file, the entries after it still start from the known text and are judged on their
        // own.
        write_file("result.txt", EARLIER);
        const ProcessResult r = run(c.arguments);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_EQ(r.out, "") << c.message;
        // The comparison is exact, from the program's name to the newline after the hint, so a
        // second message or a stray warning would fail it too. No label is needed here because the
        // message is part of the compared text.
        EXPECT_EQ(r.err, "figurenet: " + c.message + HINT);
        EXPECT_EQ(read_file("result.txt"), EARLIER) << c.message;
        // The listing must be exactly this one file. It catches what the check of the contents
        // cannot: a file created under a name given to --save or --curve, or a temporary file left
        // behind.
        EXPECT_EQ(list_directory("."), std::vector<std::string>{"result.txt"}) << c.message;
    }
}

// A shape is 2 to 6 layer sizes of 1 to 1000 units joined by '-', digits
// only; anything else is refused before anything happens, with the reason.
TEST_F(CommandLine, AShapeThatIsNotLayerSizesIsRefused) {
    // The full message is this text, the shape as typed in quotes, a colon and one of the four
    // reasons below. For "2-x-1" it ends in: not "2-x-1": a layer size is missing or is not a
    // whole number.
    const std::string needs =
        "--shape needs layer sizes joined by '-', 2 to 6 layers of 1 to 1000 units, such as 2-3-1, not ";
    // This reason also covers signs and blanks. In "-2-1" the leading '-' is a separator with
    // nothing before it, so the first size is missing; "2--1" lacks the middle one and "2-1-" the
    // last.
    const std::string joined = "a layer size is missing or is not a whole number";
    // Zero and 1001 are the nearest values outside the range. A size too long for any integer type
    // gets this reason as well, so it must not wrap round to a small number that would pass.
    const std::string units = "each layer has 1 to 1000 units";
    const std::string one_layer = "a shape has at least 2 layers, the inputs and the outputs";
    const std::string seven_layers = "a shape has at most 6 layers";
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // The table also settles which reason wins when two apply. "1001" has a single layer and too
    // many units, and the units are named; "2" has a size in range, so there the missing second
    // layer is named. The shape with twenty nines goes beyond 64 bits, whose largest value has
    // twenty digits and begins with 18.
    const Case cases[] = {
        {{"--shape", "2"}, needs + "\"2\": " + one_layer},
        {{"--shape", "1001"}, needs + "\"1001\": " + units},
        {{"--shape", "2-0-1"}, needs + "\"2-0-1\": " + units},
        {{"--shape", "0-1"}, needs + "\"0-1\": " + units},
        {{"--shape", "1001-1"}, needs + "\"1001-1\": " + units},
        {{"--shape", "2-1001"}, needs + "\"2-1001\": " + units},
        {{"--shape", "99999999999999999999-1"}, needs + "\"99999999999999999999-1\": " + units},
        {{"--shape", "1-1-1-1-1-1-1"}, needs + "\"1-1-1-1-1-1-1\": " + seven_layers},
        {{"--shape", "2-x-1"}, needs + "\"2-x-1\": " + joined},
        {{"--shape", "-2-1"}, needs + "\"-2-1\": " + joined},
        {{"--shape", "+2-1"}, needs + "\"+2-1\": " + joined},
        {{"--shape", "2-1-"}, needs + "\"2-1-\": " + joined},
        {{"--shape", "2--1"}, needs + "\"2--1\": " + joined},
        {{"--shape", "2.5-1"}, needs + "\"2.5-1\": " + joined},
        {{"--shape", "2,3,1"}, needs + "\"2,3,1\": " + joined},
        {{"--shape", "2-3-1 "}, needs + "\"2-3-1 \": " + joined},
        {{"--shape", "2 3-1"}, needs + "\"2 3-1\": " + joined},
        {{"--shape", " 2-3-1"}, needs + "\" 2-3-1\": " + joined},
        {{"--shape", ""}, needs + "\"\": " + joined},
        {{"--shape="}, needs + "\"\": " + joined},
        {{"--shape=2-x"}, needs + "\"2-x\": " + joined},
        {{"--shape"}, "option \"--shape\" needs a value"},
        {{"--shape", "2-1", "--shape", "2-1"}, "option \"--shape\" is given twice"},
        {{"--shape", "2-1", "--shape=2-3-1"}, "option \"--shape\" is given twice"},
        {{"--shape", "2-1", "--self-test"},
         "--self-test and --shape cannot be used together: --self-test only checks this build"},
        {{"--self-test", "--shape", "6-10-10-2"},
         "--self-test and --shape cannot be used together: --self-test only checks this build"},
    };
    for (const Case& c : cases) {
        // As in the test of the usage errors, result.txt is restored before each run, so one
        // failure does not spread to the next entry.
        write_file("result.txt", EARLIER);
        const ProcessResult r = run(c.arguments);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_EQ(r.out, "") << c.message;
        EXPECT_EQ(r.err, "figurenet: " + c.message + HINT);
        EXPECT_EQ(read_file("result.txt"), EARLIER) << c.message;
        EXPECT_EQ(list_directory("."), std::vector<std::string>{"result.txt"}) << c.message;
    }
}

// Each shape taken is the net's: the file saved names it (but for the
// fixed 6-10-10-2, whose file has no such line) and holds its rows, a
// row per unit of a layer and one of biases, as many values as the next
// layer has units. Leading zeros are digits like any other.
TEST_F(CommandLine, AShapeOfLayerSizesIsTheNetsShape) {
    // One layer's block in a weight file: count is the number of units in the layer before plus
    // one for the biases, width the number of units in the layer itself. For the step from 2 to 3
    // units in 2-3-1 that is {3, 3}, and for the step from 3 to 1 it is {4, 1}.
    struct Rows {
        int count;
        int width;
    };
    struct Case {
        std::vector<std::string> arguments;
        std::string first_line;  // "" for the fixed net's file, which has no shape line
        std::vector<Rows> rows;
    };
    // The shapes cover the fewest layers and the most, and the smallest and the largest layer.
    // 1-1-1-1-1-1 has five steps between layers with two rows each, ten rows of one value, so a
    // single entry describes them all. In "06-10-010-2" the part "010" must be ten; read as an
    // octal number it would be eight, and the file would not match the fixed net's.
    const Case cases[] = {
        {{"--shape", "2-1"}, "shape 2-1", {{3, 1}}},
        {{"--shape", "2-3-1"}, "shape 2-3-1", {{3, 3}, {4, 1}}},
        {{"--shape=2-3-1"}, "shape 2-3-1", {{3, 3}, {4, 1}}},
        {{"--shape", "02-3-1"}, "shape 2-3-1", {{3, 3}, {4, 1}}},
        {{"--shape", "0000002-0003-1"}, "shape 2-3-1", {{3, 3}, {4, 1}}},
        {{"--shape", "1000-1"}, "shape 1000-1", {{1001, 1}}},
        {{"--shape", "1-1000"}, "shape 1-1000", {{2, 1000}}},
        {{"--shape", "1-1-1-1-1-1"}, "shape 1-1-1-1-1-1", {{10, 1}}},
        {{"--shape", "3-4-5-2"}, "shape 3-4-5-2", {{4, 4}, {5, 5}, {6, 2}}},
        {{"--shape", "6-10-10-2"}, "", {{7, 10}, {11, 10}, {11, 2}}},
        {{"--shape", "06-10-010-2"}, "", {{7, 10}, {11, 10}, {11, 2}}},
        {{"--shape", "6-10-2"}, "shape 6-10-2", {{7, 10}, {11, 2}}},
    };
    // The values the seed 1 draws first, in the order the weights are
    // stored: the first line of the fixed net's file.
    ASSERT_EQ(run({"--seed", "1"}).status, 0);
    // This copy has to be taken before the loop, which deletes and rewrites result.txt for every
    // shape. It serves twice: whole, as what an explicit 6-10-10-2 must produce, and by its first
    // line, as the start of the sequence of draws.
    const std::string fixed_file = read_file("result.txt");
    const std::string first_draws = lines_of(fixed_file).front();
    for (const Case& c : cases) {
        // The last argument holds the shape in both spellings, "--shape 2-1" and "--shape=2-1", so
        // it does as the label of the entry.
        const std::string name = c.arguments.back();
        std::vector<std::string> arguments = {"--seed", "1"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ::unlink("result.txt");
        // The old result.txt is gone at this point, so what is read below can only come from this
        // run. Without that, a run that saved nothing would be checked against the file of the
        // shape before it.
        const ProcessResult r = run(arguments);
        EXPECT_EQ(r.status, 0) << name;
        EXPECT_EQ(r.out, EXIT) << name;
        EXPECT_EQ(r.err, "") << name;
        const std::string saved = read_file("result.txt");
        std::vector<std::string> lines = lines_of(saved);
        ASSERT_FALSE(lines.empty()) << name;
        if (c.first_line.empty()) {
            // For the fixed shape the whole file must be the same, so naming the default shape has
            // no effect on what is saved, not even a shape line at the top.
            EXPECT_EQ(saved, fixed_file) << name;
        } else {
            EXPECT_EQ(lines.front(), c.first_line) << name;
            // The shape line is dropped so that the index below counts rows of weights alone, for
            // files with such a line and without one.
            lines.erase(lines.begin());
        }
        // The index runs on over all the blocks of the net, while k starts again in each one.
        // After the loops it is the number of rows expected, which is compared with the number of
        // rows found.
        std::size_t at = 0;
        std::string values;
        for (const Rows& rows : c.rows) {
            for (int k = 0; k < rows.count; ++k, ++at) {
                // A file that is too short must stop the test here, because the next line would
                // read beyond the end of the vector.
                ASSERT_LT(at, lines.size()) << name;
                // Every value is followed by a comma, the last of a row included, so the number of
                // commas is the number of values. A row of 3 has three commas and not two.
                EXPECT_EQ(std::count(lines[at].begin(), lines[at].end(), ','), rows.width) << name << " row " << at;
                // The rows are joined without their line ends. As each value closes with its
                // comma, the result is one unbroken list of values, whatever the widths of the
                // rows are.
                values += lines[at];
            }
        }
        // The loops above would not notice extra rows at the end of the file, since they only look
        // for the ones they expect. This check does.
        EXPECT_EQ(at, lines.size()) << name;
        // The draws go to the weights in the order they are stored.
        const std::size_t common = std::min(values.size(), first_draws.size());
        // Only the shorter of the two lengths is compared. The shape 2-1 has three weights, so its
        // text is held against the first three of the ten draws: "-0.498749,0.0635853,-0.306696,".
        // A net of 1001 weights is compared on the ten draws that first_draws holds.
        EXPECT_EQ(values.substr(0, common), first_draws.substr(0, common)) << name;
    }
}

// A file loaded gives the net its shape; --shape with it must name that
// shape, or nothing happens.
TEST_F(CommandLine, AShapeWithALoadedFileMustBeTheFilesShape) {
    // This run answers the exit question at once, so net.txt holds the untrained draws of seed 1.
    // If it failed, the later checks would have nothing to load, hence the assertion.
    ASSERT_EQ(run({"--seed", "1", "--shape", "2-3-1", "--save", "net.txt"}).status, 0);
    const std::string net = read_file("net.txt");
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--load", "net.txt"}, {"--load", "net.txt", "--shape", "02-3-1"}}) {
        ::unlink("result.txt");
        const ProcessResult r = run(arguments);
        EXPECT_EQ(r.status, 0) << arguments.size();
        EXPECT_EQ(r.err, "") << arguments.size();
        // Loading and saving without training must give the same file, shape line included. The
        // second round spells the shape as 02-3-1, which shows that the layer sizes are compared
        // as numbers and not as text.
        EXPECT_EQ(read_file("result.txt"), net) << arguments.size();
    }
    // Each wrong shape is wrong in its own way: another number of hidden units, the first two
    // layers of the right shape alone, and the default shape. The last one shows that the default
    // is checked like any other shape once it is given.
    for (const char* other : {"2-4-1", "2-3", "6-10-10-2"}) {
        write_file("result.txt", EARLIER);
        const ProcessResult r = run({"--shape", other, "--load", "net.txt"});
        EXPECT_EQ(r.status, 2) << other;
        EXPECT_EQ(r.out, "") << other;
        // The conflict shows only after the file has been read, so this is a refusal about a file:
        // status 2, but without the hint on the options. The file's shape is named first and the
        // one from the command line second.
        EXPECT_EQ(r.err, std::string("figurenet: the weights in \"net.txt\" are of the shape 2-3-1, but --shape gives ") +
                             other + "\n");
        EXPECT_EQ(read_file("result.txt"), EARLIER) << other;
    }
}

// Of two options that clash with --self-test or --print-patterns, the one
// named is the earlier in a fixed order, wherever each stands on the command
// line: each case types the later one first.
TEST_F(CommandLine, OfSeveralClashingOptionsTheFirstInAFixedOrderIsNamed) {
    // The field with is the option that tolerates no other, others are the options typed before
    // it, together with their values, and named is the one the message must give.
    struct Case {
        const char* with;
        std::vector<std::string> others;
        const char* named;
    };
    // The entries compare neighbours, so together they chain into an order. For --self-test it is
    // --help, --version, --print-patterns, and in a second chain --train, --save, --exact,
    // --curve, --report, --load, --patterns, --seed. The entries for --print-patterns follow the
    // same second chain from --train as far as --load. A new option needs a pair with each of its
    // neighbours to be pinned in the same way.
    const Case cases[] = {
        {"--self-test", {"--version", "--help"}, "--help"},
        {"--self-test", {"--print-patterns", "--version"}, "--version"},
        {"--self-test", {"--save", "s.txt", "--train", "1"}, "--train"},
        {"--self-test", {"--exact", "--save", "s.txt"}, "--save"},
        {"--self-test", {"--curve", "c.svg", "--exact"}, "--exact"},
        {"--self-test", {"--report", "--curve", "c.svg"}, "--curve"},
        {"--self-test", {"--load", "l.txt", "--report"}, "--report"},
        {"--self-test", {"--patterns", "p.txt", "--load", "l.txt"}, "--load"},
        {"--self-test", {"--seed", "1", "--patterns", "p.txt"}, "--patterns"},
        {"--print-patterns", {"--save", "s.txt", "--train", "1"}, "--train"},
        {"--print-patterns", {"--exact", "--save", "s.txt"}, "--save"},
        {"--print-patterns", {"--curve", "c.svg", "--exact"}, "--exact"},
        {"--print-patterns", {"--report", "--curve", "c.svg"}, "--curve"},
        {"--print-patterns", {"--load", "l.txt", "--report"}, "--report"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.others;
        // The excluding option goes last. A parser that refused at the first clash it met while
        // reading would have to wait for this one as well, so the order typed among the others is
        // the only thing that could mislead it.
        arguments.push_back(c.with);
        // The reason depends on the excluding option alone and not on the one that clashes with
        // it, so two texts are enough for the table.
        const std::string why = std::string(c.with) == "--self-test" ? "--self-test only checks this build"
                                                                     : "--print-patterns only writes the patterns";
        const std::string message = std::string(c.with) + " and " + c.named + " cannot be used together: " + why;
        const ProcessResult r = run(arguments);
        EXPECT_EQ(r.status, 2) << message;
        EXPECT_EQ(r.err, "figurenet: " + message + HINT);
    }
}

// The command line that ends in --version also has --report, which must then stay silent: the line
// with the seed that --report normally writes first would make standard error non-empty.
TEST_F(CommandLine, OptionsThatEndTheRunAtOnce) {
    // Help and version start no dialogue and touch no file.
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"-h"}, {"--help"}, {"--version"}, {"--report", "--version"}}) {
        const ProcessResult r = run(arguments);
        EXPECT_EQ(r.status, 0) << arguments[0];
        EXPECT_EQ(r.err, "") << arguments[0];
        // The input offered is the answer that would end a dialogue, and a dialogue that ends
        // saves result.txt. The empty directory therefore shows that none was started.
        EXPECT_TRUE(list_directory(".").empty()) << arguments[0];
        if (arguments.back() == "--version") {
            // The version is joined to the text by the compiler, since neighbouring string
            // literals become one. The macro must therefore be defined as a quoted literal; a bare
            // number would not compile.
            EXPECT_EQ(r.out, "figurenet " FIGURENET_VERSION "\n");
            continue;
        }
        // With 0 as the last position allowed, rfind can only match at the start of the text, so
        // it tests a prefix without searching the rest. The same idiom is used throughout these
        // tests.
        EXPECT_EQ(r.out.rfind("Usage: figurenet [OPTION]...\n", 0), 0U) << r.out;
        // These are only searches for fragments. The blanks around the exit statuses keep "  1 "
        // from matching inside a longer number, and "--  " stands for the entry that ends the
        // options, since the plain dashes would be found in every option.
        for (const char* named : {"-h, --help", "--version", "--seed N", "--report", "--load FILE", "--shape SHAPE",
                                  "--train N", "--steps N", "--rate R",
                                  "--save FILE", "--exact", "--patterns FILE", "--print-patterns", "--curve FILE",
                                  "--  ",
                                  "result.txt", "  0 ", "  1 ", "  2 ", "  129 ", "  130 ", "  143 "}) {
            EXPECT_NE(r.out.find(named), std::string::npos) << named;
        }
    }
}

// The whole of --help, byte for byte, as people read it: the usage, every
// option's lines at their column, the exit statuses and the files.
const std::string HELP_TEXT =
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
    "Options:\n"
    "  -h, --help       print this help and exit\n"
    "      --version    print the version and exit\n"
    "      --self-test  check that this build computes the known answers and exit;\n"
    "                   with no other option\n"
    "      --seed N     seed the random starting weights with N, 0 to 4294967295\n"
    "                   (leading zeros allowed), instead of the milliseconds since\n"
    "                   the system started\n"
    "      --load FILE  start from the weights in FILE, a file such as result.txt,\n"
    "                   instead of random ones (not with --seed unless --shuffle);\n"
    "                   the net takes the file's shape and training choices\n"
    "      --shape SHAPE  the layer sizes joined by '-', inputs first and outputs\n"
    "                   last, such as 2-3-1 (2 inputs, 3 hidden units, 1 output):\n"
    "                   2 to 6 layers of 1 to 1000 units, instead of 6-10-10-2;\n"
    "                   with --load it must be the file's shape\n"
    "      --train N    no dialogue: N training runs, 0 to 1000000000, then save\n"
    "                   the weights; standard input is not read\n"
    "      --steps N    make every training run N steps, 1 to 1000000000, instead\n"
    "                   of 10000 (a step trains on one pattern); 'pass' makes\n"
    "                   every run one pass over the patterns, whatever their count\n"
    "      --rate R     train at the learning rate R, a positive number such as\n"
    "                   0.5, instead of 0.2\n"
    "      --hidden-activation NAME  the hidden units' activation:\n"
    "                   sigmoid (the default), tanh, relu or linear; with --load it\n"
    "                   must be the file's\n"
    "      --output-activation NAME  the output units' activation, as\n"
    "                   above: tanh reaches -1 to 1, relu 0 and more, linear any\n"
    "                   target\n"
    "      --momentum M  add M times each weight's last change to its change, M\n"
    "                   from 0 (the default, plain steps) to below 1, such as\n"
    "                   0.9; the last changes carry over from run to run, and\n"
    "                   with --exact the weight file keeps them, so that --load\n"
    "                   goes on as one unbroken run; without --exact a loaded net\n"
    "                   starts them at 0\n"
    "      --shuffle    shuffle the order of the patterns at the start of every\n"
    "                   pass (each run starts one) by the random generator, which\n"
    "                   drew the starting weights; with --load, --seed N seeds it\n"
    "                   for the order alone (else the milliseconds since the system\n"
    "                   started, which --report names); errors are still measured\n"
    "                   over the patterns in file order\n"
    "      --save FILE  save the weights to FILE instead of result.txt\n"
    "      --exact      save every value with 17 significant digits, so that\n"
    "                   --load gives back every weight bit for bit\n"
    "      --report     write to standard error 'seed N' (or 'loaded FILE') first,\n"
    "                   then after each training run 'training run K: mean squared\n"
    "                   error A -> B', A and B the mean of (target - output)^2\n"
    "                   over every output of every pattern, before and after it,\n"
    "                   and with --test ', held-out C -> D', the same of those;\n"
    "                   of labelled patterns (--classes) ', accuracy P' after each,\n"
    "                   the share whose greatest output is their label's, and at\n"
    "                   the end the confusion matrix of --test's (else the training)\n"
    "                   patterns\n"
    "      --scale      map every input and target column of the training patterns\n"
    "                   to 0..1 by (x - low) / (high - low), low and high its least\n"
    "                   and greatest value there (a column of one value gives 0);\n"
    "                   the held-out patterns, the figures and the queries take the\n"
    "                   same scale, which the weight file keeps, and answers come\n"
    "                   back in the targets' units; the errors reported are of the\n"
    "                   scaled values\n"
    "      --patterns FILE  train on the patterns in FILE instead of the built-in\n"
    "                   twenty: one a line, the net's inputs then its targets,\n"
    "                   separated by commas or blanks; '#' starts a comment line;\n"
    "                   a first line naming the columns (CSV) is skipped, and a\n"
    "                   file in FANN's training-data form is read as such; targets\n"
    "                   outside 0 to 1, which no sigmoid reaches, are warned of\n"
    "      --classes    read the last column of the patterns as labels, numbers\n"
    "                   too: each distinct label is one output, in the order of its\n"
    "                   first line, target 1 for it and 0 for the others (a last\n"
    "                   column that is not all numbers is read so without it); a\n"
    "                   label is text without a comma, or in double quotes\n"
    "      --print-patterns  write the patterns in use in that form and exit;\n"
    "                   the built-in twenty need 6 inputs and 2 outputs\n"
    "      --curve FILE  write the learning curve to FILE when the program ends:\n"
    "                   the mean squared error at step 0 and at the end of every\n"
    "                   pass and run; a picture if FILE ends in .svg (in any\n"
    "                   case), else CSV; a name ending in .png, .pdf or the like\n"
    "                   is refused\n"
    "      --test FILE  held-out patterns in FILE, in any form --patterns reads:\n"
    "                   never trained on, their mean squared error is measured\n"
    "                   wherever the training error is (the --report lines, and\n"
    "                   a second line or column in the --curve file); only with\n"
    "                   --report, --curve, --keep-best or --until-test\n"
    "      --hold-out P  hold out a share P (0 < P < 1, such as 0.2) of the patterns\n"
    "                   as the held-out set, instead of --test: chosen by the seed\n"
    "                   (--seed N, or the clock's, which --report names), each set\n"
    "                   in file order\n"
    "      --until E    with --train N: stop after the first run whose training\n"
    "                   error at its end is at most E (0 or more, such as 0.001);\n"
    "                   a line on standard error says whether it was reached\n"
    "      --until-test E  the same with the held-out error of --test\n"
    "      --keep-best  with --test: save the net of the run whose held-out error\n"
    "                   was the lowest (the first such run), not the last run's;\n"
    "                   --report says which run that was\n"
    "      --query FILE  no dialogue: for each line of FILE (a figure's inputs, or\n"
    "                   its inputs then its targets) write the outputs to standard\n"
    "                   output, separated by commas, then, where the line has\n"
    "                   targets, the sum of (target - output)^2 (for labels, the\n"
    "                   predicted label first); with --train N after training and\n"
    "                   saving, without it nothing is saved\n"
    "      --trace FILE  write to FILE the first training step of the first run,\n"
    "                   every number with 17 significant digits and the formula\n"
    "                   it comes from, to be followed with a calculator\n"
    "      --draw FILE  draw the network as it ends in FILE, an SVG picture (the\n"
    "                   name must end in .svg): its units, biases and weights, and\n"
    "                   for a net of two inputs the first output over their plane\n"
    "      --           end of the options\n"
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

// Any change to the help, be it one blank, must be made in the constant as well. The list of
// options in the user's README is compared with the help by a test further down, so it has to
// follow too.
TEST_F(CommandLine, TheHelpIsThisTextByteForByte) {
    for (const char* option : {"-h", "--help"}) {
        const ProcessResult r = run({option});
        EXPECT_EQ(r.status, 0) << option;
        EXPECT_EQ(r.err, "") << option;
        EXPECT_EQ(r.out, HELP_TEXT) << option;
    }
}

// The sample dialogue of the README, with the seed it names: the lines after
// a prompt are what was typed, the others what the program wrote.
TEST_F(CommandLine, TheReadmeSampleComesBackByteForByte) {
    // The path is made at compile time from a macro and a literal, for the test runs in a scratch
    // directory and cannot find the source tree from there.
    std::ifstream readme(FIGURENET_SOURCE_DIR "/README.md");
    std::string line;
    // The loop has no body: it reads on until the heading is the current line. If the heading is
    // missing it stops at the end of the file, both texts stay empty, and the assertion on the
    // size of the typed text fails with its message.
    while (std::getline(readme, line) && line != "## A sample dialogue") {
    }
    std::string expected;
    std::string typed;
    bool answer_next = false;
    bool in_sample = false;
    // Until the sample has begun, every line lets the loop go on, so prose between the heading and
    // the sample is passed over. Once it has begun, the first line that is neither empty nor
    // indented by four blanks ends it.
    while (std::getline(readme, line) && (line.empty() || line.rfind("    ", 0) == 0 || !in_sample)) {
        if (line.rfind("    ", 0) != 0 && !line.empty()) {
            continue;  // the prose before the sample
        }
        // The sample begins with the first indented line. Empty lines before it are skipped by the
        // next condition, but from here on they count, because the program's output itself
        // contains empty lines.
        in_sample = in_sample || !line.empty();
        if (!in_sample) {
            continue;
        }
        // An empty line has no indent to cut, and substr with a start beyond the end of the string
        // throws, so it is handled apart.
        const std::string text = line.empty() ? "" : line.substr(4);
        (answer_next ? typed : expected) += text + "\n";
        // A prompt makes the next line an answer, and after an answer the flag always falls back.
        // The test of the old value matters: a typed line is not itself looked at as a prompt, so
        // two lines in a row are never both taken as typed. EXIT and LEARN hold their line end,
        // which is why one is added to the text before comparing.
        answer_next = !answer_next && (text + "\n" == EXIT || text == "Input figure" || text + "\n" == LEARN);
    }
    // The blank lines after the sample are not part of it.
    while (expected.size() > 1 && expected.compare(expected.size() - 2, 2, "\n\n") == 0) {
        // All trailing newlines but one are removed: "x\n\n\n" becomes "x\n". The program's output
        // must then end in exactly one line end to match.
        expected.pop_back();
    }
    // If the typed text began with a prompt, the two roles would have been swapped while
    // splitting, and the comparison below would say little about the program.
    ASSERT_NE(typed.find("Input figure"), 0U);
    ASSERT_GT(typed.size(), 10U) << "no sample found in the README";
    const ProcessResult r = run({"--seed", "1"}, typed);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    // Typed with CRLF line ends, as on Windows, it reads the same.
    std::string crlf;
    // Each line feed becomes a carriage return and a line feed, other characters stay. Both
    // branches build a std::string, since the conditional operator needs one type for both.
    for (const char c : typed) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    // The whole output is compared again, so the carriage return may neither spoil a number nor
    // count as an input of its own. The program's own lines still end in a plain line feed.
    EXPECT_EQ(run({"--seed", "1"}, crlf).out, expected);
}

// The indented blocks of a README section, in order, each without its
// indent and its trailing empty lines; empty lines between indented ones
// belong to the block.
std::vector<std::string> blocks_of_section(const std::string& path, const std::string& heading) {
    // A missing file or heading is not reported here: the reads fail, and an empty list comes
    // back. The caller therefore has to check the number of blocks before it uses an index.
    std::ifstream readme(path);
    std::string line;
    while (std::getline(readme, line) && line != heading) {
    }
    std::vector<std::string> blocks;
    bool in_block = false;
    // The section ends at the next heading of the same level. A line that starts with "### " does
    // not match, as its third character is not a blank, so subsections belong to the section.
    while (std::getline(readme, line) && line.rfind("## ", 0) != 0) {
        if (line.rfind("    ", 0) == 0) {
            // A new block is opened only when an indented line follows prose or the start of the
            // section. Two indented parts with nothing but empty lines between them stay one
            // block, so a README that wants two must put text between them.
            if (!in_block) {
                blocks.emplace_back();
            }
            in_block = true;
            blocks.back() += line.substr(4) + "\n";
        } else if (line.empty()) {
            if (in_block) {
                // At this point it is not known whether the empty line lies inside the block or
                // after it. It is added in any case, and the loop at the end takes off those that
                // turned out to be trailing.
                blocks.back() += "\n";
            }
        } else {
            in_block = false;
        }
    }
    for (std::string& block : blocks) {
        // The test on the size keeps the comparison from reaching before the start of the string.
        // One line end is left on every block, since the texts compared with it end in one.
        while (block.size() > 1 && block.compare(block.size() - 2, 2, "\n\n") == 0) {
            block.pop_back();
        }
    }
    return blocks;
}

// A dialogue as the README shows it, split into what was typed (the line
// after each prompt) and what the program wrote.
void split_dialogue(const std::string& shown, std::string& typed, std::string& written) {
    // The two strings are appended to and not cleared, so the caller passes empty ones. The rule
    // for turns is that of the sample dialogue: a prompt, then one typed line, then output until
    // the next prompt.
    bool answer_next = false;
    for (const std::string& text : lines_of(shown)) {
        (answer_next ? typed : written) += text + "\n";
        answer_next = !answer_next && (text + "\n" == EXIT || text == "Input figure" || text + "\n" == LEARN);
    }
}

// The README's example of a net of another shape: the patterns, the
// command, its report and the dialogue on the file it saved, each as shown.
TEST_F(CommandLine, TheReadmeShapeExampleComesBackByteForByte) {
    const std::vector<std::string> blocks = blocks_of_section(FIGURENET_SOURCE_DIR "/README.md", "## Any shape");
    // The example is found by position alone: patterns, command, report, dialogue. A further
    // indented block put before any of these in the README would shift them all, and this check
    // would not notice, as it only counts.
    ASSERT_GE(blocks.size(), 4U) << "the README's section on shapes lacks its example";
    const std::string& patterns = blocks[0];
    const std::string& command = blocks[1];
    const std::string& report = blocks[2];
    // The patterns are saved under the name that the README's command uses. The names here and in
    // the command must agree, as must xor-net.txt below with the file the command saves to.
    write_file("xor.txt", patterns);
    std::vector<std::string> arguments;
    std::istringstream words(command);
    std::string word;
    words >> word;
    ASSERT_EQ(word, "figurenet");
    // The command is split at blanks and line ends, with no shell in between. It can therefore be
    // spread over lines, but quotes or a backslash at a line's end would reach the program as they
    // stand.
    while (words >> word) {
        arguments.push_back(word);
    }
    ASSERT_GT(arguments.size(), 4U) << command;
    // The input is empty because --train N runs without a dialogue. For the same reason nothing
    // may appear on standard output, and the report goes to standard error.
    const ProcessResult trained = run(arguments, "");
    EXPECT_EQ(trained.status, 0);
    EXPECT_EQ(trained.out, "");
    EXPECT_EQ(trained.err, report);
    const std::vector<std::string> saved = lines_of(read_file("xor-net.txt"));
    ASSERT_FALSE(saved.empty()) << trained.err;
    EXPECT_EQ(saved.front(), "shape 2-3-1");
    std::string typed;
    std::string written;
    split_dialogue(blocks[3], typed, written);
    // This looks for a figure that the README is known to type, so a dialogue that was split
    // wrongly, or not at all, fails here and not in the comparison of the program's answers.
    ASSERT_NE(typed.find("0 1\n"), std::string::npos) << blocks[3];
    // The net is read back from the file the training run saved, with six digits a value unless
    // the command asks for --exact. The answers shown in the README are those of the loaded net,
    // so the two runs have to stay in this order.
    const ProcessResult dialogue = run({"--load", "xor-net.txt"}, typed);
    EXPECT_EQ(dialogue.status, 0);
    EXPECT_EQ(dialogue.err, "");
    EXPECT_EQ(dialogue.out, written);
    // The README's word on the seed 1: the same run ends on a plateau.
    const auto seed = std::find(arguments.begin(), arguments.end(), "--seed");
    ASSERT_LT(seed + 1, arguments.end()) << command;
    // The iterator points at "--seed", so the element after it is the number. Replacing it in
    // place leaves the rest of the command as the README shows it.
    seed[1] = "1";
    const ProcessResult stuck = run(arguments, "");
    EXPECT_EQ(stuck.status, 0);
    // This cuts out the last line of the report. The search backwards starts at the character
    // before the final newline, so it finds the newline that ends the line before; one further on
    // is where the last line begins. The error hardly moves in this fifth run, from 0.127026 to
    // 0.126637, which is the plateau.
    EXPECT_EQ(stuck.err.substr(stuck.err.rfind('\n', stuck.err.size() - 2) + 1),
              "training run 5: mean squared error 0.127026 -> 0.126637\n");
}

// The user's README, which the release files ship, lists the options as
// --help gives them, word for word.
TEST_F(CommandLine, TheUsersReadmeListsTheOptionsOfTheHelp) {
    std::ifstream readme(FIGURENET_SOURCE_DIR "/docs/user-readme.txt");
    std::string line;
    while (std::getline(readme, line) && line.rfind("These are the options that", 0) != 0) {
    }
    // The sentence that introduces the list may run over several lines, so a second loop reads on
    // to the first line that looks like an option. That line is then already in the variable.
    while (std::getline(readme, line) && line.rfind("  -", 0) != 0) {
    }
    std::string listed;
    // The loop uses the line first and reads the next one in its step, because the first option
    // has been read by the loop before. It ends at the empty line after the list or at the end of
    // the file.
    for (; readme && !line.empty(); std::getline(readme, line)) {
        listed += line + "\n";
    }
    const std::string help = run({"--help"}).out;
    // The 9 is the length of "Options:\n", seven letters, a colon and the line end, so the text
    // begins with the first option's own line.
    const std::size_t begin = help.find("Options:\n") + 9;
    // The list ends at the first empty line after it. The added 1 keeps the newline of the last
    // option's line and leaves out the one that makes the empty line, which matches how the
    // README's lines were collected.
    std::string options = help.substr(begin, help.find("\n\n", begin) + 1 - begin);
    const std::string own = "print this help";
    ASSERT_NE(options.find(own), std::string::npos);
    // This is the only difference allowed between the two lists: a README cannot say "this help".
    // The assertion before it matters, since replace throws if the words are not found and the
    // position lies beyond the text.
    options.replace(options.find(own), own.size(), "print the help");
    EXPECT_EQ(listed, options);
}

// `--steps pass` makes a run as many steps as the patterns: the built-in
// twenty, or a file's three, whose curve then has a point at each run's end
// alone.
TEST_F(CommandLine, AStepsOfPassIsOnePassOverThePatterns) {
    // Each line has two inputs and one target, which is why the entry that uses this file also
    // asks for the shape 2-3-1; the default shape has six inputs and two outputs.
    write_file("three.txt", "0 0 0\n0 1 1\n1 0 1\n");
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--seed", "4", "--train", "3", "--exact"}, "20"},
        {{"--seed", "4", "--train", "3", "--exact", "--shape", "2-3-1", "--patterns", "three.txt"}, "3"},
    };
    // Both runs share the seed and every option but the number of steps and the names of the
    // files, so any difference between their files comes from how "pass" was counted.
    for (const auto& c : cases) {
        std::vector<std::string> pass = c.first;
        pass.insert(pass.end(), {"--steps", "pass", "--save", "pass.txt", "--curve", "pass.csv"});
        std::vector<std::string> counted = c.first;
        counted.insert(counted.end(), {"--steps", c.second, "--save", "counted.txt", "--curve", "counted.csv"});
        ASSERT_EQ(run(pass).status, 0) << c.second;
        ASSERT_EQ(run(counted).status, 0) << c.second;
        // The common options include --exact, so all 17 significant digits of each weight are
        // compared. One step more or less would change them, even where six digits might still
        // look the same.
        EXPECT_EQ(read_file("pass.txt"), read_file("counted.txt")) << c.second;
        EXPECT_EQ(read_file("pass.csv"), read_file("counted.csv")) << c.second;
        // The third run ends at step 60 with twenty patterns and at step 9 with three. The newline
        // before the number makes it the start of a line, so "60," cannot be found inside a longer
        // number such as 160.
        EXPECT_NE(read_file("pass.csv").find("\n" + std::to_string(3 * std::stoi(c.second)) + ","),
                  std::string::npos)
            << "the third run's end is a point of the curve";
    }
}

// All four spellings must name the same seed: the value as its own argument, after an equals sign,
// with leading zeros, and with the "--" that ends the options after it.
TEST_F(CommandLine, TheSeedDecidesTheStartingWeights) {
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--seed", "1"}, {"--seed=1"}, {"--seed", "0000000001"}, {"--seed", "1", "--"}}) {
        const ProcessResult r = run(arguments);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, EXIT);
        const std::vector<std::string> lines = lines_of(read_file("result.txt"));
        ASSERT_EQ(lines.size(), 29U);
        EXPECT_EQ(lines.front(), SEED_ONE_FIRST_LINE);
        EXPECT_EQ(lines.back(), SEED_ONE_LAST_LINE);
    }
    // The ends of the range are seeds like any other.
    const std::string seed_one = read_file("result.txt");
    // The file read just before still holds the weights of seed 1, left by the last round of the
    // loop above. For the two extremes it is enough that they are accepted and differ from it;
    // that neither is taken for seed 1, say by being clamped or cut, is what this shows.
    for (const char* seed : {"0", "4294967295"}) {
        EXPECT_EQ(run({"--seed", seed}).status, 0) << seed;
        EXPECT_NE(read_file("result.txt"), seed_one) << seed;
    }
}

TEST_F(CommandLine, TheReportComesAfterEachTrainingRunAndChangesNothingElse) {
    // The dialogue stays for a figure, trains, stays for another figure, trains again, and then
    // exits. This makes two training runs, with a query before each, so the second answer depends
    // on the first run.
    const std::string input = "0\n" + QUERY + "1\n0\n" + QUERY + "1\n1\n";
    const ProcessResult plain = run({"--seed", "1"}, input);
    // The weights must be read before the second run, which replaces the same result.txt.
    const std::string plain_weights = read_file("result.txt");
    const ProcessResult reported = run({"--seed", "1", "--report"}, input);
    EXPECT_EQ(reported.status, 0);
    EXPECT_EQ(reported.out, plain.out);
    EXPECT_EQ(read_file("result.txt"), plain_weights);
    EXPECT_EQ(plain.err, "");
    // The error after the first run, 0.0163621, is also the one before the second: nothing trains
    // the net between the two runs. The report starts with the seed, and that line comes once, not
    // once for each run.
    EXPECT_EQ(reported.err,
              "seed 1\n"
              "training run 1: mean squared error 0.031355 -> 0.0163621\n"
              "training run 2: mean squared error 0.0163621 -> 0.00298744\n");
}

TEST_F(CommandLine, ADecimalCommaIsExplained) {
    // The number before the comma, 0, is read as the first value, and what remains, ",6", stands
    // where the second should be. This is why the message speaks of value 2, though the slip is in
    // the first number typed.
    const ProcessResult r = run({"--seed", "1"}, "0\n0,6 0.6 0.6 0.6 0.25 0.28\n" + QUERY + "0\n1\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err,
              "figurenet: value 2 of the figure could not be read: \",6\" is not a number; the decimal separator is "
              "a point\n");
    // After the message the program asks for the figure again and the dialogue goes on, ending
    // with status 0. The answers are those the seed-1 network gives for the query, so nothing of
    // the refused line, with its four good values, was carried over into it.
    EXPECT_EQ(r.out, EXIT + FIGURE + "Input figure\n\n0.404783\n\n0.215245\n\n" + LEARN + EXIT);
}

TEST_F(CommandLine, ALoadedFileIsTheNetworkItHolds) {
    // The seed-1 network saved at once, then loaded: it answers as the seed-1
    // network does, before and after a training run.
    run({"--seed", "1"});
    ::rename("result.txt", "saved.txt");
    // The same figure is asked twice with one training run between, so the two pairs of outputs
    // show the net as loaded and as trained. The file has six significant digits a value, and the
    // answers, printed with as many, still agree with those of the network that was never saved.
    const ProcessResult r = run({"--load", "saved.txt"}, "0\n" + QUERY + "1\n0\n" + QUERY + "0\n1\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, EXIT + FIGURE + "\n0.404783\n\n0.215245\n\n" + LEARN + EXIT + FIGURE +
                         "\n0.504136\n\n0.462854\n\n" + LEARN + EXIT);
}

TEST_F(CommandLine, ALoadedFileIsWrittenBackAsItWas) {
    // Files with either line end must load alike. The expected text is built with the default line
    // feed in both rounds, so a file that came with CRLF is written back with LF.
    for (const std::string& line_end : {std::string("\n"), std::string("\r\n")}) {
        write_file("in.txt", known_weight_file(line_end));
        const ProcessResult r = run({"--load=in.txt"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(read_file("result.txt"), known_weight_file());
    }
}

TEST_F(CommandLine, AnOutputBeyondTheFastExponentialsRangeIsExact) {
    // Every weight 0 but the output biases: every hidden unit is 1/2 and the
    // output's net input is its bias, beyond the 708 up to which the
    // exponential of the output layer is taken in lanes. e^709.5 =
    // 1.35498631931463...e308 and e^-709.5 = 7.38014831401258...e-309 (to
    // 15 digits, computed in 80-digit decimal arithmetic), so the outputs are
    // 1 / (e^709.5 + 1) = 7.38015e-309 (a subnormal) and 1 / (e^-709.5 + 1)
    // = 1; e^710 overflows (output 0), and e^-745.2 is 0 (output 1).
    struct Case {
        // The text of the last line of the weight file, one bias for each output. It doubles as
        // the label of the entry.
        const char* biases;
        const char* outputs;
    };
    // The first two entries exchange the signs, so each output unit meets both ends of the range.
    // The third puts an ordinary value, 0 with output 0.5, next to an extreme one, so the two
    // outputs must be treated each by its own net input. The last goes beyond the range of a
    // double on both sides.
    const Case cases[] = {
        {"-709.5,709.5,", "\n7.38015e-309\n\n1\n\n"},
        {"709.5,-709.5,", "\n1\n\n7.38015e-309\n\n"},
        {"0,-709.5,", "\n0.5\n\n7.38015e-309\n\n"},
        {"-710,745.2,", "\n0\n\n1\n\n"},
    };
    for (const Case& c : cases) {
        std::string file;
        // The loop stops one line short of the end, as the last line holds the output biases and
        // is added after it. With all other weights 0, the figure typed has no influence on the
        // outputs.
        for (int line = 1; line < WEIGHT_FILE_LINES; ++line) {
            file += line <= TEN_VALUE_LINES ? "0,0,0,0,0,0,0,0,0,0,\n" : "0,0,\n";
        }
        file += std::string(c.biases) + "\n";
        write_file("in.txt", file);
        // The learning question is answered with 0. A training step would change the weights, and
        // both the outputs and the file compared below are to be those of the weights as given.
        const ProcessResult r = run({"--load", "in.txt"}, "0\n" + QUERY + "0\n1\n");
        EXPECT_EQ(r.status, 0) << c.biases;
        EXPECT_EQ(r.err, "") << c.biases;
        EXPECT_EQ(r.out, EXIT + FIGURE + c.outputs + LEARN + EXIT) << c.biases;
        // Biases such as -709.5 and 745.2 fit in six significant digits, so the file saved must be
        // the same text as the file loaded.
        EXPECT_EQ(read_file("result.txt"), file) << c.biases;
    }
}

// The line and value numbers in the messages count from 1. The usage hint is absent from all of
// them, since the options are in order and only the file is at fault.
TEST_F(CommandLine, ABadFileToLoadIsRefusedWithWhereAndWhy) {
    // Each fault in a file with LF line ends and in one with CRLF line ends:
    // the message is the same for both.
    struct Case {
        const char* name;
        std::string text;  // the file's text; "-" for no file
        std::string problem;
    };
    for (const std::string& end : {std::string("\n"), std::string("\r\n")}) {
        const std::string good = known_weight_file(end);
        const std::string values3 = "1.52593e-005,-4e-005,1.52593e-005,-4e-005,1.52593e-005,-4e-005,1.52593e-005,"
                                    "-4e-005,1.52593e-005,-4e-005,";
        const std::size_t at3 = good.find(values3 + end);
        ASSERT_NE(at3, std::string::npos);
        // The file with line 3 (its values, without the line end) replaced.
        auto with_line3 = [&](const std::string& replacement) {
            // The part after the replacement starts at the line end of the old line, so the new
            // text must come without one. The lambda holds references to strings of the current
            // round and is not used beyond it.
            return good.substr(0, at3) + replacement + good.substr(at3 + values3.size());
        };
        // The last line of the known file with its line end. Cutting off its length leaves 28
        // lines, and adding it once more makes 30.
        const std::string last = "29.1,29.2," + end;
        // The tenth value, "-4e-005,", has eight characters with its comma. Faults at the tenth
        // value are built from these nine values.
        const std::string nine = values3.substr(0, values3.size() - 8);  // the first nine values
        // Some texts depend on lengths. The first value with its comma has 13 characters, hence
        // substr(13). The binary entry gives its length, 9, as it contains a zero byte that would
        // end a plain literal, and its literal is split after \x7f because the E would be read as
        // another hexadecimal digit. The cuts at the end count back from "29.1,29.2,": two
        // characters off leave "29.", five leave "29.1,". The advice on the decimal separator
        // appears only for lines with signs of decimal commas and no point.
        const Case cases[] = {
            {"no such file", "-", "No such file or directory"},
            {"empty", "", "the file is empty; a weight file has 29 lines"},
            {"only a line end", end, "line 1, value 1: the line ends after 0 values; this line needs 10"},
            {"28 lines", good.substr(0, good.size() - last.size()),
             "line 29: the file ends here; a weight file has 29 lines"},
            {"30 lines", good + last, "line 30: a weight file has only 29 lines"},
            {"an empty line 30", good + end, "line 30: a weight file has only 29 lines"},
            {"an empty line 3", with_line3(""), "line 3, value 1: the line ends after 0 values; this line needs 10"},
            {"a short line", with_line3("0.5,0.25,"), "line 3, value 3: the line ends after 2 values; this line needs 10"},
            {"a value too few", with_line3(nine), "line 3, value 10: the line ends after 9 values; this line needs 10"},
            {"a value too many", with_line3(values3 + "0.5,"),
             "line 3, value 11: this line has only 10 values, but \"0\" follows"},
            {"a blank at the end", with_line3(values3 + " "),
             "line 3, value 11: this line has only 10 values, but \" \" follows"},
            {"a missing comma", with_line3(values3.substr(0, values3.size() - 1)),
             "line 3, value 10: a comma must follow the value, but the line ends"},
            {"a semicolon", with_line3(values3.substr(0, values3.size() - 1) + ";"),
             "line 3, value 10: a comma must follow the value, but \";\" follows"},
            // Values written with decimal commas: split in two, and no point on the line.
            {"decimal commas", with_line3("0,5,0,25,-0,1,0,2,0,3,0,4,0,5,0,6,0,7,0,8,"),
             "line 3, value 11: this line has only 10 values, but \"0\" follows; the decimal separator is a point"},
            {"decimal commas and semicolons", with_line3("0,5;0,25;0,1;0,2;0,3;0,4;0,5;0,6;0,7;0,8;"),
             "line 3, value 2: a comma must follow the value, but \";\" follows; the decimal separator is a point"},
            {"a point on the line", with_line3("0,5,0,25,0,1,0,2,0,3,0,4,0,5,0,6,0,7,0.8,"),
             "line 3, value 11: this line has only 10 values, but \"0\" follows"},
            {"semicolons alone", with_line3("0;1;0;1;0;1;0;1;0;1;"),
             "line 3, value 1: a comma must follow the value, but \";\" follows"},
            {"nan", with_line3("nan," + values3.substr(13)), "line 3, value 1: \"nan\" is not a number"},
            {"inf", with_line3("1e-005,-inf," + values3.substr(20)), "line 3, value 2: \"-inf\" is not a number"},
            {"1e999", with_line3("1e999," + values3.substr(13)),
             "line 3, value 1: \"1e999\" is too large or too small for a double"},
            {"a blank", with_line3(" " + values3), "line 3, value 1: a blank stands where the value should begin"},
            {"binary", with_line3(std::string("\x7f" "ELF\x02\x01\x00\xff,", 9) + values3.substr(13)),
             "line 3, value 1: \"\\x7fELF\\x02\\x01\\x00\\xff\" is not a number"},
            {"a bare carriage return", with_line3(values3 + "\rx"),
             "line 3: a carriage return must be followed by a line feed"},
            {"a bare carriage return after a value", with_line3(nine + "0.5\r,"),
             "line 3: a carriage return must be followed by a line feed"},
            {"a bare carriage return for a value", with_line3(nine + "\r0.5,"),
             "line 3: a carriage return must be followed by a line feed"},
            {"no line end at the end", good.substr(0, good.size() - end.size()),
             "line 29, value 3: the file ends before the line does"},
            {"cut in a value", good.substr(0, good.size() - end.size() - 2),
             "line 29, value 2: a comma must follow the value, but the file ends"},
            {"cut after a value", good.substr(0, good.size() - end.size() - 1),
             "line 29, value 2: a comma must follow the value, but the file ends"},
            {"cut after a comma", good.substr(0, good.size() - end.size() - 5),
             "line 29, value 2: the file ends after 1 value; this line needs 2"},
        };
        for (const Case& c : cases) {
            // The line end is part of the label, for each fault runs twice and the entries have
            // the same name in both rounds.
            const std::string name = std::string(c.name) + (end == "\n" ? " (LF)" : " (CRLF)");
            write_file("result.txt", EARLIER);
            ::unlink("in.txt");
            // The file of the round before has been deleted just above, so the entry marked "-"
            // truly finds no file, and no entry can pass on the file of another.
            if (c.text != "-") {
                write_file("in.txt", c.text);
            }
            const ProcessResult r = run({"--load", "in.txt"});
            EXPECT_EQ(r.status, 2) << name;
            EXPECT_EQ(r.out, "") << name;
            EXPECT_EQ(r.err, "figurenet: cannot load weights from \"in.txt\": " + c.problem + "\n") << name;
            // The refusal must leave the earlier weights alone. The default input would have ended
            // a dialogue and replaced them, had the program gone on after the message.
            EXPECT_EQ(read_file("result.txt"), EARLIER) << name;
        }
    }
    // A directory cannot be read as a file.
    ::unlink("in.txt");
    ::mkdir("in.txt", 0755);
    // The name now belongs to a directory, made after the last weight file of that name was
    // deleted. It is removed again at the end of the test.
    const ProcessResult r = run({"--load", "in.txt"});
    EXPECT_EQ(r.status, 2);
    // POSIX opens a directory and fails to read it; Windows will not open it.
    const std::string words = "figurenet: cannot load weights from \"in.txt\": ";
    EXPECT_EQ(r.err, words + (under_wine() ? "Permission denied" : "it cannot be read: Is a directory") + "\n");
    EXPECT_EQ(read_file("result.txt"), EARLIER);
    ::rmdir("in.txt");
}

// On Linux /dev/full can be opened like any file, but every write to it fails for lack of space. A
// short text may sit in a buffer until it is flushed, so an error at that late moment has to be
// noticed too and turned into status 1.
TEST_F(CommandLine, WhatIsWrittenToAFullDeviceFails) {
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--help"}, {"--version"}, {"--print-patterns"}}) {
        // The fixture's run() has no way to redirect the output, so the options are filled in
        // here, with the scratch directory as the place to run in.
        ProcessOptions options;
        options.directory = directory_;
        options.arguments = arguments;
        options.output_file = "/dev/full";
        const ProcessResult r = run_figurenet("", options);
        EXPECT_EQ(r.status, 1) << arguments[0];
        // Standard error is not redirected and still takes the message. The failure is not one of
        // usage, so no hint follows.
        EXPECT_EQ(r.err, "figurenet: the output could not be written\n") << arguments[0];
        EXPECT_TRUE(list_directory(".").empty()) << arguments[0];
    }
}

TEST_F(CommandLine, EverySeedRepeatsItsRunZeroAndLeadingZerosToo) {
    ASSERT_EQ(run({"--seed", "0"}).status, 0);
    // The first result has to be kept before the second run replaces the file. Zero gets a test of
    // its own since a program could easily take it for "no seed given" and use the clock, and then
    // the two runs would differ.
    const std::string zero = read_file("result.txt");
    ASSERT_EQ(run({"--seed", "0"}).status, 0);
    EXPECT_EQ(read_file("result.txt"), zero);
    // The first draw of seed 0 is 38: 38 / 32767 - 0.5.
    EXPECT_EQ(zero.rfind("-0.49884,", 0), 0U) << zero.substr(0, 40);
    ASSERT_EQ(run({"--seed", "00000000001"}).status, 0);
    // The newline in the searched text makes this a check of the whole first line and not just of
    // how it begins. The eleven digits are more than the ten of the largest seed, so the length of
    // the text alone may not decide that a seed is out of range.
    EXPECT_EQ(read_file("result.txt").rfind(SEED_ONE_FIRST_LINE + "\n", 0), 0U);
}

}  // namespace
