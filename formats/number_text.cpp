#include "formats/number_text.h"

#include <charconv>
#include <cmath>
#include <string>

#include "platform/decimal.h"

namespace {

constexpr int END = std::char_traits<char>::eof();

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// How much of a value's text is kept to quote it in a message.
constexpr std::size_t TEXT_KEPT = 64;
// Significant digits kept. A double's rounding boundaries (the midpoints
// between neighbours) have at most 768, so the digits kept and whether any
// later one is not zero decide the rounding as the whole text would.
constexpr std::size_t DIGITS_KEPT = 800;
// Beyond this an exponent is out of range whatever the digits: the value
// is 0, or too large or too small for a double.
constexpr long long EXPONENT_CAP = 1000000000LL;

// A decimal value as read: sign * digits * 10^exponent, with `dropped`
// standing for nonzero digits beyond the ones kept.
struct NumberDigits {
    bool negative = false;
    std::string digits;  // no leading zeros
    bool dropped = false;
    long long exponent = 0;
};

void keep(std::string& text, char c) {
    if (text.size() < TEXT_KEPT) {
        text.push_back(c);
    }
}

long long capped(long long value) {
    return value > EXPONENT_CAP ? EXPONENT_CAP : value < -EXPONENT_CAP ? -EXPONENT_CAP : value;
}

// Takes the run of digits at the head of the input into `number`, those
// after the point with `fraction`; returns how many there were.
long long take_digits(std::streambuf& in, std::string& text, NumberDigits& number, bool fraction) {
    long long count = 0;
    for (int c = in.sgetc(); is_digit(c); c = in.snextc()) {
        keep(text, static_cast<char>(c));
        count = count < EXPONENT_CAP ? count + 1 : count;
        if (number.digits.empty() && c == '0') {
            number.exponent -= fraction ? 1 : 0;
        } else if (number.digits.size() < DIGITS_KEPT) {
            number.digits.push_back(static_cast<char>(c));
            number.exponent -= fraction ? 1 : 0;
        } else {
            number.dropped = number.dropped || c != '0';
            number.exponent += fraction ? 0 : 1;
        }
        number.exponent = capped(number.exponent);
    }
    return count;
}

// Takes the digits of an exponent; returns how many there were, at most 1.
int take_exponent(std::streambuf& in, std::string& text, long long& exponent) {
    int count = 0;
    for (int c = in.sgetc(); is_digit(c); c = in.snextc()) {
        keep(text, static_cast<char>(c));
        count = 1;
        exponent = capped(exponent * 10 + (c - '0'));
    }
    return count;
}

void take_sign(std::streambuf& in, std::string& text, bool& negative) {
    const int c = in.sgetc();
    if (c == '+' || c == '-') {
        keep(text, static_cast<char>(c));
        negative = c == '-';
        in.sbumpc();
    }
}

// The double nearest to the number, or out_of_range.
NumberRead convert(const NumberDigits& number, double& value) {
    if (number.digits.empty()) {
        value = number.negative ? -0.0 : 0.0;
        return NumberRead::value;
    }
    // [-]DIGITS[1]e(exponent): a dropped tail stands as one more digit 1.
    std::string canonical = number.negative ? "-" : "";
    canonical += number.digits;
    long long exponent = number.exponent;
    if (number.dropped) {
        canonical += '1';
        --exponent;
    }
    canonical += 'e';
    canonical += std::to_string(exponent);
    switch (nearest_double(canonical, value)) {
    case Decimal::value:
        return NumberRead::value;
    case Decimal::out_of_range:
        return NumberRead::out_of_range;
    case Decimal::malformed:
        break;
    }
    return NumberRead::not_a_number;
}

// Skips whitespace; returns the first other character without taking it.
int skip_blanks(std::streambuf& in) {
    int c = in.sgetc();
    while (is_whitespace(c)) {
        c = in.snextc();
    }
    return c;
}

// integer, then the fraction without its trailing zeros, with a point
// only if a digit follows it.
void append_decimal(std::string& result, const std::string& integer, std::string fraction) {
    while (!fraction.empty() && fraction.back() == '0') {
        fraction.pop_back();
    }
    result += integer;
    if (!fraction.empty()) {
        result += '.';
        result += fraction;
    }
}

}  // namespace

