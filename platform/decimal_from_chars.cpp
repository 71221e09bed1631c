/*
 * Converts with std::from_chars, which ignores the locale, and sets `value` only on success.
 */
#include "platform/decimal.h"

#include <charconv>
#include <system_error>

Decimal nearest_double(const std::string& text, double& value) {
    double parsed = 0.0;
    const char* const last = text.data() + text.size();
    const auto converted = std::from_chars(text.data(), last, parsed, std::chars_format::general);
    if (converted.ec == std::errc::result_out_of_range) {
        return Decimal::out_of_range;
    }
    // Parsing stops at the first character that does not fit, so a leftover tail is malformed too.
    if (converted.ec != std::errc() || converted.ptr != last) {
        return Decimal::malformed;
    }
    value = parsed;
    return Decimal::value;
}
