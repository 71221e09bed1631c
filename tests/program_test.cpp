// The built figurenet, driven through pipes as a person or a script would.
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "process.h"
#include "dialogue_text.h"
#include "support.h"

namespace {


// Runs the built program as a child process in a scratch directory, types a dialogue at it and
// judges what comes back. A test joins menu answers and QUERY into an input script, sets
// ProcessOptions for the trouble it wants, and compares the ProcessResult with a transcript built
// from EXIT, FIGURE and LEARN. The other half of the evidence is result.txt, read after the child
// has ended. Where an old file matters, EARLIER is written there first, so that a kept file can be
// told from a complete new one. Directory listings then show whether a save left anything else
// behind.
class Program : public ScratchDirectory {
protected:
    // The options come by value, so setting the directory here leaves the caller's copy alone. Two
    // runs in one test share the directory, and the second starts with whatever files the first
    // left.
    ProcessResult run(const std::string& input, ProcessOptions options = {}) {
        options.directory = directory_;
        return run_figurenet(input, options);
    }
    // The 29 lines of a complete weight file: 10 values on lines 1 to 18,
    // 2 on lines 19 to 29, each value followed by a comma.
    static bool complete_weight_file(const std::string& text) {
        int line = 0;
        int commas = 0;
        for (const char c : text) {
            if (c == ',') {
                ++commas;
            } else if (c == '\n') {
                ++line;
                if (commas != values_on_line(line)) {
                    return false;
                }
                commas = 0;
            }
        }
        // The loop checks a line when its newline arrives, so text after the last newline has not
        // been looked at. Requiring a newline at the very end rejects a file with such a tail.
        return line == WEIGHT_FILE_LINES && !text.empty() && text.back() == '\n';
    }
};

// A failure's message: the program's words, then the system's. Only POSIX's
// words for a failure are known here; under wine the program's must do.
void expect_message(const std::string& err, const std::string& words, const std::string& posix_words) {
    if (under_wine()) {
        // Searching backwards from position 0 can match at the very start and nowhere else, which
        // makes this a prefix test.
        EXPECT_EQ(err.rfind(words, 0), 0U) << err;
        // The first newline must also be the last character: one line, whatever words the system
        // added. For an empty text both sides wrap to the same value, so it is the prefix test
        // that rejects it.
        EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    } else {
        EXPECT_EQ(err, words + posix_words + "\n");
    }
}

// The answer lines of one query: empty line, value, empty line, value,
// empty line. Returns the two values, or nothing if the text is not so.
bool take_answer(const std::string& text, std::size_t& at, std::string& first, std::string& second) {
    // Takes the text up to the next newline and moves at past it. An unfinished line leaves at
    // where it was, but lines taken earlier in the same answer stay consumed. For
    // "\n0.5\n\n0.25\n\n" the five calls move at by 1, 4, 1, 5 and 1, 12 in all.
    auto take_line = [&](std::string& line) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            return false;
        }
        line = text.substr(at, end - at);
        at = end + 1;
        return true;
    };
    std::string blank[3];
    // The || operators run left to right and stop at the first failure, which keeps the lines in
    // their printed order.
    if (!take_line(blank[0]) || !take_line(first) || !take_line(blank[1]) || !take_line(second) ||
        !take_line(blank[2])) {
        return false;
    }
    // The two values are not examined here; an empty one would pass. Tests that care give them to
    // is_activation.
    return blank[0].empty() && blank[1].empty() && blank[2].empty();
}

bool is_activation(const std::string& text) {
    // Tested before the conversion, because std::stod throws on an empty text. The character set
    // admits forms such as 1e-05 and turns away nan, inf and blanks.
    if (text.empty() || text.find_first_not_of("0123456789.e-+") != std::string::npos) {
        return false;
    }
    const double value = std::stod(text);
    return value >= 0.0 && value <= 1.0;
}

// Even without a query or a training run, leaving by the exit question writes a complete weight
// file, and nothing beside it.
TEST_F(Program, ExitAtTheFirstQuestion) {
    const ProcessResult r = run("1\n");
    EXPECT_EQ(r.out, EXIT);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(complete_weight_file(read_file("result.txt")));
    EXPECT_EQ(list_directory("."), std::vector<std::string>{"result.txt"});
}

