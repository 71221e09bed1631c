/*
 * Asks Windows for an error code's message and trims its end, so that it fits inside a longer
 * line.
 */
#include "platform/win/error_text.h"

#include <windows.h>

std::string windows_error_text(unsigned long error) {
    char text[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                        text, sizeof text, nullptr);
    // If the call fails, length is 0, the message stays empty and the number is returned instead.
    std::string message(text, length);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.')) {
        message.pop_back();
    }
    return message.empty() ? "error " + std::to_string(error) : message;
}
