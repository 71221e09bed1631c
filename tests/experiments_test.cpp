// Experiments on the real binary: training runs without the dialogue, exact
// weight files and resumed runs, patterns of one's own, the learning curve.
// Each is checked against the plain network of the tests, not against the
// program's own output.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <csignal>

#include <sys/stat.h>

#include "dialogue_text.h"
#include "process.h"
#include "support.h"
#include "training/training.h"

namespace {

const std::string HINT = "\nTry 'figurenet --help' for the options.\n";

// Every test here starts the real program in the scratch directory and then reads what it left
// there. Tests give the same bare file names to the program and to the reading helpers, so both
// must work from directory_.
class Experiments : public ScratchDirectory {
protected:
    // Starts the program once, waits for its result and hands back status, output and errors
    // together. With no input given, the program is handed empty text. Tests that need signals or
    // an input kept open build their own ProcessOptions instead.
    ProcessResult run(const std::vector<std::string>& arguments, const std::string& input = "") {
        ProcessOptions options;
        options.directory = directory_;
        options.arguments = arguments;
        return run_figurenet(input, options);
    }
};

// The starting weights of a seed, drawn here with the generator's own
// recurrence: state * 214013 + 2531011, bits 16 to 30.
WeightSnapshot seeded_weights(std::uint32_t seed) {
    // The order of the draws is part of the expected result: w1 row by row, then w2, then w3, one
    // draw a weight. Swapping two loops would give each weight another draw and fail the
    // bit-for-bit comparisons.
    WeightSnapshot w{};
    std::uint32_t state = seed;
    const auto draw = [&state] {
        // Unsigned 32-bit arithmetic wraps modulo 2 to the 32nd, which the recurrence relies on; a
        // wider or signed type would give other states. Seed 1 gives 1 * 214013 + 2531011 =
        // 2745024 as its first state.
        state = state * 214013U + 2531011U;
        // Fifteen bits, 0 to 32767, are mapped to -0.5 to 0.5 with both ends included. For the
        // first state of seed 1, 2745024 >> 16 is 41, so the weight is 41 / 32767 - 0.5, about
        // -0.49875.
        return static_cast<double>((state >> 16) & 32767U) / 32767.0 - 0.5;
    };
    for (auto& row : w.w1) {
        for (double& v : row) {
            v = draw();
        }
    }
    for (auto& row : w.w2) {
        for (double& v : row) {
            v = draw();
        }
    }
    for (auto& row : w.w3) {
        for (double& v : row) {
            v = draw();
        }
    }
    return w;
}

using Patterns = std::vector<std::vector<double>>;

// Copies the built-in table into the form that patterns from a file take, so that reference_run
// and reference_error serve both.
Patterns built_in_patterns() {
    Patterns rows;
    for (const auto& row : training_set) {
        // Each row of the table is an array, so the pair of pointers builds a vector of its
        // PATTERN_WIDTH values, inputs first and targets after them.
        rows.emplace_back(row, row + PATTERN_WIDTH);
    }
    return rows;
}

// Trains w in place for one run. The step count starts at 0 on every call, so each run begins at
// the first pattern while the weights carry over; calling it twice on the same w is therefore two
// runs, not one run of twice the length. The patterns must not be empty, since their number is the
// divisor of the remainder.
void reference_run(WeightSnapshot& w, const Patterns& patterns, long long steps = TRAINING_STEPS,
                   double rate = LEARNING_RATE) {
    for (long long step = 0; step < steps; ++step) {
        // Patterns are taken in order and around again. With three patterns and 10000 steps the
        // last step is 9999, and 9999 % 3 is 0, so the run ends on the first pattern and the next
        // run starts with that same pattern.
        const std::vector<double>& p = patterns[static_cast<std::size_t>(step) % patterns.size()];
        double in[INPUT_COUNT];
        double target[OUTPUT_COUNT];
        // The sizes come from the arrays, not from the vector, so a pattern must hold at least
        // INPUT_COUNT + OUTPUT_COUNT values or the copies read past its end.
        std::memcpy(in, p.data(), sizeof in);
        std::memcpy(target, p.data() + INPUT_COUNT, sizeof target);
        reference_step(w, in, target, exponential, rate);
    }
}

// The mean squared error over all outputs of all patterns, with the weights left as they are.
// Three patterns of two outputs give a divisor of 6. An empty set would divide zero by zero.
double reference_error(const WeightSnapshot& w, const Patterns& patterns) {
    double sum = 0.0;
    for (const std::vector<double>& p : patterns) {
        double in[INPUT_COUNT];
        std::memcpy(in, p.data(), sizeof in);
        double h1[HIDDEN_COUNT];
        double h2[HIDDEN_COUNT];
        double out[OUTPUT_COUNT];
        reference_forward(w, in, h1, h2, out);
        for (int i = 0; i < OUTPUT_COUNT; ++i) {
            const double e = p[INPUT_COUNT + static_cast<std::size_t>(i)] - out[i];
            // The sum grows pattern by pattern and output by output and is divided once at the
            // end. Floating-point addition depends on its order, and the curve is compared bit for
            // bit, so this must not be regrouped.
            sum = sum + e * e;
        }
    }
    return sum / static_cast<double>(patterns.size() * OUTPUT_COUNT);
}

// A weight file's 202 values as the C library reads them.
std::vector<double> values_of(const std::string& text) {
    // Splits the text at line ends, then each line at commas, and keeps one flat list: "1,2" above
    // "3,4" gives 1, 2, 3, 4. A comma at the end of a line adds no value. The row lengths are
    // lost, so a comparison on this list checks the values and their order, not the layout of the
    // lines.
    std::vector<double> values;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, ',');) {
            values.push_back(std::strtod(field.c_str(), nullptr));
        }
    }
    return values;
}

// Flattens the snapshot row by row in the order w1, w2, w3. That must stay the order in which a
// weight file lists its values, because expect_same_bits pairs the two lists by position.
std::vector<double> values_of(const WeightSnapshot& w) {
    std::vector<double> values;
    for (const auto& row : w.w1) {
        values.insert(values.end(), std::begin(row), std::end(row));
    }
    for (const auto& row : w.w2) {
        values.insert(values.end(), std::begin(row), std::end(row));
    }
    for (const auto& row : w.w3) {
        values.insert(values.end(), std::begin(row), std::end(row));
    }
    return values;
}

// Equal bit for bit, value by value.
void expect_same_bits(const std::vector<double>& got, const std::vector<double>& expected, const std::string& what) {
    // The sizes are compared first because the loop indexes both lists by the length of one. An
    // ASSERT in a helper leaves only the helper: the calling test goes on after a mismatch.
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (std::size_t k = 0; k < got.size(); ++k) {
        // Comparing bits is stricter than comparing doubles: 0 and -0 differ here although ==
        // calls them equal. The first difference ends the loop, so one wrong run does not print a
        // message for each of its 202 values. The position is counted from 1.
        ASSERT_EQ(bits_of(got[k]), bits_of(expected[k])) << what << ", value " << k + 1 << ": " << got[k] << " against " << expected[k];
    }
}

