// What a learner asks of a trained net through the real binary: a held-out
// set's error, a target error that ends unattended runs, answers to a file of
// figures, and the files of the trace and the picture saved as the weights
// are. Every number is checked against the plain net of plain_program.h.
#include <cmath>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "dialogue_text.h"
#include "formats/number_text.h"
#include "plain_program.h"
#include "process.h"
#include "support.h"
#include "svg_text.h"

namespace {

// Two inputs, then one target, a pattern a line. The same text goes into the program's file and
// through rows_of to the plain net, so both train on the same numbers in the same order.
const std::string XOR = "0 0 0\n0 1 1\n1 0 1\n1 1 0\n";
// What a usage error ends with. A refusal of a file's contents, of a directory or of a net too
// large for a trace ends in a bare newline instead, so a test that adds this to its expected text
// also pins which kind of refusal it got.
const std::string HINT = "\nTry 'figurenet --help' for the options.\n";

// Any failure of stat counts as absent, and a directory counts as present. The name is taken
// relative to the test process's own working directory, so this agrees with what the program saw
// as long as that directory is the one it ran in.
bool file_exists(const char* name) {
    struct stat status {};
    return ::stat(name, &status) == 0;
}

class ProgramSeeInside : public ScratchDirectory {
protected:
    // Runs the program in the scratch directory. The options come by value, and their directory
    // and arguments are overwritten whatever the caller put there; a caller passes options for the
    // rest, such as signals and a time limit.
    ProcessResult run(const std::vector<std::string>& arguments, const std::string& input = "",
                      ProcessOptions options = {}) {
        options.directory = directory_;
        options.arguments = arguments;
        return run_figurenet(input, options);
    }
};

// The line the program answers a figure with: the outputs, then where the
// figure has targets the sum of (target - output)^2, all separated by commas.
std::string plain_answer(const PlainNet& net, const std::vector<double>& figure, int inputs, int digits) {
    // The net gets the first `inputs` numbers of the figure alone; whatever follows them is
    // targets. With 2 inputs, "0.25 0.75 1" feeds 0.25 and 0.75 and leaves 1 as the target of
    // output 0.
    const std::vector<double> outputs =
        plain_outputs(net, std::vector<double>(figure.begin(), figure.begin() + inputs));
    std::string line;
    double sum = 0.0;
    // The error is summed from the outputs before they are rounded to text, and in the order of
    // the outputs. Both matter, as the sum is compared as text and another order of floating-point
    // additions may change its last digits.
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        line += (i == 0 ? "" : ",") + format_number(outputs[i], digits);
        if (figure.size() > static_cast<std::size_t>(inputs)) {
            const double error = figure[static_cast<std::size_t>(inputs) + i] - outputs[i];
            sum = sum + error * error;
        }
    }
    // A figure of just its inputs gets no error at all, not an error of 0: for 2-3-1 "0 0" is
    // answered with one number, "0.25 0.75 1" with two.
    return figure.size() > static_cast<std::size_t>(inputs) ? line + "," + format_number(sum, digits) : line;
}

