// Nets of other shapes through the real binary: their unattended runs, resumed
// runs, dialogue, report, curve and printed patterns, and the refusals of a
// shape that does not match. Every weight and error is checked against a
// plain net of any shape written below, not against the program's output.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialogue_text.h"
#include "general_reference.h"
#include "plain_program.h"
#include "formats/number_text.h"
#include "network/exponential.h"
#include "process.h"
#include "support.h"
#include "training/training.h"

namespace {

// Runs the binary on nets of many shapes and sets its files and streams beside values computed
// here. A PlainNet is seeded with the same shape and seed, trained in place by plain_runs, and
// then turned into the expected weight file, answers or errors. Because training changes the net,
// the expectation for an earlier state has to be taken before the next plain_runs. The runs share
// one scratch directory within a test, so a file saved by one run can be loaded by the next. The
// refusal tests compare the directory before and after instead.
Rows built_in_rows() {
    Rows rows;
    for (const auto& row : training_set) {
        rows.emplace_back(row, row + PATTERN_WIDTH);
    }
    return rows;
}

// Each line is one pattern, two inputs and then the target, so the set fits nets with two inputs
// and one output.
const std::string XOR = "0 0 0\n0 1 1\n1 0 1\n1 1 0\n";

// What the program says of the built-in patterns and a net they do not fit.
std::string misfit(const std::string& net) {
    // The caller passes the shape together with its counts, as in "2-3-1 has 2 inputs and 1
    // output", because the singular and plural forms differ from net to net.
    return "the patterns have 6 inputs and 2 targets, but the net " + net +
           "; --patterns FILE gives patterns of the net's shape";
}

class ProgramShapes : public ScratchDirectory {
protected:
    // Without an input argument the program finds its input at an end at once, which is enough for
    // unattended runs.
    ProcessResult run(const std::vector<std::string>& arguments, const std::string& input = "") {
        ProcessOptions options;
        options.directory = directory_;
        options.arguments = arguments;
        return run_figurenet(input, options);
    }
};

TEST_F(ProgramShapes, ExactRunsOfAnyShapeAreThePlainNetsBitForBit) {
    struct Case {
        const char* shape;
        std::string patterns;  // empty: the built-in ones
        std::uint32_t seed;
        int runs;
        long long steps;
        // The rate appears twice: as the text given on the command line and as the number for the
        // plain net. Both must convert to the same double, as "1e-1" and 0.1 do, or the weights
        // would part in their last bits.
        const char* rate;
        double rate_value;
    };
    // The seeds include both ends of the 32-bit range, 0 and 4294967295. A step trains on one
    // pattern, so 50 steps over three patterns make 16 passes and two patterns more, and 101 steps
    // over four make 25 passes and one.
    const Case cases[] = {
        {"2-3-1", XOR, 1, 3, 500, "2", 2.0},
        // No hidden layer.
        {"2-1", "0 0 0\n0 1 0\n1 0 0\n1 1 1\n", 5, 2, 101, "0.5", 0.5},
        // Four hidden layers, and a run that ends inside a pass.
        {"3-4-5-4-3-2", "0.1 0.2 0.3 0.9 0.1\n0.7 0.1 0.5 0.2 0.8\n1 0 0.5 0.5 0.25\n", 31, 2, 50, "0.7", 0.7},
        // Three outputs, the widest layer first.
        {"7-3-3", "0.5 0.1 0.9 0.3 0.7 0.2 0.4 1 0 0.5\n0 0 1 1 0 0 1 0.25 0.75 0\n", 4294967295U, 1, 33, "1e-1", 0.1},
        {"1-2-1", "0.5 0.25\n", 0, 2, 7, ".35", 0.35},
        // The built-in patterns fit any net of six inputs and two outputs.
        {"6-3-2", "", 7, 1, 10000, "0.2", 0.2},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.shape) + ", seed " + std::to_string(c.seed);
        std::vector<std::string> arguments = {"--shape", c.shape, "--seed", std::to_string(c.seed), "--train",
                                              std::to_string(c.runs), "--steps", std::to_string(c.steps), "--rate",
                                              c.rate, "--exact", "--save", "w.txt"};
        // Leaving the option out makes the program use its built-in patterns, and the plain net
        // below is given the same rows in that case.
        if (!c.patterns.empty()) {
            write_file("p.txt", c.patterns);
            arguments.insert(arguments.end(), {"--patterns", "p.txt"});
        }
        const ProcessResult r = run(arguments);
        EXPECT_EQ(r.status, 0) << what;
        EXPECT_EQ(r.out, "") << what;
        EXPECT_EQ(r.err, "") << what;
        PlainNet net = seeded_net(c.shape, c.seed);
        // The runs follow one another on the same weights. The first case thus trains 3 times 500
        // steps from one seeding, not three separate nets.
        plain_runs(net, c.patterns.empty() ? built_in_rows() : rows_of(c.patterns), c.runs, c.steps, c.rate_value);
        EXPECT_EQ(read_file("w.txt"), plain_file(net, EXACT_DIGITS)) << what;
    }
}

