#include "formats/file_input.h"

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
        struct Mark {
            unsigned char bytes[4];
            std::size_t length;
            const char* encoding;  // null for UTF-8's, which is skipped
        };
        // UTF-32's before UTF-16's, whose marks begin theirs.
        static const Mark MARKS[] = {{{0xff, 0xfe, 0x00, 0x00}, 4, "UTF-32"}, {{0x00, 0x00, 0xfe, 0xff}, 4, "UTF-32"},
                                     {{0xff, 0xfe, 0x00, 0x00}, 2, "UTF-16"}, {{0xfe, 0xff, 0x00, 0x00}, 2, "UTF-16"},
                                     {{0xef, 0xbb, 0xbf, 0x00}, 3, nullptr}};
        if (sgetc() == traits_type::eof()) {
            return nullptr;
        }
        const auto held = static_cast<std::size_t>(egptr() - gptr());
        for (const Mark& mark : MARKS) {
            if (held >= mark.length && std::memcmp(gptr(), mark.bytes, mark.length) == 0) {
                if (mark.encoding == nullptr) {
                    gbump(static_cast<int>(mark.length));
                }
                return mark.encoding;
            }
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
