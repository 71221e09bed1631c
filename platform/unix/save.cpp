// The steps of saving on POSIX (the flow is platform/save.cpp). Every step
// goes through the directory opened once, so all of them happen in the same
// place; the new file has no name until it is complete where the system
// has such files (unnamed_file.h).
#include "platform/save_primitives.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/unix/file_attributes.h"
#include "platform/unix/signal_state.h"
#include "platform/unix/unnamed_file.h"

namespace save_steps {

namespace {

int descriptor_of(Handle handle) { return static_cast<int>(handle); }
int directory_of(const Directory& directory) { return descriptor_of(directory.open); }

bool failed_with(int error_number, std::string& error) {
    error = std::strerror(error_number);
    return false;
}

}  // namespace

bool is_separator(char c) { return c == '/'; }

namespace {

// Whether `path` is a process's descriptor: /proc/PID/fd/N, /dev/fd/N.
bool is_descriptor_path(const std::string& path) {
    if (path.compare(0, 8, "/dev/fd/") == 0) {
        return true;
    }
    if (path.compare(0, 6, "/proc/") != 0) {
        return false;
    }
    const std::size_t fd = path.find('/', 6);
    return fd != std::string::npos && path.compare(fd, 4, "/fd/") == 0;
}

// Whether `name`, followed link by link, passes through a process's
// descriptor (/dev/stdout does): what it stands for is then the file that
// descriptor is open on, which must be written as the descriptor is, never
// replaced.
bool reached_through_descriptor(const char* name) {
    std::string at = name;
    // As many links as the system itself follows.
    for (int hop = 0; hop < 40; ++hop) {
        if (is_descriptor_path(at)) {
            return true;
        }
        char target[4096];
        const ssize_t length = ::readlink(at.c_str(), target, sizeof target);
        if (length <= 0 || static_cast<std::size_t>(length) == sizeof target) {
            return false;
        }
        const std::string next(target, static_cast<std::size_t>(length));
        if (next[0] == '/') {
            at = next;
        } else {
            const std::size_t slash = at.rfind('/');
            at.erase(slash == std::string::npos ? 0 : slash + 1);
            at += next;
        }
    }
    return false;
}

// Waits, the caught signals let in, until `descriptor` may be written or, for
// -1, a twentieth of a second has passed; false once a signal was caught.
bool wait_for_stream(int descriptor) {
    if (let_in_noted_signal()) {
        return false;
    }
    fd_set writable;
    FD_ZERO(&writable);
    timespec pause{0, 50000000};
    if (descriptor >= 0) {
        FD_SET(descriptor, &writable);
    }
    static_cast<void>(::pselect(descriptor + 1, nullptr, &writable, nullptr, descriptor >= 0 ? nullptr : &pause,
                                waiting_mask()));
    return !let_in_noted_signal();
}

}  // namespace

// A link is replaced as a file would be, whatever it links to, unless it
// leads to what is written straight through.
Kind kind_of(const char* name) {
    struct stat status {};
    if (::lstat(name, &status) != 0) {
        // Nothing there; a name that cannot be looked at is left to the steps
        // of the save to report.
        return errno == ENOENT ? Kind::none : Kind::regular;
    }
    if (S_ISLNK(status.st_mode)) {
        struct stat linked {};
        const bool stream = ::stat(name, &linked) == 0 &&
                            (S_ISCHR(linked.st_mode) || S_ISFIFO(linked.st_mode) ||
                             (S_ISREG(linked.st_mode) && reached_through_descriptor(name)));
        return stream ? Kind::stream : Kind::regular;
    }
    if (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode)) {
        return Kind::stream;
    }
    return S_ISREG(status.st_mode) ? Kind::regular : S_ISDIR(status.st_mode) ? Kind::directory : Kind::other;
}

Identity identity_of(const char* name) {
    struct stat status {};
    Identity identity;
    if (::stat(name, &status) == 0) {
        identity.known = true;
        identity.volume = static_cast<std::uint64_t>(status.st_dev);
        identity.file = static_cast<std::uint64_t>(status.st_ino);
    }
    return identity;
}

bool may_write(const char* name, std::string& error) {
    return ::faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) == 0 || failed_with(errno, error);
}

bool same_name(const std::string& first, const std::string& second) { return first == second; }

