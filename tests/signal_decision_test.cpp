// The decision among the signals, in a child process of the tests that
// catches them as the program does and sends them to itself: the rank of
// signals noted together, a decision that sticks, a mask inherited blocked
// and a signal inherited ignored.
#include <csignal>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "console/program.h"
#include "formats/weight_file.h"
#include "dialogue_text.h"
#include "platform/signals.h"
#include "platform/unix/signal_state.h"
#include "support.h"
#include "training/training.h"

namespace {

constexpr int THREE[] = {SIGHUP, SIGTERM, SIGINT};

struct Child {
    std::string said;  // what it wrote before it ended
    int status = -1;   // its exit status, or -1
    int signal = 0;    // the signal that ended it, or 0
};

// Runs `body` in a child that starts with `ignored` ignored and `blocked`
// blocked (and the rest of the three at their defaults, unblocked); the
// child writes single characters through `say`.
template <class Body>
Child in_child(const std::vector<int>& ignored, const std::vector<int>& blocked, Body body) {
    int channel[2];
    if (::pipe(channel) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(channel[0]);
        sigset_t mask;
        sigemptyset(&mask);
        for (const int number : THREE) {
            std::signal(number, SIG_DFL);
        }
        for (const int number : ignored) {
            std::signal(number, SIG_IGN);
        }
        for (const int number : blocked) {
            sigaddset(&mask, number);
        }
        sigprocmask(SIG_SETMASK, &mask, nullptr);
        const auto say = [&channel](char c) { static_cast<void>(::write(channel[1], &c, 1)); };
        body(say);
        ::_exit(0);
    }
    ::close(channel[1]);
    Child child;
    char buffer[64];
    for (ssize_t n = ::read(channel[0], buffer, sizeof buffer); n > 0; n = ::read(channel[0], buffer, sizeof buffer)) {
        child.said.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) {
        child.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        child.signal = WTERMSIG(status);
    }
    return child;
}

char letter(Caught caught) {
    switch (caught) {
    case Caught::nothing:
        return '-';
    case Caught::hang_up:
        return 'H';
    case Caught::termination:
        return 'T';
    case Caught::interrupt:
        return 'I';
    }
    return '?';
}

TEST(SignalDecision, TheFirstDecisionSticksAndSignalsNotedTogetherAreRanked) {
    struct Case {
        std::vector<int> ignored;
        std::vector<std::vector<int>> batches;  // each sent, then looked for
        std::string decided;                    // after each batch
        int ends_by;                            // the signal that ends it, or 0
    };
    const Case cases[] = {
        // Together: an interrupt before a hang-up before a termination.
        {{}, {{SIGTERM, SIGHUP}}, "H", SIGHUP},
        {{}, {{SIGHUP, SIGTERM}}, "H", SIGHUP},
        {{}, {{SIGTERM, SIGINT}}, "I", SIGINT},
        {{}, {{SIGHUP, SIGINT}}, "I", SIGINT},
        {{}, {{SIGTERM, SIGHUP, SIGINT}}, "I", SIGINT},
        // Once decided, a later signal changes nothing, of a higher rank or
        // a lower one.
        {{}, {{SIGTERM}, {SIGINT}, {SIGHUP}}, "TTT", SIGTERM},
        {{}, {{SIGHUP}, {SIGINT}}, "HH", SIGHUP},
        {{}, {{SIGINT}, {SIGHUP, SIGTERM}}, "II", SIGINT},
        {{}, {{SIGTERM}, {SIGHUP, SIGINT}}, "TT", SIGTERM},
        // Nothing is decided before a signal comes.
        {{}, {{}, {SIGTERM}, {SIGINT}}, "-TT", SIGTERM},
        {{}, {{}}, "-", 0},
        // One ignored at the start is never noted, alone or with others.
        {{SIGHUP}, {{SIGHUP}, {SIGTERM}}, "-T", SIGTERM},
        {{SIGINT}, {{SIGINT, SIGHUP}}, "H", SIGHUP},
        {{SIGINT}, {{SIGINT, SIGTERM}, {SIGHUP}}, "TT", SIGTERM},
        {{SIGTERM}, {{SIGTERM}, {}}, "--", 0},
        {{SIGHUP, SIGTERM, SIGINT}, {{SIGHUP, SIGTERM, SIGINT}}, "-", 0},
    };
    for (const Case& c : cases) {
        std::string what = "sent";
        for (const auto& batch : c.batches) {
            what += " {";
            for (const int number : batch) {
                what += " " + std::to_string(number);
            }
            what += " }";
        }
        const Child child = in_child(c.ignored, {}, [&c](auto say) {
            catch_signals();
            note_signals();
            for (const auto& batch : c.batches) {
                // Blocked until the program looks: they wait together.
                for (const int number : batch) {
                    ::kill(::getpid(), number);
                }
                say(letter(let_in_signal()));
            }
            end_by_signal_if_caught();
            say('.');  // it went on
        });
        EXPECT_EQ(child.said, c.decided + (c.ends_by == 0 ? "." : "")) << what;
        EXPECT_EQ(child.signal, c.ends_by) << what;
        EXPECT_EQ(child.status, c.ends_by == 0 ? 0 : -1) << what;
    }
}

TEST(SignalDecision, TheLastLookSettlesWhatTheClosingLineAndTheStatusSay) {
    struct Case {
        std::vector<int> before, after;  // sent before the last look and after it
        std::string said;                // what the last look saw, then let_in_signal() after
        int ends_by;
    };
    const Case cases[] = {
        // A signal that waits is seen by the last look.
        {{SIGINT}, {}, "II", SIGINT},
        {{SIGHUP}, {}, "HH", SIGHUP},
        {{SIGTERM}, {SIGINT}, "TT", SIGTERM},
        // One after it changes nothing: the program ends as it said.
        {{}, {SIGINT}, "--", 0},
        {{}, {SIGHUP}, "--", 0},
        {{}, {SIGTERM, SIGINT}, "--", 0},
    };
    for (const Case& c : cases) {
        const Child child = in_child({}, {}, [&c](auto say) {
            catch_signals();
            note_signals();
            for (const int number : c.before) {
                ::kill(::getpid(), number);
            }
            say(letter(settle_signals()));
            for (const int number : c.after) {
                ::kill(::getpid(), number);
            }
            say(letter(let_in_signal()));
            end_by_signal_if_caught();
            say('.');
        });
        const std::string what = c.said + " by " + std::to_string(c.ends_by);
        EXPECT_EQ(child.said, c.said + (c.ends_by == 0 ? "." : "")) << what;
        EXPECT_EQ(child.signal, c.ends_by) << what;
    }

    // The program's own end looks last: an interrupt after it, once every
    // file is in place, cannot end it by a status that says nothing was
    // saved.
    for (const int number : THREE) {
        const std::string name = "settled-" + std::to_string(number) + ".txt";
        std::remove(name.c_str());
        const Child child = in_child({}, {}, [&](auto say) {
            catch_signals();
            std::istringstream in;
            std::ostringstream out;
            std::ostringstream err;
            ProgramStart start;
            start.options.unattended = true;
            start.options.save_name = name;
            const int status = run_program(in, out, err, start);
            ::kill(::getpid(), number);
            end_by_signal_if_caught();
            for (const char ch : std::to_string(status) + "|" + err.str()) {
                say(ch);
            }
        });
        EXPECT_EQ(child.signal, 0) << number;
        EXPECT_EQ(child.said, "0|") << number;
        EXPECT_NE(read_file(name), "") << number;
        std::remove(name.c_str());
    }
}

TEST(SignalDecision, AStatusIsTheShellsForTheSignal) {
    EXPECT_EQ(status_after(Caught::nothing), 0);
    EXPECT_EQ(status_after(Caught::hang_up), 129);
    EXPECT_EQ(status_after(Caught::interrupt), 130);
    EXPECT_EQ(status_after(Caught::termination), 143);
}

TEST(SignalDecision, AMaskInheritedBlockedIsOpenedAtTheStart) {
    // Started with all three blocked, as a parent may leave them: during
    // start-up each still ends the child at once, and from the dialogue on
    // each is let in while the program waits.
    const std::vector<int> all(std::begin(THREE), std::end(THREE));
    for (const int number : THREE) {
        const Child early = in_child({}, all, [number](auto say) {
            catch_signals();
            ::kill(::getpid(), number);
            say('!');  // still running: the signal waits, blocked
        });
        EXPECT_EQ(early.signal, number) << "start-up, signal " << number;
        EXPECT_EQ(early.said, "") << "start-up, signal " << number;

        const Child later = in_child({}, all, [number](auto say) {
            catch_signals();
            note_signals();
            sigset_t now;
            sigprocmask(SIG_BLOCK, nullptr, &now);
            const sigset_t* const waiting = waiting_mask();
            for (const int each : THREE) {
                // Held back while the program works, let in while it waits.
                say(sigismember(&now, each) == 1 ? 'b' : 'u');
                say(waiting != nullptr && sigismember(waiting, each) == 0 ? 'w' : 'x');
            }
            ::kill(::getpid(), number);
            say(letter(let_in_signal()));
            end_by_signal_if_caught();
        });
        const char decided = number == SIGHUP ? 'H' : number == SIGTERM ? 'T' : 'I';
        EXPECT_EQ(later.said, std::string("bwbwbw") + decided) << "dialogue, signal " << number;
        EXPECT_EQ(later.signal, number) << "dialogue, signal " << number;
    }
}

TEST(SignalDecision, ASignalIgnoredAtTheStartStaysIgnoredInBothPhases) {
    for (const int ignored : THREE) {
        const int other = ignored == SIGTERM ? SIGHUP : SIGTERM;
        // Start-up: the ignored one does nothing, another still ends it at
        // once. Blocked as well, it is not let in either.
        for (const bool blocked : {false, true}) {
            const Child early = in_child({ignored}, blocked ? std::vector<int>{ignored} : std::vector<int>{},
                                         [ignored, other](auto say) {
                                             catch_signals();
                                             ::kill(::getpid(), ignored);
                                             say('i');
                                             ::kill(::getpid(), other);
                                             say('!');
                                         });
            EXPECT_EQ(early.said, "i") << "start-up, ignored " << ignored << (blocked ? ", blocked" : "");
            EXPECT_EQ(early.signal, other) << "start-up, ignored " << ignored;
        }
        // The dialogue: never let in while the program waits, nor noted.
        const Child later = in_child({ignored}, {}, [ignored](auto say) {
            catch_signals();
            note_signals();
            struct sigaction now {};
            sigaction(ignored, nullptr, &now);
            say(now.sa_handler == SIG_IGN ? 'i' : 'c');
            ::kill(::getpid(), ignored);
            say(letter(let_in_signal()));
        });
        EXPECT_EQ(later.said, "i-") << "dialogue, ignored " << ignored;
        EXPECT_EQ(later.status, 0) << "dialogue, ignored " << ignored;
    }
}

// An error stream that sends the process `signal` once the report of the
// first run is flushed: the signal comes during that run.
class SignalAfterFirstReport : public std::stringbuf {
public:
    explicit SignalAfterFirstReport(int signal) : signal_(signal) {}

protected:
    int sync() override {
        if (signal_ != 0 && str().find("training run 1:") != std::string::npos) {
            ::kill(::getpid(), signal_);
            signal_ = 0;
        }
        return 0;
    }

private:
    int signal_;
};

class BufferedAnswers : public ScratchDirectory {};

TEST_F(BufferedAnswers, ASignalDuringARunEndsTheDialogueWhateverTheInputHolds) {
    // The dialogue itself, on streams that never look for a signal: five
    // yeses wait in the input, and the signal comes as the first run ends.
    // It must be the dialogue that stops there, after one run.
    struct Case {
        int signal;
        int status;
        std::string closing;
        bool saved;
    };
    const Case cases[] = {
        {SIGTERM, 143, "figurenet: terminated; the weights were saved to result.txt\n", true},
        {SIGHUP, 129, "figurenet: hung up; the weights were saved to result.txt\n", true},
        {SIGINT, 130, "figurenet: interrupted; nothing was saved, result.txt is as it was\n", false},
    };
    std::string answers;
    for (int k = 0; k < 5; ++k) {
        answers += "0\n" + QUERY + "1\n";
    }
    Network net = make_network(Shape{});
    seed_random(1U);
    init_weights(net);
    train_fixed(net);
    std::ostringstream trained;
    write_fixed_weight_file(trained, net);
    for (const Case& c : cases) {
        const std::string what = "signal " + std::to_string(c.signal);
        std::remove("result.txt");
        const Child child = in_child({}, {}, [&](auto say) {
            catch_signals();
            std::istringstream in(answers);
            std::ostringstream out;
            SignalAfterFirstReport errors(c.signal);
            std::ostream err(&errors);
            ProgramStart start;
            start.seed = 1;
            start.options.report = true;
            const int status = run_program(in, out, err, start);
            for (const char ch : std::to_string(status) + "|" + out.str() + "|" + errors.str()) {
                say(ch);
            }
        });
        EXPECT_EQ(child.status, 0) << what;
        EXPECT_EQ(child.said, std::to_string(c.status) + "|" + EXIT + FIGURE + "\n0.404783\n\n0.215245\n\n" + LEARN +
                                  "|seed 1\ntraining run 1: mean squared error 0.031355 -> 0.0163621\n" + c.closing)
            << what;
        EXPECT_EQ(read_file("result.txt"), c.saved ? trained.str() : "") << what;
    }
}

}  // namespace