// Every case runs four times: with and without training, at 6 digits and at EXACT_DIGITS. The
// expected lines come from a plain net of the same seed that is given the same training, so a
// difference in the seeding, the training, the reading of figures or the printing shows as a
// difference of text.
TEST_F(ProgramSeeInside, TheAnswersToAFileOfFiguresAreThePlainNetsOutputs) {
    struct Case {
        const char* shape;
        int inputs;
        std::string patterns;
        std::string queries;  // as the file holds them
        std::string rows;     // the same figures, numbers between blanks
    };
    // Each case gives its figures twice, as the file holds them and as bare rows. The expected
    // answers are made from the bare rows, so they do not depend on the program's own reading of
    // commas, comments, names or counts.
    const Case cases[] = {
        // Figures with and without their target; comments, blank lines and
        // CRLF line ends.
        {"2-3-1", 2, XOR, "0,0\r\n# a comment\r\n\r\n0.25, 0.75, 1\r\n1 1\r\n", "0 0\n0.25 0.75 1\n1 1\n"},
        // Names of the inputs only, over figures without targets.
        {"2-3-1", 2, XOR, "left,right\r\n0,0\r\n1 1\r\n", "0 0\n1 1\n"},
        // Two outputs, and names of the inputs and the targets.
        {"2-2-2", 2, "0.1 0.9 1 0\n0.8 0.2 0 1\n", "a b c d\n0.1 0.9 1 0\n-3 1e3 0 0.5\n",
         "0.1 0.9 1 0\n-3 1e3 0 0.5\n"},
        // FANN's pairs: every figure has its targets.
        {"2-3-1", 2, XOR, "2 2 1\n0 1\n1\n1 1\n0\n", "0 1 1\n1 1 0\n"},
    };
    for (const Case& c : cases) {
        write_file("p.txt", c.patterns);
        write_file("q.txt", c.queries);
        const Rows figures = rows_of(c.rows);
        for (const bool trained : {false, true}) {
            for (const bool exact : {false, true}) {
                const std::string what = std::string(c.shape) + (trained ? ", trained" : "") + (exact ? ", exact" : "");
                ::unlink("result.txt");
                // The saved weights of the run before have been removed by now, so whether
                // result.txt exists further down tells of this run alone. The net is made anew
                // each time too, as training changes it in place.
                PlainNet net = seeded_net(c.shape, 5);
                if (trained) {
                    // Two runs of 7 steps at rate 0.5: these three numbers must stay equal to
                    // --train, --steps and --rate in the arguments below, or the two nets part.
                    plain_runs(net, rows_of(c.patterns), 2, 7, 0.5);
                }
                std::string expected;
                for (const std::vector<double>& figure : figures) {
                    expected += plain_answer(net, figure, c.inputs, exact ? EXACT_DIGITS : 6) + "\n";
                }
                std::vector<std::string> arguments = {"--shape", c.shape, "--seed", "5", "--query", "q.txt"};
                if (trained) {
                    arguments.insert(arguments.end(),
                                     {"--patterns", "p.txt", "--train", "2", "--steps", "7", "--rate", "0.5"});
                }
                if (exact) {
                    arguments.push_back("--exact");
                }
                // Standard input is never read.
                const ProcessResult r = run(arguments, "1\n1\n");
                EXPECT_EQ(r.status, 0) << what << r.err;
                EXPECT_EQ(r.err, "") << what;
                EXPECT_EQ(r.out, expected) << what;
                // Saved only where it trained, and then before the answers.
                EXPECT_EQ(file_exists("result.txt"), trained) << what;
                // The weights are saved with the same number of digits as the answers are printed
                // with, so --exact has to reach both.
                if (trained) {
                    EXPECT_EQ(read_file("result.txt"), plain_file(net, exact ? EXACT_DIGITS : 6)) << what;
                }
            }
        }
    }
}

