#include "platform/output.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include <poll.h>
#include <sys/select.h>
#include <unistd.h>

#include "platform/unix/signal_state.h"

namespace {

int descriptor_of(StandardStream stream) { return stream == StandardStream::output ? STDOUT_FILENO : STDERR_FILENO; }

// A pipe that may be written without waiting takes this much at once
// without waiting, whole; a larger write could wait, signals held back, for
// as long as nobody reads.
std::size_t chunk(std::size_t size) { return size < PIPE_BUF ? size : PIPE_BUF; }

}  // namespace

WriteResult write_standard(StandardStream stream, const char* data, std::size_t size, std::size_t& count,
                           std::string& reason) {
    const int descriptor = descriptor_of(stream);
    count = 0;
    for (;;) {
        if (let_in_noted_signal()) {
            return WriteResult::interrupted;
        }
        const sigset_t* const mask = waiting_mask();
        ssize_t written = 0;
        if (mask != nullptr) {
            // Wait with the signals let in; they return here as EINTR.
            fd_set writable;
            FD_ZERO(&writable);
            FD_SET(descriptor, &writable);
            if (pselect(descriptor + 1, nullptr, &writable, nullptr, nullptr, mask) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                reason = std::strerror(errno);
                return WriteResult::failed;
            }
            // Let in during the write too, for a terminal that takes less
            // than it promised: a signal then cuts the write short.
            sigset_t held;
            sigprocmask(SIG_SETMASK, mask, &held);
            written = ::write(descriptor, data, chunk(size));
            const int error = errno;
            sigprocmask(SIG_SETMASK, &held, nullptr);
            errno = error;
        } else {
            written = ::write(descriptor, data, chunk(size));
        }
        if (written > 0) {
            count = static_cast<std::size_t>(written);
            return WriteResult::written;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        reason = std::strerror(written < 0 ? errno : EIO);
        return WriteResult::failed;
    }
}

std::size_t write_standard_now(StandardStream stream, const char* data, std::size_t size) {
    const int descriptor = descriptor_of(stream);
    pollfd ready{descriptor, POLLOUT, 0};
    if (::poll(&ready, 1, 0) != 1 || (ready.revents & POLLOUT) == 0) {
        return 0;
    }
    // A second signal cuts even this write short.
    sigset_t held;
    const sigset_t* const mask = waiting_mask();
    if (mask != nullptr) {
        sigprocmask(SIG_SETMASK, mask, &held);
    }
    const ssize_t written = ::write(descriptor, data, chunk(size));
    if (mask != nullptr) {
        sigprocmask(SIG_SETMASK, &held, nullptr);
    }
    return written > 0 ? static_cast<std::size_t>(written) : 0;
}
