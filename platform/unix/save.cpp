#include "platform/save.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string describe(const std::string& what, int error) { return what + ": " + std::strerror(error); }

// Creates a file of a new name beside `name`, never through a link and never
// over a name that exists. Returns its descriptor, or -1 with errno.
int create_temporary(const char* name, std::string& temporary) {
    static unsigned attempt = 0;
    for (int tries = 0; tries < 100; ++tries) {
        temporary = std::string(name) + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(attempt++);
        const int descriptor =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST) {
            return descriptor;
        }
    }
    errno = EEXIST;
    return -1;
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

}  // namespace

bool file_can_be_saved(const char* name, std::string& reason) {
    struct stat status {};
    if (::lstat(name, &status) == 0 && S_ISDIR(status.st_mode)) {
        reason = std::string(name) + " is a directory";
        return false;
    }
    std::string probe;
    const int descriptor = create_temporary(name, probe);
    if (descriptor < 0) {
        reason = describe("cannot create a file in the working directory", errno);
        return false;
    }
    ::close(descriptor);
    ::unlink(probe.c_str());
    return true;
}

bool save_file_whole(const char* name, const std::string& text, std::string& reason) {
    std::string temporary;
    const int descriptor = create_temporary(name, temporary);
    if (descriptor < 0) {
        reason = describe("cannot create a file in the working directory", errno);
        return false;
    }
    // The new file takes the permissions of the one it replaces, and its
    // owner and group where this process may give them, before it holds
    // anything: a private file stays private.
    struct stat earlier {};
    if (::lstat(name, &earlier) == 0 && S_ISREG(earlier.st_mode)) {
        if (::fchown(descriptor, earlier.st_uid, earlier.st_gid) != 0) {
            // Not ours to give: keep our own owner, and at least the group.
            static_cast<void>(::fchown(descriptor, static_cast<uid_t>(-1), earlier.st_gid));
        }
        if (::fchmod(descriptor, earlier.st_mode & 07777) != 0) {
            reason = describe(std::string("cannot give the new file the permissions of ") + name, errno);
            ::close(descriptor);
            ::unlink(temporary.c_str());
            return false;
        }
    }
    bool saved = false;
    const int write_error = write_all(descriptor, text);
    if (write_error != 0) {
        reason = describe("cannot write the weights", write_error);
    } else if (::fsync(descriptor) != 0) {
        reason = describe("cannot flush the weights to disk", errno);
    } else {
        saved = true;
    }
    if (::close(descriptor) != 0 && saved) {
        reason = describe("cannot close the new weight file", errno);
        saved = false;
    }
    if (saved && ::rename(temporary.c_str(), name) != 0) {
        reason = describe(std::string("cannot replace ") + name, errno);
        saved = false;
    }
    if (!saved) {
        ::unlink(temporary.c_str());
        return false;
    }
    // Make the rename itself durable; the new file is complete either way.
    const int directory = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
    return true;
}
