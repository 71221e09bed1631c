// Preloaded into the real binary to make chosen calls fail as they do on a
// disk gone bad or a network file system, so that a test can see what such
// a failure leaves behind. FIGURENET_FAIL names them: "fsync" (every flush
// to disk), "slow_fsync" (every flush to disk takes 1.5 s), "close" (every close, which still closes) or "unnamed" (no file
// without a name to be had); or "slow_waits": every wait that will wait
// (for a standard stream to be ready) begins 200 ms late, which widens any
// gap a program leaves between looking for a signal and waiting, so that a
// signal sent in that time falls into it. FIGURENET_PID, when set, is the process id the
// program sees, so that a test knows its temporary names in advance.
// With the C library's own names for its calls: under 64-bit file offsets
// on a 32-bit system, the headers would rename openat to openat64.
#undef _FILE_OFFSET_BITS

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

bool failing(const char* call) {
    const char* const chosen = std::getenv("FIGURENET_FAIL");
    return chosen != nullptr && std::strcmp(chosen, call) == 0;
}

int open_at(int directory, const char* path, int flags, mode_t mode) {
    if (failing("unnamed") && (flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_openat, directory, path, flags, mode));
}

// The library's own function of that name, to call after the delay.
template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// Late if none of the descriptors in the sets is ready now.
void wait_late(int count, const fd_set* in, const fd_set* out) {
    if (!failing("slow_waits")) {
        return;
    }
    pollfd ready[8] = {};
    nfds_t used = 0;
    for (int descriptor = 0; descriptor < count && used < 8; ++descriptor) {
        const short events = static_cast<short>((in != nullptr && FD_ISSET(descriptor, in) ? POLLIN : 0) |
                                                (out != nullptr && FD_ISSET(descriptor, out) ? POLLOUT : 0));
        if (events != 0) {
            ready[used++] = pollfd{descriptor, events, 0};
        }
    }
    if (::poll(ready, used, 0) == 0) {
        ::usleep(200000);
    }
}

}  // namespace

extern "C" int pselect(int count, fd_set* in, fd_set* out, fd_set* error, const struct timespec* timeout,
                       const sigset_t* mask) {
    wait_late(count, in, out);
    using Pselect = int (*)(int, fd_set*, fd_set*, fd_set*, const struct timespec*, const sigset_t*);
    return next<Pselect>("pselect")(count, in, out, error, timeout, mask);
}

extern "C" int select(int count, fd_set* in, fd_set* out, fd_set* error, struct timeval* timeout) {
    wait_late(count, in, out);
    using Select = int (*)(int, fd_set*, fd_set*, fd_set*, struct timeval*);
    return next<Select>("select")(count, in, out, error, timeout);
}

extern "C" int fsync(int descriptor) {
    if (failing("fsync")) {
        errno = EIO;
        return -1;
    }
    // A slow disk: a signal sent meanwhile comes while a file is saved.
    if (failing("slow_fsync")) {
        ::usleep(1500000);
    }
    return static_cast<int>(::syscall(SYS_fsync, descriptor));
}

extern "C" int fdatasync(int descriptor) {
    if (failing("fsync")) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fdatasync, descriptor));
}

extern "C" int close(int descriptor) {
    const long closed = ::syscall(SYS_close, descriptor);
    if (failing("close")) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(closed);
}

extern "C" int openat(int directory, const char* path, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    const mode_t mode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(rest, unsigned)) : 0;
    va_end(rest);
    return open_at(directory, path, flags, mode);
}

extern "C" int openat64(int directory, const char* path, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    const mode_t mode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(rest, unsigned)) : 0;
    va_end(rest);
    return open_at(directory, path, flags, mode);
}

extern "C" pid_t getpid() {
    const char* const chosen = std::getenv("FIGURENET_PID");
    return chosen != nullptr ? static_cast<pid_t>(std::atol(chosen)) : static_cast<pid_t>(::syscall(SYS_getpid));
}