// Opened without waiting: a FIFO without a reader is retried, signals let in,
// until one comes. A descriptor's file is appended to, as the descriptor
// itself would write it.
Streamed open_stream(const char* name, Handle& stream, std::string& error) {
    for (;;) {
        const int descriptor = ::open(name, O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor >= 0) {
            stream = descriptor;
            return Streamed::written;
        }
        if (errno != ENXIO && errno != EINTR) {
            error = std::string("cannot open it: ") + std::strerror(errno);
            return Streamed::failed;
        }
        if (!wait_for_stream(-1)) {
            return Streamed::stopped;
        }
    }
}

Streamed write_stream(Handle stream, const std::string& text, std::string& error) {
    const int descriptor = descriptor_of(stream);
    const char* next = text.data();
    const char* const end = next + text.size();
    while (next < end) {
        const ssize_t written = ::write(descriptor, next, static_cast<std::size_t>(end - next));
        if (written > 0) {
            next += written;
            continue;
        }
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            if (!wait_for_stream(descriptor)) {
                return Streamed::stopped;
            }
            continue;
        }
        error = std::string("cannot write to it: ") + std::strerror(written < 0 ? errno : EIO);
        return Streamed::failed;
    }
    return Streamed::written;
}

bool close_stream(Handle stream, std::string& error) {
    if (::close(descriptor_of(stream)) != 0 && errno != EINTR) {
        error = std::string("cannot close it: ") + std::strerror(errno);
        return false;
    }
    return true;
}

bool standard_stream_at(const char* name, StandardStream& stream) {
    struct stat named {};
    if (::stat(name, &named) != 0) {
        return false;
    }
    for (const StandardStream standard : {StandardStream::output, StandardStream::error}) {
        struct stat open {};
        if (::fstat(standard == StandardStream::output ? STDOUT_FILENO : STDERR_FILENO, &open) == 0 &&
            open.st_dev == named.st_dev && open.st_ino == named.st_ino) {
            stream = standard;
            return true;
        }
    }
    return false;
}

bool open_directory(Directory& directory, std::string& error) {
    const int opened = ::open(directory.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0) {
        return failed_with(errno, error);
    }
    directory.open = opened;
    return true;
}

void close_directory(Directory& directory) {
    if (directory.open != NONE) {
        ::close(directory_of(directory));
        directory.open = NONE;
    }
}

std::string host_name() {
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') {
        return "unknown";
    }
    return host;
}

long process_id() { return static_cast<long>(::getpid()); }

// A name of another host, or of a process that still runs, is not ours to
// judge; nor is anything but a plain file.
void remove_leftovers(const Directory& directory) {
    const int listing = ::dup(directory_of(directory));
    DIR* const entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (entries == nullptr) {
        if (listing >= 0) {
            ::close(listing);
        }
        return;
    }
    ::rewinddir(entries);
    const std::string host = host_name();
    while (const dirent* const entry = ::readdir(entries)) {
        const std::string name = entry->d_name;
        const long owner = leftover_owner(name, directory.base, host);
        struct stat status {};
        if (owner > 0 && owner != process_id() && ::kill(static_cast<pid_t>(owner), 0) != 0 && errno == ESRCH &&
            ::fstatat(directory_of(directory), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode)) {
            ::unlinkat(directory_of(directory), name.c_str(), 0);
        }
    }
    ::closedir(entries);
}

void without_signals(const std::function<void()>& step) {
    const SignalsHeld held;
    step();
}

bool create_unnamed(const Directory& directory, Handle& file, std::string& error) {
    const int descriptor = create_unnamed_file(directory_of(directory));
    if (descriptor < 0) {
        return failed_with(errno, error);
    }
    file = descriptor;
    return true;
}

Named name_unnamed(Handle file, const Directory& directory, const std::string& name, std::string& error) {
    if (name_unnamed_file(descriptor_of(file), directory_of(directory), name.c_str())) {
        return Named::done;
    }
    const int error_number = errno;
    error = std::strerror(error_number);
    return error_number == EEXIST ? Named::taken : Named::failed;
}

Named create_exclusive(const Directory& directory, const std::string& name, Handle& file, std::string& error) {
    const int descriptor =
        ::openat(directory_of(directory), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor >= 0) {
        file = descriptor;
        return Named::done;
    }
    const int error_number = errno;
    error = std::strerror(error_number);
    return error_number == EEXIST ? Named::taken : Named::failed;
}

