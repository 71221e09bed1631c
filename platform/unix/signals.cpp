#include "platform/signals.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <initializer_list>

#include <sys/select.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t caught = 0;
// The mask to wait with: the caught signals are blocked everywhere else, so
// that one arriving just before a read is not lost while the read waits.
sigset_t waiting_mask;
bool catching = false;

void note(int signal_number) {
    if (caught == 0) {
        caught = signal_number;
    }
}

}  // namespace

void catch_signals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);

    struct sigaction noting {};
    noting.sa_handler = note;
    sigemptyset(&noting.sa_mask);
    noting.sa_flags = 0;  // no SA_RESTART: a waiting read must return
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signal_number : {SIGHUP, SIGTERM, SIGINT}) {
        sigaction(signal_number, &noting, nullptr);
        sigaddset(&blocked, signal_number);
    }
    sigprocmask(SIG_BLOCK, &blocked, &waiting_mask);
    for (const int signal_number : {SIGHUP, SIGTERM, SIGINT}) {
        sigdelset(&waiting_mask, signal_number);
    }
    catching = true;
}

Caught caught_signal() {
    if (catching && caught == 0) {
        // Let a signal that is waiting, blocked, come in now.
        sigset_t blocked;
        sigprocmask(SIG_SETMASK, &waiting_mask, &blocked);
        sigprocmask(SIG_SETMASK, &blocked, nullptr);
    }
    switch (caught) {
    case SIGHUP:
        return Caught::hang_up;
    case SIGTERM:
        return Caught::termination;
    case SIGINT:
        return Caught::interrupt;
    default:
        return Caught::nothing;
    }
}

int status_after(Caught signal) {
    switch (signal) {
    case Caught::hang_up:
        return 128 + SIGHUP;
    case Caught::termination:
        return 128 + SIGTERM;
    case Caught::interrupt:
        return 128 + SIGINT;
    case Caught::nothing:
        break;
    }
    return 0;
}

ReadResult read_standard_input(char* buffer, std::size_t size, std::size_t& count, std::string& reason) {
    count = 0;
    for (;;) {
        if (caught != 0) {
            return ReadResult::interrupted;
        }
        if (catching) {
            // Wait with the signals let through; they return here as EINTR.
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(STDIN_FILENO, &readable);
            if (pselect(STDIN_FILENO + 1, &readable, nullptr, nullptr, nullptr, &waiting_mask) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                reason = std::strerror(errno);
                return ReadResult::failed;
            }
        }
        const ssize_t got = ::read(STDIN_FILENO, buffer, size);
        if (got > 0) {
            count = static_cast<std::size_t>(got);
            return ReadResult::data;
        }
        if (got == 0) {
            return ReadResult::end;
        }
        if (errno != EINTR) {
            reason = std::strerror(errno);
            return ReadResult::failed;
        }
    }
}
