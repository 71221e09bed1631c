#include "platform/input.h"

#include <cerrno>
#include <cstring>

#include <sys/select.h>
#include <unistd.h>

#include "platform/unix/signal_state.h"

ReadResult read_standard_input(char* buffer, std::size_t size, std::size_t& count, std::string& reason) {
    count = 0;
    for (;;) {
        // Looked for before every read, since input that is always ready
        // (a file, /dev/zero) never makes the read wait.
        if (let_in_noted_signal()) {
            return ReadResult::interrupted;
        }
        if (const sigset_t* const mask = waiting_mask()) {
            // Wait with the signals let in; they return here as EINTR.
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(STDIN_FILENO, &readable);
            if (pselect(STDIN_FILENO + 1, &readable, nullptr, nullptr, nullptr, mask) < 0) {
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