TEST_F(ProgramShapes, AnExactFileOfAnotherShapeResumesWhereItStopped) {
    write_file("xor.txt", XOR);
    const std::vector<std::string> settings = {"--patterns", "xor.txt", "--steps", "500", "--rate", "2", "--exact"};
    // The list is taken by value, so the shared settings are added to a copy and the caller's own
    // arguments can be used again without them.
    auto with = [&settings](std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), settings.begin(), settings.end());
        return arguments;
    };
    ASSERT_EQ(run(with({"--shape", "2-3-1", "--seed", "1", "--train", "3", "--save", "w.txt"})).status, 0);
    PlainNet net = seeded_net("2-3-1", 1);
    plain_runs(net, rows_of(XOR), 3, 500, 2.0);
    ASSERT_EQ(read_file("w.txt"), plain_file(net, EXACT_DIGITS));
    // The net already stands at three runs, so one more brings it to four. The same text then
    // serves for a run of four in one go and for three runs, a save, a load and one more. This
    // needs the exact form, since six digits would not bring back the bits the fourth run starts
    // from.
    plain_runs(net, rows_of(XOR), 1, 500, 2.0);
    const std::string four_runs = plain_file(net, EXACT_DIGITS);

    // The shape comes from the file, with --shape or without it.
    ASSERT_EQ(run(with({"--shape", "2-3-1", "--seed", "1", "--train", "4", "--save", "all.txt"})).status, 0);
    EXPECT_EQ(read_file("all.txt"), four_runs);
    // The number printed with a failure tells the two apart: 2 arguments without --shape, 4 with
    // it.
    for (const std::vector<std::string>& load :
         {std::vector<std::string>{"--load", "w.txt"}, {"--load", "w.txt", "--shape", "2-3-1"}}) {
        std::vector<std::string> arguments = with(load);
        arguments.insert(arguments.end(), {"--train", "1", "--save", "v.txt"});
        const ProcessResult r = run(arguments);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(read_file("v.txt"), four_runs) << load.size();
        // A dialogue, with no patterns, that only exits saves it byte for byte.
        std::vector<std::string> dialogue = load;
        // This starts from the load arguments alone, not from the list with the settings, so
        // neither patterns nor a training option reaches the dialogue.
        dialogue.insert(dialogue.end(), {"--exact", "--save", "d.txt"});
        const ProcessResult d = run(dialogue, "1\n");
        EXPECT_EQ(d.status, 0) << d.err;
        EXPECT_EQ(d.out, EXIT);
        EXPECT_EQ(d.err, "");
        EXPECT_EQ(read_file("d.txt"), read_file("w.txt")) << load.size();
    }
}

