#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "checks/known_answers/fingerprint.h"
#include "formats/number_text.h"

namespace {


struct Formatted {
    double value;
    const char* text;
};

TEST(FormatNumber, SixSignificantDigitsInGeneralNotation) {
    const Formatted cases[] = {
        {0.5, "0.5"},
        {0.123456789, "0.123457"},
        {0.99999971, "1"},
        {0.0001, "0.0001"},
        {0.000012345678, "1.23457e-005"},
        {0.0000123456, "1.23456e-005"},
        {1e6, "1e+006"},
        {1234567.0, "1.23457e+006"},
        {100000.0, "100000"},
        {123456.4, "123456"},
        {999999.5, "1e+006"},        // the exponent is the rounded value's
        {0.00009999995, "0.0001"},   // likewise, back into plain notation
        {0.00009999949, "9.99995e-005"},
        {-0.00004, "-4e-005"},
        {-0.25, "-0.25"},
        {0.0, "0"},
        {1.0, "1"},
        {-0.498749, "-0.498749"},
        {0.5 / 32767.0, "1.52593e-005"},
        {-0.5 / 32767.0, "-1.52593e-005"},
        {1.5e-5, "1.5e-005"},
        {1e-300, "1e-300"},
        {1.7976931348623157e308, "1.79769e+308"},
        {4.9406564584124654e-324, "4.94066e-324"},
        {12.5, "12.5"},
        {0.001, "0.001"},
    };
    for (const Formatted& c : cases) {
        EXPECT_EQ(format_number(c.value), c.text) << "value " << c.value;
    }
}

TEST(FormatNumber, NonFiniteValues) {
    EXPECT_EQ(format_number(NAN), "nan");
    EXPECT_EQ(format_number(-NAN), "nan");
    EXPECT_EQ(format_number(INFINITY), "inf");
    EXPECT_EQ(format_number(-INFINITY), "-inf");
}

TEST(FormatNumber, IgnoresTheCLocale) {
    // Made by the CI script; absent on a machine that never generated it.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "no de_DE.UTF-8 locale here (localedef -i de_DE -f UTF-8 de_DE.UTF-8)";
    }
    const std::string formatted =
        format_number(0.123456789) + " " + format_number(1234567.0) + " " + format_shortest(1234567.25);
    std::istringstream in("0.25");
    double value = 0.0;
    std::string text;
    const NumberRead result = read_number(*in.rdbuf(), value, text);
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(formatted, "0.123457 1.23457e+006 1234567.25");
    EXPECT_EQ(result, NumberRead::value);
    EXPECT_EQ(value, 0.25);
}

struct Read {
    const char* input;
    NumberRead result;
    double value;       // when result is NumberRead::value
    const char* rest;   // what the read leaves in the input
};

