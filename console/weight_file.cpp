#include "console/weight_file.h"

#include <cerrno>
#include <cstring>
#include <streambuf>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/number_text.h"
#include "network/network.h"

namespace {

const char* const WEIGHT_FILE_NAME = "result.txt";

template <int Rows, int Cols>
void write_matrix(std::ostream& weight_file, const double (&matrix)[Rows][Cols]) {
    for (const auto& row : matrix) {
        for (const double weight : row) {
            weight_file << format_number(weight) << ',';
        }
        weight_file << '\n' << std::flush;
    }
}

// An output buffer over a file descriptor that remembers the first write
// error, so that a failed save can say why.
class DescriptorBuffer : public std::streambuf {
public:
    explicit DescriptorBuffer(int descriptor) : descriptor_(descriptor) { setp(buffer_, buffer_ + sizeof buffer_); }
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override {
        if (drain() != 0) {
            return traits_type::eof();
        }
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return drain(); }

private:
    int drain() {
        const char* next = pbase();
        while (next < pptr()) {
            const ssize_t written = ::write(descriptor_, next, static_cast<std::size_t>(pptr() - next));
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                if (error_ == 0) {
                    error_ = written < 0 ? errno : EIO;
                }
                return -1;
            }
            next += written;
        }
        setp(buffer_, buffer_ + sizeof buffer_);
        return 0;
    }

    int descriptor_;
    int error_ = 0;
    char buffer_[4096];
};

std::string describe(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

// Creates a file of a new name beside the weight file, never through a link
// and never over a name that exists. Returns its descriptor, or -1 with errno.
int create_temporary(std::string& name) {
    static unsigned attempt = 0;
    for (int tries = 0; tries < 100; ++tries) {
        name = std::string(WEIGHT_FILE_NAME) + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(attempt++);
        const int descriptor = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST) {
            return descriptor;
        }
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

void write_weight_file(std::ostream& weight_file) {
    write_matrix(weight_file, weights1);
    write_matrix(weight_file, weights2);
    write_matrix(weight_file, weights3);
}

bool weights_can_be_saved(std::string& reason) {
    struct stat status {};
    if (::lstat(WEIGHT_FILE_NAME, &status) == 0 && S_ISDIR(status.st_mode)) {
        reason = "result.txt is a directory";
        return false;
    }
    std::string probe;
    const int descriptor = create_temporary(probe);
    if (descriptor < 0) {
        reason = describe("cannot create a file in the working directory", errno);
        return false;
    }
    ::close(descriptor);
    ::unlink(probe.c_str());
    return true;
}

bool save_weights(std::string& reason) {
    std::string temporary;
    const int descriptor = create_temporary(temporary);
    if (descriptor < 0) {
        reason = describe("cannot create a file in the working directory", errno);
        return false;
    }
    // The new file takes the permissions of the one it replaces, and its
    // owner and group where this process may give them, before it holds
    // anything: a private file stays private.
    struct stat earlier {};
    if (::lstat(WEIGHT_FILE_NAME, &earlier) == 0 && S_ISREG(earlier.st_mode)) {
        if (::fchown(descriptor, earlier.st_uid, earlier.st_gid) != 0) {
            // Not ours to give: keep our own owner, and at least the group.
            static_cast<void>(::fchown(descriptor, static_cast<uid_t>(-1), earlier.st_gid));
        }
        if (::fchmod(descriptor, earlier.st_mode & 07777) != 0) {
            reason = describe("cannot give the new file the permissions of result.txt", errno);
            ::close(descriptor);
            ::unlink(temporary.c_str());
            return false;
        }
    }
    bool saved = false;
    {
        DescriptorBuffer buffer(descriptor);
        std::ostream weight_file(&buffer);
        write_weight_file(weight_file);
        if (!weight_file.flush() || buffer.error() != 0) {
            reason = describe("cannot write the weights", buffer.error() != 0 ? buffer.error() : EIO);
        } else if (::fsync(descriptor) != 0) {
            reason = describe("cannot sync the weights to disk", errno);
        } else {
            saved = true;
        }
    }
    if (::close(descriptor) != 0 && saved) {
        reason = describe("cannot close the new weight file", errno);
        saved = false;
    }
    if (saved && ::rename(temporary.c_str(), WEIGHT_FILE_NAME) != 0) {
        reason = describe("cannot replace result.txt", errno);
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
