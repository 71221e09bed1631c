#include "console/file_input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/names.h"

namespace {

// Input from a C stream that remembers a read error, which the C library
// reports the same way everywhere.
class FileInput : public std::streambuf {
public:
    explicit FileInput(std::FILE* file) : file_(file) { setg(buffer_, buffer_, buffer_); }
    int error() const { return error_; }

protected:
    int_type underflow() override {
        if (gptr() < egptr()) {
            return traits_type::to_int_type(*gptr());
        }
        const std::size_t count = std::fread(buffer_, 1, sizeof buffer_, file_);
        if (count == 0) {
            if (std::ferror(file_) != 0) {
                error_ = errno != 0 ? errno : EIO;
            }
            return traits_type::eof();
        }
        setg(buffer_, buffer_, buffer_ + count);
        return traits_type::to_int_type(*gptr());
    }

private:
    std::FILE* file_;
    int error_ = 0;
    char buffer_[4096];
};

}  // namespace

bool read_named_file(const std::string& name, const std::function<bool(std::streambuf&, std::string&)>& read,
                     std::string& problem) {
    errno = 0;
    std::FILE* const opened = open_for_reading(name);
    if (opened == nullptr) {
        problem = std::strerror(errno != 0 ? errno : ENOENT);
        return false;
    }
    FileInput file(opened);
    bool good = read(file, problem);
    if (file.error() != 0) {
        problem = std::string("it cannot be read: ") + std::strerror(file.error());
        good = false;
    }
    static_cast<void>(std::fclose(opened));  // read only: nothing to lose
    return good;
}
