// Preloaded into the real binary: every flush to disk fails as it does on a
// disk gone bad, so that a test can see what a failed flush leaves behind.
#include <cerrno>

extern "C" int fsync(int) {
    errno = EIO;
    return -1;
}

extern "C" int fdatasync(int) {
    errno = EIO;
    return -1;
}
