#include "platform/unix/unnamed_file.h"

#include <cerrno>

// This system has no files without a name: the caller names the file from
// the start.
int create_unnamed_file(int) {
    errno = EOPNOTSUPP;
    return -1;
}

bool name_unnamed_file(int, int, const char*) {
    errno = EOPNOTSUPP;
    return false;
}
