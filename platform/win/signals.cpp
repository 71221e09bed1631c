#include "platform/signals.h"

#include <atomic>
#include <string>

#include <windows.h>

#include "platform/win/signal_state.h"

namespace {

// Noted by the console's handler, which Windows runs on a thread of its own.
std::atomic<int> caught{static_cast<int>(Caught::nothing)};
// Until note_signals(), start-up: an event is left to Windows, which ends
// the process at once.
std::atomic<bool> noting{false};
HANDLE dialogue_thread = nullptr;

void note(Caught event) {
    int nothing = static_cast<int>(Caught::nothing);
    caught.compare_exchange_strong(nothing, static_cast<int>(event));
    // A read or write that waits returns at once.
    if (dialogue_thread != nullptr) {
        CancelSynchronousIo(dialogue_thread);
    }
}

BOOL WINAPI on_console_event(DWORD event) {
    if (!noting.load()) {
        return FALSE;
    }
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        note(Caught::interrupt);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // Windows ends the process as soon as this returns, and in any case
        // after about five seconds: wait here while the dialogue saves and
        // ends the process itself.
        note(Caught::hang_up);
        Sleep(10000);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

void catch_signals() {
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &dialogue_thread, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

void note_signals() { noting.store(true); }

// What the last look saw, for good once it has looked.
std::atomic<bool> settled{false};
Caught settled_on = Caught::nothing;

Caught let_in_signal() { return settled.load() ? settled_on : static_cast<Caught>(caught.load()); }

Caught settle_signals() {
    settled_on = static_cast<Caught>(caught.load());
    settled.store(true);
    return settled_on;
}

int status_after(Caught signal) {
    // The statuses a POSIX shell reports for SIGHUP, SIGTERM and SIGINT.
    switch (signal) {
    case Caught::hang_up:
        return 129;
    case Caught::termination:
        return 143;
    case Caught::interrupt:
        return 130;
    case Caught::nothing:
        break;
    }
    return 0;
}

// Windows has no signal to raise: the program returns status_after().
void end_by_signal_if_caught() {}

bool console_event_noted() { return caught.load() != static_cast<int>(Caught::nothing); }
