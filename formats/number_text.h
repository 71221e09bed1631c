// How the program writes and reads numbers on the console and in the weight
// file. Neither depends on the locale.
#pragma once

#include <cstddef>
#include <streambuf>
#include <string>

// Six significant digits in general notation: plain decimals for decimal
// exponents -4 to 5 of the rounded value, otherwise exponent notation with a
// sign and three exponent digits (1.23457e-005); trailing zeros and a bare
// point are dropped. NaN is "nan", infinities "inf" and "-inf".
std::string format_number(double value);

// Significant digits that give back every double when read: the exact form
// of the weight file.
constexpr int EXACT_DIGITS = 17;

// The same general notation with `digits` significant digits (1 to 17):
// plain decimals for decimal exponents -4 to digits - 1, otherwise exponent
// notation with three exponent digits.
std::string format_number(double value, int digits);

// The decimal exponents of the values that format_shortest writes without
// an exponent: from 0.00001 up to 999999999999999, the numbers people write
// out in full.
constexpr int SHORTEST_PLAIN_LOWEST = -5;
constexpr int SHORTEST_PLAIN_HIGHEST = 14;

// The fewest significant digits that read back as the same double (0.6
// rather than 0.59999999999999998), as a person writes them: 20, 100000,
// 0.001, 0.25, -0; plain decimals for decimal exponents
// SHORTEST_PLAIN_LOWEST to SHORTEST_PLAIN_HIGHEST, otherwise d.ddde-x or
// d.ddde+x with the exponent's digits alone (1e-6, 1.5e+300). NaN is "nan",
// infinities "inf" and "-inf".
std::string format_shortest(double value);

// What a message about a value adds when a comma may have been meant as a
// decimal separator.
constexpr const char* DECIMAL_POINT_REMINDER = "the decimal separator is a point";

enum class NumberRead { value, not_a_number, out_of_range, end_of_input };

// Skips whitespace, then reads [+-] digits [. digits] [(e|E) [+-] digits],
// with at least one digit before the exponent. Stops at the first character
// that cannot continue the number and leaves it in the input. The value is
// the whole text correctly rounded, read in memory that does not grow with
// its length. `text` gets the first 64 characters taken. A value too large
// or too small in magnitude for a double is out_of_range; end_of_input means
// the input ended before any character other than whitespace.
NumberRead read_number(std::streambuf& in, double& value, std::string& text);

// Skips whitespace and takes one character. False at the end of the input.
bool read_answer(std::streambuf& in, char& answer);

// The whitespace that reads skip: blank, tab, line feed, vertical tab, form
// feed and carriage return, the C locale's set whatever the locale.
bool is_whitespace(int c);

// How much of an unreadable value a message quotes.
constexpr std::size_t QUOTE_LIMIT = 40;

// What a message says of a value in a file that read_number could not read,
// `text` being what it took and `result` what it returned: the value quoted
// as far as the first character for which `ends_value` holds (taken from
// `in`), then why it is refused: "\"abc\" is not a number".
std::string unreadable_value(std::streambuf& in, std::string text, NumberRead result, bool (*ends_value)(int));

// Text for a message, in double quotes, with bytes that do not print (and
// the quote and backslash) shown as \xHH; `cut` adds "..." to show that
// more followed.
std::string quote_text(const std::string& text, bool cut);

// A name as the person typed it, for a message: valid UTF-8, backslashes
// and quotes shown as they are; only control characters (C0, DEL and C1),
// bytes that are not UTF-8 (overlong forms, surrogates, code points beyond
// U+10FFFF, a sequence cut short), and a backslash that itself begins \xHH
// shown as \xHH, so that every \xHH shown stands for one byte of the name.
std::string display_name(const std::string& name);

// A count and its noun, one or many: "1 input", "2 inputs".
std::string counted(long long count, const char* one, const char* many);

// display_name in double quotes, with a double quote in the name shown as
// \x22, so that the closing quote is the name's end.
std::string quote_name(const std::string& name);