// One point of the learning curve: the number of steps trained so far, over all runs, and the
// error at that moment.
struct CurveRow {
    long long step;
    double error;
};

// Reads a curve file back into points. The heading is checked with EXPECT because an ASSERT
// returns without a value and so cannot stand in a function that returns one.
std::vector<CurveRow> curve_rows(const std::string& csv) {
    std::vector<CurveRow> rows;
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "step,mean_squared_error");
    while (std::getline(in, line)) {
        const std::size_t comma = line.find(',');
        // The line "20,0.0297244" becomes step 20 and error 0.0297244. The error goes through
        // strtod so that an exact curve gives back the double it was written from.
        rows.push_back({std::stoll(line.substr(0, comma)), std::strtod(line.c_str() + comma + 1, nullptr)});
    }
    return rows;
}

// Without --save the weights go to result.txt, which each case overwrites. The cases cover both
// ends of the 32-bit seeds, 0 and 4294967295, and a case of no runs that checks the starting
// weights alone, so a fault in the generator shows apart from one in the training.
TEST_F(Experiments, ExactTrainingRunsAreThePlainNetworksRunsBitForBit) {
    struct Case {
        std::uint32_t seed;
        int runs;
    };
    for (const Case& c : {Case{1, 0}, Case{1, 1}, Case{31, 2}, Case{4294967295U, 3}, Case{0, 1}}) {
        const std::string what = "seed " + std::to_string(c.seed) + ", " + std::to_string(c.runs) + " runs";
        const ProcessResult r = run({"--seed", std::to_string(c.seed), "--train", std::to_string(c.runs), "--exact"});
        EXPECT_EQ(r.status, 0) << what;
        EXPECT_EQ(r.out, "") << what;
        EXPECT_EQ(r.err, "") << what;
        WeightSnapshot w = seeded_weights(c.seed);
        // The snapshot is carried from run to run, as the program carries its weights; drawing it
        // anew inside the loop would compare one run only.
        for (int k = 0; k < c.runs; ++k) {
            reference_run(w, built_in_patterns());
        }
        expect_same_bits(values_of(read_file("result.txt")), values_of(w), what);
    }
}

TEST_F(Experiments, RunsOfOtherStepsAndRatesAreThePlainNetworksBitForBit) {
    // Unattended and in the dialogue (each yes one run of those steps), for
    // rates that the default path does not take and the default rate too.
    struct Case {
        // Steps and rate are held twice: as the text the program is given, and as the numbers the
        // plain network uses. Both forms of a case must state the same value.
        std::uint32_t seed;
        int runs;
        const char* steps;
        const char* rate;
        long long step_count;
        double rate_value;
    };
    // The texts also try the spellings "2", "1e-3" and ".35". Counts such as 21, 25 and 33 end a
    // run in the middle of a pass over the twenty patterns, so the second run of the 21- and
    // 33-step cases shows whether it starts at the first pattern again.
    const Case cases[] = {
        {1, 1, "1", "0.2", 1, 0.2},        {7, 2, "33", "0.5", 33, 0.5},   {31, 3, "1000", "2", 1000, 2.0},
        {5, 1, "10000", "1e-3", 10000, 1e-3}, {9, 2, "21", ".35", 21, 0.35}, {3, 1, "25", "0.2", 25, 0.2},
    };
    for (const Case& c : cases) {
        const std::string what = "seed " + std::to_string(c.seed) + ", " + c.steps + " steps at " + c.rate;
        WeightSnapshot w = seeded_weights(c.seed);
        for (int k = 0; k < c.runs; ++k) {
            reference_run(w, built_in_patterns(), c.step_count, c.rate_value);
        }
        const std::vector<std::string> settings = {"--seed", std::to_string(c.seed), "--steps", c.steps, "--rate",
                                                   c.rate, "--exact"};
        std::vector<std::string> unattended = settings;
        unattended.insert(unattended.end(), {"--train", std::to_string(c.runs), "--save", "unattended.txt"});
        const ProcessResult r = run(unattended);
        EXPECT_EQ(r.status, 0) << what << ": " << r.err;
        expect_same_bits(values_of(read_file("unattended.txt")), values_of(w), what + ", unattended");
        std::string answers;
        for (int k = 0; k < c.runs; ++k) {
            // One round of the dialogue: 0 to stay, a figure to recognise, 1 to learn. Two runs
            // give 0, query, 1, 0, query, 1, and the 1 added at the call then answers the exit
            // question.
            answers += "0\n" + QUERY + "1\n";
        }
        std::vector<std::string> dialogue = settings;
        dialogue.insert(dialogue.end(), {"--save", "dialogue.txt"});
        const ProcessResult d = run(dialogue, answers + "1\n");
        EXPECT_EQ(d.status, 0) << what << ": " << d.err;
        // The unattended file has just been checked against the plain network, so equal bytes
        // prove the dialogue's weights as well.
        EXPECT_EQ(read_file("dialogue.txt"), read_file("unattended.txt")) << what;
    }
}

TEST_F(Experiments, TheCurveMarksRunsOfTheirOwnSteps) {
    // Runs of 30 steps over the twenty patterns: a point at 20 and at 30 in
    // each, and the picture's boundaries every 30 steps.
    ASSERT_EQ(run({"--seed", "1", "--train", "4", "--steps", "30", "--curve", "c.csv"}).status, 0);
    // The steps are joined into one string so that a missing, extra or misplaced point shows in a
    // single message with the whole sequence.
    std::string steps;
    for (const auto& row : curve_rows(read_file("c.csv"))) {
        steps += std::to_string(row.step) + " ";
    }
    EXPECT_EQ(steps, "0 20 30 50 60 80 90 110 120 ");
    ASSERT_EQ(run({"--seed", "1", "--train", "4", "--steps", "30", "--curve", "c.svg"}).status, 0);
    const std::string svg = read_file("c.svg");
    EXPECT_NE(svg.find(">4 training runs of 30 steps; "), std::string::npos) << svg;
    std::size_t boundaries = 0;
    // Counts the dashed lines of the picture by searching on from one character past the last
    // find. Four runs have three boundaries between them, at 30, 60 and 90; the end of the last
    // run is not one.
    for (std::size_t at = svg.find("stroke-dasharray"); at != std::string::npos;
         at = svg.find("stroke-dasharray", at + 1)) {
        ++boundaries;
    }
    EXPECT_EQ(boundaries, 3U);
    ASSERT_EQ(run({"--seed", "1", "--train", "1", "--steps", "1", "--curve", "one.svg"}).status, 0);
    // A single run of a single step must be worded in the singular. The leading ">" ties the words
    // to the start of an element's text.
    EXPECT_NE(read_file("one.svg").find(">1 training run of 1 step; "), std::string::npos);
}

