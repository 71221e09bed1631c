// The steps of saving on Windows (the flow is platform/save.cpp). Windows
// works by names: each step names its file as the directory part of the
// name given plus the file's own name, in UTF-16. It has no files without a
// name, and ReplaceFileW carries the earlier file's attributes and access
// rights over, so there is no step for them.
#include "platform/save_primitives.h"

#include <windows.h>

#include "platform/win/error_text.h"
#include "platform/win/wide_names.h"

namespace save_steps {

namespace {

HANDLE handle_of(Handle file) { return reinterpret_cast<HANDLE>(file); }

bool failed_with(DWORD code, std::string& error) {
    error = windows_error_text(code);
    return false;
}

// The name of `name` in `directory`, as the W functions take it.
std::wstring wide_in(const Directory& directory, const std::string& name) {
    return wide_name(directory.prefix + name);
}

// The name in full, as ReplaceFileW needs it; the name itself if that fails.
std::wstring full_path(const std::wstring& relative) {
    wchar_t buffer[MAX_PATH * 4];
    const DWORD length = GetFullPathNameW(relative.c_str(), sizeof buffer / sizeof buffer[0], buffer, nullptr);
    return length > 0 && length < sizeof buffer / sizeof buffer[0] ? std::wstring(buffer, length) : relative;
}

}  // namespace

bool is_separator(char c) { return c == '/' || c == '\\'; }

namespace {

// The name opened only to be looked at, links followed; a directory too.
HANDLE open_to_look_at(const char* name) {
    return CreateFileW(wide_name(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

// A device (NUL, CON) or a pipe is written straight through.
Kind kind_of(const char* name) {
    const HANDLE looked_at = open_to_look_at(name);
    if (looked_at == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        // A name that cannot be looked at is left to the steps of the save.
        return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? Kind::none : Kind::regular;
    }
    Kind kind = Kind::regular;
    const DWORD type = GetFileType(looked_at);
    BY_HANDLE_FILE_INFORMATION information{};
    if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
        kind = Kind::stream;
    } else if (type != FILE_TYPE_DISK) {
        kind = Kind::other;
    } else if (GetFileInformationByHandle(looked_at, &information) &&
               (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        kind = Kind::directory;
    }
    CloseHandle(looked_at);
    return kind;
}

Identity identity_of(const char* name) {
    Identity identity;
    const HANDLE looked_at = open_to_look_at(name);
    if (looked_at == INVALID_HANDLE_VALUE) {
        return identity;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileInformationByHandle(looked_at, &information)) {
        identity.known = true;
        identity.volume = information.dwVolumeSerialNumber;
        identity.file = (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    }
    CloseHandle(looked_at);
    return identity;
}

bool may_write(const char*, std::string&) { return true; }

bool same_name(const std::string& first, const std::string& second) {
    const std::wstring a = wide_name(first);
    const std::wstring b = wide_name(second);
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// Windows cannot let a console event cut a write short: the write waits as
// long as the device or pipe does.
Streamed open_stream(const char* name, Handle& stream, std::string& error) {
    const HANDLE opened = CreateFileW(wide_name(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        error = "cannot open it: " + windows_error_text(GetLastError());
        return Streamed::failed;
    }
    stream = reinterpret_cast<Handle>(opened);
    return Streamed::written;
}

Streamed write_stream(Handle stream, const std::string& text, std::string& error) {
    std::string written_error;
    if (!write_all(stream, text, written_error)) {
        error = "cannot write to it: " + written_error;
        return Streamed::failed;
    }
    return Streamed::written;
}

bool close_stream(Handle stream, std::string& error) {
    if (CloseHandle(handle_of(stream)) == 0) {
        error = "cannot close it: " + windows_error_text(GetLastError());
        return false;
    }
    return true;
}

// A console has no identity to compare: only files and pipes are found.
bool standard_stream_at(const char* name, StandardStream& stream) {
    const Identity named = identity_of(name);
    for (const StandardStream standard : {StandardStream::output, StandardStream::error}) {
        BY_HANDLE_FILE_INFORMATION information{};
        const HANDLE open = GetStdHandle(standard == StandardStream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
        if (open != nullptr && open != INVALID_HANDLE_VALUE && GetFileInformationByHandle(open, &information)) {
            Identity identity;
            identity.known = true;
            identity.volume = information.dwVolumeSerialNumber;
            identity.file =
                (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
            if (same_file(named, identity)) {
                stream = standard;
                return true;
            }
        }
    }
    return false;
}

bool open_directory(Directory&, std::string&) { return true; }
void close_directory(Directory&) {}

std::string host_name() {
    wchar_t host[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD length = sizeof host / sizeof host[0];
    if (!GetComputerNameW(host, &length) || length == 0) {
        return "unknown";
    }
    return narrow_name(std::wstring(host, length));
}

long process_id() { return static_cast<long>(GetCurrentProcessId()); }

// Left alone here: a killed run's temporary file stays until its user
// removes it.
void remove_leftovers(const Directory&) {}

// Windows cannot hold a console event back. Its handler, on a thread of its
// own, only notes one while the dialogue runs; in start-up Windows ends the
// process at once, which can leave the probe behind.
void without_signals(const std::function<void()>& step) { step(); }

bool create_unnamed(const Directory&, Handle&, std::string& error) {
    error = windows_error_text(ERROR_NOT_SUPPORTED);
    return false;
}

Named name_unnamed(Handle, const Directory&, const std::string&, std::string& error) {
    error = windows_error_text(ERROR_NOT_SUPPORTED);
    return Named::failed;
}

Named create_exclusive(const Directory& directory, const std::string& name, Handle& file, std::string& error) {
    const HANDLE created =
        CreateFileW(wide_in(directory, name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                    nullptr);
    if (created != INVALID_HANDLE_VALUE) {
        file = reinterpret_cast<Handle>(created);
        return Named::done;
    }
    const DWORD code = GetLastError();
    error = windows_error_text(code);
    return code == ERROR_FILE_EXISTS ? Named::taken : Named::failed;
}

bool write_all(Handle file, const std::string& text, std::string& error) {
    std::string converted;
    converted.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n') {
            converted.push_back('\r');
        }
        converted.push_back(c);
    }
    const char* next = converted.data();
    std::size_t left = converted.size();
    while (left > 0) {
        // WriteFile takes a DWORD: a mebibyte at a time.
        const DWORD chunk = left > 1U << 20 ? 1U << 20 : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!WriteFile(handle_of(file), next, chunk, &written, nullptr)) {
            return failed_with(GetLastError(), error);
        }
        if (written == 0) {
            return failed_with(ERROR_WRITE_FAULT, error);
        }
        next += written;
        left -= written;
    }
    return true;
}

bool copy_permissions(Handle, const Directory&, std::string&) { return true; }

bool flush_to_disk(Handle file, std::string& error) {
    return FlushFileBuffers(handle_of(file)) != 0 || failed_with(GetLastError(), error);
}

bool close_file(Handle file, std::string& error) {
    return CloseHandle(handle_of(file)) != 0 || failed_with(GetLastError(), error);
}

// ReplaceFileW keeps the earlier file's attributes and access rights; with
// no earlier file, a move that replaces in one step.
bool replace(const Directory& directory, const std::string& temporary, std::string& error) {
    const std::wstring target = full_path(wide_in(directory, directory.base));
    const std::wstring replacement = full_path(wide_in(directory, temporary));
    const bool earlier = GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES;
    const bool replaced =
        earlier ? ReplaceFileW(target.c_str(), replacement.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                               nullptr) != 0
                : MoveFileExW(replacement.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
                      0;
    return replaced || failed_with(GetLastError(), error);
}

void remove_file(const Directory& directory, const std::string& name) {
    DeleteFileW(full_path(wide_in(directory, name)).c_str());
}

// Windows has no call that flushes a directory; MOVEFILE_WRITE_THROUGH asks
// the move to be on disk before it returns.
bool flush_directory(const Directory&, std::string&) { return true; }

// ReplaceFileW and MoveFileExW refuse a file marked read-only, whoever runs
// them.
Refusal replacing_is_refused(const Directory& directory) {
    const DWORD attributes = GetFileAttributesW(wide_in(directory, directory.base).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
                   (attributes & FILE_ATTRIBUTE_READONLY) != 0
               ? Refusal::read_only
               : Refusal::none;
}

}  // namespace save_steps