TEST_F(Program, EachPromptIsOnTheScreenBeforeTheProgramWaits) {
    // Nothing is typed: the prompt must have been flushed all the same.
    ProcessOptions options;
    // With the input held open the program meets no end of input, so it has to sit at its prompt
    // until the kill. Ending by SIGKILL shows it was still there.
    options.keep_input_open = true;
    options.kill_after_ms = 1000;
    const ProcessResult r = run("", options);
    EXPECT_EQ(r.out, EXIT);
    EXPECT_EQ(r.signal, SIGKILL);
    const ProcessResult query = run("0\n" + QUERY, options);
    // The tail alone is compared, since the answer values printed before it are not known in
    // advance.
    EXPECT_EQ(query.out.substr(query.out.size() - LEARN.size()), LEARN);
}

TEST_F(Program, AQueryAskedTwiceGivesTheSameAnswer) {
    // The answers after QUERY are 0 the first time and n the second; neither may train. The 0
    // between them goes on at the exit question, and the last 1 leaves.
    const ProcessResult r = run("0\n" + QUERY + "0\n0\n" + QUERY + "n\n1\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const std::string head = EXIT + FIGURE;
    ASSERT_EQ(r.out.compare(0, head.size(), head), 0) << r.out;
    std::size_t at = head.size();
    std::string first;
    std::string second;
    ASSERT_TRUE(take_answer(r.out, at, first, second)) << r.out;
    EXPECT_TRUE(is_activation(first)) << first;
    EXPECT_TRUE(is_activation(second)) << second;
    // The second answer is not parsed. The whole transcript is rebuilt from the first one, so a
    // repeat that differs by a single digit fails.
    const std::string expected = head + "\n" + first + "\n\n" + second + "\n\n" + LEARN + EXIT + FIGURE + "\n" +
                                 first + "\n\n" + second + "\n\n" + LEARN + EXIT;
    EXPECT_EQ(r.out, expected);
}

TEST_F(Program, ATypicalRunWithOneTrainingRun) {
    const ProcessResult r = run("0\n" + QUERY + "1\n0\n" + QUERY + "0\n1\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    std::size_t at = (EXIT + FIGURE).size();
    std::string before[2];
    std::string after[2];
    ASSERT_TRUE(take_answer(r.out, at, before[0], before[1])) << r.out;
    // Skips the fixed texts between the answers by length alone; the full comparison below checks
    // their wording. If the output is too short, the next search finds nothing and take_answer
    // returns false.
    at += (LEARN + EXIT + FIGURE).size();
    ASSERT_TRUE(take_answer(r.out, at, after[0], after[1])) << r.out;
    EXPECT_EQ(r.out, EXIT + FIGURE + "\n" + before[0] + "\n\n" + before[1] + "\n\n" + LEARN + EXIT + FIGURE + "\n" +
                         after[0] + "\n\n" + after[1] + "\n\n" + LEARN + EXIT);
    // The training run moved the outputs.
    EXPECT_NE(before[0] + " " + before[1], after[0] + " " + after[1]);
    EXPECT_TRUE(complete_weight_file(read_file("result.txt")));
}

TEST_F(Program, ElevenTrainsOnceThenExitsAtOnce) {
    write_file("result.txt", EARLIER);
    // The expected text has one more EXIT after LEARN and no reply to the query still queued. So
    // the two digits of 11 answer two questions: the first LEARN, the second EXIT.
    const ProcessResult r = run("0\n" + QUERY + "11\n0\n" + QUERY);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    std::size_t at = (EXIT + FIGURE).size();
    std::string first;
    std::string second;
    ASSERT_TRUE(take_answer(r.out, at, first, second)) << r.out;
    EXPECT_EQ(r.out, EXIT + FIGURE + "\n" + first + "\n\n" + second + "\n\n" + LEARN + EXIT);
    EXPECT_TRUE(complete_weight_file(read_file("result.txt")));
    EXPECT_EQ(list_directory("."), std::vector<std::string>{"result.txt"});
}

TEST_F(Program, AnUnreadableValueIsReportedAndAskedAgain) {
    const ProcessResult r = run("0\n0.6 zero\n1\n");
    EXPECT_EQ(r.status, 0);
    // Values are numbered from 1: 0.6 is value 1 and zero is value 2. The bad value does not
    // affect the exit status.
    EXPECT_EQ(r.err, "figurenet: value 2 of the figure could not be read: \"zero\" is not a number\n");
    // The 1 on the next line is a figure value now; the input ends inside
    // the figure, which ends the run.
    EXPECT_EQ(r.out, EXIT + FIGURE + "Input figure\n");
    EXPECT_TRUE(complete_weight_file(read_file("result.txt")));
}

TEST_F(Program, TheEndOfTheInputSavesAndEnds) {
    // The input stops after the second value, without a newline. That is an ordinary ending: no
    // message, status 0 and the weights saved, unlike a read error, which gives status 1.
    const ProcessResult r = run("0\n0.6 0.6");
    EXPECT_EQ(r.out, EXIT + FIGURE);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(complete_weight_file(read_file("result.txt")));
}

TEST_F(Program, AStandardInputThatCannotBeReadIsReportedAndTheWeightsSaved) {
    ProcessOptions options;
    // The child gets no usable standard input, so its first read fails instead of reporting an
    // end. The weights must be saved all the same.
    options.no_input = true;
    const ProcessResult r = run("", options);
    EXPECT_EQ(r.out, EXIT);
    expect_message(r.err, "figurenet: the input could not be read: ", "Bad file descriptor");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(complete_weight_file(read_file("result.txt")));
}

TEST_F(Program, ADirectoryInTheWay) {
    ASSERT_EQ(::mkdir("result.txt", 0755), 0);
    const ProcessResult r = run("1\n");
    EXPECT_EQ(r.out, EXIT);
    EXPECT_EQ(r.status, 1);
    // Two messages are due: a warning that does not stop the dialogue, and the failure when the
    // save is tried at the end.
    EXPECT_EQ(r.err,
              "figurenet: warning: the weights will not be saved to result.txt unless this is mended: it is a directory\n"
              "figurenet: the weights were not saved to result.txt: it is a directory\n");
    EXPECT_EQ(list_directory("result.txt"), std::vector<std::string>{});
    EXPECT_EQ(list_directory("."), std::vector<std::string>{"result.txt"});
}

TEST_F(Program, AWorkingDirectoryThatCannotBeWritten) {
    if (under_wine()) {
        GTEST_SKIP() << "wine runs only for the user whose prefix it has";
    }
    write_file("result.txt", EARLIER);
    ASSERT_EQ(::chmod(directory_.c_str(), 0555), 0);
    ProcessOptions options;
    // The superuser is not held back by permission bits, so the child must run without that
    // privilege for mode 0555 to matter.
    options.unprivileged = true;
    const ProcessResult r = run("0\n" + QUERY + "0\n1\n", options);
    // Restored before the checks on the result, because a failed ASSERT leaves the test at once
    // and would leave the directory unwritable.
    ASSERT_EQ(::chmod(directory_.c_str(), 0700), 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "figurenet: warning: the weights will not be saved to result.txt unless this is mended: cannot "
              "create a file in the working directory: Permission denied\n"
              "figurenet: the weights were not saved to result.txt: cannot create a file in the working "
              "directory: Permission denied\n");
    // Keeps the subtraction in the next line from wrapping around.
    ASSERT_GE(r.out.size(), EXIT.size());
    EXPECT_EQ(r.out.substr(r.out.size() - EXIT.size()), EXIT);
    EXPECT_EQ(read_file("result.txt"), EARLIER);
    EXPECT_EQ(list_directory("."), std::vector<std::string>{"result.txt"});
}

TEST_F(Program, AWriteThatFailsPartWay) {
    write_file("result.txt", EARLIER);
    ProcessOptions options;
    options.file_size_limit = 1000;  // a whole file is over 2000 bytes
    const ProcessResult r = run("1\n", options);
    EXPECT_EQ(r.status, 1);
    expect_message(r.err, "figurenet: the weights were not saved to result.txt: cannot write the new file: ",
                   "File too large");
    // The limit falls inside the new file, after writing has begun. The old contents must survive,
    // and the listing below shows that the partial file is gone.
    EXPECT_EQ(read_file("result.txt"), EARLIER);
    EXPECT_EQ(list_directory("."), std::vector<std::string>{"result.txt"});
}

TEST_F(Program, AFlushToDiskThatFails) {
    write_file("result.txt", EARLIER);
    ProcessOptions options;
    // The new file can be written here but not flushed. That must count as a failed save, with the
    // old file kept and the new one removed.
    options.environment = failing_calls("fsync");
    const ProcessResult r = run("1\n", options);
    EXPECT_EQ(r.status, 1);
    expect_message(r.err, "figurenet: the weights were not saved to result.txt: cannot flush the new file to disk: ",
                   "Input/output error");
    EXPECT_EQ(read_file("result.txt"), EARLIER);
    EXPECT_EQ(list_directory("."), std::vector<std::string>{"result.txt"});
}

TEST_F(Program, AFullOutputDevice) {
    write_file("result.txt", EARLIER);
    ProcessOptions options;
    // Writes to /dev/full fail as on a full disk. The lost output ends the dialogue with status 1,
    // yet the weights are still saved.
    options.output_file = "/dev/full";
    const ProcessResult r = run("0\n" + QUERY + "1\n0\n" + QUERY + "0\n1\n", options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "figurenet: the dialogue could not be written to the output; it ended there\n");
    EXPECT_TRUE(complete_weight_file(read_file("result.txt")));
    EXPECT_EQ(list_directory("."), std::vector<std::string>{"result.txt"});
}

TEST_F(Program, KilledWhileTraining) {
    write_file("result.txt", EARLIER);
    std::string input;
    for (int k = 0; k < 200; ++k) {
        input += "0\n" + QUERY + "1\n";
    }
    ProcessOptions options;
    // Should all 200 rounds finish before the kill, an end of input would let the program save and
    // exit normally. Holding the input open rules that out.
    options.keep_input_open = true;
    options.kill_after_ms = 300;
    const ProcessResult r = run(input, options);
    // SIGKILL cannot be caught, so the program has no chance to tidy up. EARLIER being intact
    // shows that training had not touched result.txt.
    EXPECT_EQ(r.signal, SIGKILL);
    EXPECT_EQ(read_file("result.txt"), EARLIER);
    EXPECT_EQ(list_directory("."), std::vector<std::string>{"result.txt"});
}

TEST_F(Program, ABrokenOutputPipe) {
    // However the caller set SIGPIPE, the failed write ends the dialogue,
    // which saves a complete new file.
    for (const bool ignored : {false, true}) {
        // Written again for both passes, so that the second does not start from the file saved by
        // the first.
        write_file("result.txt", EARLIER);
        ProcessOptions options;
        options.close_output = true;
        options.ignore_sigpipe = ignored;
        const ProcessResult r = run("0\n" + QUERY + "1\n0\n" + QUERY + "0\n1\n", options);
        // Zero means that SIGPIPE did not kill the program; it reached its own exit with status 1.
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "figurenet: the dialogue could not be written to the output; it ended there\n");
        EXPECT_TRUE(complete_weight_file(read_file("result.txt")));
        EXPECT_EQ(list_directory("."), std::vector<std::string>{"result.txt"});
    }
}

// What one signal should lead to. The status is 128 plus the signal number, as 128 + 15 = 143 for
// SIGTERM, and saved tells whether a new weight file replaces EARLIER.
struct Ending {
    int signal;
    int status;
    std::string message;
    bool saved;
};

TEST_F(Program, ASignalAtAPromptEndsTheDialogue) {
    if (under_wine()) {
        GTEST_SKIP() << "Windows has no POSIX signals";
    }
    const Ending endings[] = {
        {SIGHUP, 129, "figurenet: hung up; the weights were saved to result.txt\n", true},
        {SIGTERM, 143, "figurenet: terminated; the weights were saved to result.txt\n", true},
        {SIGINT, 130, "figurenet: interrupted; nothing was saved, result.txt is as it was\n", false},
    };
    for (const Ending& e : endings) {
        write_file("result.txt", EARLIER);
        ProcessOptions options;
        options.keep_input_open = true;
        // Time for the single query to be answered, after which the program waits at LEARN with
        // its input still open.
        options.kill_after_ms = 300;
        options.signal = e.signal;
        const ProcessResult r = run("0\n" + QUERY, options);
        // Ended by the very signal, as a shell sees it (status 128 + N).
        EXPECT_EQ(r.signal, e.signal) << e.signal;
        EXPECT_EQ(128 + r.signal, e.status) << e.signal;
        EXPECT_EQ(r.err, e.message) << e.signal;
        const std::string saved = read_file("result.txt");
        if (e.saved) {
            EXPECT_TRUE(complete_weight_file(saved)) << e.signal;
        } else {
            EXPECT_EQ(saved, EARLIER) << e.signal;
        }
        EXPECT_EQ(list_directory("."), std::vector<std::string>{"result.txt"}) << e.signal;
    }
}

TEST_F(Program, ASignalDuringTrainingTakesEffectWhenTheRunEnds) {
    if (under_wine()) {
        GTEST_SKIP() << "Windows has no POSIX signals";
    }
    // Hundreds of training runs queued: the signal comes in the middle of one.
    std::string input = "0\n" + QUERY;
    for (int k = 0; k < 400; ++k) {
        input += "1\n0\n" + QUERY;
    }
    for (const int signal : {SIGTERM, SIGINT}) {
        write_file("result.txt", EARLIER);
        ProcessOptions options;
        // The fixed seed lets a later run repeat the same training exactly, and the report on
        // standard error is what the finished runs are counted from.
        options.arguments = {"--seed", "1", "--report"};
        options.keep_input_open = true;
        options.kill_after_ms = 250;
        options.signal = signal;
        const ProcessResult r = run(input, options);
        EXPECT_EQ(r.signal, signal);
        EXPECT_EQ(list_directory("."), std::vector<std::string>{"result.txt"});
        // The report names each run that finished, the one the signal came in too.
        int runs = 0;
        for (std::size_t at = r.err.find("training run "); at != std::string::npos;
             at = r.err.find("training run ", at + 1)) {
            ++runs;
        }
        ASSERT_GT(runs, 0);
        // A count of 400 would mean the queue was used up before the signal came, and the test
        // would prove nothing about training.
        ASSERT_LT(runs, 400);
        // Copied now, because the replay below writes its own result.txt over this one.
        const std::string saved = read_file("result.txt");
        if (signal == SIGINT) {
            EXPECT_EQ(saved, EARLIER);
            // An interrupt discards the training, so there is no saved file to compare with a
            // replay.
            continue;
        }
        // The report lines come first on standard error; the comparison starts at the program's
        // closing message.
        EXPECT_EQ(r.err.substr(r.err.find("figurenet:")), "figurenet: terminated; the weights were saved to result.txt\n");
        // Those runs, given without a signal, save the same file.
        std::string replay = "0\n" + QUERY;
        for (int k = 1; k <= runs; ++k) {
            // Before the last run, 1 trains and 0 goes on to another query; after the last, the
            // second 1 exits. With runs = 3 that is two rounds with a new query and then "1\n1\n",
            // so three training runs.
            replay += k < runs ? "1\n0\n" + QUERY : "1\n1\n";
        }
        ProcessOptions plain;
        plain.arguments = {"--seed", "1"};
        ASSERT_EQ(run(replay, plain).status, 0);
        EXPECT_EQ(saved, read_file("result.txt")) << runs << " runs";
    }
}

TEST_F(Program, AValueOfAHundredMillionDigitsIsReadInLittleMemory) {
    // Written to a file a block at a time, so that the test itself stays small
    // and the child it forks measures only what figurenet holds.
    {
        std::ofstream file(directory_ + "/input", std::ios::binary);
        file << "0\n1";
        const std::string block(1000000, '0');
        // A hundred blocks of a million zeros after the 1 make one number of 100,000,001 digits.
        for (int k = 0; k < 100; ++k) {
            file << block;
        }
        file << " 0 0 0 0 0\n0 0 0 0 0 0\n0\n1\n";
    }
    ProcessOptions options;
    options.input_file = directory_ + "/input";
    const ProcessResult r = run("", options);
    ::unlink((directory_ + "/input").c_str());
    EXPECT_EQ(r.status, 0);
    // The message quotes the first 40 characters, the 1 and 39 zeros, and puts dots for the rest.
    EXPECT_EQ(r.err, "figurenet: value 1 of the figure could not be read: \"1" + std::string(39, '0') +
                         "...\" is too large or too small for a double\n");
    // Sanitizers and emulators hold memory of their own. The peak counts
    // the forked test process too, before the program replaced it, so it is
    // taken against that of a dialogue that only exits.
    if (!FIGURENET_SANITIZED && !under_emulator()) {
        const long baseline = run("1\n").peak_kilobytes;
        // Holding the digits whole would take about 97,600 KB, far above the 10,000 KB allowed
        // over the baseline.
        EXPECT_LT(r.peak_kilobytes - baseline, 10000L) << r.peak_kilobytes << " KB against " << baseline << " KB";
    }
}

}  // namespace