bool is_whitespace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string quote_text(const std::string& text, bool cut) {
    static const char HEX[] = "0123456789abcdef";
    std::string quoted = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && byte != '"' && byte != '\\') {
            quoted.push_back(c);
        } else {
            quoted += "\\x";
            quoted.push_back(HEX[byte >> 4]);
            quoted.push_back(HEX[byte & 15]);
        }
    }
    quoted += cut ? "...\"" : "\"";
    return quoted;
}

namespace {

// The length of the UTF-8 sequence at `at` that encodes a character other
// than a control character, or 0.
std::size_t printable_utf8(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(at);
    if (lead >= 0x20 && lead < 0x7f) {
        return 1;
    }
    // The sequence's length, the smallest code point of that length (a
    // longer sequence for a smaller one is not UTF-8), and the lead's bits.
    std::size_t length = 0;
    unsigned least = 0;
    unsigned code = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        least = 0x80;
        code = lead & 0x1fU;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        least = 0x800;
        code = lead & 0x0fU;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        least = 0x10000;
        code = lead & 0x07U;
    } else {
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(at + k) & 0xc0U) != 0x80U) {
            return 0;
        }
        code = code << 6 | (byte(at + k) & 0x3fU);
    }
    const bool surrogate = code >= 0xd800 && code <= 0xdfff;
    const bool c1_control = code >= 0x80 && code <= 0x9f;
    return code < least || code > 0x10ffff || surrogate || c1_control ? 0 : length;
}

}  // namespace

std::string format_number(double value) { return format_number(value, 6); }

std::string unreadable_value(std::streambuf& in, std::string text, NumberRead result, bool (*ends_value)(int)) {
    bool cut = text.size() > QUOTE_LIMIT;
    text.resize(cut ? QUOTE_LIMIT : text.size());
    for (int c = in.sgetc(); !ends_value(c) && !cut; c = in.snextc()) {
        cut = text.size() == QUOTE_LIMIT;
        if (!cut) {
            text.push_back(static_cast<char>(c));
        }
    }
    return quote_text(text, cut) +
           (result == NumberRead::out_of_range ? " is too large or too small for a double" : " is not a number");
}

namespace {

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Whether the backslash at `at` begins text that reads as an escape, \xHH:
// only such a backslash is itself escaped, so that every \xHH shown stands
// for one byte and an ordinary name (C:\Users\me) is shown as it is.
bool reads_as_escape(const std::string& name, std::size_t at) {
    return name[at] == '\\' && at + 3 < name.size() && name[at + 1] == 'x' && is_hex_digit(name[at + 2]) &&
           is_hex_digit(name[at + 3]);
}

// display_name, with a double quote escaped too when `quoted`.
std::string shown_name(const std::string& name, bool quoted) {
    static const char HEX[] = "0123456789abcdef";
    std::string shown;
    for (std::size_t at = 0; at < name.size();) {
        const bool plain = !reads_as_escape(name, at) && !(quoted && name[at] == '"');
        const std::size_t length = plain ? printable_utf8(name, at) : 0;
        if (length > 0) {
            shown.append(name, at, length);
            at += length;
        } else {
            const auto byte = static_cast<unsigned char>(name[at++]);
            shown += "\\x";
            shown.push_back(HEX[byte >> 4]);
            shown.push_back(HEX[byte & 15]);
        }
    }
    return shown;
}

}  // namespace

std::string display_name(const std::string& name) { return shown_name(name, false); }

