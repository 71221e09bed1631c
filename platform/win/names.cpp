/*
 * Reads the command line and opens files through the wide-character calls of Windows, converting
 * to and from narrow strings.
 */
#include "platform/names.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/win/wide_names.h"

std::vector<std::string> program_arguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* const words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (words == nullptr) {
        // Not expected; the C library's reading of the same line is next best.
        return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
    }
    std::vector<std::string> arguments;
    for (int k = 1; k < count; ++k) {
        arguments.push_back(narrow_name(words[k]));
    }
    // The words share one block, so a single call frees them, once all are converted.
    LocalFree(words);
    return arguments;
}

// Binary mode: CRLF and Ctrl-Z reach the reader unchanged.
std::FILE* open_for_reading(const std::string& name) { return _wfopen(wide_name(name).c_str(), L"rb"); }