TEST_F(ProgramSeeInside, AFileOfFiguresWithABadLineIsRefusedWholeAndNothingIsAnswered) {
    write_file("p.txt", XOR);
    struct Case {
        std::string queries;
        std::string problem;
    };
    const Case cases[] = {
        {"0 0\n1 1\n0 1 1 0\n",
         "line 3: 4 values, but the shape 2-3-1 needs 2 inputs, or 3, its inputs then 1 target (--shape chooses the "
         "shape)"},
        {"0\n", "line 1: 1 value, but the shape 2-3-1 needs 2 inputs, or 3, its inputs then 1 target (--shape "
                "chooses the shape)"},
        {"a,b,c,d\n0 0\n", "line 1: 4 column names, but the shape 2-3-1 needs 2 inputs, or 3, its inputs then 1 "
                           "target (--shape chooses the shape)"},
        {"0 0\n0 x\n", "line 2, value 2: \"x\" is not a number"},
        {"# nothing\n\n", "it holds no figure; each line needs 2 inputs, perhaps followed by 1 target"},
        // Under a line of names, every line holds that many values.
        {"x y\n0 0\n1 1 0\n", "line 3: 3 values, but line 1 names 2 columns, the inputs alone"},
        {"# xor\nx,y,z\n0,0,0\n1,1\n", "line 4: 2 values, but line 2 names 3 columns, the inputs then the targets"},
        // Counts of pairs other than the shape's, before lines that are no
        // figures of it.
        {"4 5 1\n1 2 3 4 5\n1\n",
         "line 2: 5 values, but the shape 2-3-1 needs 2 inputs, or 3, its inputs then 1 target (--shape chooses the "
         "shape); line 1, taken for a pattern, reads as the counts that begin FANN's pairs: 4 pairs of 5 inputs "
         "and 1 output, but the shape 2-3-1 needs 2 inputs and 1 output"},
    };
    for (const Case& c : cases) {
        write_file("q.txt", c.queries);
        // With training asked for as well, a bad file of figures must be found before the first
        // run: otherwise the net would be trained and result.txt saved before the refusal.
        for (const bool trained : {false, true}) {
            std::vector<std::string> arguments = {"--shape", "2-3-1", "--query", "q.txt"};
            if (trained) {
                arguments.insert(arguments.end(), {"--patterns", "p.txt", "--train", "1"});
            }
            const ProcessResult r = run(arguments);
            EXPECT_EQ(r.status, 2) << c.queries;
            EXPECT_EQ(r.out, "") << c.queries;
            EXPECT_EQ(r.err, "figurenet: cannot read figures from \"q.txt\": " + c.problem + "\n") << c.queries;
            EXPECT_FALSE(file_exists("result.txt")) << c.queries;
        }
    }
    // What follows the last colon is the reason the file could not be opened, which may differ
    // between systems, so the message is compared up to there.
    const ProcessResult missing = run({"--query", "none.txt"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err.rfind("figurenet: cannot read figures from \"none.txt\": ", 0), 0U) << missing.err;
}

// With --keep-best the net saved is the one after the run of the lowest
// held-out error, byte for byte the file of that many runs alone; with
// --until-test the runs end after the first whose held-out error is low
// enough. XOR from seed 2 takes the net away from these held-out patterns
// after its fourth run (0.248361, then 0.256258).
TEST_F(ProgramSeeInside, TheBestNetIsKeptAndTheHeldOutErrorCanEndTheRuns) {
    write_file("p.txt", "0 0 0\n0 1 1\n1 0 1\n1 1 0\n");
    write_file("t.txt", "0.2 0.1 1\n0.9 0.9 1\n");
    // Shared by all the runs below, so that they start from the same weights and differ just in
    // when they stop and which net they save. --exact makes the comparison of the saved files one
    // of full precision.
    const std::vector<std::string> common = {"--shape", "2-3-1", "--patterns", "p.txt", "--seed", "2", "--rate", "2",
                                             "--steps", "200", "--exact"};
    std::vector<std::string> kept = common;
    kept.insert(kept.end(), {"--test", "t.txt", "--keep-best", "--report", "--train", "6", "--save", "kept.txt",
                             "--draw", "kept.svg"});
    const ProcessResult r = run(kept);
    ASSERT_EQ(r.status, 0) << r.err;
    // The number is cut short on purpose: its last digits are left open, while the number of the
    // best run is pinned by the next check.
    EXPECT_NE(r.err.find("\nlowest held-out mean squared error 0.24836"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(" after training run 4; that run's net is kept\n"), std::string::npos) << r.err;
    // Trained without --test at all. That its file equals the kept one shows both that the net of
    // run 4 was restored after runs 5 and 6, and that measuring the held-out error does not
    // disturb the training.
    std::vector<std::string> four = common;
    four.insert(four.end(), {"--train", "4", "--save", "four.txt"});
    ASSERT_EQ(run(four).status, 0);
    EXPECT_EQ(read_file("kept.txt"), read_file("four.txt"));

    std::vector<std::string> until = common;
    // Run 4 ends at 0.248361, just under the 0.2484 asked for, so the runs stop there although 50
    // are allowed, and the file must again be that of four runs.
    until.insert(until.end(), {"--test", "t.txt", "--until-test", "0.2484", "--train", "50", "--save", "until.txt"});
    const ProcessResult u = run(until);
    ASSERT_EQ(u.status, 0) << u.err;
    EXPECT_EQ(u.err, "target held-out mean squared error 0.2484 reached in training run 4\n");
    EXPECT_EQ(read_file("until.txt"), read_file("four.txt"));
    // Counted from the end, the arguments are "until.txt", "--save", "50", "--train" and then,
    // fifth, the target. An argument added at the end of the list would make this overwrite
    // another one.
    until[until.size() - 5] = "0.2";
    const ProcessResult never = run(until);
    EXPECT_EQ(never.err, "target held-out mean squared error 0.2 not reached in 50 training runs\n");
}

// The plain net is trained one run at a time, and both errors are measured before and after each
// run. The net goes on from run to run, so the error a run begins with is the one the run before
// ended with.
TEST_F(ProgramSeeInside, TheHeldOutErrorIsReportedAfterTheTrainingErrorOfEachRun) {
    write_file("p.txt", XOR);
    const std::string held_out = "x,y,z\n0.1 0.2 0\n0.9 0.1 1\n";
    write_file("t.txt", held_out);
    const Rows patterns = rows_of(XOR);
    // The same figures as the file's, without its line of column names, which rows_of is not
    // given.
    const Rows test = rows_of("0.1 0.2 0\n0.9 0.1 1\n");
    PlainNet net = seeded_net("2-3-1", 3);
    std::string report = "seed 3\n";
    for (int k = 1; k <= 3; ++k) {
        const double before = plain_error(net, patterns);
        const double test_before = plain_error(net, test);
        plain_runs(net, patterns, 1, 9, 2.0);
        // The errors are expected with format_number's default digits although the program runs
        // with --exact: that option shows in the saved weights, not in the report.
        report += "training run " + std::to_string(k) + ": mean squared error " + format_number(before) + " -> " +
                  format_number(plain_error(net, patterns)) + ", held-out " + format_number(test_before) + " -> " +
                  format_number(plain_error(net, test)) + "\n";
    }
    const ProcessResult r = run({"--shape", "2-3-1", "--patterns", "p.txt", "--test", "t.txt", "--seed", "3",
                                 "--train", "3", "--steps", "9", "--rate", "2", "--report", "--exact"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, report);
    // Never trained on: the weights are those of the training set alone.
    EXPECT_EQ(read_file("result.txt"), plain_file(net, EXACT_DIGITS));

    // Held-out patterns of another shape are refused before anything happens.
    write_file("wide.txt", "0 0 0 0\n");
    // Here --shape was given, so the hint points to that option; the loaded net further down gets
    // a hint that names the weight file instead.
    const ProcessResult wide = run({"--shape", "2-3-1", "--patterns", "p.txt", "--test", "wide.txt", "--report", "--train", "1"});
    EXPECT_EQ(wide.status, 2);
    EXPECT_EQ(wide.err, "figurenet: cannot read held-out patterns from \"wide.txt\": line 1: 4 values, but the shape "
                        "2-3-1 needs 3, 2 inputs then 1 target (--shape chooses the shape)\n");
    // A loaded net's shape is the file's: the hint says so, not to choose one.
    ASSERT_EQ(run({"--shape", "2-3-1", "--train", "0", "--save", "net.txt"}).status, 0);
    // The wide file is given once as the training set and once as the held-out set. In both lists
    // it comes last, with the option that names it just before, which is how `option` finds
    // "--patterns" in the first and "--test" in the second.
    for (const std::vector<std::string>& files :
         {std::vector<std::string>{"--patterns", "wide.txt"},
          std::vector<std::string>{"--patterns", "p.txt", "--test", "wide.txt"}}) {
        std::vector<std::string> arguments{"--load", "net.txt", "--report", "--train", "1"};
        arguments.insert(arguments.end(), files.begin(), files.end());
        const std::string option = files[files.size() - 2];
        const ProcessResult loaded = run(arguments);
        EXPECT_EQ(loaded.status, 2) << option;
        // Searched for rather than compared whole, because the beginning of the message differs
        // between training and held-out patterns while this part is common to both.
        EXPECT_NE(loaded.err.find("line 1: 4 values, but the shape 2-3-1 needs 3, 2 inputs then 1 target (the net has "
                                  "the shape of the weights in \"net.txt\", which --load gives)\n"),
                  std::string::npos)
            << loaded.err;
    }
}

// First the plain net is trained for all eight runs, with the error at the end of each noted. From
// these errors the targets are made and the run at which the program must stop is known, and a
// second plain net trained for just that many runs gives the weights it must save.
TEST_F(ProgramSeeInside, AnUnattendedRunEndsAfterTheFirstRunThatReachesTheTargetError) {
    write_file("p.txt", XOR);
    const Rows patterns = rows_of(XOR);
    // The plain net's error at the end of each of eight runs.
    PlainNet net = seeded_net("2-3-1", 1);
    std::vector<double> ends;
    for (int k = 0; k < 8; ++k) {
        plain_runs(net, patterns, 1, 400, 3.0);
        ends.push_back(plain_error(net, patterns));
    }
    ASSERT_LT(ends[7], ends[0]) << "the net must learn for the cases below to mean anything";
    // `runs` is -1 where the number cannot be written down beforehand and is searched for in the
    // errors noted above.
    struct Case {
        double target;
        int runs;  // that the unattended runs make
        bool reached;
    };
    // Exactly the error of a run's end stops there; a hair below goes on.
    const Case cases[] = {
        {ends[4], 5, true},
        {std::nextafter(ends[4], 0.0), -1, true},
        {1.0, 1, true},
        {0.0, 8, false},
    };
    // The target is reached when the error is less than or equal to it. Hence ends[4] itself stops
    // after run 5, while the next double below it does not, and 0.0 lets all eight runs go by.
    for (const Case& c : cases) {
        int runs = c.runs;
        if (runs < 0) {
            runs = 8;
            // Looks for the first run that ends at or below the target. If there is none, `runs`
            // stays 8 and the check of `reached` below turns the expected message into "not
            // reached in 8 training runs".
            for (int k = 0; k < 8; ++k) {
                if (ends[static_cast<std::size_t>(k)] <= c.target) {
                    runs = k + 1;
                    break;
                }
            }
            // The target lies just below the error of run 5, so that run cannot satisfy it. A
            // smaller number here would mean that an earlier run had a lower error already, and
            // the case would no longer test the boundary.
            ASSERT_GT(runs, 5);
        }
        const bool reached = c.reached && ends[static_cast<std::size_t>(runs) - 1] <= c.target;
        PlainNet expected = seeded_net("2-3-1", 1);
        plain_runs(expected, patterns, runs, 400, 3.0);
        // Passed with EXACT_DIGITS so that the program compares against the very double meant
        // here: with fewer digits the target could round across ends[4] and the two neighbouring
        // cases become one. The message, though, shows it with the default digits.
        const std::string target = format_number(c.target, EXACT_DIGITS);
        const ProcessResult r = run({"--shape", "2-3-1", "--patterns", "p.txt", "--seed", "1", "--train", "8",
                                     "--steps", "400", "--rate", "3", "--until", target, "--exact"});
        EXPECT_EQ(r.status, 0) << target;
        EXPECT_EQ(r.err, "target mean squared error " + format_number(c.target) +
                             (reached ? " reached in training run " + std::to_string(runs)
                                      : " not reached in " + std::to_string(runs) + " training runs") +
                             "\n")
            << target;
        EXPECT_EQ(read_file("result.txt"), plain_file(expected, EXACT_DIGITS)) << target;
    }
}

// Options are checked before files are touched: names such as "q" and "t" stand for files that do
// not exist, yet the message is about the options, and the directory is still empty afterwards.
TEST_F(ProgramSeeInside, BadValuesAndPairsOfTheNewOptionsAreUsageErrors) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // The middle of the message for every bad number of --until; a case puts the option before it
    // and the refused text, in quotes, after it.
    const std::string number = " needs a number of 0 or more such as 0.001, with a point as the decimal separator, not ";
    const Case cases[] = {
        {{"--train", "1", "--until", "-1"}, "--until" + number + "\"-1\""},
        {{"--train", "1", "--until", "0,5"}, "--until" + number + "\"0,5\""},
        {{"--train", "1", "--until", "nan"}, "--until" + number + "\"nan\""},
        {{"--train", "1", "--until", "inf"}, "--until" + number + "\"inf\""},
        {{"--train", "1", "--until", ""}, "--until" + number + "\"\""},
        {{"--until"}, "option \"--until\" needs a value"},
        {{"--until", "0.1"}, "--until needs --train N: it ends unattended training runs early"},
        {{"--test="}, "--test needs the name of a file"},
        {{"--query="}, "--query needs the name of a file"},
        {{"--trace="}, "--trace needs the name of a file"},
        {{"--draw", "net.png"},
         "--draw writes an SVG picture, so its file name must end in .svg, not \"net.png\""},
        {{"--draw", "svg"}, "--draw writes an SVG picture, so its file name must end in .svg, not \"svg\""},
        {{"--trace", "t.txt", "--trace", "u.txt"}, "option \"--trace\" is given twice"},
        {{"--query", "q", "--save", "w"},
         "--query and --save cannot be used together without --train: --query alone trains and saves nothing"},
        {{"--query", "q", "--draw", "n.svg"},
         "--query and --draw cannot be used together without --train: --query alone trains and saves nothing"},
        {{"--query", "q", "--test", "t"},
         "--query and --test cannot be used together without --train: --query alone trains and saves nothing"},
        {{"--train", "1", "--trace", "a.svg", "--draw", "a.svg"}, "--trace and --draw name the same file, \"a.svg\""},
        {{"--train", "1", "--save", "a", "--trace", "a"}, "--save and --trace name the same file, \"a\""},
        {{"--print-patterns", "--query", "q"},
         "--print-patterns and --query cannot be used together: --print-patterns only writes the patterns"},
        {{"--self-test", "--draw", "n.svg"},
         "--self-test and --draw cannot be used together: --self-test only checks this build"},
    };
    for (const Case& c : cases) {
        const ProcessResult r = run(c.arguments, "1\n");
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_EQ(r.out, "") << c.message;
        EXPECT_EQ(r.err, "figurenet: " + c.message + HINT);
        EXPECT_EQ(list_directory("."), std::vector<std::string>{}) << c.message;
    }
}

// The values of a weight file, or of the lines "= value" two lines after
// each "after = " line of a trace, in their order.
std::vector<double> numbers_after(const std::string& text, const std::string& mark) {
    std::vector<double> values;
    const std::vector<std::string> lines = lines_of(text);
    // The bound is written as k + 2 < size, not k < size - 2, since the size is unsigned and a
    // text of fewer than two lines would wrap round to a huge limit.
    for (std::size_t k = 0; k + 2 < lines.size(); ++k) {
        const std::size_t at = lines[k].find(mark);
        // The mark has to be the first thing on its line after the blanks; the same words further
        // along a line are passed over.
        if (at != std::string::npos && lines[k].find_first_not_of(' ') == at) {
            const std::string& value = lines[k + 2];
            values.push_back(std::strtod(value.c_str() + value.find('=') + 1, nullptr));
        }
    }
    return values;
}

// One run of one step makes the saved weights the weights after the traced step, so the trace can
// be checked against the program's own result. The two shapes have one and two hidden layers.
TEST_F(ProgramSeeInside, TheTraceIsTheFirstStepTheTrainingTakes) {
    write_file("p.txt", XOR);
    for (const char* shape : {"2-3-1", "2-2-2-1"}) {
        write_file("p.txt", std::string(shape) == "2-3-1" ? XOR : "0 0 0\n0 1 1\n");
        const ProcessResult r = run({"--shape", shape, "--patterns", "p.txt", "--seed", "4", "--rate", "1.5",
                                     "--train", "1", "--steps", "1", "--exact", "--trace", "t.txt"});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string trace = read_file("t.txt");
        EXPECT_NE(trace.find("pattern 1 of "), std::string::npos) << trace.substr(0, 200);
        // Every weight after the traced step, in the weight file's order, is
        // the weight the one-step run saved, bit for bit.
        std::string saved = read_file("result.txt");
        // Drops the first line, which holds no weights.
        saved = saved.substr(saved.find('\n') + 1);
        std::vector<double> weights;
        // strtod stops at the separator after a number; the + 1 steps over it and the inner loop
        // over any more, such as a comma at a line's end. In "0.5,\n-1" the first number ends at
        // 3, so `at` becomes 4, then 5, where -1 begins.
        for (std::size_t at = 0; at < saved.size();) {
            char* end = nullptr;
            weights.push_back(std::strtod(saved.c_str() + at, &end));
            at = static_cast<std::size_t>(end - saved.c_str()) + 1;
            while (at < saved.size() && (saved[at] == '\n' || saved[at] == ',')) {
                ++at;
            }
        }
        const std::vector<double> traced = numbers_after(trace, "after = ");
        // Must stop the test on a difference, as the loop below reads both lists by the same
        // index.
        ASSERT_EQ(traced.size(), weights.size()) << shape;
        for (std::size_t k = 0; k < weights.size(); ++k) {
            // Compares the bytes rather than the values, so that 0.0 and -0.0 count as different.
            EXPECT_EQ(std::memcmp(&traced[k], &weights[k], sizeof(double)), 0) << shape << " weight " << k;
        }
        // The trace changes nothing of the training.
        ASSERT_EQ(run({"--shape", shape, "--patterns", "p.txt", "--seed", "4", "--rate", "1.5", "--train", "2",
                       "--steps", "5", "--exact"})
                      .status,
                  0);
        // Read before the next run, which writes result.txt over.
        const std::string plain = read_file("result.txt");
        ASSERT_EQ(run({"--shape", shape, "--patterns", "p.txt", "--seed", "4", "--rate", "1.5", "--train", "2",
                       "--steps", "5", "--exact", "--trace", "t.txt"})
                      .status,
                  0);
        EXPECT_EQ(read_file("result.txt"), plain) << shape;
        // `trace` is still that of the single step above. Ten steps in two runs leave the same
        // text, so what is traced is the first step of the first run and nothing later.
        EXPECT_EQ(read_file("t.txt"), trace) << shape;
    }
}

// Bad destinations must be refused before any work: nothing printed, the earlier weights unchanged
// and no entry added to the directory.
TEST_F(ProgramSeeInside, TheTraceAndThePictureAreSavedAsTheWeightsAre) {
    write_file("result.txt", EARLIER);
    ASSERT_EQ(::mkdir("dir", 0755), 0);
    ASSERT_EQ(::mkdir("dir.svg", 0755), 0);
    // Has to exist for "sub/../n.svg" to lead to n.svg, which lets the case name one file by two
    // different paths.
    ASSERT_EQ(::mkdir("sub", 0755), 0);
    const std::vector<std::string> before = list_directory(".");
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{"--trace", "./result.txt"},
         "the weights and the trace would be saved to one file: \"result.txt\" and \"./result.txt\"" + HINT},
        {{"--draw", "n.svg", "--curve", "sub/../n.svg"},
         "the learning curve and the picture of the network would be saved to one file: \"sub/../n.svg\" and "
         "\"n.svg\"" + HINT},
        {{"--trace", "dir"}, "the trace cannot be saved to dir: it is a directory\n"},
        {{"--draw", "dir.svg"}, "the picture of the network cannot be saved to dir.svg: it is a directory\n"},
        {{"--trace", "none/t.txt"}, ""},  // the dialogue only warns of this one
    };
    for (const Case& c : cases) {
        for (const bool unattended : {true, false}) {
            std::vector<std::string> arguments = c.arguments;
            if (unattended) {
                arguments.insert(arguments.end(), {"--train", "1"});
            } else if (c.message.empty()) {
                // In the dialogue a destination of this kind brings a warning and not a refusal,
                // so the checks below would not hold for it.
                continue;
            }
            const ProcessResult r = run(arguments, "1\n");
            EXPECT_EQ(r.status, 2) << c.arguments[1];
            EXPECT_EQ(r.out, "") << c.arguments[1];
            if (!c.message.empty()) {
                EXPECT_EQ(r.err, "figurenet: " + c.message) << c.arguments[1];
            } else {
                EXPECT_EQ(r.err.rfind("figurenet: the trace cannot be saved to none/t.txt: ", 0), 0U) << r.err;
            }
            EXPECT_EQ(read_file("result.txt"), EARLIER);
            EXPECT_EQ(list_directory("."), before);
        }
    }
    // A net too large for its trace to be held is refused at the start.
    const ProcessResult large = run({"--shape", "300-300-40", "--train", "1", "--trace", "t.txt"});
    EXPECT_EQ(large.status, 2);
    // Each unit has one weight per input and one more: 301 * 300 = 90300 for the hidden layer and
    // 301 * 40 = 12040 for the outputs, 102340 together.
    EXPECT_EQ(large.err, "figurenet: --trace writes out every weight of a step, and the net 300-300-40 has 102340, "
                         "more than the 100000 a trace takes\n");
    // Just under the limit: 90300 + 301 * 32 = 99932. With --train 0 the size alone is tested,
    // without the time such a net would take to train.
    const ProcessResult fits = run({"--shape", "300-300-32", "--train", "0", "--trace", "t.txt"});
    EXPECT_EQ(fits.status, 0) << fits.err;
    // Where no step was taken, the trace says so.
    const ProcessResult none = run({"--seed", "1", "--train", "0", "--trace", "t.txt"});
    EXPECT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(read_file("t.txt"), "# no training step was taken, so there is none to trace\n");
}