TEST_F(ProgramShapes, AShapeGivenThatIsNotTheLoadedOnesIsRefused) {
    write_file("xor.txt", XOR);
    ASSERT_EQ(run({"--shape", "2-3-1", "--patterns", "xor.txt", "--seed", "1", "--train", "0", "--save", "w.txt"}).status,
              0);
    // With no --shape the file gets the default shape, 6-10-10-2. --train 0 saves the seeded
    // weights untrained, which is enough here, as only the shape matters.
    ASSERT_EQ(run({"--seed", "1", "--train", "0", "--save", "d.txt"}).status, 0);
    struct Case {
        const char* file;
        const char* shape;  // as given
        const char* loaded;
    };
    // The shapes differ in one place at a time where they can: a hidden size, the inputs, the
    // outputs, or the number of layers. 2-3 and 2-3-1-1 agree with 2-3-1 as far as the shorter one
    // goes, so comparing only the common layers would let them through.
    const Case cases[] = {
        {"w.txt", "6-10-10-2", "2-3-1"}, {"w.txt", "2-4-1", "2-3-1"}, {"w.txt", "2-3-1-1", "2-3-1"},
        {"w.txt", "3-3-1", "2-3-1"},     {"w.txt", "2-3", "2-3-1"},   {"d.txt", "2-3-1", "6-10-10-2"},
        {"d.txt", "6-10-10-3", "6-10-10-2"},
    };
    for (const Case& c : cases) {
        write_file("result.txt", EARLIER);
        // The listing is taken after result.txt is written, so it contains that file. An equal
        // listing afterwards shows that none was added or removed, and the contents are compared
        // separately.
        const std::vector<std::string> before = list_directory(".");
        const std::string what = std::string(c.file) + " with --shape " + c.shape;
        const std::string message = "figurenet: the weights in \"" + std::string(c.file) + "\" are of the shape " +
                                    c.loaded + ", but --shape gives " + c.shape + "\n";
        for (const std::vector<std::string>& more :
             {std::vector<std::string>{}, {"--train", "1"}, {"--train", "1", "--report", "--exact"}}) {
            std::vector<std::string> arguments = {"--load", c.file, "--shape", c.shape};
            arguments.insert(arguments.end(), more.begin(), more.end());
            // This input would ask for an answer, agree to learning and leave if a dialogue began.
            // The empty output shows that not even the first question was put.
            const ProcessResult r = run(arguments, "0\n" + QUERY + "1\n1\n");
            EXPECT_EQ(r.status, 2) << what;
            EXPECT_EQ(r.out, "") << what;
            EXPECT_EQ(r.err, message) << what;
            EXPECT_EQ(list_directory("."), before) << what;
            EXPECT_EQ(read_file("result.txt"), EARLIER) << what;
        }
    }
}