// Two runs, saved and loaded, then three more must equal five in one go. The third command names
// no file, so the unbroken result is in result.txt. This holds only while the file keeps each
// weight's exact double and nothing but the weights carries over between runs.
TEST_F(Experiments, AResumedRunIsTheUnbrokenOne) {
    ASSERT_EQ(run({"--seed", "31", "--train", "2", "--exact", "--save", "a.txt"}).status, 0);
    ASSERT_EQ(run({"--load", "a.txt", "--train", "3", "--exact", "--save", "b.txt"}).status, 0);
    ASSERT_EQ(run({"--seed", "31", "--train", "5", "--exact"}).status, 0);
    EXPECT_EQ(read_file("b.txt"), read_file("result.txt"));
    // An exact file loaded and saved at once comes back byte for byte, from
    // no unattended runs and from a dialogue that exits at once.
    ASSERT_EQ(run({"--load", "a.txt", "--train", "0", "--exact", "--save", "c.txt"}).status, 0);
    EXPECT_EQ(read_file("c.txt"), read_file("a.txt"));
    ASSERT_EQ(run({"--load", "a.txt", "--exact", "--save", "d.txt"}, "1\n").status, 0);
    EXPECT_EQ(read_file("d.txt"), read_file("a.txt"));
    // Six digits are not enough for that.
    ASSERT_EQ(run({"--seed", "31", "--train", "2", "--save", "six.txt"}).status, 0);
    ASSERT_EQ(run({"--load", "six.txt", "--train", "3", "--exact", "--save", "resumed.txt"}).status, 0);
    // Weights rounded to six digits start the resumed runs from slightly different values, and the
    // difference must still be seen after three runs. Were the two files equal, the checks above
    // would not show that --exact matters.
    EXPECT_NE(read_file("resumed.txt"), read_file("b.txt"));
}

TEST_F(Experiments, UnattendedRunsReadNoInputWriteNoOutputAndSaveAsADialogueDoes) {
    ProcessOptions options;
    options.directory = directory_;
    options.arguments = {"--seed", "1", "--train", "1"};
    options.keep_input_open = true;  // a read would wait for ever
    // The input is a whole dialogue, so a program that did read it would have something to answer
    // and would print prompts. The empty output shows that it did not.
    const ProcessResult unattended = run_figurenet("0\n" + QUERY + "1\n1\n", options);
    EXPECT_EQ(unattended.status, 0);
    EXPECT_EQ(unattended.out, "");
    EXPECT_EQ(unattended.err, "");
    const std::string trained = read_file("result.txt");
    ASSERT_EQ(run({"--seed", "1"}, "0\n" + QUERY + "1\n1\n").status, 0);
    // The dialogue above answers yes to learning once, which is one run, the same as --train 1;
    // both write six digits, so the files must agree byte for byte.
    EXPECT_EQ(read_file("result.txt"), trained);
}

TEST_F(Experiments, TheReportNamesTheSeedOrTheFileSoThatARunCanBeRepeated) {
    const ProcessResult seeded = run({"--seed", "5", "--train", "1", "--report"});
    // Searching backwards from position 0 can find the text only at the very start, so rfind(text,
    // 0) == 0 means "begins with text". The same test is used throughout this file.
    EXPECT_EQ(seeded.err.rfind("seed 5\ntraining run 1: mean squared error ", 0), 0U) << seeded.err;
    // Loads the file that the run above saved by default. With no runs to report, the line naming
    // the file is all that may appear.
    const ProcessResult loaded = run({"--load", "result.txt", "--train", "0", "--report"});
    EXPECT_EQ(loaded.err, "loaded result.txt\n");

    // A seed from the clock is named, and repeats the run.
    const ProcessResult clocked = run({"--train", "1", "--report", "--exact", "--save", "clock.txt"});
    ASSERT_EQ(clocked.err.rfind("seed ", 0), 0U) << clocked.err;
    // "seed " is five characters long, so the number runs from position 5 to the line end. In
    // "seed 123" the line feed stands at 8, which leaves 8 - 5 = 3 digits.
    const std::string seed = clocked.err.substr(5, clocked.err.find('\n') - 5);
    ASSERT_EQ(run({"--seed", seed, "--train", "1", "--exact", "--save", "again.txt"}).status, 0);
    EXPECT_EQ(read_file("again.txt"), read_file("clock.txt"));
}

