/*
 * Converts names in two calls each way: the first only measures the result, the second fills a
 * string of that length.
 */
#include "platform/win/wide_names.h"

#include <windows.h>

std::wstring wide_name(const std::string& name) {
    // The Windows call fails on a length of 0, so an empty name returns early.
    if (name.empty()) {
        return std::wstring();
    }
    const int size = static_cast<int>(name.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, name.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, name.data(), size, &wide[0], length);
    return wide;
}

std::string narrow_name(const std::wstring& name) {
    if (name.empty()) {
        return std::string();
    }
    const int size = static_cast<int>(name.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, name.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, name.data(), size, &narrow[0], length, nullptr, nullptr);
    return narrow;
}