TEST_F(ProgramSeeInside, ASignalWhileTheFilesAreSavedIsToldWhichOfThemWere) {
    if (under_wine()) {
        GTEST_SKIP() << "Windows has no POSIX signals";
    }
    // The weights go to standard output, so that a signal sent when they are
    // seen comes while the long curve (one point a step) is made.
    write_file("one.txt", "0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8\n");
    // The link leads to the standard output of whichever process opens it, so the program, told to
    // save to a file called "stdout", sends its weights to where the test can watch for them.
    ASSERT_EQ(::symlink("/proc/self/fd/1", "stdout"), 0);
    struct Case {
        int signal;
        std::string err;
    };
    // The two signals are answered differently: SIGINT gives up the files not yet saved and leaves
    // them as they were, SIGTERM lets them all be saved first. In both cases the message has to
    // say which files were written.
    const Case cases[] = {
        {SIGINT,
         "figurenet: interrupted; the weights were saved to stdout; the learning curve, the trace and the picture "
         "of the network were not, curve.csv, t.txt and n.svg are as they were\n"},
        {SIGTERM,
         "figurenet: terminated; the weights were saved to stdout, the learning curve to curve.csv, the trace to "
         "t.txt and the picture of the network to n.svg\n"},
    };
    for (const Case& c : cases) {
        for (const char* name : {"curve.csv", "t.txt", "n.svg"}) {
            // Known contents, put back for every case, since a run that saves its files replaces
            // them.
            write_file(name, EARLIER);
        }
        ProcessOptions options;
        options.signals = {SignalAt{0, {c.signal}, "\n"}};
        options.give_up_after_ms = 20000;
        const ProcessResult r = run({"--seed", "1", "--patterns", "one.txt", "--train", "10", "--save", "stdout",
                                     "--curve", "curve.csv", "--trace", "t.txt", "--draw", "n.svg"},
                                    "", options);
        EXPECT_EQ(r.signal, c.signal);
        EXPECT_EQ(r.err, c.err);
        for (const char* name : {"curve.csv", "t.txt", "n.svg"}) {
            // Compares two truths: after SIGINT each file must still hold the earlier contents,
            // after SIGTERM none of them may.
            EXPECT_EQ(read_file(name) == EARLIER, c.signal == SIGINT) << name << " " << c.signal;
        }
    }
}