// Ties three accounts of one training together: the report's lines, the points of the curve, and
// the errors of the plain network computed here. Two runs are taken so that the point where they
// meet is covered.
TEST_F(Experiments, TheCurveMatchesTheReportAndADirectComputation) {
    const ProcessResult r = run({"--seed", "1", "--train", "2", "--report", "--exact", "--curve", "curve.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<CurveRow> rows = curve_rows(read_file("curve.csv"));
    // Two runs of 10000 steps with a point every 20 give 1000 points, and the one before training
    // makes 1001. The later indexes rely on this, so a wrong count ends the test here.
    ASSERT_EQ(rows.size(), 1001U);  // step 0, then every pass of 20 steps
    // At the run ends, the report's figures.
    EXPECT_EQ(r.err,
              "seed 1\n"
              "training run 1: mean squared error 0.031355 -> 0.0163621\n"
              "training run 2: mean squared error 0.0163621 -> 0.00298744\n");
    EXPECT_EQ(rows[0].step, 0);
    EXPECT_EQ(rows[500].step, 10000);
    EXPECT_EQ(rows[1000].step, 20000);
    // Every point, against the plain network trained pass by pass.
    const Patterns patterns = built_in_patterns();
    WeightSnapshot w = seeded_weights(1);
    // The first expected point is the error of the untrained weights, which belongs to step 0.
    std::vector<double> expected{reference_error(w, patterns)};
    // Both runs are one loop of 2 * 10000 / 20 = 1000 passes. That is allowed because 10000 is a
    // multiple of 20: the second run would start at the first pattern in any case.
    for (int pass = 0; pass < 2 * TRAINING_STEPS / PATTERN_COUNT; ++pass) {
        for (const std::vector<double>& p : patterns) {
            double in[INPUT_COUNT];
            double target[OUTPUT_COUNT];
            std::memcpy(in, p.data(), sizeof in);
            std::memcpy(target, p.data() + INPUT_COUNT, sizeof target);
            reference_step(w, in, target);
        }
        expected.push_back(reference_error(w, patterns));
    }
    std::vector<double> got;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        // Point k stands at step 20 * k, with no second point at step 10000 where the first run
        // ends and the second begins.
        EXPECT_EQ(rows[k].step, static_cast<long long>(k) * PATTERN_COUNT);
        got.push_back(rows[k].error);
    }
    expect_same_bits(got, expected, "curve");

    // Without --exact, six digits, as the report writes them.
    ASSERT_EQ(run({"--seed", "1", "--train", "1", "--curve", "six.csv"}).status, 0);
    const std::string six = read_file("six.csv");
    EXPECT_EQ(six.rfind("step,mean_squared_error\n0,0.031355\n20,0.0297244\n", 0), 0U) << six.substr(0, 80);
    EXPECT_NE(six.find("\n10000,0.0163621\n"), std::string::npos);

    // The dialogue draws the curve of its runs too.
    ASSERT_EQ(run({"--seed", "1", "--curve", "dialogue.csv"}, "0\n" + QUERY + "1\n1\n").status, 0);
    // One yes to learning is one run, so the dialogue's curve must equal the unattended one byte
    // for byte.
    EXPECT_EQ(read_file("dialogue.csv"), six);
}

// Three patterns, in the canonical form and written by hand: comments,
// blank lines, blanks and commas mixed, a trailing comma, CRLF.
const std::string CANONICAL =
    "0.6,0.6,0.6,0.6,0.25,0.28,0.6,0.6\n"
    "0.35,0.1,0.4,0.5,0.07,0.08,0.3,0.1\n"
    "0.5,0,0.25,1e-005,-0.125,3,0.9,0\n";
// The same numbers as above in other spellings: .6 and 6e-1 for 0.6, 5e-1 for 0.5, 0.00001 for
// 1e-005, -125e-3 for -0.125, 3. for 3. The last line has no line end, and its last value is -0
// where the canonical form has 0.
const std::string BY_HAND =
    "# my three figures\r\n"
    "\r\n"
    "  0.6 0.6, 0.6 ,0.6\t0.25 0.28    .6 6e-1,\r\n"
    "   # the second\n"
    "+0.35,0.1,0.4,0.5,0.07,0.08,0.30,0.1\n"
    "5e-1 0 0.250 0.00001 -125e-3 3. 0.9 -0";

// Trains on the two spellings of the patterns and requires the same weights, report and curve,
// then checks the weights against the plain network. The -0 among the targets makes no difference
// to training, since the output is subtracted from it.
TEST_F(Experiments, OwnPatternsTrainInFileOrderStartingEachRunAtTheFirst) {
    write_file("canonical.txt", CANONICAL);
    write_file("by_hand.txt", BY_HAND);
    const ProcessResult canonical =
        run({"--patterns", "canonical.txt", "--seed", "7", "--train", "2", "--exact", "--save", "c.txt", "--report",
             "--curve", "c.csv"});
    ASSERT_EQ(canonical.status, 0) << canonical.err;
    const ProcessResult by_hand = run({"--patterns", "by_hand.txt", "--seed", "7", "--train", "2", "--exact",
                                       "--save", "h.txt", "--report", "--curve", "h.csv"});
    ASSERT_EQ(by_hand.status, 0) << by_hand.err;
    EXPECT_EQ(read_file("h.txt"), read_file("c.txt"));
    EXPECT_EQ(by_hand.err, canonical.err);
    EXPECT_EQ(read_file("h.csv"), read_file("c.csv"));

    // 10000 steps are not whole passes of three: each run starts afresh at
    // the first pattern.
    const Patterns patterns = {{0.6, 0.6, 0.6, 0.6, 0.25, 0.28, 0.6, 0.6},
                               {0.35, 0.1, 0.4, 0.5, 0.07, 0.08, 0.3, 0.1},
                               {0.5, 0, 0.25, 1e-5, -0.125, 3, 0.9, 0}};
    WeightSnapshot w = seeded_weights(7);
    // The errors before training and after the first run are kept for the curve's check further
    // down; they must be taken at these moments because reference_run changes w in place.
    const double before = reference_error(w, patterns);
    reference_run(w, patterns);
    const double after_one = reference_error(w, patterns);
    reference_run(w, patterns);
    expect_same_bits(values_of(read_file("c.txt")), values_of(w), "three patterns");

    // Points at every third step, and at each run's end, the mean over six
    // outputs.
    const std::vector<CurveRow> rows = curve_rows(read_file("c.csv"));
    // The division drops the remainder: 10000 / 3 is 3333 whole passes, and one more point marks
    // the run's end. That gives 1 + 2 * 3334 = 6669 rows.
    ASSERT_EQ(rows.size(), 1U + 2 * (TRAINING_STEPS / 3 + 1));
    EXPECT_EQ(rows[1].step, 3);
    EXPECT_EQ(rows[3333].step, 9999);
    EXPECT_EQ(rows[3334].step, 10000);
    // The second run counts its passes from its own start, so its first point is 10000 + 3. Passes
    // counted over both runs together would put it at 10002.
    EXPECT_EQ(rows[3335].step, 10003);
    EXPECT_EQ(rows.back().step, 20000);
    expect_same_bits({rows[0].error, rows[3334].error}, {before, after_one}, "curve of three patterns");

    // What --print-patterns writes of them reads back as the same patterns.
    const ProcessResult printed = run({"--patterns", "by_hand.txt", "--print-patterns"});
    EXPECT_EQ(printed.status, 0);
    // The numbers come out in plain form: 1e-005 was written 0.00001 and stays so, +0.35 loses its
    // sign, and -0 keeps its own, so that reading the text back gives the same doubles.
    EXPECT_EQ(printed.out, "# input 1 to input 6, then target 1 and target 2\n" +
                                                   std::string("0.6,0.6,0.6,0.6,0.25,0.28,0.6,0.6\n"
                                                               "0.35,0.1,0.4,0.5,0.07,0.08,0.3,0.1\n"
                                                               "0.5,0,0.25,0.00001,-0.125,3,0.9,-0\n"));
}

// The output of --print-patterns is saved and used as a --patterns file. Equal weights after a run
// show that no value lost a bit on the way through the text and that the order was kept.
TEST_F(Experiments, ThePrintedBuiltInPatternsTrainAsTheBuiltInOnes) {
    const ProcessResult printed = run({"--print-patterns"});
    ASSERT_EQ(printed.status, 0);
    EXPECT_EQ(printed.err, "");
    const std::string& text = printed.out;
    // The inner find gives the end of the first line, the outer one the end of the second, and the
    // last + 1 takes in that line feed. Only the heading and the first pattern are compared as
    // text; the training below covers the rest.
    EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1) + 1),
              "# input 1 to input 6, then target 1 and target 2\n0.6,0.6,0.6,0.6,0.25,0.28,0.6,0.6\n");
    write_file("built_in.txt", text);
    ASSERT_EQ(run({"--patterns", "built_in.txt", "--seed", "3", "--train", "1", "--exact", "--save", "a.txt"}).status,
              0);
    ASSERT_EQ(run({"--seed", "3", "--train", "1", "--exact", "--save", "b.txt"}).status, 0);
    EXPECT_EQ(read_file("a.txt"), read_file("b.txt"));
    // Printing patterns must save no weights, so no result.txt may appear. The extra parentheses
    // keep the commas inside the braces from being read as separate arguments of the macro.
    EXPECT_TRUE(list_directory(".") == (std::vector<std::string>{"a.txt", "b.txt", "built_in.txt"}));
}