bool write_all(Handle file, const std::string& text, std::string& error) {
    const char* next = text.data();
    const char* const end = next + text.size();
    while (next < end) {
        const ssize_t written = ::write(descriptor_of(file), next, static_cast<std::size_t>(end - next));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return failed_with(written < 0 ? errno : EIO, error);
        }
        next += written;
    }
    return true;
}

// Must stay in this order: the owner, the extended attributes, the mode. A
// change of owner could clear the set-id bits, and so could the access list,
// which also sets the group's bits; the mode last makes them the earlier
// file's again. Without an earlier file, 0666 less the umask.
bool copy_permissions(Handle file, const Directory& directory, std::string& error) {
    const int descriptor = descriptor_of(file);
    struct stat earlier {};
    mode_t mode = 0;
    if (::fstatat(directory_of(directory), directory.base.c_str(), &earlier, 0) == 0 && S_ISREG(earlier.st_mode)) {
        if (::fchown(descriptor, earlier.st_uid, earlier.st_gid) != 0) {
            // Not ours to give: keep our own owner, and at least the group.
            // Its failure too leaves the group ours. (A cast to void alone
            // does not quiet glibc's warn_unused_result under _FORTIFY_SOURCE.)
            const int group_kept = ::fchown(descriptor, static_cast<uid_t>(-1), earlier.st_gid);
            static_cast<void>(group_kept);
        }
        if (!copy_extended_attributes(directory_of(directory), directory.base, directory.prefix + directory.base,
                                      descriptor, error)) {
            return false;
        }
        mode = earlier.st_mode & 07777;
        // A set-id bit means the earlier file's user or group: where the new
        // file could not be given that one, it goes, as cp -p drops it.
        struct stat now {};
        if (::fstat(descriptor, &now) != 0) {
            return failed_with(errno, error);
        }
        if (now.st_uid != earlier.st_uid) {
            mode &= ~static_cast<mode_t>(S_ISUID);
        }
        if (now.st_gid != earlier.st_gid) {
            mode &= ~static_cast<mode_t>(S_ISGID);
        }
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    return ::fchmod(descriptor, mode) == 0 || failed_with(errno, error);
}

bool flush_to_disk(Handle file, std::string& error) {
    return ::fsync(descriptor_of(file)) == 0 || failed_with(errno, error);
}

bool close_file(Handle file, std::string& error) { return ::close(descriptor_of(file)) == 0 || failed_with(errno, error); }

bool replace(const Directory& directory, const std::string& temporary, std::string& error) {
    return ::renameat(directory_of(directory), temporary.c_str(), directory_of(directory), directory.base.c_str()) ==
               0 ||
           failed_with(errno, error);
}

void remove_file(const Directory& directory, const std::string& name) {
    ::unlinkat(directory_of(directory), name.c_str(), 0);
}

bool flush_directory(const Directory& directory, std::string& error) {
    return ::fsync(directory_of(directory)) == 0 || failed_with(errno, error);
}

// The flags first, which refuse root too; then, in a directory where only a
// file's owner may remove it (the sticky bit), the file must be ours or the
// directory's, unless we may do anything. A rename takes a name from the
// directory and needs none of the file's rights: a read-only file is
// replaced.
Refusal replacing_is_refused(const Directory& directory) {
    const ChangeFlags place_flags = change_flags(directory_of(directory), "");
    if (place_flags.immutable) {
        return Refusal::directory_immutable;
    }
    if (place_flags.append_only) {
        return Refusal::directory_append_only;
    }
    struct stat file {};
    struct stat place {};
    if (::fstatat(directory_of(directory), directory.base.c_str(), &file, AT_SYMLINK_NOFOLLOW) != 0 ||
        ::fstat(directory_of(directory), &place) != 0) {
        return Refusal::none;
    }
    const ChangeFlags file_flags = change_flags(directory_of(directory), directory.base.c_str());
    if (file_flags.immutable) {
        return Refusal::file_immutable;
    }
    if (file_flags.append_only) {
        return Refusal::file_append_only;
    }
    const uid_t us = ::geteuid();
    const bool others = (place.st_mode & S_ISVTX) != 0 && us != 0 && file.st_uid != us && place.st_uid != us;
    return others ? Refusal::others_file : Refusal::none;
}

}  // namespace save_steps