TEST(ReadNumber, FollowsTheGrammarAndLeavesTheStopCharacter) {
    const Read cases[] = {
        {"0.6 next", NumberRead::value, 0.6, " next"},
        {"  \t\r\n\n  -0.25\n", NumberRead::value, -0.25, "\n"},
        {"+3", NumberRead::value, 3.0, ""},
        {"5.", NumberRead::value, 5.0, ""},
        {".5x", NumberRead::value, 0.5, "x"},
        {"1e3", NumberRead::value, 1000.0, ""},
        {"1E+3,", NumberRead::value, 1000.0, ","},
        {"2.5e-1 ", NumberRead::value, 0.25, " "},
        {"0,6", NumberRead::value, 0.0, ",6"},
        {"1.2.3", NumberRead::value, 1.2, ".3"},
        {"7-1", NumberRead::value, 7.0, "-1"},
        {"0.1\r\n", NumberRead::value, 0.1, "\r\n"},
        {"1e-310", NumberRead::value, 1e-310, ""},  // subnormal, still a double
        {"0e999999", NumberRead::value, 0.0, ""},
        {"00000000000000000000000000000000000000000001.5", NumberRead::value, 1.5, ""},
        {"1.7976931348623157e308", NumberRead::value, 1.7976931348623157e308, ""},
        {"1e999", NumberRead::out_of_range, 0, ""},
        {"-1e999 ", NumberRead::out_of_range, 0, " "},
        {"1e-999", NumberRead::out_of_range, 0, ""},
        {"1.8e308", NumberRead::out_of_range, 0, ""},
        {"o 1", NumberRead::not_a_number, 0, "o 1"},
        {",6", NumberRead::not_a_number, 0, ",6"},
        {"-x", NumberRead::not_a_number, 0, "x"},
        {"+", NumberRead::not_a_number, 0, ""},
        {". 5", NumberRead::not_a_number, 0, " 5"},
        {"1e", NumberRead::not_a_number, 0, ""},
        {"1e+x", NumberRead::not_a_number, 0, "x"},
        {"inf", NumberRead::not_a_number, 0, "inf"},
        {"nan", NumberRead::not_a_number, 0, "nan"},
        {"0x10", NumberRead::value, 0.0, "x10"},
        {"\xc3\xa9", NumberRead::not_a_number, 0, "\xc3\xa9"},
        {"   \n\t ", NumberRead::end_of_input, 0, ""},
        {"", NumberRead::end_of_input, 0, ""},
    };
    for (const Read& c : cases) {
        std::istringstream in(c.input);
        double value = -99.0;
        std::string text;
        const NumberRead result = read_number(*in.rdbuf(), value, text);
        EXPECT_EQ(result, c.result) << "input '" << c.input << "'";
        if (c.result == NumberRead::value) {
            EXPECT_EQ(value, c.value) << "input '" << c.input << "'";
        } else {
            EXPECT_EQ(value, -99.0) << "input '" << c.input << "'";
        }
        std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(rest, c.rest) << "input '" << c.input << "'";
    }
}

TEST(ReadNumber, ANulByteIsNotANumber) {
    std::istringstream in(std::string("\0" "1", 2));
    double value = 0.0;
    std::string text;
    EXPECT_EQ(read_number(*in.rdbuf(), value, text), NumberRead::not_a_number);
    EXPECT_EQ(in.rdbuf()->sgetc(), 0);
}

TEST(ReadNumber, ValuesAreCorrectlyRounded) {
    // The halfway case between 1 and the next double, and just above it.
    const Read cases[] = {
        {"1.00000000000000011102230246251565404236316680908203125", NumberRead::value, 1.0, ""},
        {"1.00000000000000011102230246251565404236316680908203126", NumberRead::value, 1.0000000000000002, ""},
        {"0.1", NumberRead::value, 0x1.999999999999ap-4, ""},
    };
    for (const Read& c : cases) {
        std::istringstream in(c.input);
        double value = 0.0;
        std::string text;
        ASSERT_EQ(read_number(*in.rdbuf(), value, text), NumberRead::value);
        EXPECT_EQ(value, c.value) << c.input;
    }
}

TEST(ReadNumber, LongTextsAreRoundedAsAWhole) {
    // Past the 800 digits kept, only whether a digit is not zero counts.
    const std::string halfway = "1.00000000000000011102230246251565404236316680908203125";
    const std::string many(3000, '7');
    struct Long {
        std::string input;
        NumberRead result;
        double value;
    };
    // 0.777... to 3000 places lies within 10^-3000 of 7/9, which is nowhere
    // near a midpoint between doubles: both round to the quotient 7.0 / 9.0.
    const double long_value = 7.0 / 9.0;
    const Long cases[] = {
        {halfway + std::string(5000, '0'), NumberRead::value, 1.0},
        {halfway + std::string(5000, '0') + "1", NumberRead::value, 0x1.0000000000001p+0},
        {"-" + halfway + std::string(5000, '0') + "1e0", NumberRead::value, -0x1.0000000000001p+0},
        {"0." + std::string(5000, '0') + "1e5010", NumberRead::value, 1e9},
        {"1" + std::string(5000, '0') + "e-5000", NumberRead::value, 1.0},
        {std::string(5000, '0') + "2.5", NumberRead::value, 2.5},
        {"0." + many, NumberRead::value, long_value},
        {"1" + std::string(400, '0'), NumberRead::out_of_range, 0},
        {"0." + std::string(400, '0') + "1", NumberRead::out_of_range, 0},
        {"1e" + std::string(30, '9'), NumberRead::out_of_range, 0},
        {"1e-" + std::string(30, '9'), NumberRead::out_of_range, 0},
        {"0e" + std::string(30, '9'), NumberRead::value, 0.0},
    };
    for (const Long& c : cases) {
        std::istringstream in(c.input + " rest");
        double value = -99.0;
        std::string text;
        EXPECT_EQ(read_number(*in.rdbuf(), value, text), c.result) << c.input.substr(0, 60);
        if (c.result == NumberRead::value) {
            EXPECT_EQ(value, c.value) << c.input.substr(0, 60);
        }
        EXPECT_EQ(text, c.input.substr(0, 64));
        std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(rest, " rest");
    }
}

