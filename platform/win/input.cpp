#include "platform/input.h"

#include <windows.h>

#include "platform/win/error_text.h"
#include "platform/win/signal_state.h"

ReadResult read_standard_input(char* buffer, std::size_t size, std::size_t& count, std::string& reason) {
    count = 0;
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    for (;;) {
        if (console_event_noted()) {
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
                return console_event_noted() ? ReadResult::interrupted : ReadResult::end;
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
