#include "platform/signals.h"

#include <csignal>

#include <signal.h>
#include <unistd.h>

#include "platform/unix/signal_state.h"

namespace {

constexpr int CAUGHT[] = {SIGHUP, SIGTERM, SIGINT};

// Each caught signal's bit in `noted`.
constexpr int bit_of(int signal_number) {
    return signal_number == SIGHUP ? 1 : signal_number == SIGTERM ? 2 : 4;
}

// Written only by the handler, which never runs nested (each blocks all
// three), and read by the program.
volatile std::sig_atomic_t noted = 0;
volatile std::sig_atomic_t noting = 0;  // 0: start-up, a signal ends the program at once
bool catching = false;
sigset_t caught_set;    // the three signals that are caught
sigset_t waiting;       // the program's mask with them let in
Caught decided = Caught::nothing;
bool settled = false;  // decided for good: nothing more is let in

void on_signal(int signal_number) {
    if (noting == 0) {
        // Start-up: end at once, by this very signal. It is blocked while
        // this handler runs and so comes back the moment it returns.
        struct sigaction plain {};
        plain.sa_handler = SIG_DFL;
        sigemptyset(&plain.sa_mask);
        sigaction(signal_number, &plain, nullptr);
        static_cast<void>(raise(signal_number));
        return;
    }
    noted = noted | bit_of(signal_number);
}

// Lets a waiting, blocked signal come in now.
void let_in() {
    if (noting != 0 && !settled) {
        sigset_t blocked;
        sigprocmask(SIG_SETMASK, &waiting, &blocked);
        sigprocmask(SIG_SETMASK, &blocked, nullptr);
    }
}

}  // namespace

void catch_signals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);

    struct sigaction handling {};
    handling.sa_handler = on_signal;
    sigemptyset(&handling.sa_mask);
    sigemptyset(&caught_set);
    for (const int signal_number : CAUGHT) {
        sigaddset(&handling.sa_mask, signal_number);
    }
    handling.sa_flags = 0;  // no SA_RESTART: a waiting read or write must return
    for (const int signal_number : CAUGHT) {
        struct sigaction before {};
        sigaction(signal_number, nullptr, &before);
        // Ignored by whoever started the program: a hang-up under nohup, an
        // interrupt for a script's background job. Left so.
        if (before.sa_handler == SIG_IGN) {
            continue;
        }
        sigaddset(&caught_set, signal_number);
        sigaction(signal_number, &handling, nullptr);
    }
    // Unblocked, whatever mask the program inherited, so that start-up can
    // be ended at once.
    sigprocmask(SIG_UNBLOCK, &caught_set, nullptr);
    catching = true;
}

void note_signals() {
    if (!catching) {
        return;
    }
    // Blocked before the handler is told: a signal in between waits, blocked,
    // and is noted at the first look.
    sigprocmask(SIG_BLOCK, &caught_set, &waiting);
    for (const int signal_number : CAUGHT) {
        if (sigismember(&caught_set, signal_number) == 1) {
            sigdelset(&waiting, signal_number);
        }
    }
    noting = 1;
}

bool let_in_noted_signal() {
    let_in();
    return noted != 0;
}

const sigset_t* waiting_mask() { return noting != 0 ? &waiting : nullptr; }

SignalsHeld::SignalsHeld() {
    sigemptyset(&previous_);
    if (catching) {
        sigprocmask(SIG_BLOCK, &caught_set, &previous_);
    }
}

SignalsHeld::~SignalsHeld() {
    if (catching) {
        sigprocmask(SIG_SETMASK, &previous_, nullptr);
    }
}

Caught let_in_signal() {
    if (!settled && decided == Caught::nothing && let_in_noted_signal()) {
        const int bits = noted;
        decided = (bits & bit_of(SIGINT)) != 0   ? Caught::interrupt
                  : (bits & bit_of(SIGHUP)) != 0 ? Caught::hang_up
                                                 : Caught::termination;
    }
    return decided;
}

Caught settle_signals() {
    const Caught last = let_in_signal();
    settled = noting != 0;
    return last;
}

namespace {

int number_of(Caught signal) {
    switch (signal) {
    case Caught::hang_up:
        return SIGHUP;
    case Caught::termination:
        return SIGTERM;
    case Caught::interrupt:
        return SIGINT;
    case Caught::nothing:
        break;
    }
    return 0;
}

}  // namespace

int status_after(Caught signal) { return signal == Caught::nothing ? 0 : 128 + number_of(signal); }

void end_by_signal_if_caught() {
    const int signal_number = number_of(let_in_signal());
    if (signal_number == 0) {
        return;
    }
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(signal_number, &plain, nullptr);
    static_cast<void>(raise(signal_number));  // blocked: it waits for the line below
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
}