TEST(ReadNumber, NegativeZeroKeepsItsSign) {
    for (const char* input : {"-0", "-0.0", "-.0", "-0e5", "-000.000e-999999", "-0e999999999999999999999"}) {
        std::istringstream in(input);
        double value = 1.0;
        std::string text;
        ASSERT_EQ(read_number(*in.rdbuf(), value, text), NumberRead::value) << input;
        EXPECT_EQ(bits_of(value), bits_of(-0.0)) << input;
    }
    for (const char* input : {"0", "+0", "0.0e-5"}) {
        std::istringstream in(input);
        double value = 1.0;
        std::string text;
        ASSERT_EQ(read_number(*in.rdbuf(), value, text), NumberRead::value) << input;
        EXPECT_EQ(bits_of(value), bits_of(0.0)) << input;
    }
    EXPECT_EQ(format_number(-0.0), "-0");
}

// The decimal digits of m * factor^n, most significant first.
std::string power_times(unsigned long long m, int factor, int n) {
    std::string digits = std::to_string(m);
    for (int k = 0; k < n; ++k) {
        int carry = 0;
        for (auto d = digits.rbegin(); d != digits.rend(); ++d) {
            const int product = (*d - '0') * factor + carry;
            *d = static_cast<char>('0' + product % 10);
            carry = product / 10;
        }
        if (carry != 0) {
            digits.insert(digits.begin(), static_cast<char>('0' + carry));
        }
    }
    return digits;
}

// m * 2^-n in full: the digits of m * 5^n with the point n places from the
// right.
std::string dyadic_decimal(unsigned long long m, int n) {
    std::string digits = power_times(m, 5, n);
    const auto places = static_cast<std::size_t>(n);
    if (digits.size() <= places) {
        digits.insert(0, places - digits.size() + 1, '0');
    }
    return digits.insert(digits.size() - places, ".");
}

// m * 2^n, an integer.
std::string dyadic_integer(unsigned long long m, int n) { return power_times(m, 2, n); }

