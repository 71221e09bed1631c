#include "platform/unix/unnamed_file.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <unistd.h>

int create_unnamed_file(int directory) { return ::openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600); }

bool name_unnamed_file(int descriptor, int directory, const char* name) {
    // The descriptor itself needs a right that few processes have; its name
    // under /proc serves everyone else.
    if (::linkat(descriptor, "", directory, name, AT_EMPTY_PATH) == 0) {
        return true;
    }
    if (errno == EEXIST) {
        return false;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(descriptor);
    return ::linkat(AT_FDCWD, path.c_str(), directory, name, AT_SYMLINK_FOLLOW) == 0;
}
