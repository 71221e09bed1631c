// Preloaded into the real binary to make chosen calls fail as they do on a
// disk gone bad or a network file system, so that a test can see what such
// a failure leaves behind. FIGURENET_FAIL names them: "fsync" (every flush
// to disk), "slow_fsync" (every flush to disk takes 1.5 s), "fsync_directory" (the flush of a directory only), "close"
// (every close, which still closes), "unnamed" (no file without a name to
// be had: EOPNOTSUPP, as a file system without them answers) or
// "unnamed_eisdir" (EISDIR, as a kernel older than such files answers),
// "setxattr" (every extended attribute refused to the new file: EPERM) or
// "xattr_unsupported" (a file system without extended attributes); or
// "slow_waits": every wait that will wait
// (for a standard stream to be ready) begins 200 ms late, which widens any
// gap a program leaves between looking for a signal and waiting, so that a
// signal sent in that time falls into it. FIGURENET_PID, when set, is the process id the
// program sees, so that a test knows its temporary names in advance.
// FIGURENET_CALLS, when set, names a file to which each call on a file open
// for writing or on a directory is added as a line, in the order made:
// "write", "fchmod", "fsync file", "close file", "link", "rename", "fsync
// directory".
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
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

bool failing(const char* call) {
    const char* const chosen = std::getenv("FIGURENET_FAIL");
    return chosen != nullptr && std::strcmp(chosen, call) == 0;
}

// With 64-bit fields on every system: a 32-bit fstat fails on an inode
// number past 32 bits.
bool is_directory(int descriptor) {
    struct stat64 status {};
    return ::fstat64(descriptor, &status) == 0 && S_ISDIR(status.st_mode);
}

// A regular file open for writing: the new file, never the earlier one.
bool is_written_file(int descriptor) {
    struct stat64 status {};
    const long flags = ::syscall(SYS_fcntl, descriptor, F_GETFL);
    return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY && ::fstat64(descriptor, &status) == 0 &&
           S_ISREG(status.st_mode);
}

void record(const char* call) {
    const char* const path = std::getenv("FIGURENET_CALLS");
    if (path == nullptr) {
        return;
    }
    const int errno_before = errno;
    const long file = ::syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (file >= 0) {
        const std::size_t length = std::strlen(call);
        static_cast<void>(::syscall(SYS_write, file, call, length));
        static_cast<void>(::syscall(SYS_write, file, "\n", 1));
        ::syscall(SYS_close, file);
    }
    errno = errno_before;
}

int open_at(int directory, const char* path, int flags, mode_t mode) {
    if ((flags & O_TMPFILE) == O_TMPFILE && (failing("unnamed") || failing("unnamed_eisdir"))) {
        errno = failing("unnamed") ? EOPNOTSUPP : EISDIR;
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
    const bool directory = is_directory(descriptor);
    record(directory ? "fsync directory" : "fsync file");
    if (failing("fsync") || (directory && failing("fsync_directory"))) {
        errno = EIO;
        return -1;
    }
    // A slow disk: a signal sent meanwhile comes while a file is saved.
    if (failing("slow_fsync")) {
        ::usleep(1500000);
    }
    return static_cast<int>(::syscall(SYS_fsync, descriptor));
}

extern "C" ssize_t write(int descriptor, const void* bytes, size_t count) {
    if (is_written_file(descriptor)) {
        record("write");
    }
    return static_cast<ssize_t>(::syscall(SYS_write, descriptor, bytes, count));
}

extern "C" int fchmod(int descriptor, mode_t mode) {
    record("fchmod");
    return static_cast<int>(::syscall(SYS_fchmod, descriptor, mode));
}

extern "C" int linkat(int from_directory, const char* from, int to_directory, const char* to, int flags) {
    record("link");
    return static_cast<int>(::syscall(SYS_linkat, from_directory, from, to_directory, to, flags));
}

extern "C" int renameat(int from_directory, const char* from, int to_directory, const char* to) {
    record("rename");
    using Renameat = int (*)(int, const char*, int, const char*);
    return next<Renameat>("renameat")(from_directory, from, to_directory, to);
}

extern "C" int fdatasync(int descriptor) {
    if (failing("fsync")) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fdatasync, descriptor));
}

extern "C" int close(int descriptor) {
    if (is_written_file(descriptor)) {
        record("close file");
    }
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

extern "C" ssize_t flistxattr(int descriptor, char* names, size_t size) {
    if (failing("xattr_unsupported")) {
        errno = ENOTSUP;
        return -1;
    }
    return static_cast<ssize_t>(::syscall(SYS_flistxattr, descriptor, names, size));
}

extern "C" ssize_t listxattr(const char* path, char* names, size_t size) {
    if (failing("xattr_unsupported")) {
        errno = ENOTSUP;
        return -1;
    }
    return static_cast<ssize_t>(::syscall(SYS_listxattr, path, names, size));
}

extern "C" int fsetxattr(int descriptor, const char* name, const void* value, size_t size, int flags) {
    if (failing("setxattr") || failing("xattr_unsupported")) {
        errno = failing("setxattr") ? EPERM : ENOTSUP;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fsetxattr, descriptor, name, value, size, flags));
}