TEST(ReadNumber, AMidpointWrittenInFullRoundsToEven) {
    // Each text is the exact midpoint between two neighbouring doubles, all
    // its digits written out (up to 768 significant ones, 1075 places); the
    // tie goes to the neighbour whose last bit is 0. A 1 appended to the
    // midpoint, or its last digit lowered, decides for the neighbour above or
    // below.
    struct Midpoint {
        std::string text;
        NumberRead result;
        double even;  // the neighbour it rounds to
        double below;
        double above;
    };
    const double least_normal = 0x1p-1022;
    const Midpoint cases[] = {
        // Between the largest subnormal (odd) and the least normal (even).
        {dyadic_decimal((1ULL << 53) - 1, 1075), NumberRead::value, least_normal, 0x0.fffffffffffffp-1022,
         least_normal},
        // Between two subnormals, the lower one even.
        {dyadic_decimal((1ULL << 53) - 3, 1075), NumberRead::value, 0x0.ffffffffffffep-1022,
         0x0.ffffffffffffep-1022, 0x0.fffffffffffffp-1022},
        // Above the least normal, the upper one even.
        {dyadic_decimal((1ULL << 53) + 3, 1075), NumberRead::value, 0x1.0000000000002p-1022,
         0x1.0000000000001p-1022, 0x1.0000000000002p-1022},
        // Between the two least subnormals, and between 2^-1073 and the next.
        {dyadic_decimal(3, 1075), NumberRead::value, 0x1p-1073, 0x1p-1074, 0x1p-1073},
        {dyadic_decimal(5, 1075), NumberRead::value, 0x1p-1073, 0x1p-1073, 0x1.8p-1073},
        // Between 0 and the least subnormal: the tie goes to 0, too small.
        {dyadic_decimal(1, 1075), NumberRead::out_of_range, 0, 0, 0x1p-1074},
        // Just below 1, the lower one odd.
        {dyadic_decimal((1ULL << 54) - 1, 54), NumberRead::value, 1.0, 0x1.fffffffffffffp-1, 1.0},
        // Between the largest double (odd) and 2^1024: the tie overflows.
        {dyadic_integer((1ULL << 54) - 1, 970), NumberRead::out_of_range, 0, 0x1.fffffffffffffp+1023, 0},
        // Just below it, the lower one even.
        {dyadic_integer((1ULL << 54) - 3, 970), NumberRead::value, 0x1.ffffffffffffep+1023,
         0x1.ffffffffffffep+1023, 0x1.fffffffffffffp+1023},
    };
    for (const Midpoint& c : cases) {
        ASSERT_NE(c.text.back(), '0') << c.text;
        std::string below = c.text;
        --below.back();
        std::string above = c.text + (c.text.find('.') == std::string::npos ? ".1" : "1");
        const struct {
            const std::string& text;
            NumberRead result;
            double value;
        } reads[] = {
            {c.text, c.result, c.even},
            {below, c.below == 0 ? NumberRead::out_of_range : NumberRead::value, c.below},
            {above, c.above == 0 ? NumberRead::out_of_range : NumberRead::value, c.above},
        };
        for (const auto& r : reads) {
            std::istringstream in(r.text + ",");
            double value = -99.0;
            std::string text;
            EXPECT_EQ(read_number(*in.rdbuf(), value, text), r.result) << r.text.size() << " " << r.text;
            if (r.result == NumberRead::value) {
                EXPECT_EQ(bits_of(value), bits_of(r.value)) << std::hexfloat << r.value << " " << r.text;
            }
            EXPECT_EQ(in.rdbuf()->sgetc(), ',');
        }
    }
}

TEST(ReadNumber, TwoHundredThousandDigitsWithAMatchingExponent) {
    const std::size_t n = 200000;
    const std::string zeros(n - 1, '0');
    struct Long {
        std::string input;
        double value;
    };
    // 3.33... and 0.77... to 200,000 places lie within 10^-199999 of 10/3
    // and 7/9, nowhere near a midpoint between doubles: they round as the
    // quotients do.
    const Long cases[] = {
        {"1" + zeros + "e-199999", 1.0},
        {"-1" + zeros + ".e-199999", -1.0},
        {"0." + zeros + "25e200000", 2.5},
        {"0.0" + zeros + "5E+200000", 0.5},
        {std::string(n, '3') + "e-199999", 10.0 / 3.0},
        {"." + std::string(n, '7'), 7.0 / 9.0},
        {"-" + std::string(n, '7') + "e-200000", -7.0 / 9.0},
        {"9" + zeros + "e-200299", 9e-300},
        {"1" + zeros + "e-199691", 1e308},
    };
    for (const Long& c : cases) {
        std::istringstream in(c.input + "\n");
        double value = -99.0;
        std::string text;
        EXPECT_EQ(read_number(*in.rdbuf(), value, text), NumberRead::value) << c.input.substr(0, 20);
        EXPECT_EQ(bits_of(value), bits_of(c.value)) << c.input.substr(0, 20) << "..." << c.input.substr(c.input.size() - 12);
        EXPECT_EQ(in.rdbuf()->sgetc(), '\n');
    }
}