TEST_F(ProgramShapes, TheDialogueReadsTheNetsInputsAndWritesEachOutput) {
    struct Case {
        const char* shape;
        std::uint32_t seed;
        std::string figure;
    };
    const Case cases[] = {
        {"2-3-1", 1, "0.5 0.25"},
        {"3-4-2", 2, "0.1 0.9 -0.3"},
        {"1-5-3", 3, "0.7"},
        {"2-1", 4, "1 0"},
        {"6-2-4-2-2-5", 5, "0.6 0.6 0.6 0.6 0.25 0.28"},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.shape) + ", " + c.figure;
        PlainNet net = seeded_net(c.shape, c.seed);
        // No --exact is given, so the weights are saved with six digits, and with no --save they
        // go to result.txt.
        const std::string untrained = plain_file(net, 6);
        std::string answer = "\n";
        // Each output is followed by an empty line, so the 1-5-3 net gives three numbers, each
        // with its own gap.
        for (const double output : plain_outputs(net, rows_of(c.figure).front())) {
            answer += format_number(output) + "\n\n";
        }
        // The figure on a line of its own, then on the line of the answers
        // around it: the net takes as many values as it has inputs.
        for (const std::string& input : {"0\n" + c.figure + "\n0\n1\n", "0 " + c.figure + " 0 1\n"}) {
            write_file("result.txt", EARLIER);
            const ProcessResult r = run({"--shape", c.shape, "--seed", std::to_string(c.seed)}, input);
            EXPECT_EQ(r.status, 0) << what;
            EXPECT_EQ(r.err, "") << what;
            EXPECT_EQ(r.out, EXIT + FIGURE + answer + LEARN + EXIT) << what;
            EXPECT_EQ(read_file("result.txt"), untrained) << what;
        }
    }
    // A net loaded from a file answers with its own shape.
    write_file("xor.txt", XOR);
    ASSERT_EQ(run({"--shape", "2-3-1", "--patterns", "xor.txt", "--seed", "1", "--train", "2", "--steps", "500", "--rate",
                   "2", "--exact", "--save", "w.txt"})
                  .status,
              0);
    PlainNet trained = seeded_net("2-3-1", 1);
    plain_runs(trained, rows_of(XOR), 2, 500, 2.0);
    std::string answers;
    // Each round is 0, a figure and 0 again, so the net stays as it was loaded and both answers
    // come from the same weights. The final 1 in the input accounts for the closing question.
    for (const char* figure : {"0 1", "1 1"}) {
        answers += EXIT + FIGURE + "\n" + format_number(plain_outputs(trained, rows_of(figure).front())[0]) + "\n\n" +
                   LEARN;
    }
    const ProcessResult loaded = run({"--load", "w.txt"}, "0\n0 1\n0\n0\n1 1\n0\n1\n");
    EXPECT_EQ(loaded.status, 0);
    EXPECT_EQ(loaded.err, "");
    EXPECT_EQ(loaded.out, answers + EXIT);
}