// The README's worked example, run in a copy of docs/: the lines after each
// "$ ../build/figurenet" command are what it writes (standard error for the
// unattended runs, standard output for the answers), and the trace and the picture
// it leaves are docs/xor-trace.txt and docs/xor-net.svg byte for byte. The
// excerpt of the trace in the README is part of that file.
TEST_F(ProgramSeeInside, TheReadmeWorkedExampleComesBackByteForByte) {
    const std::string docs = std::string(FIGURENET_SOURCE_DIR) + "/docs/";
    for (const char* name : {"xor.txt", "xor-test.txt"}) {
        write_file(name, read_file(docs + name));
    }
    const std::string readme = read_file(std::string(FIGURENET_SOURCE_DIR) + "/README.md");
    const std::vector<std::string> lines = lines_of(readme);
    const std::string prompt = "    $ ../build/figurenet ";
    int commands = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (lines[k].rfind(prompt, 0) != 0) {
            continue;
        }
        std::vector<std::string> arguments;
        // Splits at blanks and nothing else. A command in the README with quotes, a redirection or
        // a continued line would not be understood here.
        std::istringstream words(lines[k].substr(prompt.size()));
        for (std::string word; words >> word;) {
            arguments.push_back(word);
        }
        std::string expected;
        // The expected output ends at the next command or at the first line not indented by four
        // blanks, an empty line included. So output that itself holds an empty line could not be
        // shown there.
        for (std::size_t j = k + 1; j < lines.size() && lines[j].rfind("    ", 0) == 0 &&
                                    lines[j].rfind("    $ ", 0) != 0;
             ++j) {
            expected += lines[j].substr(4) + "\n";
        }
        const ProcessResult r = run(arguments);
        EXPECT_EQ(r.status, 0) << lines[k];
        const bool answers = std::find(arguments.begin(), arguments.end(), "--query") != arguments.end();
        EXPECT_EQ(answers ? r.out : r.err, expected) << lines[k];
        EXPECT_EQ(answers ? r.err : r.out, "") << lines[k];
        ++commands;
    }
    // Without this count a change to the prompt or the indentation in the README would leave the
    // loop nothing to run, and the test would pass having checked no command.
    EXPECT_EQ(commands, 2) << "the README's worked example has a command that trains and one that answers";
    EXPECT_EQ(read_file("xor-trace.txt"), read_file(docs + "xor-trace.txt"))
        << "run the README's command in docs/ to write the trace again";
    EXPECT_EQ(read_file("xor-net.svg"), read_file(docs + "xor-net.svg"))
        << "run the README's command in docs/ to draw the picture again";
    // The excerpt: the indented lines after the one that names the trace.
    const std::size_t named = readme.find("[`docs/xor-trace.txt`]");
    ASSERT_NE(named, std::string::npos);
    std::string excerpt;
    std::istringstream after(readme.substr(readme.find("\n\n", named) + 2));
    // Starts after the first empty line that follows the trace's name and ends at the first line
    // not indented, so the excerpt has to be one unbroken block.
    for (std::string text; std::getline(after, text) && text.rfind("    ", 0) == 0;) {
        excerpt += text.substr(4) + "\n";
    }
    // An empty text is found in any text, so the search below would succeed if no excerpt had been
    // read; this keeps it from passing for nothing.
    EXPECT_GT(excerpt.size(), 100U);
    EXPECT_NE(read_file("xor-trace.txt").find(excerpt), std::string::npos) << excerpt;
}

}  // namespace
