/*
 * Runs the whole console dialogue inside the test process on typed input held in a string, then
 * compares the full transcript, the error text and the exit status with expected ones. The
 * expected transcripts are joined from shared prompt texts and from the outputs of a network
 * started with seed 1. Where the weights matter, a test builds a second network with the same
 * seed, trains it if the dialogue should have trained, writes it with the program's own writer and
 * compares that text with the saved result.txt. That rebuild needs a fixed order: seed, starting
 * weights, then training.
 */
#include <sstream>
#include <string>

#include <cstdio>

#include <gtest/gtest.h>

#include "console/program.h"
#include "formats/weight_file.h"
#include "network/net.h"
#include "dialogue_text.h"
#include "support.h"
#include "training/training.h"

namespace {


// Lays out a figure's two outputs as the dialogue prints them, a line break first and an empty
// line after each: answer("a", "b") is "\na\n\nb\n\n".
std::string answer(const std::string& first, const std::string& second) {
    return "\n" + first + "\n\n" + second + "\n\n";
}
// The seed-1 network's answers to QUERY before and after one training run.
const std::string UNTRAINED = answer("0.404783", "0.215245");
const std::string TRAINED = answer("0.504136", "0.462854");

// What one dialogue leaves behind in memory; the weights it saves are read separately from
// result.txt.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

class Dialogue : public ScratchDirectory {
protected:
    // The default seed has to stay 1, because UNTRAINED and TRAINED hold the outputs of that
    // network. Each call has streams of its own, but result.txt stays in the directory between
    // calls within a test.
    static Outcome run(const std::string& input, std::uint32_t seed = 1U) {
        std::istringstream in(input);
        std::ostringstream out;
        std::ostringstream err;
        ProgramStart start;
        start.seed = seed;
        const int status = run_program(in, out, err, start);
        return {status, out.str(), err.str()};
    }
};

// The first 0 declines to exit, the figure is answered, and 1 trains. The same figure asked again
// then gives TRAINED instead of UNTRAINED, so the training must have reached the network in use.
TEST_F(Dialogue, TypicalRunWithOneTrainingRun) {
    const Outcome r = run("0\n" + QUERY + "1\n0\n" + QUERY + "0\n1\n");
    EXPECT_EQ(r.out, EXIT + FIGURE + UNTRAINED + LEARN + EXIT + FIGURE + TRAINED + LEARN + EXIT);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST_F(Dialogue, ExitAtTheFirstQuestionSavesTheStartingWeights) {
    const Outcome r = run("1\n");
    EXPECT_EQ(r.out, EXIT);
    EXPECT_EQ(r.status, 0);
    // init_weights is given only the network, so the seed must be set before it; in the other
    // order the starting weights would not be those of seed 1.
    Network net = make_network(Shape{});
    seed_random(1U);
    init_weights(net);
    std::ostringstream expected;
    write_fixed_weight_file(expected, net);
    EXPECT_EQ(read_file("result.txt"), expected.str());
}

// Each answer is a single character and needs no line end after it, so what follows on the line
// goes to the next question.
TEST_F(Dialogue, AnswersAndFiguresAsTyped) {
    struct Case {
        const char* name;
        std::string input;
        std::string out;
    };
    // In "11" the first 1 trains and the second exits, leaving the figure after it unread. In
    // "0,1" the 0 is the sixth value, the comma answers the learning question with no and the 1
    // answers the exit question with yes. The NUL case gives its string a length of 2, since a
    // plain literal would end at the NUL.
    const Case cases[] = {
        {"answers other than 1 mean no", "0\n" + QUERY + "2\nn\n" + QUERY + "N\nY\n" + QUERY + "y\n1\n",
         EXIT + FIGURE + UNTRAINED + LEARN + EXIT + FIGURE + UNTRAINED + LEARN + EXIT + FIGURE + UNTRAINED +
             LEARN + EXIT},
        {"figure on the exit answer's line", "0 0.6 0.6 0.6 0.6 0.25 0.28\n0\n1\n",
         EXIT + FIGURE + UNTRAINED + LEARN + EXIT},
        {"figure over several lines, empty lines skipped", "\n\n0\n\n0.6\n0.6 0.6\n\n0.6 0.25\n0.28\n\n0\n\n1\n",
         EXIT + FIGURE + UNTRAINED + LEARN + EXIT},
        {"11 trains once, then exits at once", "0\n" + QUERY + "11\n" + "0\n" + QUERY,
         EXIT + FIGURE + UNTRAINED + LEARN + EXIT},
        {"two yeses train twice", "0\n" + QUERY + "1\n0\n" + QUERY + "1\n0\n" + QUERY + "0\n1\n",
         EXIT + FIGURE + UNTRAINED + LEARN + EXIT + FIGURE + TRAINED + LEARN + EXIT + FIGURE +
             answer("0.597751", "0.672818") + LEARN + EXIT},
        {"a decimal comma after the sixth value answers both questions", "0\n0.6 0.6 0.6 0.6 0.25 0,1\n",
         EXIT + FIGURE + answer("0.407588", "0.216508") + LEARN + EXIT},
        {"CR LF line ends", "0\r\n0.6 0.6 0.6 0.6 0.25 0.28\r\n0\r\n1\r\n", EXIT + FIGURE + UNTRAINED + LEARN + EXIT},
        {"a NUL answer means no", std::string("\0\n", 2) + "0 0 0 0 0 0\n\x80\n1\n",
         EXIT + FIGURE + answer("0.406565", "0.216688") + LEARN + EXIT},
        {"huge values are taken as they are", "0\n1e300 -1e300 1e300 1e300 1e300 1e300\n0\n1\n",
         EXIT + FIGURE + answer("0.393372", "0.197586") + LEARN + EXIT},
    };
    for (const Case& c : cases) {
        // Every case expects UNTRAINED values at its start even after a case that trained, so a
        // run must begin again from its seed.
        const Outcome r = run(c.input);
        EXPECT_EQ(r.out, c.out) << c.name;
        EXPECT_EQ(r.err, "") << c.name;
        EXPECT_EQ(r.status, 0) << c.name;
    }
}

TEST_F(Dialogue, YAndYesNeverTrainNorExit) {
    // Were y or Y a yes at the learning question, the second and third
    // answers would be trained ones; at the exit question, the run would end.
    const Outcome r = run("0\n" + QUERY + "y\nY\n" + QUERY + "Y\ny\n" + QUERY + "0\n1\n");
    EXPECT_EQ(r.out, EXIT + FIGURE + UNTRAINED + LEARN + EXIT + FIGURE + UNTRAINED + LEARN + EXIT + FIGURE +
                         UNTRAINED + LEARN + EXIT);
    // The saved weights also cover the time after the last outputs, where a training would leave
    // no trace in the transcript.
    Network net = make_network(Shape{});
    seed_random(1U);
    init_weights(net);
    std::ostringstream untrained;
    write_fixed_weight_file(untrained, net);
    EXPECT_EQ(read_file("result.txt"), untrained.str());
}

// The dialogue ends right after the training without printing another output, so only the file can
// show that the weights were trained before they were saved.
TEST_F(Dialogue, AnswerElevenSavesTheTrainedWeights) {
    run("0\n" + QUERY + "11\n");
    const std::string saved = read_file("result.txt");
    Network net = make_network(Shape{});
    seed_random(1U);
    init_weights(net);
    train_fixed(net);
    std::ostringstream expected;
    write_fixed_weight_file(expected, net);
    EXPECT_EQ(saved, expected.str());
}

// After an unreadable value the rest of its line is dropped and the figure is read again from
// value 1. With 1e999 as value 3, the four numbers behind it must not slip into the next figure,
// or the outputs would differ from UNTRAINED.
TEST_F(Dialogue, UnreadableValuesAreReportedAndTheFigureAskedAgain) {
    struct Case {
        const char* name;
        std::string input;
        std::string out;
        std::string err;
    };
    const std::string AGAIN = "Input figure\n";
    const std::string DONE = UNTRAINED + LEARN + EXIT;
    // Single-character answers explain the odd texts: "no" leaves "o" as value 1, and "yes" spends
    // y on learning and e on exit, leaving "s". In "0,6" the 0 is a good value 1, so value 2 is
    // reported as ",6". The cut text shows 40 bytes of the value, the three escaped ones and 37 x,
    // before the "...".
    const Case cases[] = {
        {"a word at the exit question", "no\n" + QUERY + "0\n1\n", EXIT + FIGURE + AGAIN + DONE,
         "figurenet: value 1 of the figure could not be read: \"o\" is not a number\n"},
        {"a decimal comma inside the figure", "0\n0,6 0.6 0.6 0.6 0.25 0.28\n" + QUERY + "0\n1\n",
         EXIT + FIGURE + AGAIN + DONE,
         "figurenet: value 2 of the figure could not be read: \",6\" is not a number; the decimal separator is a "
         "point\n"},
        {"a comma before anything but a digit", "0\n0.6 ,x 0.6 0.6 0.25 0.28\n" + QUERY + "0\n1\n",
         EXIT + FIGURE + AGAIN + DONE, "figurenet: value 2 of the figure could not be read: \",x\" is not a number\n"},
        {"yes at the learning question", "0\n" + QUERY + "yes\n" + QUERY + "0\n1\n",
         EXIT + FIGURE + UNTRAINED + LEARN + EXIT + FIGURE + AGAIN + DONE,
         "figurenet: value 1 of the figure could not be read: \"s\" is not a number\n"},
        {"too large", "0\n0.6 0.6 1e999 0.6 0.25 0.28 0.6\n" + QUERY + "0\n1\n", EXIT + FIGURE + AGAIN + DONE,
         "figurenet: value 3 of the figure could not be read: \"1e999\" is too large or too small for a double\n"},
        {"too small, then a bad exponent", "0\n0.6 0.6 0.6 0.6 0.25 -1e-999\n1e+z\n" + QUERY + "0\n1\n",
         EXIT + FIGURE + AGAIN + AGAIN + DONE,
         "figurenet: value 6 of the figure could not be read: \"-1e-999\" is too large or too small for a double\n"
         "figurenet: value 1 of the figure could not be read: \"1e+z\" is not a number\n"},
        {"bytes that do not print are escaped, long text is cut",
         "0\n0.6 \x01\xff\"" + std::string(100, 'x') + " more\r\n" + QUERY + "0\n1\n", EXIT + FIGURE + AGAIN + DONE,
         "figurenet: value 2 of the figure could not be read: \"\\x01\\xff\\x22" + std::string(37, 'x') +
             "...\" is not a number\n"},
    };
    for (const Case& c : cases) {
        const Outcome r = run(c.input);
        EXPECT_EQ(r.out, c.out) << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
        EXPECT_EQ(r.status, 0) << c.name;
    }
}

// The reminder of the decimal point goes with a value that is a comma
// followed by a digit, what is left of 0,5 once the 0 is read; a comma
// before anything else is only not a number.
TEST_F(Dialogue, TheDecimalPointIsRemindedOfBeforeADigitOnly) {
    const std::string reminder = "; the decimal separator is a point";
    // The characters / and : stand just before 0 and just after 9 in ASCII, so they test both
    // edges of the digit check. In "-,5" and "x5,0" the comma is not the value's first character,
    // so no reminder follows.
    const struct {
        std::string line;
        std::string err;
    } cases[] = {
        {",0 0.6 0.6 0.6 0.25 0.28", "value 1 of the figure could not be read: \",0\" is not a number" + reminder},
        {",5 0.6 0.6 0.6 0.25 0.28", "value 1 of the figure could not be read: \",5\" is not a number" + reminder},
        {"0,5 0.6 0.6 0.6 0.25 0.28", "value 2 of the figure could not be read: \",5\" is not a number" + reminder},
        {"0.6 0,0 0.6 0.6 0.25 0.28", "value 3 of the figure could not be read: \",0\" is not a number" + reminder},
        {"0.6 0.6 1,9 0.6 0.25", "value 4 of the figure could not be read: \",9\" is not a number" + reminder},
        {"0.6 0.6 0.6 0.6 0,05", "value 6 of the figure could not be read: \",05\" is not a number" + reminder},
        {"0.6 1, 0.6 0.6 0.25 0.28", "value 3 of the figure could not be read: \",\" is not a number"},
        {"0.6 0.6 1,", "value 4 of the figure could not be read: \",\" is not a number"},
        {"1,/ 0.6 0.6 0.6 0.25 0.28", "value 2 of the figure could not be read: \",/\" is not a number"},
        {"1,: 0.6 0.6 0.6 0.25 0.28", "value 2 of the figure could not be read: \",:\" is not a number"},
        {",-5 0.6 0.6 0.6 0.25 0.28", "value 1 of the figure could not be read: \",-5\" is not a number"},
        {",.5 0.6 0.6 0.6 0.25 0.28", "value 1 of the figure could not be read: \",.5\" is not a number"},
        {"-,5 0.6 0.6 0.6 0.25 0.28", "value 1 of the figure could not be read: \"-,5\" is not a number"},
        {"x5,0 0.6 0.6 0.6 0.25 0.28", "value 1 of the figure could not be read: \"x5,0\" is not a number"},
    };
    for (const auto& c : cases) {
        const Outcome r = run("0\n" + c.line + "\n" + QUERY + "0\n1\n");
        EXPECT_EQ(r.out, EXIT + FIGURE + "Input figure\n" + UNTRAINED + LEARN + EXIT) << c.line;
        EXPECT_EQ(r.err, "figurenet: " + c.err + "\n") << c.line;
        EXPECT_EQ(r.status, 0) << c.line;
    }
}

// An input that ends counts as a normal finish, with status 0 and the weights saved, wherever in
// the dialogue it stops.
TEST_F(Dialogue, TheEndOfTheInputEndsLikeAnExitAnswer) {
    struct Case {
        const char* name;
        std::string input;
        std::string out;
        std::string err;
        // Whether the saved weights should have had one training run.
        bool trained;
    };
    // An unreadable value at the end is still reported, but the figure is not asked for again. A
    // last value or a 1 that ends with the input still counts: the figure is answered, and the 1
    // trains before the exit question is printed.
    const Case cases[] = {
        {"no input at all", "", EXIT, "", false},
        {"only blanks", " \n\t\r\n", EXIT, "", false},
        {"inside a figure", "0\n0.6 0.6\n", EXIT + FIGURE, "", false},
        {"after the outputs", "0\n" + QUERY, EXIT + FIGURE + UNTRAINED + LEARN, "", false},
        {"the last value ends at the end", "0\n0.6 0.6 0.6 0.6 0.25 0.28", EXIT + FIGURE + UNTRAINED + LEARN, "",
         false},
        {"after a yes, which still trains", "0\n" + QUERY + "1", EXIT + FIGURE + UNTRAINED + LEARN + EXIT, "", true},
        {"in an unreadable value", "0\n0.6 abc", EXIT + FIGURE,
         "figurenet: value 2 of the figure could not be read: \"abc\" is not a number\n", false},
        {"a bare exponent", "0\n1e", EXIT + FIGURE,
         "figurenet: value 1 of the figure could not be read: \"1e\" is not a number\n", false},
    };
    for (const Case& c : cases) {
        std::remove("result.txt");  // so that each case must save its own
        const Outcome r = run(c.input);
        EXPECT_EQ(r.out, c.out) << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
        EXPECT_EQ(r.status, 0) << c.name;
        const std::string saved = read_file("result.txt");
        // Built anew for each case, because train_fixed changes the network it is given.
        Network net = make_network(Shape{});
        seed_random(1U);
        init_weights(net);
        if (c.trained) {
            train_fixed(net);
        }
        std::ostringstream expected;
        write_fixed_weight_file(expected, net);
        EXPECT_EQ(saved, expected.str()) << c.name;
    }
}

TEST_F(Dialogue, AnOutputThatCannotBeWrittenEndsTheDialogueAndTheWeightsAreSaved) {
    // The input would train once and exit; an output that fails at once ends
    // the dialogue before anything is trained.
    std::istringstream in("0\n" + QUERY + "1\n0\n" + QUERY + "0\n1\n");
    // A stream without a buffer is in a failed state from the start, so every write to it fails.
    std::ostream out(nullptr);
    std::ostringstream err;
    EXPECT_EQ(run_program(in, out, err, ProgramStart{}), 1);
    EXPECT_EQ(err.str(), "figurenet: the dialogue could not be written to the output; it ended there\n");
    // The expected weights are the starting ones, though the input holds a yes to learning.
    Network net = make_network(Shape{});
    seed_random(1U);
    init_weights(net);
    std::ostringstream expected;
    write_fixed_weight_file(expected, net);
    EXPECT_EQ(read_file("result.txt"), expected.str());
}

TEST_F(Dialogue, TheStreamLocaleChangesNothing) {
    std::istringstream in("0\n" + QUERY + "0\n1\n");
    std::ostringstream out;
    std::ostringstream err;
    // The locale takes over the facet made with new, so nothing is deleted here. It must be set
    // before the run, since the program writes its numbers through this stream and they must still
    // match UNTRAINED with its decimal points.
    out.imbue(std::locale(std::locale::classic(), new CommaPunctuation));
    EXPECT_EQ(run_program(in, out, err, ProgramStart{}), 0);
    EXPECT_EQ(out.str(), EXIT + FIGURE + UNTRAINED + LEARN + EXIT);
}

}  // namespace
