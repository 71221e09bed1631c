// Signals on the real binary: each one obeyed in every state the program can
// be in, the program ended by that very signal, and the file left as that
// signal promises.
#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dialogue_text.h"
#include "process.h"
#include "saving.h"
#include "support.h"

namespace {

// Each case ends within a second or is killed, failing its test.
constexpr int GIVE_UP_MS = 1000;

struct Obeyed {
    int signal;
    std::string message;  // the closing line on standard error
    bool saved;           // the weights saved, or the earlier file kept
};

const Obeyed OBEYED[] = {
    {SIGHUP, "figurenet: hung up; the weights were saved to result.txt\n", true},
    {SIGTERM, "figurenet: terminated; the weights were saved to result.txt\n", true},
    {SIGINT, "figurenet: interrupted; nothing was saved, result.txt is as it was\n", false},
};

class Signals : public ScratchDirectory {
protected:
    void SetUp() override {
        ScratchDirectory::SetUp();
        if (under_wine()) {
            GTEST_SKIP() << "Windows has no POSIX signals";
        }
        expected_ = seed_one_file();
    }
    // The program with seed 1 and an earlier result.txt; `options` says the
    // rest.
    ProcessResult run(const std::string& input, ProcessOptions options) {
        write_file("result.txt", EARLIER);
        options.directory = directory_;
        options.arguments.insert(options.arguments.begin(), {"--seed", "1"});
        options.give_up_after_ms = GIVE_UP_MS;
        return run_figurenet(input, options);
    }
    // Ended by that signal, with result.txt as it promises and nothing else
    // left in the directory.
    void expect_obeyed(const ProcessResult& r, const Obeyed& o, const std::string& what) {
        EXPECT_EQ(r.signal, o.signal) << what;
        EXPECT_EQ(read_file("result.txt"), o.saved ? expected_ : EARLIER) << what;
        EXPECT_EQ(list_directory("."), std::vector<std::string>{"result.txt"}) << what;
    }
    // The same for a signal that may come before the dialogue began (nothing
    // written, the earlier file kept) or after (the closing line, and the
    // file as the signal promises).
    void expect_obeyed_at_any_moment(const ProcessResult& r, const Obeyed& o, const std::string& what) {
        EXPECT_EQ(r.signal, o.signal) << what;
        EXPECT_EQ(list_directory("."), std::vector<std::string>{"result.txt"}) << what;
        if (r.err.empty()) {  // before the dialogue began
            EXPECT_EQ(r.out, "") << what;
            EXPECT_EQ(read_file("result.txt"), EARLIER) << what;
        } else {
            EXPECT_EQ(r.err, o.message) << what;
            EXPECT_EQ(read_file("result.txt"), o.saved ? expected_ : EARLIER) << what;
        }
    }
    // Started with `early`'s signals set, in start-up for as long as a file
    // to load that is a pipe with no writer keeps it there, and ended by
    // `signal` at once: nothing written, the earlier file kept.
    void expect_ended_in_start_up(ProcessOptions early, int signal, const std::string& what) {
        ::unlink("fifo");
        ASSERT_EQ(::mkfifo("fifo", 0600), 0);
        write_file("result.txt", EARLIER);
        early.directory = directory_;
        early.arguments = {"--load", "fifo"};
        early.keep_input_open = true;
        early.give_up_after_ms = GIVE_UP_MS;
        const ProcessResult r = run_figurenet("1\n", early);
        EXPECT_EQ(r.signal, signal) << what << ", start-up";
        EXPECT_EQ(r.out + r.err, "") << what << ", start-up";
        EXPECT_EQ(read_file("result.txt"), EARLIER) << what << ", start-up";
        ::unlink("fifo");
    }
    static bool ends_with(const std::string& text, const std::string& end) {
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    }
    std::string expected_;  // the seed-1 weights, untrained
};

SignalAt at_ms(int ms, std::vector<int> numbers) { return SignalAt{ms * 1000L, std::move(numbers), ""}; }

TEST_F(Signals, EndlessInputGivesWayToASignal) {
    struct Endless {
        const char* what;
        std::string input;
        std::string repeated;  // for ever after the input
        std::string file;      // or standard input from this file
        bool only_closing;     // nothing on standard error but the closing line
    };
    const Endless cases[] = {
        {"zero bytes for ever", "", "", "/dev/zero", true},
        {"a figure re-asked for ever", "0\n", "x\n", "", false},
        {"blanks for ever at the exit question", "", " \t\n", "", true},
        {"blanks for ever inside a figure", "0\n0.5 ", " \n", "", true},
        {"a dropped line that never ends", "0\nx", "y", "", true},
        {"a value that never ends", "0\n1", "0", "", true},
    };
    for (const Endless& c : cases) {
        for (const Obeyed& o : OBEYED) {
            ProcessOptions options;
            options.input_file = c.file;
            options.repeat_input = c.repeated;
            options.keep_input_open = true;
            options.signals = {SignalAt{100000, {o.signal}, EXIT}};
            const ProcessResult r = run(c.input, options);
            const std::string what = std::string(c.what) + ", signal " + std::to_string(o.signal);
            expect_obeyed(r, o, what);
            if (c.only_closing) {
                EXPECT_EQ(r.err, o.message) << what;
            } else {
                EXPECT_TRUE(ends_with(r.err, o.message)) << what;
            }
        }
    }
}

TEST_F(Signals, ALongTrainingRunGivesWayToASignal) {
    // Runs of a billion steps, minutes long even for the default net: each
    // must end within the second the test waits, the weights saved as the
    // run had left them (a whole file of the net's shape) or the earlier
    // file kept.
    std::string wide;
    for (int p = 0; p < 3; ++p) {
        for (int k = 0; k < 102; ++k) {
            wide += k < 101 ? "0.25 " : "0.5\n";
        }
    }
    write_file("wide.txt", wide);
    struct Long {
        std::vector<std::string> arguments;
        std::string first_line;  // of the saved file
        std::size_t lines;
    };
    const Long cases[] = {
        {{"--train", "1", "--steps", "1000000000"}, "", 29},
        {{"--shape", "100-100-100-2", "--patterns", "wide.txt", "--train", "1", "--steps", "1000000000"},
         "shape 100-100-100-2", 1 + 101 + 101 + 101},
    };
    for (const Long& c : cases) {
        for (const Obeyed& o : OBEYED) {
            ProcessOptions options;
            options.arguments = c.arguments;
            options.signals = {at_ms(300, {o.signal})};
            const ProcessResult r = run("", options);
            const std::string what = c.arguments[1] + ", signal " + std::to_string(o.signal);
            EXPECT_EQ(r.signal, o.signal) << what;
            EXPECT_EQ(r.err, o.message) << what;
            const std::string saved = read_file("result.txt");
            if (!o.saved) {
                EXPECT_EQ(saved, EARLIER) << what;
                continue;
            }
            EXPECT_EQ(static_cast<std::size_t>(std::count(saved.begin(), saved.end(), '\n')), c.lines) << what;
            if (!c.first_line.empty()) {
                EXPECT_EQ(saved.substr(0, saved.find('\n')), c.first_line) << what;
            }
            EXPECT_NE(saved, expected_) << what << ": the run had begun";
        }
    }
}

TEST_F(Signals, AWriteThatWaitsGivesWayToASignal) {
    // Queries for ever fill standard output; unreadable values for ever fill
    // standard error. Nobody reads the one that fills.
    for (const bool output : {true, false}) {
        for (const Obeyed& o : OBEYED) {
            ProcessOptions options;
            options.nobody_reads_output = output;
            options.nobody_reads_errors = !output;
            options.repeat_input = output ? "0\n" + QUERY + "0\n" : "x\n";
            options.signals = {SignalAt{50000, {o.signal}, "", true}};
            const ProcessResult r = run(output ? "" : "0\n", options);
            const std::string what = std::string(output ? "output" : "errors") + ", signal " + std::to_string(o.signal);
            expect_obeyed(r, o, what);
            if (output) {
                EXPECT_EQ(r.err, o.message) << what;
            }
        }
    }
}

TEST_F(Signals, TwoSignalsAtOnce) {
    // Noted together, an interrupt wins, and a hang-up before a termination.
    struct Pair {
        std::vector<int> sent;
        Obeyed obeyed;
    };
    const Pair pairs[] = {
        {{SIGTERM, SIGINT}, OBEYED[2]},
        {{SIGINT, SIGTERM}, OBEYED[2]},
        {{SIGHUP, SIGINT}, OBEYED[2]},
        {{SIGTERM, SIGHUP}, OBEYED[0]},
        {{SIGHUP, SIGTERM}, OBEYED[0]},
    };
    for (const Pair& p : pairs) {
        // Waiting for an answer, and waiting for a full output.
        for (const bool waiting_for_input : {true, false}) {
            ProcessOptions options;
            if (waiting_for_input) {
                options.keep_input_open = true;
                options.signals = {SignalAt{20000, p.sent, EXIT}};
            } else {
                options.nobody_reads_output = true;
                options.repeat_input = "0\n" + QUERY + "0\n";
                options.signals = {SignalAt{50000, p.sent, "", true}};
            }
            const ProcessResult r = run("", options);
            const std::string what = std::to_string(p.sent[0]) + " and " + std::to_string(p.sent[1]) +
                                     (waiting_for_input ? " at a question" : " while a write waits");
            expect_obeyed(r, p.obeyed, what);
            EXPECT_EQ(r.err, p.obeyed.message) << what;
        }
    }
}

TEST_F(Signals, ASignalRacesTheWait) {
    // Sent around the moment the first prompt appears, a little later from
    // run to run, so that some land just before the program starts to wait
    // for the answer, some as it does, and the rest while it waits. An
    // interrupt, which saves nothing, keeps each run short; now and then a
    // termination shows that the others end the same way.
    ProcessOptions first;
    first.keep_input_open = true;
    first.signals = {SignalAt{0, {SIGINT}, EXIT}};
    const long prompt_us = run("", first).first_output_us;
    ASSERT_GT(prompt_us, 0);
    for (int run_number = 0; run_number < 400; ++run_number) {
        const Obeyed& o = OBEYED[run_number % 50 == 0 ? 1 : 2];
        const long after_us = prompt_us - 200 + run_number;
        ProcessOptions options;
        options.keep_input_open = true;
        options.signals = {SignalAt{after_us, {o.signal}, ""}};
        const ProcessResult r = run("", options);
        expect_obeyed_at_any_moment(r, o, std::to_string(after_us) + " us, signal " + std::to_string(o.signal));
        if (HasFailure()) {
            break;
        }
    }
}

TEST_F(Signals, ASignalJustBeforeTheWaitIsNotLost) {
    // Each wait that will wait begins 200 ms late: a signal sent in that time
    // reaches the program just before it waits, for input and for a full
    // output.
    for (const bool input : {true, false}) {
        for (const Obeyed& o : OBEYED) {
            ProcessOptions options;
            options.environment = failing_calls("slow_waits");
            options.keep_input_open = input;
            options.nobody_reads_output = !input;
            options.repeat_input = input ? "" : "0\n" + QUERY + "0\n";
            options.signals = {input ? SignalAt{50000, {o.signal}, EXIT} : SignalAt{50000, {o.signal}, "", true}};
            const ProcessResult r = run("", options);
            const std::string what = std::string(input ? "input" : "output") + ", signal " + std::to_string(o.signal);
            expect_obeyed(r, o, what);
            EXPECT_EQ(r.err, o.message) << what;
        }
    }
}

TEST_F(Signals, ASignalDuringStartUpEndsTheProgramAtOnce) {
    // A file to load that is a pipe with no writer: start-up waits for ever.
    for (const Obeyed& o : OBEYED) {
        ::unlink("fifo");
        ASSERT_EQ(::mkfifo("fifo", 0600), 0);
        write_file("result.txt", EARLIER);
        ProcessOptions options;
        options.directory = directory_;
        options.arguments = {"--load", "fifo"};
        options.keep_input_open = true;
        options.give_up_after_ms = GIVE_UP_MS;
        options.signals = {at_ms(100, {o.signal})};
        const ProcessResult r = run_figurenet("1\n", options);
        EXPECT_EQ(r.signal, o.signal);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(read_file("result.txt"), EARLIER);
        EXPECT_EQ(list_directory("."), (std::vector<std::string>{"fifo", "result.txt"}));
    }
}

TEST_F(Signals, ASignalInTheFirstMilliseconds) {
    // Before the dialogue, the program ends at once and writes nothing; once
    // it has begun, the signal is obeyed as at any question.
    int steps = 0;
    for (long after_us = 0; after_us <= 3000; after_us += 150, ++steps) {
        const Obeyed& o = OBEYED[steps % 3];
        ProcessOptions options;
        options.keep_input_open = true;
        options.signals = {SignalAt{after_us, {o.signal}, ""}};
        const ProcessResult r = run("", options);
        expect_obeyed_at_any_moment(r, o, std::to_string(after_us) + " us, signal " + std::to_string(o.signal));
    }
}

TEST_F(Signals, ASignalIgnoredAtTheStartStaysIgnored) {
    // As under nohup: a hang-up does nothing; a termination still works.
    ProcessOptions options;
    options.ignored_signals = {SIGHUP};
    options.keep_input_open = true;
    options.signals = {SignalAt{10000, {SIGHUP}, EXIT}, SignalAt{300000, {SIGTERM}, EXIT}};
    const ProcessResult r = run("", options);
    expect_obeyed(r, OBEYED[1], "");
    EXPECT_EQ(r.err, OBEYED[1].message);
}

TEST_F(Signals, ASignalIgnoredAtTheStartStaysIgnoredInEveryPhase) {
    // Each of the three ignored in turn: sent first, it does nothing; another
    // sent later acts as it always does, during start-up (a file to load that
    // is a pipe with no writer) and at a question.
    for (const Obeyed& ignored : OBEYED) {
        const Obeyed& other = ignored.signal == SIGTERM ? OBEYED[0] : OBEYED[1];
        const std::string what = "ignored " + std::to_string(ignored.signal);
        // Not under qemu-user, which takes every signal itself: there the
        // blocking open of the FIFO fails with EINTR even for a signal the
        // program ignores, which no kernel does.
        if (!under_emulator()) {
            ProcessOptions early;
            early.ignored_signals = {ignored.signal};
            early.signals = {at_ms(50, {ignored.signal}), at_ms(300, {other.signal})};
            expect_ended_in_start_up(early, other.signal, what);
        }

        ProcessOptions later;
        later.ignored_signals = {ignored.signal};
        later.keep_input_open = true;
        later.signals = {SignalAt{10000, {ignored.signal}, EXIT}, SignalAt{300000, {other.signal}, EXIT}};
        const ProcessResult d = run("", later);
        expect_obeyed(d, other, what + ", at a question");
        EXPECT_EQ(d.out, EXIT) << what << ", at a question";
        EXPECT_EQ(d.err, other.message) << what << ", at a question";
    }
}

TEST_F(Signals, ASignalInheritedBlockedStillActs) {
    // Started with all three blocked, as a parent's mask may leave them:
    // each still ends start-up at once, and still ends the dialogue.
    for (const Obeyed& o : OBEYED) {
        const std::string what = "signal " + std::to_string(o.signal);
        ProcessOptions early;
        early.blocked_signals = {SIGHUP, SIGTERM, SIGINT};
        early.signals = {at_ms(100, {o.signal})};
        expect_ended_in_start_up(early, o.signal, what);

        ProcessOptions later;
        later.blocked_signals = {SIGHUP, SIGTERM, SIGINT};
        later.keep_input_open = true;
        later.signals = {SignalAt{20000, {o.signal}, EXIT}};
        const ProcessResult d = run("", later);
        expect_obeyed(d, o, what + ", at a question");
        EXPECT_EQ(d.out, EXIT) << what << ", at a question";
        EXPECT_EQ(d.err, o.message) << what << ", at a question";
    }
}

TEST_F(Signals, AnswersBufferedBeforeASignalStartNoFurtherRun) {
    // Five yeses to the learning question wait in the input when a signal
    // comes as the first run begins. Many patterns make its first
    // measurement last (tens of milliseconds here, far longer in the slower
    // builds), and the signal stops it there: nothing more is read, asked or
    // trained, and what is saved is the net as it started, with the curve's
    // first point.
    const int count = under_emulator() ? 200000 : 400000;
    std::string patterns;
    for (int k = 0; k < count; ++k) {
        patterns += k % 2 == 0 ? "0.6 0.6 0.6 0.6 0.25 0.28 0.6 0.6\n" : "0.35,0.1,0.4,0.5,0.07,0.08,0.3,0.1\n";
    }
    write_file("patterns.txt", patterns);
    const std::vector<std::string> common = {"--seed", "1", "--patterns", "patterns.txt", "--exact", "--report"};
    ProcessOptions unattended;
    unattended.directory = directory_;
    unattended.arguments = common;
    unattended.arguments.insert(unattended.arguments.end(), {"--train", "0", "--save", "none.txt", "--curve", "none.csv"});
    const ProcessResult none = run_figurenet("", unattended);
    ASSERT_EQ(none.status, 0) << none.err;
    ASSERT_EQ(none.err, "seed 1\n");

    std::string answers = "0\n" + QUERY + "1\n";
    for (int k = 0; k < 4; ++k) {
        answers += "0\n" + QUERY + "1\n";
    }
    const std::string untrained = "\n0.404783\n\n0.215245\n\n";
    for (const Obeyed& o : OBEYED) {
        const std::string what = "signal " + std::to_string(o.signal);
        write_file("result.txt", EARLIER);
        ::unlink("curve.csv");
        ProcessOptions options;
        options.directory = directory_;
        options.arguments = common;
        options.arguments.insert(options.arguments.end(), {"--curve", "curve.csv"});
        options.keep_input_open = true;
        // As soon as the learning question shows: the answer is read, and
        // the run begins.
        options.signals = {SignalAt{0, {o.signal}, LEARN}};
        options.give_up_after_ms = 20000;
        const ProcessResult r = run_figurenet(answers, options);
        EXPECT_EQ(r.signal, o.signal) << what;
        EXPECT_EQ(r.out, EXIT + FIGURE + untrained + LEARN) << what;
        // The closing line names the curve too.
        const std::string closing =
            o.saved ? o.message.substr(0, o.message.size() - 1) + " and the learning curve to curve.csv\n"
                    : "figurenet: interrupted; nothing was saved, result.txt and curve.csv are as they were\n";
        EXPECT_EQ(r.err, none.err + closing) << what;
        if (o.saved) {
            EXPECT_EQ(read_file("result.txt"), read_file("none.txt")) << what;
            EXPECT_EQ(read_file("curve.csv"), read_file("none.csv")) << what;
        } else {
            EXPECT_EQ(read_file("result.txt"), EARLIER) << what;
            EXPECT_EQ(::access("curve.csv", F_OK), -1) << what;
        }
    }
}

TEST_F(Signals, AnInterruptIsObeyedAtOnceWhileABigSetIsMeasuredOrTheWeightsAreWritten) {
    // A hundred thousand held-out patterns take seconds to measure, many
    // times over a run of four patterns; two million weights written out
    // exactly, the better part of a second; ten thousand figures answered by
    // a net of a million weights, seconds. The signal comes meanwhile (well
    // after the start-up, which it would end at once) and must not wait for
    // the end of any: the program is given up on, and killed, seconds after
    // it.
    const bool slow = under_emulator() || FIGURENET_SANITIZED;
    std::string held_out;
    for (int k = 0; k < 100000; ++k) {
        held_out += k % 3 == 0 ? "0.25 0.75 1\n" : "0.5 0.125 0\n";
    }
    write_file("held-out.txt", held_out);
    write_file("figures.txt", held_out.substr(0, held_out.size() / 10));
    write_file("xor.txt", "0 0 0\n0 1 1\n1 0 1\n1 1 0\n");
    const std::vector<std::string> measured = {"--patterns", "xor.txt", "--test", "held-out.txt",
                                               "--train", "1000", "--save", "w.txt"};
    const auto with = [](std::vector<std::string> first, const std::vector<std::string>& then) {
        first.insert(first.end(), then.begin(), then.end());
        return first;
    };
    // When the signal comes, here and under an emulator or the sanitizers:
    // after the start, and before the end even where the work is quick.
    struct Case {
        std::vector<std::string> arguments;
        std::string closing;
        long after_us;
        long slow_after_us;
    };
    const Case cases[] = {
        {with({"--shape", "2-3-1", "--curve", "curve.csv"}, measured),
         "nothing was saved, w.txt and curve.csv are as they were", 500000, 3000000},
        // Each run's report measures the set before and after: a big net
        // takes seconds over it.
        {with({"--shape", "2-300-300-1", "--report"}, measured), "nothing was saved, w.txt is as it was", 500000,
         3000000},
        // The sanitizers' build writes the weights in about two seconds.
        {{"--shape", "2-1000-1000-1000-1", "--exact", "--train", "0", "--save", "w.txt"},
         "nothing was saved, w.txt is as it was", 250000, 800000},
        {{"--shape", "2-1000-1000-1", "--query", "figures.txt"}, "nothing was to be saved", 500000, 3000000},
    };
    for (const Case& c : cases) {
        write_file("w.txt", EARLIER);
        ProcessOptions options;
        options.directory = directory_;
        options.arguments = c.arguments;
        options.signals = {SignalAt{slow ? c.slow_after_us : c.after_us, {SIGINT}, ""}};
        options.give_up_after_ms = slow ? 10000 : 2000;
        const ProcessResult r = run_figurenet("", options);
        EXPECT_EQ(r.signal, SIGINT) << c.arguments[1];
        const std::string closing = "figurenet: interrupted; " + c.closing + "\n";
        EXPECT_EQ(r.err.substr(r.err.size() < closing.size() ? 0 : r.err.size() - closing.size()), closing)
            << c.arguments[1];
        EXPECT_EQ(read_file("w.txt"), EARLIER);
    }
}

TEST_F(Signals, ABigNetsWeightsAreNeverWholeInMemoryAsText) {
    if (under_emulator() || FIGURENET_SANITIZED) {
        GTEST_SKIP() << "the memory is the emulator's or the sanitizers' too";
    }
    // 2,006,004 weights: 16 MB of doubles, held twice (the start and the
    // net), and 41 MB of text with 17 digits.
    ProcessOptions options;
    options.directory = directory_;
    options.arguments = {"--shape", "2-1000-1000-1000-1", "--seed", "1", "--train", "0", "--exact", "--save", "w.txt"};
    const ProcessResult r = run_figurenet("", options);
    ASSERT_EQ(r.status, 0) << r.err;
    const long text_kilobytes = static_cast<long>(read_file("w.txt").size() / 1024);
    ASSERT_GT(text_kilobytes, 40000L);
    const long weights_kilobytes = 2006004L * 8 / 1024;
    EXPECT_LT(r.peak_kilobytes, 2 * weights_kilobytes + text_kilobytes / 4)
        << r.peak_kilobytes << " KB, for a text of " << text_kilobytes << " KB";
}

}  // namespace