// Each bad file is tried in the dialogue, in unattended training and in printing. All three must
// refuse with status 2 and one message, before any prompt and without leaving a file behind.
TEST_F(Experiments, ABadPatternsFileIsRefusedWithWhereAndWhy) {
    const std::string good = "1 2 3 4 5 6 7 8\n";
    struct Case {
        std::string name;
        std::string text;  // none: the file is missing; "/": a directory
        std::string problem;
    };
    // Line and value numbers count from 1. A comma at the end of a line adds no value, so
    // short_crlf.txt has 7 and not 8. The text of binary.txt is given its length, 14 characters
    // and then 3 more, because a zero byte would otherwise end it.
    const Case cases[] = {
        {"missing.txt", "", "No such file or directory"},
        // POSIX opens a directory and fails to read it; Windows will not open it.
        {"folder", "/", under_wine() ? "Permission denied" : "it cannot be read: Is a directory"},
        {"empty.txt", "\n# nothing here\n  \n", "it holds no pattern; each line needs 6 inputs then 2 targets"},
        {"short.txt", good + "1 2 3 4 5 6 7\n", "line 2: 7 values, but the shape 6-10-10-2 needs 8, 6 inputs then 2 targets (--shape chooses the shape)"},
        {"short_crlf.txt", good + "1,2,3,4,5,6,7,\r\n", "line 2: 7 values, but the shape 6-10-10-2 needs 8, 6 inputs then 2 targets (--shape chooses the shape)"},
        {"long.txt", "1 2 3 4 5 6 7 8 9\n", "line 1: 9 values, but the shape 6-10-10-2 needs 8, 6 inputs then 2 targets (--shape chooses the shape)"},
        {"word.txt", good + good + "1 2 abc 4 5 6 7 8\n", "line 3, value 3: \"abc\" is not a number"},
        {"nan.txt", "nan 2 3 4 5 6 7 8\n", "line 1, value 1: \"nan\" is not a number"},
        {"huge.txt", "1 2 3 4 5 6 7 1e999\n", "line 1, value 8: \"1e999\" is too large or too small for a double"},
        {"binary.txt", std::string("1 2 3 4 5 6 7 \0\x01\n", 17), "line 1, value 8: \"\\x00\\x01\" is not a number"},
        {"commas.txt", "1,,2 3 4 5 6 7 8\n", "line 1, value 2: a comma stands where a value should be"},
        {"glued.txt", "1 2 3 4 5 6 7 8x\n", "line 1, value 8: \"x\" follows the value; values are separated by "
                                            "commas or blanks"},
        {"lone_cr.txt", "1 2 3 4 5 6 7 8\r2 3\n", "line 1: a carriage return must be followed by a line feed"},
    };
    for (const Case& c : cases) {
        if (c.text == "/") {
            ::mkdir(c.name.c_str(), 0755);
        } else if (!c.text.empty()) {
            write_file(c.name, c.text);
        }
        // Taken anew for each case, since the files of the earlier cases are still there.
        // Comparing with it finds a weight file or a temporary one left by a refused run.
        const std::vector<std::string> before = list_directory(".");
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"--patterns", c.name}, {"--patterns", c.name, "--train", "1"},
              {"--patterns", c.name, "--print-patterns"}}) {
            // The answer 1 would end the dialogue at its first question. It must not come to that:
            // the empty output shows that the refusal comes before the first prompt.
            const ProcessResult r = run(arguments, "1\n");
            EXPECT_EQ(r.status, 2) << c.name;
            EXPECT_EQ(r.out, "") << c.name;
            EXPECT_EQ(r.err, "figurenet: cannot read patterns from \"" + c.name + "\": " + c.problem + "\n")
                << c.name;
            EXPECT_EQ(list_directory("."), before) << c.name;
        }
    }
}

// UTF-16 text as Windows tools write it: a byte-order mark, then each
// character of `text` (ASCII) in two bytes, or in four for UTF-32.
std::string wide_text(const std::string& mark, const std::string& text, std::size_t width, bool big_endian) {
    // The mark is copied as it is; only the characters after it are widened. The result is right
    // for ASCII alone, since one byte of each unit is filled and the others stay zero.
    std::string wide = mark;
    for (const char c : text) {
        std::string unit(width, '\0');
        // The character goes into the lowest byte of its unit: first in little-endian, last in
        // big-endian. With a width of 2, "1" becomes 31 00 or 00 31 in hexadecimal; with 4, 31 00
        // 00 00 or 00 00 00 31.
        unit[big_endian ? width - 1 : 0] = c;
        wide += unit;
    }
    return wide;
}

