#include "platform/save.h"

#include <string>

#include <windows.h>

#include "platform/win/error_text.h"

namespace {

std::string describe(const std::string& what, DWORD error) { return what + ": " + windows_error_text(error); }

// The names here are short ASCII: each character widens as it is.
std::wstring wide(const std::string& name) { return std::wstring(name.begin(), name.end()); }

// The name in full, as ReplaceFileW needs it; the name itself if that fails.
std::wstring full_path(const std::string& name) {
    const std::wstring relative = wide(name);
    wchar_t buffer[MAX_PATH * 4];
    const DWORD length = GetFullPathNameW(relative.c_str(), sizeof buffer / sizeof buffer[0], buffer, nullptr);
    return length > 0 && length < sizeof buffer / sizeof buffer[0] ? std::wstring(buffer, length) : relative;
}

bool is_directory(const char* name) {
    const DWORD attributes = GetFileAttributesW(wide(name).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Creates a file of a new name beside `name`, never over a name that exists.
HANDLE create_temporary(const char* name, std::string& temporary) {
    static unsigned attempt = 0;
    for (int tries = 0; tries < 100; ++tries) {
        temporary = std::string(name) + ".tmp-" + std::to_string(GetCurrentProcessId()) + "-" +
                    std::to_string(attempt++);
        const HANDLE file = CreateFileW(wide(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) {
            return file;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

// The text with the line ends of a Windows text file.
std::string with_crlf(const std::string& text) {
    std::string converted;
    converted.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n') {
            converted.push_back('\r');
        }
        converted.push_back(c);
    }
    return converted;
}

// Writes all of `text`; 0, or the error code of the first failure.
DWORD write_all(HANDLE file, const std::string& text) {
    const char* next = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const DWORD chunk = left > 1U << 20 ? 1U << 20 : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!WriteFile(file, next, chunk, &written, nullptr)) {
            return GetLastError();
        }
        if (written == 0) {
            return ERROR_WRITE_FAULT;
        }
        next += written;
        left -= written;
    }
    return 0;
}

}  // namespace

bool file_can_be_saved(const char* name, std::string& reason) {
    if (is_directory(name)) {
        reason = std::string(name) + " is a directory";
        return false;
    }
    std::string probe;
    const HANDLE file = create_temporary(name, probe);
    if (file == INVALID_HANDLE_VALUE) {
        reason = describe("cannot create a file in the working directory", GetLastError());
        return false;
    }
    CloseHandle(file);
    DeleteFileW(wide(probe).c_str());
    return true;
}

bool save_file_whole(const char* name, const std::string& text, std::string& reason) {
    std::string temporary;
    const HANDLE file = create_temporary(name, temporary);
    if (file == INVALID_HANDLE_VALUE) {
        reason = describe("cannot create a file in the working directory", GetLastError());
        return false;
    }
    bool saved = false;
    if (is_directory(name)) {
        // Said as POSIX says it: Windows' own answer varies from call to call.
        reason = std::string("cannot replace ") + name + ": Is a directory";
        CloseHandle(file);
        DeleteFileW(wide(temporary).c_str());
        return false;
    }
    const DWORD write_error = write_all(file, with_crlf(text));
    if (write_error != 0) {
        reason = describe("cannot write the weights", write_error);
    } else if (!FlushFileBuffers(file)) {
        reason = describe("cannot flush the weights to disk", GetLastError());
    } else {
        saved = true;
    }
    CloseHandle(file);
    const std::wstring target = full_path(name);
    const std::wstring replacement = full_path(temporary);
    if (saved) {
        // ReplaceFileW keeps the earlier file's attributes and access rights;
        // with no earlier file, a move that replaces in one step.
        const bool earlier = GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES;
        const bool replaced =
            earlier ? ReplaceFileW(target.c_str(), replacement.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                   nullptr, nullptr) != 0
                    : MoveFileExW(replacement.c_str(), target.c_str(),
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        if (!replaced) {
            reason = describe(std::string("cannot replace ") + name, GetLastError());
            saved = false;
        }
    }
    if (!saved) {
        DeleteFileW(replacement.c_str());
    }
    return saved;
}