TEST(FormatShortest, AsAPersonWritesTheNumber) {
    // The digits are Python's repr() of each double (the shortest that read
    // back, a reference of its own), laid out plain for decimal exponents -5
    // to 14 and with a bare exponent otherwise.
    const Formatted cases[] = {
        {20.0, "20"},
        {100000.0, "100000"},
        {0.001, "0.001"},
        {0.25, "0.25"},
        {0.6, "0.6"},
        {0.3, "0.3"},
        {4.35, "4.35"},
        {-1.5, "-1.5"},
        {0.0, "0"},
        {-0.0, "-0"},
        {1.0, "1"},
        {1e-5, "0.00001"},
        {1.5e-5, "0.000015"},
        {-0.00004, "-0.00004"},
        {9.999999999999999e-6, "9.999999999999999e-6"},
        {1e-6, "1e-6"},
        {1e-7, "1e-7"},
        {123456789012345.0, "123456789012345"},
        {999999999999999.0, "999999999999999"},
        {123456789012345.67, "123456789012345.67"},
        {1e15, "1e+15"},
        {9007199254740992.0, "9.007199254740992e+15"},
        {1e23, "1e+23"},
        {0.1 + 0.2, "0.30000000000000004"},  // 17 digits
        {1.0 / 3.0, "0.3333333333333333"},
        {2.0 / 3.0, "0.6666666666666666"},
        {5.684341886080802e-14, "5.684341886080802e-14"},  // 2^-44
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {-1.7976931348623157e308, "-1.7976931348623157e+308"},
        {2.2250738585072014e-308, "2.2250738585072014e-308"},  // the least normal
        {2.225073858507201e-308, "2.225073858507201e-308"},    // the greatest subnormal
        {4.9406564584124654e-324, "5e-324"},                   // the least subnormal
        {-4.9406564584124654e-324, "-5e-324"},
        {1.5e-323, "1.5e-323"},
        {1e-300, "1e-300"},
        {1e300, "1e+300"},
        {0.5 / 32767.0, "0.000015259254737998596"},
    };
    for (const Formatted& c : cases) {
        EXPECT_EQ(format_shortest(c.value), c.text) << "value " << c.value;
    }
    EXPECT_EQ(format_shortest(NAN), "nan");
    EXPECT_EQ(format_shortest(INFINITY), "inf");
    EXPECT_EQ(format_shortest(-INFINITY), "-inf");
}

// The significant digits of a number's text and its decimal exponent.
void significant_of(const std::string& text, std::string& digits, int& exponent) {
    digits.clear();
    int point = -1;
    int exponent_part = 0;
    std::size_t k = text[0] == '-' ? 1 : 0;
    for (; k < text.size() && text[k] != 'e'; ++k) {
        if (text[k] == '.') {
            point = static_cast<int>(digits.size());
        } else {
            digits.push_back(text[k]);
        }
    }
    if (k < text.size()) {
        exponent_part = std::atoi(text.c_str() + k + 1);
    }
    const int integer_digits = point < 0 ? static_cast<int>(digits.size()) : point;
    const std::size_t lead = digits.find_first_not_of('0');
    digits = lead == std::string::npos ? "0" : digits.substr(lead);
    exponent = exponent_part + integer_digits - 1 - static_cast<int>(lead == std::string::npos ? 0 : lead);
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
}

double program_reads(const std::string& text) {
    std::istringstream in(text);
    double value = 0.0;
    std::string taken;
    EXPECT_EQ(read_number(*in.rdbuf(), value, taken), NumberRead::value) << text;
    return value;
}

// Whether the C library's strtod rounds correctly where mingw-w64's does not
// (it reads this as 3.8392238435728152e-239, the double above).
bool strtod_rounds_correctly() {
    return bits_of(std::strtod("3839223843572815e-254", nullptr)) == bits_of(3.839223843572815e-239);
}

// The reference reader: the C library's strtod, a conversion of its own,
// where it rounds correctly; otherwise the program's reader.
double c_library_reads(const std::string& text) {
    static const bool correct = strtod_rounds_correctly();
    return correct ? std::strtod(text.c_str(), nullptr) : program_reads(text);
}