// First the files that must be read: a UTF-8 mark before the text, with either line end, changes
// neither weights nor printed patterns. Then those that must be refused, each tried as a patterns
// file and as a weight file.
TEST_F(Experiments, FilesFromEditorsAndSpreadsheetsAreReadOrRefusedWithTheirFault) {
    const std::string mark = "\xef\xbb\xbf";
    std::string crlf;
    for (const char c : CANONICAL) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    write_file("canonical.txt", CANONICAL);
    write_file("marked.txt", mark + CANONICAL);
    write_file("marked_crlf.txt", mark + crlf);
    // The list ends in --save on purpose; each use adds the file name behind it.
    const std::vector<std::string> train = {"--seed", "7", "--train", "1", "--exact", "--save"};
    // Takes its first list by value and returns the extended copy, so train stays as it is and can
    // be used again.
    auto with = [](std::vector<std::string> arguments, const std::vector<std::string>& more) {
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    };
    ASSERT_EQ(run(with({"--patterns", "canonical.txt"}, with(train, {"plain.txt"}))).status, 0);
    for (const std::string name : {"marked.txt", "marked_crlf.txt"}) {
        const ProcessResult r = run(with({"--patterns", name}, with(train, {"w.txt"})));
        EXPECT_EQ(r.status, 0) << name;
        EXPECT_EQ(r.err, "") << name;
        EXPECT_EQ(read_file("w.txt"), read_file("plain.txt")) << name;
        EXPECT_EQ(run({"--patterns", name, "--print-patterns"}).out, run({"--patterns", "canonical.txt", "--print-patterns"}).out);
    }
    // A weight file with the mark loads as the one without it.
    ASSERT_EQ(run({"--seed", "1", "--train", "0", "--exact", "--save", "weights.txt"}).status, 0);
    write_file("marked_weights.txt", mark + read_file("weights.txt"));
    const ProcessResult loaded = run({"--load", "marked_weights.txt", "--train", "0", "--exact", "--save", "back.txt"});
    EXPECT_EQ(loaded.status, 0);
    EXPECT_EQ(loaded.err, "");
    EXPECT_EQ(read_file("back.txt"), read_file("weights.txt"));

    // Only the file's first bytes are a mark; a mark alone is an empty file.
    struct Case {
        std::string text;
        std::string patterns_problem;
        std::string weights_problem;
    };
    const std::string utf16 = "it is text in UTF-16, which figurenet does not read; save the file as UTF-8";
    const std::string utf32 = "it is text in UTF-32, which figurenet does not read; save the file as UTF-8";
    const std::string good = "1 2 3 4 5 6 0 1\n";
    // The little-endian UTF-32 mark begins with the two bytes of the UTF-16 one, so the longer
    // mark has to win for the right name to appear. Marks with zero bytes are given their length
    // of 4, or the zeros would end them. A weight value runs to the next comma, which is why the
    // doubled mark quotes the whole line there and only the first value among the patterns.
    const Case cases[] = {
        {good + mark + good, "line 2, value 1: \"\\xef\\xbb\\xbf1\" is not a number",
         "line 1, value 1: a comma must follow the value, but \" \" follows"},
        {mark, "it holds no pattern; each line needs 6 inputs then 2 targets",
         "the file is empty; a weight file has 29 lines"},
        {mark + mark + good, "line 1, value 1: \"\\xef\\xbb\\xbf1\" is not a number",
         "line 1, value 1: \"\\xef\\xbb\\xbf1 2 3 4 5 6 0 1\" is not a number"},
        {wide_text("\xff\xfe", good, 2, false), utf16, utf16},
        {wide_text("\xfe\xff", good, 2, true), utf16, utf16},
        {"\xff\xfe", utf16, utf16},
        {wide_text(std::string("\xff\xfe\0\0", 4), good, 4, false), utf32, utf32},
        {wide_text(std::string("\0\0\xfe\xff", 4), good, 4, true), utf32, utf32},
    };
    for (const Case& c : cases) {
        // Both commands would save to result.txt by default. Writing known text there before each
        // case lets the last check show that a refusal leaves the earlier file alone.
        write_file("result.txt", EARLIER);
        write_file("in.txt", c.text);
        const ProcessResult patterns = run({"--patterns", "in.txt", "--train", "1"});
        EXPECT_EQ(patterns.status, 2) << c.patterns_problem;
        EXPECT_EQ(patterns.err, "figurenet: cannot read patterns from \"in.txt\": " + c.patterns_problem + "\n");
        const ProcessResult weights = run({"--load", "in.txt"}, "1\n");
        EXPECT_EQ(weights.status, 2) << c.weights_problem;
        EXPECT_EQ(weights.out, "");
        EXPECT_EQ(weights.err, "figurenet: cannot load weights from \"in.txt\": " + c.weights_problem + "\n");
        EXPECT_EQ(read_file("result.txt"), EARLIER);
    }
}

// XOR with named columns, and as FANN's pairs of lines, each long enough to
// cross the reader's chunks of the file: the same patterns as plain lines.
TEST_F(Experiments, ColumnNamesAndFannPairsAreReadAsThePlainPatterns) {
    // The four XOR rows in two forms; entry k of both arrays must be the same pattern, since the
    // loop below picks them by the same index.
    const char* const rows[] = {"0,0,0\n", "0,1,1\n", "1,0,1\n", "1,1,0\n"};
    const char* const pairs[] = {"0 0\n0\n", "0 1\n1\n", "1 0\n1\n", "1 1\n0\n"};
    std::string printed = "# input 1 and input 2, then target 1\n";
    std::string named = "\"" + std::string(5000, 'x') + "\",\"x2\",\"xor\"\r\n";
    // The heading of a FANN file states the number of pairs, then inputs and outputs per pair. It
    // must agree with the 1000 pairs added below.
    std::string fann = "1000 2 1\n";
    for (int k = 0; k < 1000; ++k) {
        printed += rows[k % 4];
        named += rows[k % 4];
        fann += pairs[k % 4];
    }
    write_file("xor.csv", named);
    write_file("xor.data", fann);
    for (const char* name : {"xor.csv", "xor.data"}) {
        const ProcessResult r = run({"--shape", "2-3-1", "--patterns", name, "--print-patterns"});
        EXPECT_EQ(r.status, 0) << name;
        EXPECT_EQ(r.err, "") << name;
        EXPECT_EQ(r.out, printed) << name;
    }
    const std::string cannot = "figurenet: cannot read patterns from ";
    // Without --shape the program expects six inputs and two targets, so both files must now be
    // refused. The column names are counted as values are, and the FANN file is judged by its
    // heading alone.
    const ProcessResult csv = run({"--patterns", "xor.csv", "--print-patterns"});
    EXPECT_EQ(csv.status, 2);
    EXPECT_EQ(csv.err, cannot + "\"xor.csv\": line 1: 3 column names, but the shape 6-10-10-2 needs 8, 6 inputs "
                                "then 2 targets (--shape chooses the shape)\n");
    const ProcessResult data = run({"--patterns", "xor.data", "--train", "1"});
    EXPECT_EQ(data.status, 2);
    EXPECT_EQ(data.err, cannot + "\"xor.data\": line 1 states 1000 pairs of 2 inputs and 1 output, but the shape "
                                 "6-10-10-2 needs 6 inputs and 2 outputs (--shape chooses the shape)\n");
    EXPECT_EQ(list_directory("."), (std::vector<std::string>{"xor.csv", "xor.data"}));
}

