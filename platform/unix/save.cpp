// Saving on POSIX: the new file is written under no name where the system
// allows it (else under a temporary one made for it alone), flushed to disk,
// given the name NAME.tmp-HOST-PID-N beside NAME and renamed over NAME; the
// directory is flushed last. Every step goes through the directory opened
// once, so all of them happen in the same place.
#include "platform/save.h"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/unix/signal_state.h"
#include "platform/unix/unnamed_file.h"

namespace {

// How many temporary names one save tries before it gives up: more than any
// number of leftovers a directory holds.
constexpr int NAME_TRIES = 100;

std::string describe(const std::string& what, int error) { return what + ": " + std::strerror(error); }

// A name split into its directory and the name in it.
struct Place {
    std::string directory;  // "." for a name without a directory part
    std::string base;
    std::string said;  // the directory as a message names it
};

Place place_of(const char* name) {
    const std::string whole(name);
    const std::size_t slash = whole.rfind('/');
    if (slash == std::string::npos) {
        return {".", whole, "the working directory"};
    }
    const std::string directory = slash == 0 ? "/" : whole.substr(0, slash);
    return {directory, whole.substr(slash + 1), "the directory " + directory};
}

std::string host_name() {
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') {
        return "unknown";
    }
    return host;
}

// The prefix of every temporary name of `base`, and this process's names.
std::string temporary_prefix(const std::string& base) { return base + ".tmp-"; }
std::string temporary_name(const std::string& base, int attempt) {
    return temporary_prefix(base) + host_name() + "-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
}

// The process id in a temporary name of this host ("HOST-PID-N" after the
// prefix), or 0 if it is not one.
pid_t owner_on_this_host(const std::string& rest, const std::string& host) {
    const std::size_t last = rest.rfind('-');
    if (last == std::string::npos || last == 0 || last + 1 == rest.size()) {
        return 0;
    }
    const std::size_t before = rest.rfind('-', last - 1);
    if (before == std::string::npos || rest.compare(0, before, host) != 0 || before != host.size()) {
        return 0;
    }
    const std::string pid = rest.substr(before + 1, last - before - 1);
    const std::string attempt = rest.substr(last + 1);
    if (pid.empty() || pid.size() > 9 || pid.find_first_not_of("0123456789") != std::string::npos ||
        attempt.find_first_not_of("0123456789") != std::string::npos) {
        return 0;
    }
    return static_cast<pid_t>(std::stol(pid));
}

// Removes the temporary files of `base` that a process of this host left
// when it was killed: a name of another host, or of a process that still
// runs, is not ours to judge.
void remove_leftovers(int directory, const std::string& base) {
    const int listing = ::dup(directory);
    DIR* const entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (entries == nullptr) {
        if (listing >= 0) {
            ::close(listing);
        }
        return;
    }
    ::rewinddir(entries);
    const std::string prefix = temporary_prefix(base);
    const std::string host = host_name();
    while (const dirent* const entry = ::readdir(entries)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        const pid_t owner = owner_on_this_host(name.substr(prefix.size()), host);
        struct stat status {};
        if (owner > 0 && owner != ::getpid() && ::kill(owner, 0) != 0 && errno == ESRCH &&
            ::fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode)) {
            ::unlinkat(directory, name.c_str(), 0);
        }
    }
    ::closedir(entries);
}

// Creates a file of a new temporary name beside `base`, never through a link
// and never over a name that exists. Returns its descriptor, or -1 with errno.
int create_named(int directory, const std::string& base, std::string& temporary) {
    for (int attempt = 0; attempt < NAME_TRIES; ++attempt) {
        temporary = temporary_name(base, attempt);
        const int descriptor =
            ::openat(directory, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor >= 0 || errno != EEXIST) {
            return descriptor;
        }
    }
    errno = EEXIST;
    return -1;
}