TEST_F(ProgramShapes, AYesToLearningWithoutPatternsOfTheShapeTrainsNothing) {
    PlainNet net = seeded_net("2-3-1", 1);
    const std::string untrained = plain_file(net, 6);
    // One round of the dialogue. It is expected three times with the same answer, which would
    // change if either yes had trained the net.
    const std::string block =
        EXIT + FIGURE + "\n" + format_number(plain_outputs(net, {0.5, 0.25})[0]) + "\n\n" + LEARN;
    const std::string message = "figurenet: nothing to learn from: " + misfit("2-3-1 has 2 inputs and 1 output") + "\n";
    // Two yeses, each answered by the message alone: no run, no report of one.
    const ProcessResult r =
        run({"--shape", "2-3-1", "--seed", "1", "--report"}, "0\n0.5 0.25\n1\n0\n0.5 0.25\n1\n0\n0.5 0.25\n0\n1\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, block + block + block + EXIT);
    // The seed line comes from --report. A run that took place would have added a line with its
    // errors.
    EXPECT_EQ(r.err, "seed 1\n" + message + message);
    EXPECT_EQ(read_file("result.txt"), untrained);
    EXPECT_EQ(list_directory("."), std::vector<std::string>{"result.txt"});
}

TEST_F(ProgramShapes, UnattendedRunsOrACurveWithNothingToTrainOnAreRefusedAtTheStart) {
    write_file("xor.txt", XOR);
    ASSERT_EQ(run({"--shape", "2-3-1", "--patterns", "xor.txt", "--seed", "1", "--train", "0", "--save", "w.txt"}).status,
              0);
    const std::string refused = "figurenet: nothing to train on: ";
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // Both counts have to fit: 6-10-10-1 has the right inputs and 3-4-2 the right outputs, and
    // both are refused. Two cases name files to write, mine.txt and c.csv, and the unchanged
    // listing shows that they were not created.
    const Case cases[] = {
        {{"--shape", "2-3-1", "--train", "1"}, refused + misfit("2-3-1 has 2 inputs and 1 output")},
        {{"--shape", "2-1", "--seed", "3", "--train", "5", "--report", "--exact"},
         refused + misfit("2-1 has 2 inputs and 1 output")},
        {{"--shape", "3-4-2", "--train", "1", "--save", "mine.txt"}, refused + misfit("3-4-2 has 3 inputs and 2 outputs")},
        {{"--shape", "1-2-3", "--train", "1"}, refused + misfit("1-2-3 has 1 input and 3 outputs")},
        {{"--shape", "6-10-10-1", "--train", "1"}, refused + misfit("6-10-10-1 has 6 inputs and 1 output")},
        // A dialogue that would draw a curve of nothing.
        {{"--shape", "2-3-1", "--seed", "1", "--curve", "c.csv"}, refused + misfit("2-3-1 has 2 inputs and 1 output")},
        // The shape from a loaded file.
        {{"--load", "w.txt", "--train", "1"}, refused + misfit("2-3-1 has 2 inputs and 1 output")},
        {{"--print-patterns", "--shape", "2-3-1"},
         "figurenet: the built-in patterns have 6 inputs and 2 targets, but the net 2-3-1 does not; --patterns FILE names "
         "others"},
    };
    for (const Case& c : cases) {
        // The label uses the first two arguments, so a case needs at least two.
        const std::string what = c.arguments[0] + " " + c.arguments[1];
        write_file("result.txt", EARLIER);
        const std::vector<std::string> before = list_directory(".");
        // The refusal comes before any of this input is used, even for the dialogue with a curve,
        // where training would only start after a yes.
        const ProcessResult r = run(c.arguments, "0\n0.5 0.25\n1\n1\n");
        EXPECT_EQ(r.status, 2) << what;
        EXPECT_EQ(r.out, "") << what;
        EXPECT_EQ(r.err, c.message + "\n") << what;
        EXPECT_EQ(list_directory("."), before) << what;
        EXPECT_EQ(read_file("result.txt"), EARLIER) << what;
    }
}

TEST_F(ProgramShapes, TheReportAndTheCurveOfAnotherShapeAreThePlainNetsErrors) {
    struct Case {
        const char* shape;
        std::string patterns;
        std::uint32_t seed;
        int runs;
        long long steps;
        const char* rate;
        double rate_value;
    };
    // Two outputs, averaged over both; runs that end inside a pass and one
    // that ends on a pass.
    const Case cases[] = {
        {"2-2-2", "0.1 0.9 1 0\n0.8 0.2 0 1\n0.5 0.5 0.5 0.5\n", 9, 2, 10, "1.5", 1.5},
        {"2-3-1", XOR, 1, 3, 8, "2", 2.0},
        {"3-1", "1 0 0 1\n0 1 0 0\n", 2, 2, 5, "0.25", 0.25},
    };
    for (const Case& c : cases) {
        write_file("p.txt", c.patterns);
        const Rows patterns = rows_of(c.patterns);
        for (const bool exact : {true, false}) {
            const std::string what = std::string(c.shape) + (exact ? ", exact" : ", six digits");
            const int digits = exact ? EXACT_DIGITS : 6;
            PlainNet net = seeded_net(c.shape, c.seed);
            // The curve begins at step 0 with the error of the seeded net, before any training.
            // The calls below add their points to the same list.
            std::vector<Point> curve{{0, plain_error(net, patterns)}};
            std::string report = "seed " + std::to_string(c.seed) + "\n";
            for (int k = 1; k <= c.runs; ++k) {
                const double before = plain_error(net, patterns);
                // The net is trained one run at a time because the report needs the error on both
                // sides of each run. The error after one run is also the error before the next.
                plain_runs(net, patterns, 1, c.steps, c.rate_value, &curve);
                report += "training run " + std::to_string(k) + ": mean squared error " + format_number(before) +
                          " -> " + format_number(plain_error(net, patterns)) + "\n";
            }
            std::string csv = "step,mean_squared_error\n";
            for (const Point& point : curve) {
                // The digits follow --exact in the curve and in the weight file, while the report
                // above keeps the default number form in both modes.
                csv += std::to_string(point.step) + "," + format_number(point.error, digits) + "\n";
            }
            std::vector<std::string> arguments = {"--shape", c.shape, "--patterns", "p.txt", "--seed",
                                                  std::to_string(c.seed), "--train", std::to_string(c.runs),
                                                  "--steps", std::to_string(c.steps), "--rate", c.rate, "--report",
                                                  "--curve", "c.csv", "--save", "w.txt"};
            if (exact) {
                arguments.push_back("--exact");
            }
            const ProcessResult r = run(arguments);
            EXPECT_EQ(r.status, 0) << what;
            EXPECT_EQ(r.out, "") << what;
            EXPECT_EQ(r.err, report) << what;
            EXPECT_EQ(read_file("c.csv"), csv) << what;
            EXPECT_EQ(read_file("w.txt"), plain_file(net, digits)) << what;
        }
    }
}

TEST_F(ProgramShapes, PrintedPatternsOfAnotherShapeNameTheirColumnsAndReadBack) {
    struct Case {
        const char* shape;
        std::string patterns;
        std::string printed;
    };
    // Two columns are joined by "and", three or more by "to", and one stands alone. Values come
    // out in the program's own number form, so 1e-3 becomes 0.001 and .5 becomes 0.5, while -0
    // keeps its sign.
    const Case cases[] = {
        {"2-3-1", XOR, "# input 1 and input 2, then target 1\n0,0,0\n0,1,1\n1,0,1\n1,1,0\n"},
        {"3-4-2", "0.5 -0 1e-3 0.25 2\n", "# input 1 to input 3, then target 1 and target 2\n0.5,-0,0.001,0.25,2\n"},
        {"1-1", "0.1 0.9\n.5 5e-1\n", "# input 1, then target 1\n0.1,0.9\n0.5,0.5\n"},
        {"4-2-3", "1 2 3 4 0.5 0.25 0.125\n", "# input 1 to input 4, then target 1 to target 3\n1,2,3,4,0.5,0.25,0.125\n"},
    };
    for (const Case& c : cases) {
        write_file("p.txt", c.patterns);
        const ProcessResult r = run({"--shape", c.shape, "--patterns", "p.txt", "--print-patterns"});
        EXPECT_EQ(r.status, 0) << c.shape;
        EXPECT_EQ(r.err, "") << c.shape;
        EXPECT_EQ(r.out, c.printed) << c.shape;
        // The printed text goes back in as a pattern file. It has to be accepted with its # line
        // and its commas, and printing it again must change nothing.
        write_file("printed.txt", r.out);
        const ProcessResult again = run({"--shape", c.shape, "--patterns", "printed.txt", "--print-patterns"});
        EXPECT_EQ(again.out, c.printed) << c.shape;
        // Only the two files written here are present, so printing saves no weights.
        EXPECT_EQ(list_directory("."), (std::vector<std::string>{"p.txt", "printed.txt"})) << c.shape;
    }
}

// A hang-up or termination during long unattended runs of another shape saves the
// runs finished, as the report counts them, in a file that loads again.
TEST_F(ProgramShapes, ASignalDuringLongUnattendedRunsOfAnotherShapeSavesTheRunsFinished) {
    if (under_wine()) {
        GTEST_SKIP() << "Windows has no POSIX signals";
    }
    write_file("xor.txt", XOR);
    for (const int signal_number : {SIGTERM, SIGHUP}) {
        write_file("result.txt", EARLIER);
        ProcessOptions options;
        options.directory = directory_;
        // A billion runs cannot finish in the time allowed, so the signal is sure to arrive while
        // training is under way.
        options.arguments = {"--shape", "2-3-1", "--patterns", "xor.txt", "--seed", "1", "--train", "1000000000",
                             "--steps", "1000", "--rate", "2", "--report", "--exact"};
        SignalAt signal;
        // The signal comes after 0.3 seconds, which leaves time for some runs to finish, and the
        // limit of 5 seconds ends a program that ignores it.
        signal.after_us = 300000;
        signal.numbers = {signal_number};
        options.signals = {signal};
        options.give_up_after_ms = 5000;
        const ProcessResult r = run_figurenet("", options);
        // The process must end by the signal itself, not by an ordinary exit, even though it saves
        // the weights first.
        EXPECT_EQ(r.signal, signal_number);
        EXPECT_EQ(r.out, "");
        long long runs = 0;
        std::istringstream lines(r.err);
        std::string line;
        std::getline(lines, line);
        EXPECT_EQ(line, "seed 1");
        // The loop stops at the first line that does not report a run and leaves it in line, where
        // the next check reads it as the closing message.
        while (std::getline(lines, line) && line.rfind("training run ", 0) == 0) {
            ++runs;
        }
        EXPECT_EQ(line, std::string("figurenet: ") + (signal_number == SIGHUP ? "hung up" : "terminated") +
                            "; the weights were saved to result.txt");
        // With no finished run the saved file would hold only the seeded weights, and the
        // comparison would show nothing about training.
        ASSERT_GT(runs, 0) << r.err;
        PlainNet net = seeded_net("2-3-1", 1);
        // How many runs finish depends on the machine, so the expected weights are computed from
        // the number of lines counted. A run that was cut short must leave no trace in the file.
        plain_runs(net, rows_of(XOR), runs, 1000, 2.0);
        const std::string saved = read_file("result.txt");
        EXPECT_EQ(saved, plain_file(net, EXACT_DIGITS)) << runs << " runs";
        const ProcessResult loaded = run({"--load", "result.txt", "--exact", "--save", "back.txt"}, "1\n");
        EXPECT_EQ(loaded.status, 0) << loaded.err;
        EXPECT_EQ(read_file("back.txt"), saved);
    }
}

TEST_F(ProgramShapes, AFileOfPatternsTakesAboutItsValuesInMemory) {
    if (FIGURENET_SANITIZED || under_emulator()) {
        GTEST_SKIP() << "the memory is the sanitizers' or the emulator's too";
    }
    // Just past 2^23 values, 64 MB: a store that doubles as it grows holds
    // 128 MB at its last step. Written a line at a time, since the peak
    // counts the forked test process too.
    const long patterns = 131073;
    {
        // The block closes the file, so all lines are on disk before the program reads it.
        std::ofstream file(directory_ + "/wide.txt", std::ios::binary);
        std::string line;
        // 63 inputs and the target added after the loop make the 64 values a 63-1-1 net needs.
        for (int k = 0; k < 63; ++k) {
            line += "0.5 ";
        }
        line += "1\n";
        for (long k = 0; k < patterns; ++k) {
            file << line;
        }
    }
    const ProcessResult r = run({"--shape", "63-1-1", "--patterns", "wide.txt", "--train", "0", "--save", "w.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The same command without the pattern file measures what the program takes by itself, so the
    // difference is down to the patterns.
    const long baseline = run({"--shape", "63-1-1", "--train", "0", "--save", "w.txt"}).peak_kilobytes;
    // The values come to 65536 KB, with the half left over cut off by the division. The limit
    // below adds a quarter, 81920 KB in all, well under the 131072 KB of a store that has just
    // doubled.
    const long values_kilobytes = patterns * 64 * 8 / 1024;
    EXPECT_LT(r.peak_kilobytes - baseline, values_kilobytes + values_kilobytes / 4)
        << r.peak_kilobytes << " KB against " << baseline << " KB, for " << values_kilobytes << " KB of values";
    ::unlink((directory_ + "/wide.txt").c_str());
}

}  // namespace