TEST_F(Experiments, TargetsOutsideZeroToOneAreTrainedOnAndWarnedOfOnce) {
    write_file("targets.txt",
               "# two targets out of reach\n"
               "0.6 0.6 0.6 0.6 0.25 0.28 0.6 0.6\n"
               "0.35 0.1 0.4 0.5 0.07 0.08 1.5 0.1\n"
               "0.5 0 0.25 0.00001 -0.125 3 -0.25 2\n");
    const std::string warning = "figurenet: warning: patterns from \"targets.txt\", line 3, value 7: the target 1.5 "
                                "lies outside 0 to 1, which a sigmoid output cannot reach (the first of 3 such "
                                "targets); trained on as given (--scale maps every column to 0..1)\n";
    const ProcessResult unattended =
        run({"--patterns", "targets.txt", "--seed", "7", "--train", "2", "--exact", "--save", "w.txt"});
    EXPECT_EQ(unattended.status, 0);
    EXPECT_EQ(unattended.out, "");
    EXPECT_EQ(unattended.err, warning);
    const Patterns patterns = {{0.6, 0.6, 0.6, 0.6, 0.25, 0.28, 0.6, 0.6},
                               {0.35, 0.1, 0.4, 0.5, 0.07, 0.08, 1.5, 0.1},
                               {0.5, 0, 0.25, 1e-5, -0.125, 3, -0.25, 2}};
    WeightSnapshot w = seeded_weights(7);
    // The plain network is given 1.5, -0.25 and 2 unchanged. Equal bits show that the program
    // neither limits nor scales the targets it warns of.
    reference_run(w, patterns);
    reference_run(w, patterns);
    expect_same_bits(values_of(read_file("w.txt")), values_of(w), "targets out of reach");

    // Once however many runs, before the report; the dialogue's output is
    // what it is without the warning.
    const ProcessResult report = run({"--patterns", "targets.txt", "--seed", "7", "--train", "3", "--report"});
    EXPECT_EQ(report.status, 0);
    EXPECT_EQ(report.err.rfind(warning + "seed 7\ntraining run 1: ", 0), 0U) << report.err;
    // The search starts behind the warning itself, so it finds only a second one.
    EXPECT_EQ(report.err.find("warning", warning.size()), std::string::npos) << report.err;
    const ProcessResult dialogue = run({"--patterns", "targets.txt", "--seed", "7"}, "0\n" + QUERY + "1\n1\n");
    EXPECT_EQ(dialogue.status, 0);
    EXPECT_EQ(dialogue.err, warning);
    const ProcessResult plain = run({"--seed", "7"}, "0\n" + QUERY + "0\n1\n");
    // Compares the two outputs up to the first "0.", which leaves out the decimal figures and what
    // follows them. A warning printed to standard output before that point would show here.
    EXPECT_EQ(dialogue.out.substr(0, dialogue.out.find("0.")), plain.out.substr(0, plain.out.find("0.")));
    // Written out, they are not trained on.
    const ProcessResult printed = run({"--patterns", "targets.txt", "--print-patterns"});
    EXPECT_EQ(printed.status, 0);
    EXPECT_EQ(printed.err, "");
    EXPECT_EQ(printed.out, "# input 1 to input 6, then target 1 and target 2\n"
                           "0.6,0.6,0.6,0.6,0.25,0.28,0.6,0.6\n"
                           "0.35,0.1,0.4,0.5,0.07,0.08,1.5,0.1\n"
                           "0.5,0,0.25,0.00001,-0.125,3,-0.25,2\n");
}

// The ending of the name chooses the form of the curve. Equal bytes for the other spellings also
// show that the picture does not contain the file's own name.
TEST_F(Experiments, ACurveNamedSvgInAnyCaseIsAPicture) {
    ASSERT_EQ(run({"--seed", "1", "--train", "1", "--curve", "a.svg"}).status, 0);
    const std::string picture = read_file("a.svg");
    EXPECT_EQ(picture.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0U);
    for (const std::string name : {"b.SVG", "c.Svg", "d.sVg"}) {
        ASSERT_EQ(run({"--seed", "1", "--train", "1", "--curve", name}).status, 0) << name;
        EXPECT_EQ(read_file(name), picture) << name;
    }
    // These names hold svg elsewhere than at the end, or not at all, or have no dot; each must
    // give the table of numbers.
    for (const std::string name : {"e.svg.csv", "f.png.txt", "gpng", "h.SVG.CSV"}) {
        ASSERT_EQ(run({"--seed", "1", "--train", "1", "--curve", name}).status, 0) << name;
        EXPECT_EQ(read_file(name).rfind("step,mean_squared_error\n0,0.031355\n", 0), 0U) << name;
    }
}