// Gives an unnamed file a temporary name beside `base`, never over a name
// that exists. False with errno.
bool name_file(int descriptor, int directory, const std::string& base, std::string& temporary) {
    for (int attempt = 0; attempt < NAME_TRIES; ++attempt) {
        temporary = temporary_name(base, attempt);
        if (name_unnamed_file(descriptor, directory, temporary.c_str())) {
            return true;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    temporary.clear();
    return false;
}

// Writes all of `text`; 0, or the errno value of the first failure.
int write_all(int descriptor, const std::string& text) {
    const char* next = text.data();
    const char* const end = next + text.size();
    while (next < end) {
        const ssize_t written = ::write(descriptor, next, static_cast<std::size_t>(end - next));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return written < 0 ? errno : EIO;
        }
        next += written;
    }
    return 0;
}

// Fills the new file and flushes it to disk. It takes the permissions of
// the file that `name` stands for (through a link, the file linked to), and
// its owner and group where this process may give them; otherwise 0666 less
// the umask. They are given after the writes, which could clear the
// set-id bits, and the owner before the mode, for the same reason.
bool fill(int descriptor, int directory, const std::string& base, const std::string& text, std::string& reason) {
    const int write_error = write_all(descriptor, text);
    if (write_error != 0) {
        reason = describe("cannot write the weights", write_error);
        return false;
    }
    struct stat earlier {};
    mode_t mode = 0;
    if (::fstatat(directory, base.c_str(), &earlier, 0) == 0 && S_ISREG(earlier.st_mode)) {
        if (::fchown(descriptor, earlier.st_uid, earlier.st_gid) != 0) {
            // Not ours to give: keep our own owner, and at least the group.
            static_cast<void>(::fchown(descriptor, static_cast<uid_t>(-1), earlier.st_gid));
        }
        mode = earlier.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(descriptor, mode) != 0) {
        reason = describe("cannot give the new file the permissions of " + base, errno);
        return false;
    }
    if (::fsync(descriptor) != 0) {
        reason = describe("cannot flush the weights to disk", errno);
        return false;
    }
    return true;
}

// Whether this process may put a new file in the place of `base`: in a
// directory where only a file's owner may remove it (the sticky bit), the
// file must be ours or the directory's, unless we may do anything.
bool may_replace(int directory, const std::string& base, const std::string& name, std::string& reason) {
    struct stat file {};
    struct stat place {};
    if (::fstatat(directory, base.c_str(), &file, AT_SYMLINK_NOFOLLOW) != 0 || ::fstat(directory, &place) != 0) {
        return true;
    }
    const uid_t us = ::geteuid();
    if ((place.st_mode & S_ISVTX) != 0 && us != 0 && file.st_uid != us && place.st_uid != us) {
        reason = "cannot replace " + name +
                 ": it belongs to another user, in a directory where only its owner may replace it";
        return false;
    }
    return true;
}

}  // namespace

bool file_can_be_saved(const char* name, std::string& reason) {
    struct stat status {};
    if (::lstat(name, &status) == 0 && S_ISDIR(status.st_mode)) {
        reason = std::string(name) + " is a directory";
        return false;
    }
    const Place place = place_of(name);
    const int directory = ::open(place.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) {
        reason = describe("cannot create a file in " + place.said, errno);
        return false;
    }
    remove_leftovers(directory, place.base);
    bool can = true;
    {
        // The probe is removed again even if a signal comes now.
        const SignalsHeld held;
        int probe = create_unnamed_file(directory);
        std::string probe_name;
        if (probe < 0) {
            probe = create_named(directory, place.base, probe_name);
        }
        if (probe < 0) {
            reason = describe("cannot create a file in " + place.said, errno);
            can = false;
        } else {
            ::close(probe);
            if (!probe_name.empty()) {
                ::unlinkat(directory, probe_name.c_str(), 0);
            }
        }
    }
    can = can && may_replace(directory, place.base, name, reason);
    ::close(directory);
    return can;
}

bool save_file_whole(const char* name, const std::string& text, std::string& reason) {
    const Place place = place_of(name);
    const int directory = ::open(place.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) {
        reason = describe("cannot create a file in " + place.said, errno);
        return false;
    }
    std::string temporary;  // the new file's name, once it has one
    bool saved = false;
    int descriptor = create_unnamed_file(directory);
    if (descriptor >= 0) {
        saved = fill(descriptor, directory, place.base, text, reason);
        if (saved && !name_file(descriptor, directory, place.base, temporary)) {
            // No name to be had for it (no /proc, say): written afresh under one.
            ::close(descriptor);
            descriptor = -1;
        }
    }
    if (descriptor < 0) {
        descriptor = create_named(directory, place.base, temporary);
        if (descriptor < 0) {
            reason = describe("cannot create a file in " + place.said, errno);
            ::close(directory);
            return false;
        }
        saved = fill(descriptor, directory, place.base, text, reason);
    }
    if (::close(descriptor) != 0 && saved) {
        reason = describe("cannot close the new weight file", errno);
        saved = false;
    }
    if (saved && ::renameat(directory, temporary.c_str(), directory, place.base.c_str()) != 0) {
        reason = describe(std::string("cannot replace ") + name, errno);
        saved = false;
    }
    if (!saved && !temporary.empty()) {
        ::unlinkat(directory, temporary.c_str(), 0);
    }
    if (saved) {
        // Make the rename itself durable; the new file is complete either way.
        ::fsync(directory);
    }
    ::close(directory);
    return saved;
}
