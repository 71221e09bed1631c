#include "platform/output.h"

#include <windows.h>

#include "platform/win/error_text.h"
#include "platform/win/signal_state.h"

namespace {

HANDLE handle_of(StandardStream stream) {
    return GetStdHandle(stream == StandardStream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

// Up to one line of `data` (its line end as CRLF) in `text`; returns how
// many bytes of `data` that is.
std::size_t one_line(const char* data, std::size_t size, std::string& text) {
    std::size_t taken = 0;
    while (taken < size && taken < 4096) {
        const char c = data[taken++];
        if (c == '\n') {
            text += "\r\n";
            break;
        }
        text.push_back(c);
    }
    return taken;
}

// Writes all of `text`; 0, or the error code of the first failure.
DWORD write_all(HANDLE handle, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        DWORD written = 0;
        if (!WriteFile(handle, text.data() + done, static_cast<DWORD>(text.size() - done), &written, nullptr)) {
            return GetLastError();
        }
        if (written == 0) {
            return ERROR_WRITE_FAULT;
        }
        done += written;
    }
    return 0;
}

}  // namespace

WriteResult write_standard(StandardStream stream, const char* data, std::size_t size, std::size_t& count,
                           std::string& reason) {
    count = 0;
    std::string text;
    const std::size_t taken = one_line(data, size, text);
    for (;;) {
        if (console_event_noted()) {
            return WriteResult::interrupted;
        }
        // A console event cancels a write that waits (for a full pipe).
        const DWORD error = write_all(handle_of(stream), text);
        if (error == 0) {
            count = taken;
            return WriteResult::written;
        }
        if (error != ERROR_OPERATION_ABORTED) {
            reason = windows_error_text(error);
            return WriteResult::failed;
        }
    }
}

std::size_t write_standard_now(StandardStream stream, const char* data, std::size_t size) {
    std::string text;
    const std::size_t taken = one_line(data, size, text);
    return write_all(handle_of(stream), text) == 0 ? taken : 0;
}