std::string counted(long long count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string quote_name(const std::string& name) { return "\"" + shown_name(name, true) + "\""; }

std::string format_number(double value, int digits) {
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    // The value rounded to `digits` significant digits, as [-]d.ddddde[+-]x,
    // rearranged in place: the report writes some of these for every
    // training run, so no text is made but the one returned.
    char scientific[40];
    const char* const end =
        std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific, digits - 1).ptr;
    const char* at = scientific;
    char result[48];  // the sign, 17 digits, a point, up to 4 zeros after it, or an exponent of 5
    char* out = result;
    if (*at == '-') {
        *out++ = *at++;
    }
    char significant[17];
    int count = 0;  // the significant digits, without the point
    for (; *at != 'e'; ++at) {
        if (*at != '.') {
            significant[count++] = *at;
        }
    }
    const bool below_one = at[1] == '-';
    int magnitude = 0;
    for (const char* e = at + 2; e != end; ++e) {
        magnitude = magnitude * 10 + (*e - '0');
    }
    const int exponent = below_one ? -magnitude : magnitude;
    // Trailing zeros go, and the point with them where no digit follows it.
    const auto decimals = [&](int point) {
        int last = count;
        while (last > point && significant[last - 1] == '0') {
            --last;
        }
        for (int k = 0; k < last; ++k) {
            if (k == point) {
                *out++ = '.';
            }
            *out++ = significant[k];
        }
    };
    if (exponent < -4 || exponent >= digits) {
        decimals(1);
        *out++ = 'e';
        *out++ = below_one ? '-' : '+';
        *out++ = static_cast<char>('0' + magnitude / 100);
        *out++ = static_cast<char>('0' + magnitude / 10 % 10);
        *out++ = static_cast<char>('0' + magnitude % 10);
    } else if (exponent >= 0) {
        // Plain notation: digits - 1 - exponent digits after the point.
        decimals(exponent + 1);
    } else {
        *out++ = '0';
        // "0." and -exponent - 1 zeros before the significant digits, as
        // one run of digits whose point comes first.
        int last = count;
        while (last > 0 && significant[last - 1] == '0') {
            --last;
        }
        if (last > 0) {
            *out++ = '.';
            for (int k = 1; k < -exponent; ++k) {
                *out++ = '0';
            }
            for (int k = 0; k < last; ++k) {
                *out++ = significant[k];
            }
        }
    }
    return std::string(result, out);
}

std::string format_shortest(double value) {
    if (!std::isfinite(value)) {
        return format_number(value);
    }
    // The shortest digits that read back as the value, as [-]d[.ddd]e[+-]x:
    // std::to_chars picks them, and of equally short ones the nearest, the
    // same on every system.
    char scientific[40];
    const auto written = std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific);
    const std::string shortest(scientific, written.ptr);
    const std::size_t e = shortest.find('e');
    std::size_t at = 0;
    std::string result;
    if (shortest[0] == '-') {
        result.push_back('-');
        at = 1;
    }
    std::string significant;
    for (std::size_t k = at; k < e; ++k) {
        if (shortest[k] != '.') {
            significant.push_back(shortest[k]);
        }
    }
    const int exponent = std::stoi(shortest.substr(e + 1));
    if (exponent < SHORTEST_PLAIN_LOWEST || exponent > SHORTEST_PLAIN_HIGHEST) {
        append_decimal(result, significant.substr(0, 1), significant.substr(1));
        result += exponent < 0 ? "e-" : "e+";
        result += std::to_string(exponent < 0 ? -exponent : exponent);
    } else if (exponent >= 0) {
        const auto point = static_cast<std::size_t>(exponent) + 1;
        if (significant.size() < point) {
            significant.append(point - significant.size(), '0');
        }
        append_decimal(result, significant.substr(0, point), significant.substr(point));
    } else {
        append_decimal(result, "0", std::string(static_cast<std::size_t>(-exponent - 1), '0') + significant);
    }
    return result;
}

NumberRead read_number(std::streambuf& in, double& value, std::string& text) {
    text.clear();
    if (skip_blanks(in) == END) {
        return NumberRead::end_of_input;
    }
    NumberDigits number;
    take_sign(in, text, number.negative);
    long long mantissa_digits = take_digits(in, text, number, false);
    if (in.sgetc() == '.') {
        keep(text, '.');
        in.sbumpc();
        mantissa_digits += take_digits(in, text, number, true);
    }
    if (mantissa_digits == 0) {
        return NumberRead::not_a_number;
    }
    const int c = in.sgetc();
    if (c == 'e' || c == 'E') {
        keep(text, static_cast<char>(c));
        in.sbumpc();
        bool negative = false;
        take_sign(in, text, negative);
        long long exponent = 0;
        if (take_exponent(in, text, exponent) == 0) {
            return NumberRead::not_a_number;
        }
        number.exponent = capped(number.exponent + (negative ? -exponent : exponent));
    }
    return convert(number, value);
}

bool read_answer(std::streambuf& in, char& answer) {
    const int c = skip_blanks(in);
    if (c == END) {
        return false;
    }
    answer = static_cast<char>(in.sbumpc());
    return true;
}
