// The steps of saving on POSIX (the flow is platform/save.cpp). Every step
// goes through the directory opened once, so all of them happen in the same
// place; the new file has no name until it is complete where the system
// has such files (unnamed_file.h).
#include "platform/save_primitives.h"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool is_directory(const char* name) {
    struct stat status {};
    return ::lstat(name, &status) == 0 && S_ISDIR(status.st_mode);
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

// The owner before the mode: a change of owner could clear the set-id bits.
// Without an earlier file, 0666 less the umask.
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
        mode = earlier.st_mode & 07777;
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

void flush_directory(const Directory& directory) { ::fsync(directory_of(directory)); }

// In a directory where only a file's owner may remove it (the sticky bit),
// the file must be ours or the directory's, unless we may do anything.
bool replacing_is_refused(const Directory& directory) {
    struct stat file {};
    struct stat place {};
    if (::fstatat(directory_of(directory), directory.base.c_str(), &file, AT_SYMLINK_NOFOLLOW) != 0 ||
        ::fstat(directory_of(directory), &place) != 0) {
        return false;
    }
    const uid_t us = ::geteuid();
    return (place.st_mode & S_ISVTX) != 0 && us != 0 && file.st_uid != us && place.st_uid != us;
}

}  // namespace save_steps