TEST(FormatShortest, ReadsBackAsTheSameBitsWithTheFewestDigits) {
    // Doubles of every kind: any bits, subnormals, whole numbers, short
    // decimals, and the powers of two, where the neighbours below are closer
    // than those above. Each text reads back through the C library's strtod
    // and through read_number; and no text with one digit fewer does, none of
    // the two decimals of that length either side of the value.
    std::uint64_t state = 0x9e3779b97f4a7c15ULL;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    std::vector<double> values;
    for (int k = 0; k < 60000; ++k) {
        const std::uint64_t word = next();
        const double value = double_of_bits(word);
        if (std::isfinite(value)) {
            values.push_back(value);
        }
        values.push_back(double_of_bits(word & 0x800fffffffffffffULL));  // a subnormal
    }
    for (int k = 0; k < 5000; ++k) {
        values.push_back(static_cast<double>(next() % 2000000000000000ULL) / 1000.0);
        values.push_back(static_cast<double>(next() % 100000) / 100000.0);
        values.push_back(static_cast<double>(next() >> 11));
    }
    for (int n = -1074; n <= 1023; ++n) {
        values.push_back(std::ldexp(1.0, n));
    }
    if (!strtod_rounds_correctly()) {
        std::printf("note: this C library's strtod does not round correctly; the program's reader stands in\n");
    }
    for (const double value : values) {
        const std::string text = format_shortest(value);
        ASSERT_EQ(bits_of(c_library_reads(text)), bits_of(value)) << text;
        std::istringstream in(text);
        double back = 0.0;
        std::string taken;
        ASSERT_EQ(read_number(*in.rdbuf(), back, taken), NumberRead::value) << text;
        ASSERT_EQ(bits_of(back), bits_of(value)) << text;
        ASSERT_EQ(in.rdbuf()->sgetc(), EOF) << text;

        std::string digits;
        int exponent = 0;
        significant_of(text, digits, exponent);
        const bool plain = text.find('e') == std::string::npos;
        ASSERT_EQ(plain, value == 0.0 || (exponent >= -5 && exponent <= 14)) << text;
        if (digits.size() == 1) {
            continue;
        }
        // The value rounded to one digit fewer by the C library, and its
        // neighbours at that length, as an integer times a power of ten.
        char rounded[64];
        std::snprintf(rounded, sizeof rounded, "%.*e", static_cast<int>(digits.size()) - 2, std::fabs(value));
        std::string fewer;
        int fewer_exponent = 0;
        significant_of(rounded, fewer, fewer_exponent);
        fewer.resize(digits.size() - 1, '0');
        const long long middle = std::stoll(fewer);
        for (const long long m : {middle - 1, middle, middle + 1}) {
            const std::string candidate = std::string(value < 0 ? "-" : "") + std::to_string(m) + "e" +
                                          std::to_string(fewer_exponent - static_cast<int>(fewer.size()) + 1);
            ASSERT_NE(bits_of(c_library_reads(candidate)), bits_of(value)) << text << " but also " << candidate;
        }
    }
}

struct Shown {
    std::string name;
    std::string shown;
};

TEST(DisplayName, EveryKindOfByte) {
    const Shown cases[] = {
        {"result.txt", "result.txt"},
        {"C:\\Users\\me\\x.txt", "C:\\Users\\me\\x.txt"},  // backslashes that read as no escape
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"a\"b", "a\"b"},
        {"nbsp\xc2\xa0", "nbsp\xc2\xa0"},                // U+00A0, past the C1 controls
        {"d7ff\xed\x9f\xbf", "d7ff\xed\x9f\xbf"},        // the last code point before the surrogates
        {"max\xf4\x8f\xbf\xbf", "max\xf4\x8f\xbf\xbf"},  // U+10FFFF
        {std::string("nul\0", 4), "nul\\x00"},
        {"tab\t", "tab\\x09"},
        {"line\n", "line\\x0a"},
        {"esc\x1b[2J", "esc\\x1b[2J"},
        {"del\x7f", "del\\x7f"},
        {"c1\xc2\x80", "c1\\xc2\\x80"},
        {"c1\xc2\x85", "c1\\xc2\\x85"},
        {"c1\xc2\x9f", "c1\\xc2\\x9f"},
        {"overlong\xc0\xaf", "overlong\\xc0\\xaf"},
        {"overlong\xc1\xbf", "overlong\\xc1\\xbf"},
        {"overlong\xe0\x80\xaf", "overlong\\xe0\\x80\\xaf"},
        {"overlong\xf0\x80\x80\xaf", "overlong\\xf0\\x80\\x80\\xaf"},
        {"surrogate\xed\xa0\x80", "surrogate\\xed\\xa0\\x80"},
        {"surrogate\xed\xbf\xbf", "surrogate\\xed\\xbf\\xbf"},
        {"beyond\xf4\x90\x80\x80", "beyond\\xf4\\x90\\x80\\x80"},
        {"beyond\xf5\x80\x80\x80", "beyond\\xf5\\x80\\x80\\x80"},
        {"lone\x80", "lone\\x80"},
        {"bytes\xfe\xff", "bytes\\xfe\\xff"},
        {"cut\xc3", "cut\\xc3"},
        {"cut\xe2\x82", "cut\\xe2\\x82"},
        {"cut\xf0\x9f\x98", "cut\\xf0\\x9f\\x98"},
        {"cut\xe2\x82x", "cut\\xe2\\x82x"},  // cut short before an ASCII letter
        // A backslash that itself reads as an escape is shown as one.
        {"a\\x41", "a\\x5cx41"},
        {"a\\xaF", "a\\x5cxaF"},
        {"a\\\\x41", "a\\\\x5cx41"},
        {"a\\x4", "a\\x4"},
        {"a\\xg1", "a\\xg1"},
        {"a\\X41", "a\\X41"},
        {"a\\", "a\\"},
        {"a\\\x07", "a\\\\x07"},
    };
    for (const Shown& c : cases) {
        EXPECT_EQ(display_name(c.name), c.shown) << c.shown;
    }
    EXPECT_EQ(quote_name("a\"b\\x22.txt"), "\"a\\x22b\\x5cx22.txt\"");
    EXPECT_EQ(quote_name("plain name.txt"), "\"plain name.txt\"");
}

