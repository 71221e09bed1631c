#include "platform/signals.h"

#include <atomic>
#include <string>

#include <windows.h>

#include "platform/win/error_text.h"

namespace {

// Noted by the console's handler, which Windows runs on a thread of its own.
std::atomic<int> caught{static_cast<int>(Caught::nothing)};
HANDLE dialogue_thread = nullptr;

void note(Caught event) {
    int nothing = static_cast<int>(Caught::nothing);
    caught.compare_exchange_strong(nothing, static_cast<int>(event));
    // A read that waits for the console returns at once.
    if (dialogue_thread != nullptr) {
        CancelSynchronousIo(dialogue_thread);
    }
}

BOOL WINAPI on_console_event(DWORD event) {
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

Caught caught_signal() { return static_cast<Caught>(caught.load()); }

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

ReadResult read_standard_input(char* buffer, std::size_t size, std::size_t& count, std::string& reason) {
    count = 0;
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    for (;;) {
        if (caught_signal() != Caught::nothing) {
            return ReadResult::interrupted;
        }
        DWORD got = 0;
        const DWORD wanted = size > 1U << 20 ? 1U << 20 : static_cast<DWORD>(size);
        if (ReadFile(input, buffer, wanted, &got, nullptr)) {
            if (got == 0) {
                // Ctrl-C also ends a console read with nothing read, and its
                // handler runs on another thread: give it time to be noted.
                DWORD mode = 0;
                if (GetConsoleMode(input, &mode)) {
                    Sleep(100);
                }
                return caught_signal() != Caught::nothing ? ReadResult::interrupted : ReadResult::end;
            }
            count = got;
            return ReadResult::data;
        }
        const DWORD error = GetLastError();
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) {
            return ReadResult::end;  // the writing end of a pipe was closed
        }
        if (error != ERROR_OPERATION_ABORTED) {
            reason = windows_error_text(error);
            return ReadResult::failed;
        }
    }
}
