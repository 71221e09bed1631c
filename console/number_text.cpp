/*
 * Writes doubles as short text and reads numbers and one-character answers from a stream buffer.
 * Both directions go through to_chars and from_chars, so no locale can change the decimal point.
 * The reader looks at a character before taking it, and what ends a number stays in the buffer for
 * the next call. Its helpers share the buffer's position and the growing text, so the order of
 * their calls is the grammar: blanks, sign, digits, point, digits, exponent.
 */
#include "console/number_text.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace {

constexpr int END = std::char_traits<char>::eof();

// END is no digit and no blank either, which is what stops the loops over both at the end of the
// input.
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Appends the run of digits at the head of the input; returns how many.
int take_digits(std::streambuf& in, std::string& text) {
    int count = 0;
    for (int c = in.sgetc(); is_digit(c); c = in.snextc()) {
        text.push_back(static_cast<char>(c));
        ++count;
    }
    return count;
}

// Takes one sign at most: of "--5" the second minus stays, and read_number then finds no digits.
void take_sign(std::streambuf& in, std::string& text) {
    const int c = in.sgetc();
    if (c == '+' || c == '-') {
        text.push_back(static_cast<char>(c));
        in.sbumpc();
    }
}

// Skips whitespace; returns the first other character without taking it.
int skip_blanks(std::streambuf& in) {
    int c = in.sgetc();
    while (is_blank(c)) {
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

bool is_blank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string format_number(double value) {
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    // The value rounded to six significant digits, as d.ddddde[+-]x.
    char scientific[32];
    // The longest result, such as -1.23457e-300, has 13 characters, so the buffer cannot run out
    // and the error code needs no look.
    const auto written =
        std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific, 5);
    const std::string rounded(scientific, written.ptr);

    std::string result;
    std::size_t at = 0;
    if (rounded[0] == '-') {
        result.push_back('-');
        at = 1;
    }
    std::string digits;  // the six significant digits
    digits.push_back(rounded[at]);
    // Skips the point, which stands right after the first digit.
    digits.append(rounded, at + 2, 5);
    // Taken from the rounded text and not from the value: 999999.7 rounds to 1.00000e+06, so its
    // exponent is 6 and it is written 1e+006.
    const int exponent = std::stoi(rounded.substr(rounded.find('e') + 1));

    // The exponent always gets three digits here: 1234567 becomes 1.23457e+006.
    if (exponent < -4 || exponent >= 6) {
        append_decimal(result, digits.substr(0, 1), digits.substr(1));
        const int magnitude = exponent < 0 ? -exponent : exponent;
        result += exponent < 0 ? "e-" : "e+";
        result.push_back(static_cast<char>('0' + magnitude / 100));
        result.push_back(static_cast<char>('0' + magnitude / 10 % 10));
        result.push_back(static_cast<char>('0' + magnitude % 10));
    } else if (exponent >= 0) {
        // Plain notation: 5 - exponent digits after the point.
        const auto point = static_cast<std::size_t>(exponent) + 1;
        // For 150 the digits are 150000 and the exponent 2: "150" goes before the point, and the
        // "000" after it is dropped together with the point.
        append_decimal(result, digits.substr(0, point), digits.substr(point));
    } else {
        // For 0.00123457 the exponent is -3, so 3 - 1 = 2 zeros go before the six digits.
        append_decimal(result, "0", std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits);
    }
    return result;
}

// Sets value only when it returns NumberRead::value. The characters taken are in text even after a
// failure, and they are gone from the buffer.
NumberRead read_number(std::streambuf& in, double& value, std::string& text) {
    text.clear();
    if (skip_blanks(in) == END) {
        return NumberRead::end_of_input;
    }
    take_sign(in, text);
    int mantissa_digits = take_digits(in, text);
    if (in.sgetc() == '.') {
        text.push_back('.');
        in.sbumpc();
        mantissa_digits += take_digits(in, text);
    }
    // Digits on both sides of the point count together: "5." and ".5" pass, "." alone does not.
    if (mantissa_digits == 0) {
        return NumberRead::not_a_number;
    }
    const int c = in.sgetc();
    if (c == 'e' || c == 'E') {
        text.push_back(static_cast<char>(c));
        in.sbumpc();
        take_sign(in, text);
        if (take_digits(in, text) == 0) {
            return NumberRead::not_a_number;
        }
    }
    // from_chars takes no leading plus sign.
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (*first == '+') {
        ++first;
    }
    double parsed = 0.0;
    const auto converted = std::from_chars(first, last, parsed, std::chars_format::general);
    // 1e999 ends here: well formed, but too large for a double.
    if (converted.ec == std::errc::result_out_of_range) {
        return NumberRead::out_of_range;
    }
    if (converted.ec != std::errc() || converted.ptr != last) {
        return NumberRead::not_a_number;
    }
    value = parsed;
    return NumberRead::value;
}

// Takes a single character, so of "10" the 0 is left for the next read. At the end of the input
// answer is unchanged.
bool read_answer(std::streambuf& in, char& answer) {
    const int c = skip_blanks(in);
    if (c == END) {
        return false;
    }
    answer = static_cast<char>(in.sbumpc());
    return true;
}