// Each \xHH of a name as shown back to its byte, every other character as
// it stands.
std::string unescaped(const std::string& shown) {
    std::string name;
    for (std::size_t k = 0; k < shown.size(); ++k) {
        if (shown.compare(k, 2, "\\x") == 0 && k + 3 < shown.size() && std::isxdigit(static_cast<unsigned char>(shown[k + 2])) != 0 &&
            std::isxdigit(static_cast<unsigned char>(shown[k + 3])) != 0) {
            name.push_back(static_cast<char>(std::stoi(shown.substr(k + 2, 2), nullptr, 16)));
            k += 3;
        } else {
            name.push_back(shown[k]);
        }
    }
    return name;
}

TEST(DisplayName, EveryNameCanBeToldFromTheMessage) {
    // Names of the bytes that make trouble, put together at random: each is
    // shown so that undoing the escapes gives it back, the quoted form holds
    // no quote but its two, and nothing shown is a control character.
    const char alphabet[] = "\\x41aF\"\x07\x7f\xc2\x85\xa0\xe2\x82\xac\xed\xa0\x80\xf4\x90\x8f\xbf\xc0\xff ";
    std::uint64_t state = 88172645463325252ULL;
    for (int k = 0; k < 20000; ++k) {
        std::string name;
        for (int length = static_cast<int>(state % 9); length > 0; --length) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            name.push_back(alphabet[state % (sizeof alphabet - 1)]);
        }
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const std::string shown = display_name(name);
        ASSERT_EQ(unescaped(shown), name) << shown;
        const std::string quoted = quote_name(name);
        ASSERT_EQ(unescaped(quoted.substr(1, quoted.size() - 2)), name) << quoted;
        ASSERT_EQ(quoted.find('"', 1), quoted.size() - 1) << quoted;
        for (std::size_t at = 0; at < shown.size(); ++at) {
            const auto byte = static_cast<unsigned char>(shown[at]);
            ASSERT_TRUE(byte >= 0x20 && byte != 0x7f) << shown;
            ASSERT_FALSE(byte == 0xc2 && at + 1 < shown.size() && static_cast<unsigned char>(shown[at + 1]) < 0xa0)
                << shown;
        }
    }
}

TEST(ReadAnswer, TakesOneCharacterAfterWhitespace) {
    std::istringstream in("  \r\n\t11 no\n");
    char answer = 0;
    ASSERT_TRUE(read_answer(*in.rdbuf(), answer));
    EXPECT_EQ(answer, '1');
    ASSERT_TRUE(read_answer(*in.rdbuf(), answer));
    EXPECT_EQ(answer, '1');
    ASSERT_TRUE(read_answer(*in.rdbuf(), answer));
    EXPECT_EQ(answer, 'n');
    ASSERT_TRUE(read_answer(*in.rdbuf(), answer));
    EXPECT_EQ(answer, 'o');
    EXPECT_FALSE(read_answer(*in.rdbuf(), answer));
    EXPECT_EQ(answer, 'o');
}

}  // namespace
