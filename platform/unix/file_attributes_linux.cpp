#include "platform/unix/file_attributes.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// The earlier file, read by its descriptor where the process may open it,
// by its name otherwise (a file its owner may not read, say).
class Source {
public:
    Source(int directory, const std::string& name, const std::string& path)
        : descriptor_(::openat(directory, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)),
          path_(path) {}
    ~Source() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    ssize_t list(char* names, std::size_t size) const {
        return descriptor_ >= 0 ? ::flistxattr(descriptor_, names, size) : ::listxattr(path_.c_str(), names, size);
    }
    ssize_t get(const char* name, void* value, std::size_t size) const {
        return descriptor_ >= 0 ? ::fgetxattr(descriptor_, name, value, size)
                                : ::getxattr(path_.c_str(), name, value, size);
    }

private:
    int descriptor_;
    std::string path_;
};

// Reads with `read` into `bytes` until it fits: another process may change
// the attributes between asking their size and reading them.
template <class Read>
bool read_whole(std::vector<char>& bytes, Read read) {
    for (int tries = 0; tries < 8; ++tries) {
        const ssize_t size = read(nullptr, 0);
        if (size < 0) {
            return false;
        }
        bytes.resize(static_cast<std::size_t>(size) + 1);
        const ssize_t got = read(bytes.data(), bytes.size());
        if (got >= 0) {
            bytes.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE) {
            return false;
        }
    }
    return false;
}

bool begins(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

bool failed_with(int error_number, const char* name, std::string& error) {
    error = std::string(name) + ": " + std::strerror(error_number);
    return false;
}

}  // namespace

ChangeFlags change_flags(int directory, const char* name) {
    struct statx status {};
    const int flags = AT_SYMLINK_NOFOLLOW | (name[0] == '\0' ? AT_EMPTY_PATH : 0);
    if (::statx(directory, name, flags, 0, &status) != 0) {
        return {};
    }
    const auto known = status.stx_attributes_mask & status.stx_attributes;
    return {(known & STATX_ATTR_APPEND) != 0, (known & STATX_ATTR_IMMUTABLE) != 0};
}

bool copy_extended_attributes(int directory, const std::string& name, const std::string& path, int to,
                              std::string& error) {
    const Source source(directory, name, path);
    std::vector<char> names;
    if (!read_whole(names, [&](char* into, std::size_t size) { return source.list(into, size); })) {
        // None to be had: a file system without them, or a file gone.
        return errno == ENOTSUP || errno == ENOENT || failed_with(errno, "the list of extended attributes", error);
    }
    std::vector<char> value;
    for (const char* attribute = names.data(); attribute < names.data() + names.size();
         attribute += std::strlen(attribute) + 1) {
        if (!read_whole(value, [&](char* into, std::size_t size) { return source.get(attribute, into, size); })) {
            if (errno == ENODATA) {
                continue;  // removed since the list was read
            }
            return failed_with(errno, attribute, error);
        }
        if (::fsetxattr(to, attribute, value.data(), value.size(), 0) != 0) {
            // The system's own labels, and what only the administrator may
            // set: the new file has its own or goes without. An access list
            // or a user's attribute lost could open the file to more people
            // or lose what its user keeps there.
            if (begins(attribute, "security.") || begins(attribute, "trusted.")) {
                continue;
            }
            return failed_with(errno, attribute, error);
        }
    }
    return true;
}