// A save over an existing file must keep that file's permission bits, leave result.txt alone and
// leave no helper file in the directory.
TEST_F(Experiments, SavingToAnotherFileKeepsEveryRuleOfSaving) {
    write_file("result.txt", EARLIER);
    write_file("mine.txt", EARLIER);
    ::chmod("mine.txt", 0600);
    ASSERT_EQ(run({"--seed", "1", "--train", "0", "--save", "mine.txt"}).status, 0);
    EXPECT_EQ(read_file("result.txt"), EARLIER);
    EXPECT_EQ(values_of(read_file("mine.txt")).size(), 202U);
    struct stat status {};
    ASSERT_EQ(::stat("mine.txt", &status), 0);
    // Windows keeps no permission bits of this kind.
    EXPECT_TRUE(under_wine() || (status.st_mode & 0777) == 0600U) << (status.st_mode & 0777);
    EXPECT_EQ(list_directory("."), (std::vector<std::string>{"mine.txt", "result.txt"}));

    // Unattended runs that could not save their files are refused before it trains,
    // so that no hour of training is lost at its end; the dialogue only
    // warns (see the program's tests).
    ::mkdir("taken", 0755);
    // A million runs would take far too long, so a check made only at the end would show as a
    // hang. The message is the whole of the error text: not even the report's seed line comes
    // before it.
    const ProcessResult r = run({"--train", "1000000", "--report", "--save", "taken"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "figurenet: the weights cannot be saved to taken: it is a directory\n");
    const ProcessResult curve = run({"--train", "1000000", "--curve", "no/such/dir.csv"});
    EXPECT_EQ(curve.status, 2);
    // Only the beginning is compared, because the reason after it comes from the system. The next
    // check makes up for that: the first line feed is also the last character, so the message is
    // exactly one line.
    EXPECT_EQ(curve.err.find("figurenet: the learning curve cannot be saved to no/such/dir.csv: cannot create a file "
                             "in its directory: "),
              0U)
        << curve.err;
    EXPECT_EQ(curve.err.find('\n'), curve.err.size() - 1) << curve.err;
    EXPECT_EQ(r.out + curve.out, "");
    EXPECT_EQ(read_file("result.txt"), EARLIER);
    EXPECT_EQ(list_directory("."), (std::vector<std::string>{"mine.txt", "result.txt", "taken"}));
}

TEST_F(Experiments, ASaveNameBeyondAsciiIsTheNameSavedUnder) {
    // A new file, the same name again over the earlier one, and a name in a
    // directory whose name is beyond ASCII too; each loaded back.
    const std::string cafe = "caf\xc3\xa9.txt";
    const std::string deja = "d\xc3\xa9j\xc3\xa0";
    ASSERT_EQ(::mkdir(deja.c_str(), 0755), 0);
    const std::vector<double> expected = values_of(seeded_weights(1));
    // No training is done, so all three files must hold the starting weights of seed 1. The
    // directory listings at the end then show that the repeated name replaced its file and did not
    // add a second under another spelling.
    for (const std::string& name : {cafe, cafe, deja + "/" + cafe}) {
        const ProcessResult r = run({"--seed", "1", "--train", "0", "--exact", "--save", name});
        EXPECT_EQ(r.status, 0) << name;
        EXPECT_EQ(r.err, "") << name;
        expect_same_bits(values_of(read_file(name)), expected, name);
        ASSERT_EQ(run({"--load", name, "--train", "0", "--exact", "--save", "back.txt"}).status, 0) << name;
        expect_same_bits(values_of(read_file("back.txt")), expected, name + " loaded back");
    }
    EXPECT_EQ(list_directory("."), (std::vector<std::string>{"back.txt", cafe, deja}));
    EXPECT_EQ(list_directory(deja), std::vector<std::string>{cafe});
}

TEST_F(Experiments, NamesInMessagesAppearAsTyped) {
    // The name as given and as the message must show it. Readable UTF-8 stays as it is, while
    // quotes, control characters and bytes that are not valid UTF-8 become \x and two digits. A
    // backslash is escaped only before x and two hexadecimal digits: \x41 is changed, \x4. is not,
    // so the shown text can be read in one way only.
    struct Case {
        std::string name;
        std::string shown;
        // What Windows says of it: names with quotes or control characters
        // are not allowed there, and bytes that are not UTF-8 cannot reach a
        // Windows program at all (empty: not tried).
        std::string on_windows;
    };
    const std::string missing = "No such file or directory";
    for (const Case& c : {Case{"caf\xc3\xa9\\x.txt", "caf\xc3\xa9\\x.txt", missing},
                          Case{"a\"b c.txt", "a\\x22b c.txt", "Invalid argument"},
                          // A backslash that would read as an escape is one itself.
                          Case{"dir\\x41\\x4.txt", "dir\\x5cx41\\x4.txt", missing},
                          Case{"del\x7f.txt", "del\\x7f.txt", missing},
                          Case{"bell\x07.txt", "bell\\x07.txt", "Invalid argument"},
                          Case{"bad\xff\xc3.txt", "bad\\xff\\xc3.txt", ""},
                          Case{"c1\xc2\x85.txt", "c1\\xc2\\x85.txt", missing}}) {
        if (under_wine() && c.on_windows.empty()) {
            continue;
        }
        // None of the files exists, so every case fails at opening and the message is sure to
        // quote the name.
        const ProcessResult r = run({"--load", c.name});
        EXPECT_EQ(r.err, "figurenet: cannot load weights from \"" + c.shown + "\": " +
                             (under_wine() ? c.on_windows : missing) + "\n");
    }
}

TEST_F(Experiments, UnattendedRunsWriteNoProgressWhereNobodyWatches) {
    // Standard error is a pipe here; a terminal is tried by its own test.
    // Long enough for a progress line to be due: over a second.
    const char* const runs = FIGURENET_SANITIZED ? "50" : under_emulator() ? "150" : "800";
    const ProcessResult r = run({"--seed", "1", "--train", runs});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

// A hang-up or termination during unattended runs saves the runs finished, as the
// report counts them; an interrupt keeps the earlier file. Either way the
// program ends by that signal.
TEST_F(Experiments, ASignalDuringUnattendedRunsEndsThemAfterTheRunInProgress) {
    if (under_wine()) {
        GTEST_SKIP() << "Windows has no POSIX signals";
    }
    for (const int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
        write_file("result.txt", EARLIER);
        ProcessOptions options;
        options.directory = directory_;
        // A million runs cannot end before the signal at 0.3 seconds, so it always falls in the
        // middle of training. The limit of 5 seconds keeps a program that ignores the signal from
        // holding up the tests.
        options.arguments = {"--seed", "1", "--train", "1000000", "--report", "--exact"};
        SignalAt signal;
        signal.after_us = 300000;
        signal.numbers = {signal_number};
        options.signals = {signal};
        options.give_up_after_ms = 5000;
        const ProcessResult r = run_figurenet("", options);
        EXPECT_EQ(r.signal, signal_number);
        EXPECT_EQ(r.out, "");
        if (signal_number == SIGINT) {
            EXPECT_EQ(read_file("result.txt"), EARLIER);
            continue;
        }
        // One report line a finished run, after the seed's, then the closing one.
        long long runs = 0;
        std::istringstream lines(r.err);
        std::string line;
        std::getline(lines, line);
        EXPECT_EQ(line, "seed 1");
        // Counts the report lines and stops at the first line of another kind, which stays in line
        // and is compared next as the closing message.
        while (std::getline(lines, line) && line.rfind("training run ", 0) == 0) {
            ++runs;
        }
        EXPECT_EQ(line, std::string("figurenet: ") + (signal_number == SIGHUP ? "hung up" : "terminated") +
                            "; the weights were saved to result.txt");
        // Without a finished run the replay would compare only the starting weights and prove
        // nothing about training.
        ASSERT_GT(runs, 0) << r.err;
        const std::string saved = read_file("result.txt");
        // The number of runs is known only from the report, so the same seed is trained for that
        // many whole runs. Equal files show that the run in progress was finished before saving
        // and that it was counted. The replay has its own file name to keep the two results apart.
        ASSERT_EQ(run({"--seed", "1", "--train", std::to_string(runs), "--exact", "--save", "replay.txt"}).status, 0);
        EXPECT_EQ(saved, read_file("replay.txt")) << runs << " runs";
    }
}

// The picture in the README is what the program draws with the command
// shown beside it (the program named as installed or as the build leaves it).
TEST_F(Experiments, TheReadmePictureIsWhatTheProgramDraws) {
    std::ifstream readme(FIGURENET_SOURCE_DIR "/README.md");
    std::string line;
    std::vector<std::string> arguments;
    while (std::getline(readme, line)) {
        // Four blanks at the start mark a command block in the README. Of the commands there, the
        // first one with both --curve and a name in .svg is taken.
        const bool command = line.rfind("    figurenet ", 0) == 0 || line.rfind("    ./build/figurenet ", 0) == 0;
        if (command && line.find("--curve ") != std::string::npos &&
            line.find(".svg") != std::string::npos) {
            std::istringstream words(line);
            std::string word;
            // The first word is the program's name and is dropped. The rest is split at blanks
            // with no shell in between, so the README's command must do without quotes and
            // variables.
            words >> word;
            while (words >> word) {
                arguments.push_back(word);
            }
            break;
        }
    }
    // A README that cannot be opened also ends here, since no line was read and the list stayed
    // empty.
    ASSERT_FALSE(arguments.empty()) << "no command that draws a picture in the README";
    const ProcessResult r = run(arguments);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string picture;
    // Looks for the word after --curve; stopping one short of the end keeps k + 1 inside the list.
    for (std::size_t k = 0; k + 1 < arguments.size(); ++k) {
        if (arguments[k] == "--curve") {
            picture = arguments[k + 1];
        }
    }
    // The program drew into the scratch directory, so the picture in docs/ is only read. The
    // command must name the picture without a directory, as the same name is looked up in both
    // places.
    EXPECT_EQ(read_file(picture), read_file(std::string(FIGURENET_SOURCE_DIR "/docs/") + picture))
        << "run the README's command in docs/ to draw the picture again";
}

}  // namespace
