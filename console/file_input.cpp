#include "console/file_input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/names.h"

namespace {

// Input from a C stream that remembers a read error, which the C library
// reports the same way everywhere.
class FileInput : public std::streambuf {
public:
    explicit FileInput(std::FILE* file) : file_(file) { setg(buffer_, buffer_, buffer_); }
    int error() const { return error_; }

    // Looks at the file's first bytes for a byte-order mark: a UTF-8 one,
    // which editors and spreadsheets write, is taken; for one of UTF-16 or
    // UTF-32 returns that encoding's name; otherwise null. The first read
    // fills the buffer as far as the file goes, so a mark is there whole.
    const char* take_byte_order_mark() {
        if (sgetc() == traits_type::eof()) {
            return nullptr;
        }
        const std::string head(gptr(), static_cast<std::size_t>(egptr() - gptr()) < 4 ? egptr() : gptr() + 4);
        const auto starts = [&head](const char* mark, std::size_t length) {
            return head.compare(0, length, mark, length) == 0;
        };
        if (starts("\xff\xfe\0\0", 4) || starts("\0\0\xfe\xff", 4)) {
            return "UTF-32";
        }
        if (starts("\xff\xfe", 2) || starts("\xfe\xff", 2)) {
            return "UTF-16";
        }
        if (starts("\xef\xbb\xbf", 3)) {
            gbump(3);
        }
        return nullptr;
    }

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
    const char* const encoding = file.take_byte_order_mark();
    bool good = false;
    if (encoding != nullptr) {
        problem = std::string("it is text in ") + encoding + ", which figurenet does not read; save the file as UTF-8";
    } else {
        good = read(file, problem);
    }
    if (file.error() != 0) {
        problem = std::string("it cannot be read: ") + std::strerror(file.error());
        good = false;
    }
    static_cast<void>(std::fclose(opened));  // read only: nothing to lose
    return good;
}
