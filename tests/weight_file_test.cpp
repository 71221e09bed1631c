#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/program.h"
#include "formats/number_text.h"
#include "formats/weight_file.h"
#include "network/bits.h"
#include "platform/save.h"
#include "network/net.h"
#include "saving.h"
#include "support.h"

namespace {

// Cuts at each line feed and drops it, so a final line feed adds no empty line, while an empty
// line in the middle is kept: "a\n\nb\n" gives "a", "" and "b". A carriage return stays on its
// line.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));  // an unterminated line
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}


TEST(WeightFile, TwentyNineCommaTerminatedLines) {
    const std::string text = seed_one_file();
    // split_lines gives the same result with or without a last line feed, so the ending has to be
    // checked on the whole text.
    ASSERT_EQ(text.back(), '\n');
    const std::vector<std::string> lines = split_lines(text);
    // An assertion rather than an expectation, since lines[0] and lines[28] below would be out of
    // range in a shorter file.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(WEIGHT_FILE_LINES));
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const auto values = static_cast<std::size_t>(values_on_line(static_cast<int>(k) + 1));
        const std::string& line = lines[k];
        // Each value carries its own comma, the last one included, so commas count values. The
        // count alone would let empty fields pass; the checks for a leading comma and for ",,"
        // rule those out.
        EXPECT_EQ(static_cast<std::size_t>(std::count(line.begin(), line.end(), ',')), values) << "line " << k + 1;
        EXPECT_EQ(line.back(), ',') << "line " << k + 1;
        EXPECT_EQ(line.find(",,"), std::string::npos) << "line " << k + 1;
        EXPECT_EQ(line.find_first_of(" \r\t"), std::string::npos) << "line " << k + 1;
        EXPECT_NE(line[0], ',') << "line " << k + 1;
    }
    // Six significant digits with trailing zeros dropped, which is why -0.020127 shows only five.
    EXPECT_EQ(lines[0],
              "-0.498749,0.0635853,-0.306696,0.308741,0.0850093,-0.020127,-0.149709,0.395962,0.32284,0.246605,");
    EXPECT_EQ(lines[28], "-0.0633106,-0.267571,");
}

TEST(WeightFile, RowsInStorageOrderWithBiasesLast) {
    DefaultNet n;
    seed_random(1U);
    n.init_weights();
    // Mark the first value of each bias row and of a few plain rows.
    n.weights1[6][0] = 0.5;
    n.weights2[10][0] = -0.00004;
    n.weights3[10][0] = 0.5 / 32767.0;
    n.weights3[10][1] = -0.5 / 32767.0;
    n.weights1[1][9] = 1e6;
    n.weights2[0][0] = -0.25;
    n.weights3[9][1] = 0.0;
    std::ostringstream file;
    write_fixed_weight_file(file, n.net);
    const std::vector<std::string> lines = split_lines(file.str());
    ASSERT_EQ(lines.size(), 29U);
    EXPECT_EQ(lines[6].substr(0, 4), "0.5,");
    EXPECT_EQ(lines[17].substr(0, 8), "-4e-005,");
    EXPECT_EQ(lines[28], "1.52593e-005,-1.52593e-005,");
    EXPECT_EQ(lines[1].substr(lines[1].size() - 8), ",1e+006,");
    EXPECT_EQ(lines[7].substr(0, 6), "-0.25,");
    EXPECT_EQ(lines[27].substr(lines[27].size() - 3), ",0,");
    // Every other value is the plain starting weight, in storage order.
    std::string row2;
    for (const double w : n.weights2[4]) {
        row2 += format_number(w) + ",";
    }
    EXPECT_EQ(lines[11], row2);
}

TEST(WeightFile, TheStreamLocaleChangesNothing) {
    const std::string plain = seed_one_file();
    std::ostringstream file;
    file.imbue(std::locale(std::locale::classic(), new CommaPunctuation));
    Network net = make_network(Shape{});
    seed_random(1U);
    init_weights(net);
    write_fixed_weight_file(file, net);
    EXPECT_EQ(file.str(), plain);
}


// A net of the shape `text`, every weight 0.
Network net_of(const std::string& text) {
    Shape shape;
    std::string problem;
    // ASSERT_TRUE returns without a value and so cannot be used in a function that returns a
    // Network. A shape that fails to parse marks the test failed here, and the helper still goes
    // on to build a net.
    EXPECT_TRUE(parse_shape(text, shape, problem)) << text << ": " << problem;
    return make_network(shape);
}

// `text` with every line feed a CRLF.
std::string with_crlf(const std::string& text) {
    std::string crlf;
    for (const char c : text) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return crlf;
}

TEST(WeightFile, AnotherShapeOpensWithItsShapeLineThenARowALine) {
    // 2-3-1: the two inputs' rows and the hidden biases, three values each,
    // then the three hidden units' rows and the output's bias, one each.
    Network net = net_of("2-3-1");
    for (std::size_t k = 0; k < net.weights.size(); ++k) {
        // Gives 0.25, -0.5, 0.75 and so on up to 3.25 for the (2 + 1) * 3 + (3 + 1) * 1 = 13
        // weights. All differ in size, so any two swapped values show, and all are exact in six
        // digits.
        net.weights[k] = static_cast<double>(k + 1) * (k % 2 == 0 ? 0.25 : -0.25);
    }
    EXPECT_EQ(weight_file_text(net, 6),
              "shape 2-3-1\n0.25,-0.5,0.75,\n-1,1.25,-1.5,\n1.75,-2,2.25,\n-2.5,\n2.75,\n-3,\n3.25,\n");
    // Every shape: one row per source unit and one of biases, each as wide
    // as the next layer; the default alone has no shape line.
    struct Case {
        const char* shape;
        std::vector<std::size_t> widths;
        const char* first_line;
    };
    const std::vector<std::size_t> default_widths = [] {
        // Parentheses, not braces: 18 elements of 10, for the 7 + 11 rows into the hidden layers.
        // The resize keeps those and appends 11 rows of 2, making 29.
        std::vector<std::size_t> widths(18, 10);
        widths.resize(29, 2);
        return widths;
    }();
    const Case cases[] = {
        {"2-1", {1, 1, 1}, "shape 2-1"},
        {"3-1-4", {1, 1, 1, 1, 4, 4}, "shape 3-1-4"},
        {"1-2-3-4-5-6", {2, 2, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6}, "shape 1-2-3-4-5-6"},
        {"6-10-10-2", default_widths, "0,0,0,0,0,0,0,0,0,0,"},
    };
    for (const Case& c : cases) {
        const std::string text = weight_file_text(net_of(c.shape), 6);
        std::vector<std::string> lines = split_lines(text);
        ASSERT_FALSE(lines.empty()) << c.shape;
        EXPECT_EQ(text.back(), '\n') << c.shape;
        EXPECT_EQ(lines[0], c.first_line) << c.shape;
        // rfind with position 0 matches only at the very start. Dropping the shape line lets row k
        // of every case, the default's included, be compared with widths[k].
        if (lines[0].rfind("shape ", 0) == 0) {
            lines.erase(lines.begin());
        }
        ASSERT_EQ(lines.size(), c.widths.size()) << c.shape;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            std::string row;
            for (std::size_t v = 0; v < c.widths[k]; ++v) {
                row += "0,";
            }
            EXPECT_EQ(lines[k], row) << c.shape << ", row " << k + 1;
        }
    }
}

TEST(WeightFile, AnExactFileOfAnotherShapeReadsBackBitForBit) {
    Network net = net_of("2-3-1");
    // Values that a careless round trip would change: fractions without an exact binary form, a
    // neighbour of 0.5 one last bit away, the smallest subnormal, the largest and smallest normal
    // sizes, and a negative zero.
    const double values[] = {0.1,
                             1.0 / 3.0,
                             -2.0 / 3.0,
                             std::nextafter(0.5, 1.0),
                             1e-5,
                             -1e-300,
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::max(),
                             -0.0,
                             123456.789,
                             -0.49884,
                             2.0 / 7.0,
                             -std::numeric_limits<double>::min()};
    ASSERT_EQ(net.weights.size(), std::size(values));
    std::copy(std::begin(values), std::end(values), net.weights.begin());
    const std::string text = weight_file_text(net, EXACT_DIGITS);
    // Seventeen digits, as any correctly rounded printf gives them.
    EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1) + 1),
              "shape 2-3-1\n0.10000000000000001,0.33333333333333331,-0.66666666666666663,\n");
    for (const std::string& file : {text, with_crlf(text)}) {
        Network loaded = make_network(Shape{});  // the shape comes from the file
        std::stringbuf buffer(file);
        std::string problem;
        ASSERT_TRUE(read_weight_file(buffer, loaded, problem)) << problem;
        EXPECT_EQ(shape_text(loaded.shape), "2-3-1");
        ASSERT_EQ(loaded.weights.size(), std::size(values));
        for (std::size_t k = 0; k < std::size(values); ++k) {
            // Bits are compared because -0.0 == 0.0 holds, so a lost sign would pass a plain
            // comparison.
            EXPECT_EQ(bits_of(loaded.weights[k]), bits_of(values[k])) << "value " << k + 1 << ": " << loaded.weights[k];
        }
    }
}

TEST(WeightFile, AFileOfAnotherShapeWithAFaultIsRefusedWithWhereAndWhy) {
    const std::string rows[] = {"0.5,0.25,0.125,", "0.5,0.25,0.125,", "0.5,0.25,0.125,", "0.5,", "0.25,",
                                "0.125,", "0.5,"};
    const std::string ends = "; a weight file of the shape 2-3-1 has 7 lines after its shape line";
    // The shape line and the rows, row `changed` (from 1) replaced by `row`.
    auto file = [&rows](const std::string& end, int changed = 0, const std::string& row = "") {
        std::string text = "shape 2-3-1" + end;
        for (int k = 1; k <= 7; ++k) {
            text += (k == changed ? row : rows[k - 1]) + end;
        }
        return text;
    };
    struct Case {
        const char* what;
        std::string text;
        std::string problem;
    };
    for (const std::string& end : {std::string("\n"), std::string("\r\n")}) {
        const std::string good = file(end);
        const std::string no_last = good.substr(0, good.size() - rows[6].size() - end.size());
        const Case cases[] = {
            {"a layer of no units", "shape 2-0-1" + end + rows[0] + end,
             "line 1: \"shape 2-0-1\" is not a shape line such as \"shape 2-3-1\": each layer has 1 to 1000 units"},
            {"a word for a shape", "shape x" + end,
             "line 1: \"shape x\" is not a shape line such as \"shape 2-3-1\": a layer size is missing or is not a "
             "whole number"},
            {"one layer", "shape 2" + end,
             "line 1: \"shape 2\" is not a shape line such as \"shape 2-3-1\": a shape has at least 2 layers, the "
             "inputs and the outputs"},
            {"seven layers", "shape 1-2-3-4-5-6-7" + end,
             "line 1: \"shape 1-2-3-4-5-6-7\" is not a shape line such as \"shape 2-3-1\": a shape has at most 6 "
             "layers"},
            {"another word", "shapes 2-3-1" + end + good.substr(good.find(end) + end.size()),
             "line 1: \"shapes 2-3-1\" is not a shape line such as \"shape 2-3-1\""},
            // Of a long line, its first 64 characters.
            {"a long line", "shape 2-3-1 and then some words that go on and on past what is quoted" + end,
             "line 1: \"shape 2-3-1 and then some words that go on and on past what is q...\" is not a shape "
             "line such as \"shape 2-3-1\": a layer size is missing or is not a whole number"},
            {"only the shape line, unended", "shape 2-3-1", "line 1: the file ends after its shape line"},
            {"the shape line ended by a carriage return alone", "shape 2-3-1\r",
             "line 1: a carriage return must be followed by a line feed"},
            {"only the shape line", "shape 2-3-1" + end, "line 2: the file ends here" + ends},
            {"a line too few", no_last, "line 8: the file ends here" + ends},
            {"a line too many", good + rows[6] + end, "line 9: the shape 2-3-1 has only 7 lines of weights"},
            {"an empty line after the rows", good + end, "line 9: the shape 2-3-1 has only 7 lines of weights"},
            {"a wide row short", file(end, 2, "0.5,0.25,"),
             "line 3, value 3: the line ends after 2 values; this line needs 3"},
            {"a narrow row long", file(end, 4, "0.5,0.25,"),
             "line 5, value 2: this line has only 1 value, but \"0\" follows"},
            {"a wide row where a narrow one belongs", file(end, 5, rows[0]),
             "line 6, value 2: this line has only 1 value, but \"0\" follows"},
            {"a narrow row where a wide one belongs", file(end, 3, rows[3]),
             "line 4, value 2: the line ends after 1 value; this line needs 3"},
            {"an empty row", file(end, 1, ""), "line 2, value 1: the line ends after 0 values; this line needs 3"},
        };
        for (const Case& c : cases) {
            const std::string what = std::string(c.what) + (end == "\n" ? " (LF)" : " (CRLF)");
            // A net of yet another shape, which a refused file leaves alone.
            Network net = net_of("3-2");
            std::fill(net.weights.begin(), net.weights.end(), 0.75);
            std::stringbuf buffer(c.text);
            std::string problem;
            EXPECT_FALSE(read_weight_file(buffer, net, problem)) << what;
            EXPECT_EQ(problem, c.problem) << what;
            EXPECT_EQ(shape_text(net.shape), "3-2") << what;
            EXPECT_EQ(net.weights, AlignedVector<double>(8, 0.75)) << what;
        }
        // The good file itself is read.
        Network net = make_network(Shape{});
        std::stringbuf buffer(good);
        std::string problem;
        EXPECT_TRUE(read_weight_file(buffer, net, problem)) << problem;
        EXPECT_EQ(net.weights, (AlignedVector<double>{0.5, 0.25, 0.125, 0.5, 0.25, 0.125, 0.5, 0.25, 0.125, 0.5, 0.25,
                                                      0.125, 0.5}));
    }
}

// A net of the shape `text` and these choices, every weight and last change 0.
Network net_of(const std::string& text, const Choices& choices) {
    Shape shape;
    std::string problem;
    EXPECT_TRUE(parse_shape(text, shape, problem)) << text << ": " << problem;
    return make_network(shape, choices);
}

constexpr Activation SIGMOID = Activation::sigmoid;
constexpr Activation TANH = Activation::tanh;
constexpr Activation RELU = Activation::relu;
constexpr Activation LINEAR = Activation::linear;

TEST(WeightFile, EveryChoiceHasItsLineAfterTheShapeLineAndTheLastChangesFollowTheRows) {
    // 1-2-1: the input's row and the hidden biases, two values each, then
    // the two hidden units' rows and the output's bias, one each.
    Network net = net_of("1-2-1", Choices{TANH, LINEAR, 0.9, true});
    const double weights[] = {0.5, -0.25, 0.1, 1.0, -2.0, 1.0 / 3.0, 3.0};
    const double changes[] = {-0.0, 0.125, 0.2, -1e-5, 0.0, 2.0 / 3.0, -0.7};
    ASSERT_EQ(net.weights.size(), std::size(weights));
    ASSERT_EQ(net.last_changes.size(), std::size(changes));
    std::copy(std::begin(weights), std::end(weights), net.weights.begin());
    std::copy(std::begin(changes), std::end(changes), net.last_changes.begin());
    const std::string head =
        "shape 1-2-1\n"
        "hidden-activation tanh\n"
        "output-activation linear\n"
        "momentum 0.90000000000000002\n"
        "shuffle\n";
    EXPECT_EQ(weight_file_text(net, EXACT_DIGITS), head +
                                                       "0.5,-0.25,\n"
                                                       "0.10000000000000001,1,\n"
                                                       "-2,\n"
                                                       "0.33333333333333331,\n"
                                                       "3,\n"
                                                       "last changes\n"
                                                       "-0,0.125,\n"
                                                       "0.20000000000000001,-1.0000000000000001e-005,\n"
                                                       "0,\n"
                                                       "0.66666666666666663,\n"
                                                       "-0.69999999999999996,\n");
    // Six digits: the momentum still whole, and no last changes.
    EXPECT_EQ(weight_file_text(net, 6), head + "0.5,-0.25,\n0.1,1,\n-2,\n0.333333,\n3,\n");
    // Each choice alone, the default shape too; the default choices name none.
    struct Case {
        const char* shape;
        Choices choices;
        const char* head;
    };
    const Case cases[] = {
        {"1-2-1", Choices{RELU, SIGMOID, 0.0, false}, "shape 1-2-1\nhidden-activation relu\n"},
        {"1-2-1", Choices{SIGMOID, TANH, 0.0, false}, "shape 1-2-1\noutput-activation tanh\n"},
        {"1-2-1", Choices{SIGMOID, SIGMOID, 0.25, false}, "shape 1-2-1\nmomentum 0.25\n"},
        {"1-2-1", Choices{SIGMOID, SIGMOID, 0.0, true}, "shape 1-2-1\nshuffle\n"},
        {"1-2-1", Choices{}, "shape 1-2-1\n"},
        {"6-10-10-2", Choices{LINEAR, SIGMOID, 0.0, false}, "shape 6-10-10-2\nhidden-activation linear\n"},
        {"6-10-10-2", Choices{SIGMOID, RELU, 0.0, false}, "shape 6-10-10-2\noutput-activation relu\n"},
        {"6-10-10-2", Choices{SIGMOID, SIGMOID, 1e-7, false}, "shape 6-10-10-2\nmomentum 9.9999999999999995e-008\n"},
        {"6-10-10-2", Choices{SIGMOID, SIGMOID, 0.0, true}, "shape 6-10-10-2\nshuffle\n"},
        {"6-10-10-2", Choices{}, ""},
    };
    for (const Case& c : cases) {
        // The rows of zeros: 1-2-1's two of two values, three of one;
        // 6-10-10-2's eighteen of ten, eleven of two.
        const bool small = std::string(c.shape) == "1-2-1";
        std::string rows;
        for (int row = 0; row < (small ? 5 : 29); ++row) {
            for (int v = 0; v < (small ? (row < 2 ? 2 : 1) : (row < 18 ? 10 : 2)); ++v) {
                rows += "0,";
            }
            rows += '\n';
        }
        for (const int digits : {6, EXACT_DIGITS}) {
            // A zero of 17 digits is "0" as of 6; the last changes alone differ.
            const bool block = digits == EXACT_DIGITS && c.choices.momentum != 0.0;
            const std::string changes = block ? "last changes\n" + rows : "";
            EXPECT_EQ(weight_file_text(net_of(c.shape, c.choices), digits), c.head + rows + changes)
                << c.shape << ", " << c.head << digits << " digits";
        }
    }
}

// `count` values unlike each other and unlike round decimals, from `start`
// on, with signed zeros, extremes and values near 1 among them; with
// `six_digits`, values that six significant digits give back whole.
std::vector<double> some_values(std::size_t count, int start, bool six_digits) {
    const double odd[] = {-0.0,
                          0.0,
                          std::numeric_limits<double>::denorm_min(),
                          -std::numeric_limits<double>::max(),
                          std::nextafter(1.0, 0.0),
                          -1e-300};
    std::vector<double> values;
    for (std::size_t k = 0; k < count; ++k) {
        const double n = static_cast<double>(k) + static_cast<double>(start);
        if (six_digits) {
            values.push_back((std::fmod(n, 17.0) - 8.0) / 8.0);  // multiples of 1/8 in -1 to 1
        } else if (k % 11 == 5) {
            values.push_back(odd[(k / 11) % std::size(odd)]);
        } else {
            values.push_back((k % 2 == 0 ? 1.0 : -1.0) * std::sqrt(n + 2.0) / 7.0);
        }
    }
    return values;
}

std::vector<std::uint64_t> bits_of_all(const AlignedVector<double>& values) {
    std::vector<std::uint64_t> bits;
    for (const double v : values) {
        bits.push_back(bits_of(v));
    }
    return bits;
}

std::vector<std::uint64_t> bits_of_all(const std::vector<double>& values) {
    std::vector<std::uint64_t> bits;
    for (const double v : values) {
        bits.push_back(bits_of(v));
    }
    return bits;
}

TEST(WeightFile, TheChoicesAndWithEveryDigitTheLastChangesReadBackBitForBit) {
    struct Case {
        const char* shape;
        Choices choices;
        int digits;
    };
    const Case cases[] = {
        {"6-10-10-2", Choices{TANH, SIGMOID, 0.0, false}, EXACT_DIGITS},
        {"6-10-10-2", Choices{SIGMOID, LINEAR, 0.0, false}, 6},
        {"6-10-10-2", Choices{SIGMOID, SIGMOID, 0.9, false}, EXACT_DIGITS},
        {"6-10-10-2", Choices{SIGMOID, SIGMOID, 1.0 / 3.0, false}, 6},
        {"6-10-10-2", Choices{SIGMOID, SIGMOID, 0.0, true}, 6},
        {"6-10-10-2", Choices{TANH, RELU, std::nextafter(1.0, 0.0), true}, EXACT_DIGITS},
        {"2-3-1", Choices{RELU, RELU, 0.0, false}, EXACT_DIGITS},
        {"2-3-1", Choices{TANH, LINEAR, 0.1, true}, EXACT_DIGITS},
        {"2-3-1", Choices{TANH, LINEAR, 0.1, true}, 6},
        {"3-2", Choices{LINEAR, TANH, 0.25, false}, 6},
        {"1-2-3-4-5-6", Choices{TANH, SIGMOID, 1e-7, false}, EXACT_DIGITS},
        {"1-2-3-4-5-6", Choices{SIGMOID, SIGMOID, std::numeric_limits<double>::denorm_min(), true}, EXACT_DIGITS},
        // A file of many slices, the last changes starting in one of their own.
        {"100-300-10", Choices{RELU, LINEAR, 0.5, true}, EXACT_DIGITS},
    };
    for (const Case& c : cases) {
        const bool exact = c.digits == EXACT_DIGITS;
        Network net = net_of(c.shape, c.choices);
        const std::vector<double> weights = some_values(net.weights.size(), 1, !exact);
        const std::vector<double> changes = some_values(net.last_changes.size(), 7, false);
        std::copy(weights.begin(), weights.end(), net.weights.begin());
        std::copy(changes.begin(), changes.end(), net.last_changes.begin());
        const std::string text = weight_file_text(net, c.digits);
        // Without every digit the last changes are not written, and start at 0.
        const bool block = exact && c.choices.momentum != 0.0;
        const std::vector<double> changes_read = block ? changes : std::vector<double>(changes.size(), 0.0);
        const std::size_t choice_lines = (c.choices.hidden != SIGMOID ? 1 : 0) + (c.choices.output != SIGMOID ? 1 : 0) +
                                         (c.choices.momentum != 0.0 ? 1 : 0) + (c.choices.shuffle ? 1 : 0);
        const std::vector<std::string> lines = split_lines(text);
        std::size_t rows = 0;
        for (int l = 0; l + 1 < net.shape.layer_count; ++l) {
            rows += static_cast<std::size_t>(net.shape.sizes[l]) + 1;
        }
        const std::string what = std::string(c.shape) + ", " + text.substr(0, 80) + "...";
        ASSERT_EQ(lines.size(), 1 + choice_lines + rows + (block ? 1 + rows : 0)) << what;
        EXPECT_EQ(lines[0], std::string("shape ") + c.shape) << what;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "last changes"), block ? 1 : 0) << what;
        for (const std::string& file : {text, with_crlf(text)}) {
            Network loaded = net_of("3-2", Choices{});  // shape and choices come from the file
            std::stringbuf buffer(file);
            std::string problem;
            ASSERT_TRUE(read_weight_file(buffer, loaded, problem)) << what << ": " << problem;
            EXPECT_EQ(shape_text(loaded.shape), c.shape) << what;
            EXPECT_TRUE(loaded.choices == c.choices) << what;
            EXPECT_EQ(bits_of(loaded.choices.momentum), bits_of(c.choices.momentum)) << what;
            EXPECT_EQ(bits_of_all(loaded.weights), bits_of_all(weights)) << what;
            EXPECT_EQ(bits_of_all(loaded.last_changes), bits_of_all(changes_read)) << what;
            EXPECT_EQ(weight_file_text(loaded, c.digits), block ? text : weight_file_text(net, c.digits)) << what;
        }
    }
}

TEST(WeightFile, AFileWithAFaultInItsChoicesOrLastChangesIsRefusedWithWhereAndWhy) {
    const std::string rows[] = {"0.5,0.25,0.125,", "0.5,0.25,0.125,", "0.5,0.25,0.125,", "0.5,", "0.25,",
                                "0.125,", "0.5,"};
    const std::string allowed =
        "; after the shape line may stand, each at most once and in this order, the lines hidden-activation NAME, "
        "output-activation NAME, momentum M, shuffle, scale LOW,HIGH,... and labels L1,L2,..., then the weight rows";
    const std::string names = " is not sigmoid, tanh, relu or linear";
    const std::string range = " is outside 0 <= M < 1";
    const std::string no_changes = ": only the file of a net with a nonzero momentum line holds last changes";
    const std::string changes_length = "the last changes have 7 lines, as the weights do";
    struct Case {
        const char* what;
        std::string text;
        std::string problem;
    };
    for (const std::string& end : {std::string("\n"), std::string("\r\n")}) {
        // The lines `head` after the shape line, then the rows, row `changed`
        // (from 1) replaced by `row`.
        auto file = [&rows, &end](const std::vector<std::string>& head, int changed = 0, const std::string& row = "") {
            std::string text = "shape 2-3-1" + end;
            for (const std::string& line : head) {
                text += line + end;
            }
            for (int k = 1; k <= 7; ++k) {
                text += (k == changed ? row : rows[k - 1]) + end;
            }
            return text;
        };
        const std::string momentum = file({"momentum 0.5"});
        const std::string shuffled = file({"shuffle"});
        const std::string long_word(70, 'w');
        const std::string block = momentum + "last changes" + end;
        const std::string changes = file({}).substr(13 + end.size() - 1);  // the rows alone
        const std::string default_rows = [&end] {
            std::string text;
            for (int line = 1; line <= WEIGHT_FILE_LINES; ++line) {
                for (int v = 0; v < values_on_line(line); ++v) {
                    text += "0.5,";
                }
                text += end;
            }
            return text;
        }();
        const Case cases[] = {
            {"an unknown activation", file({"hidden-activation softmax"}),
             "line 2: the hidden activation \"softmax\"" + names},
            {"an activation in capitals", file({"output-activation Tanh"}),
             "line 2: the output activation \"Tanh\"" + names},
            {"no activation", file({"hidden-activation tanh", "output-activation"}),
             "line 3: the output activation \"\"" + names},
            {"two blanks before the activation", file({"hidden-activation  relu"}),
             "line 2: the hidden activation \" relu\"" + names},
            {"a momentum of 1", file({"momentum 1"}), "line 2: the momentum \"1\"" + range},
            {"a negative momentum", file({"hidden-activation tanh", "momentum -0.1"}),
             "line 3: the momentum \"-0.1\"" + range},
            {"a momentum that is not a number", file({"momentum nan"}), "line 2: the momentum \"nan\" is not a number"},
            {"a momentum with more after it", file({"momentum 0.5 0.5"}),
             "line 2: the momentum \"0.5 0.5\" is not a number"},
            {"a momentum with a decimal comma", file({"momentum 0,9"}),
             "line 2: the momentum \"0,9\" is not a number; the decimal separator is a point"},
            {"a momentum too large", file({"momentum 1e999"}),
             "line 2: the momentum \"1e999\" is too large or too small for a double"},
            {"no momentum", file({"momentum"}),
             "line 2: the momentum line has no value after a blank; the momentum M is a number, 0 <= M < 1"},
            {"two blanks before the momentum", file({"momentum  0.5"}),
             "line 2: the momentum line has no value after a blank; the momentum M is a number, 0 <= M < 1"},
            {"a bare carriage return after the momentum", file({"momentum 0.5\rx"}),
             "line 2: a carriage return must be followed by a line feed"},
            {"a bare carriage return after the activation", file({"hidden-activation tanh\rx"}),
             "line 2: a carriage return must be followed by a line feed"},
            {"out of order", file({"shuffle", "momentum 0.5"}),
             "line 3: the momentum line stands after the shuffle line" + allowed},
            {"the output's before the hidden layers'", file({"output-activation tanh", "hidden-activation tanh"}),
             "line 3: the hidden-activation line stands after the output-activation line" + allowed},
            {"twice", file({"shuffle", "shuffle"}), "line 3: a second shuffle line" + allowed},
            {"twice, another between", file({"hidden-activation tanh", "momentum 0.5", "hidden-activation relu"}),
             "line 4: a second hidden-activation line" + allowed},
            {"an unknown line", file({"dropout 0.5"}),
             "line 2: \"dropout 0.5\" is neither a weight row nor a line of the net's choices" + allowed},
            {"a shuffle line with more", file({"shuffle yes"}),
             "line 2: \"shuffle yes\" is neither a weight row nor a line of the net's choices" + allowed},
            {"the last changes before the rows", file({"momentum 0.5", "last changes"}),
             "line 3: \"last changes\" is neither a weight row nor a line of the net's choices" + allowed},
            // A word and its comma read as a row, as a file without choices always did.
            {"a row of words", file({"shuffle"}, 1, "abc,def,ghi,"), "line 3, value 1: \"abc\" is not a number"},
            {"a row of words without a shape line", "nan," + default_rows.substr(4),
             "line 1, value 1: \"nan\" is not a number"},
            {"a row of long words", long_word + "," + default_rows.substr(4),
             "line 1, value 1: \"" + long_word.substr(0, 40) + "...\" is not a number"},
            {"a row of long words after a shape line", file({}, 1, long_word + ",0.5,0.5,"),
             "line 2, value 1: \"" + long_word.substr(0, 40) + "...\" is not a number"},
            {"a row of words with a blank", "hello world," + default_rows.substr(4),
             "line 1, value 1: \"hello world\" is not a number"},
            {"choices without a shape line", "shuffle" + end + default_rows,
             "line 1: the net's choices follow the shape line, such as \"shape 6-10-10-2\", which opens the file"},
            {"an activation without a shape line", "hidden-activation tanh" + end + default_rows,
             "line 1: the net's choices follow the shape line, such as \"shape 6-10-10-2\", which opens the file"},
            {"choices before the shape line", "momentum 0.5" + end + file({}),
             "line 1: the net's choices follow the shape line, such as \"shape 6-10-10-2\", which opens the file"},
            {"the file ends after a choice, unended", "shape 2-3-1" + end + "shuffle",
             "line 2: the file ends after its shuffle line"},
            {"the file ends after the choices", "shape 2-3-1" + end + "shuffle" + end,
             "line 3: the file ends here; a weight file of the shape 2-3-1 has 7 lines of weights after its choices"},
            {"a line too few after choices", shuffled.substr(0, shuffled.size() - rows[6].size() - end.size()),
             "line 9: the file ends here; a weight file of the shape 2-3-1 has 7 lines of weights after its choices"},
            {"a line too many after choices", file({"shuffle"}) + rows[6] + end,
             "line 10: the shape 2-3-1 has only 7 lines of weights"},
            {"last changes without momentum", file({"shuffle"}) + "last changes" + end + changes,
             "line 10" + no_changes},
            {"last changes after a momentum of 0", file({"momentum 0"}) + "last changes" + end + changes,
             "line 10" + no_changes},
            {"last changes in a file without choices", file({}) + "last changes" + end + changes,
             "line 9" + no_changes},
            {"last changes in the file of 29 lines", default_rows + "last changes" + end + default_rows,
             "line 30" + no_changes},
            {"another line after the rows", momentum + "changes" + end + changes,
             "line 10: the shape 2-3-1 has only 7 lines of weights; only the line \"last changes\" and the last "
             "changes may follow them"},
            {"the file ends after \"last changes\", unended", momentum + "last changes",
             "line 10: the file ends after the line \"last changes\"; " + changes_length},
            {"the file ends after \"last changes\"", block, "line 11: the file ends here; " + changes_length},
            {"a line of last changes too few", block + changes.substr(0, changes.size() - 4 - end.size()),
             "line 17: the file ends here; " + changes_length},
            {"a line of last changes too many", block + changes + rows[6] + end,
             "line 18: the shape 2-3-1 has only 7 lines of last changes"},
            {"a row of last changes short", block + "0.5,0.25," + end,
             "line 11, value 3: the line ends after 2 values; this line needs 3"},
            {"a last change that is not a number", block + rows[0] + end + "nan,0,0," + end,
             "line 12, value 1: \"nan\" is not a number"},
            {"last changes cut in a value", block + changes.substr(0, changes.size() - 2 - end.size()),
             "line 17, value 1: a comma must follow the value, but the file ends"},
        };
        for (const Case& c : cases) {
            const std::string what = std::string(c.what) + (end == "\n" ? " (LF)" : " (CRLF)");
            // A net of yet another shape and other choices, which a refused file leaves alone.
            Network net = net_of("3-2", Choices{RELU, TANH, 0.75, true});
            std::fill(net.weights.begin(), net.weights.end(), 0.75);
            std::fill(net.last_changes.begin(), net.last_changes.end(), -0.75);
            std::stringbuf buffer(c.text);
            std::string problem;
            EXPECT_FALSE(read_weight_file(buffer, net, problem)) << what;
            EXPECT_EQ(problem, c.problem) << what;
            EXPECT_EQ(shape_text(net.shape), "3-2") << what;
            EXPECT_TRUE(net.choices == (Choices{RELU, TANH, 0.75, true})) << what;
            EXPECT_EQ(net.weights, AlignedVector<double>(8, 0.75)) << what;
            EXPECT_EQ(net.last_changes, AlignedVector<double>(8, -0.75)) << what;
        }
        // The good files themselves are read: choices named as the default
        // are taken too, a momentum of -0 is the plain step's 0.
        struct Good {
            std::string text;
            Choices choices;
            std::vector<double> changes;
        };
        const Good goods[] = {
            {file({"hidden-activation sigmoid", "output-activation sigmoid", "momentum -0"}), Choices{}, {}},
            {file({"momentum 0.5"}), Choices{SIGMOID, SIGMOID, 0.5, false}, std::vector<double>(13, 0.0)},
            {block + changes, Choices{SIGMOID, SIGMOID, 0.5, false},
             {0.5, 0.25, 0.125, 0.5, 0.25, 0.125, 0.5, 0.25, 0.125, 0.5, 0.25, 0.125, 0.5}},
            {file({"hidden-activation linear", "output-activation relu", "momentum 0.0625", "shuffle"}),
             Choices{LINEAR, RELU, 0.0625, true}, std::vector<double>(13, 0.0)},
        };
        for (const Good& g : goods) {
            Network net = make_network(Shape{});
            std::stringbuf buffer(g.text);
            std::string problem;
            ASSERT_TRUE(read_weight_file(buffer, net, problem)) << g.text << ": " << problem;
            EXPECT_TRUE(net.choices == g.choices) << g.text;
            EXPECT_EQ(bits_of(net.choices.momentum), bits_of(g.choices.momentum)) << g.text;
            EXPECT_EQ(net.weights, (AlignedVector<double>{0.5, 0.25, 0.125, 0.5, 0.25, 0.125, 0.5, 0.25, 0.125, 0.5,
                                                          0.25, 0.125, 0.5}))
                << g.text;
            EXPECT_EQ(std::vector<double>(net.last_changes.begin(), net.last_changes.end()), g.changes) << g.text;
        }
    }
}

TEST_F(Saving, ReplacesTheEarlierFileWholeAndLeavesNothingElse) {
    write_file("result.txt", "the earlier weights\n");
    std::string err;
    EXPECT_EQ(run("1\n", err), 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(read_file("result.txt"), seed_one_file());
    // The listing would also show a temporary file left over from the saving.
    EXPECT_EQ(list_directory("."), std::vector<std::string>{"result.txt"});
}

TEST_F(Saving, StartUpLeavesTheEarlierFileAlone) {
    // The check at start-up keeps nothing it creates and writes nothing to
    // the earlier file.
    write_file("result.txt", "the earlier weights\n");
    std::string reason;
    EXPECT_TRUE(file_can_be_saved(WEIGHT_FILE_NAME, reason)) << reason;
    EXPECT_EQ(read_file("result.txt"), "the earlier weights\n");
    EXPECT_EQ(list_directory("."), std::vector<std::string>{"result.txt"});
}

TEST_F(Saving, AReadOnlyFileIsReplacedOnPosixAndWarnedOfOnWindows) {
    // POSIX renames in the directory and needs no right to the file, so the
    // new file takes its place and its mode; Windows refuses to replace a
    // file marked read-only, which is known at the start.
    namespace fs = std::filesystem;
    write_file("result.txt", "the earlier weights\n");
    const fs::perms read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions("result.txt", read_only);
    std::string reason;
    // Asked before the run, while the earlier file is still the one in place.
    const bool can = file_can_be_saved(WEIGHT_FILE_NAME, reason);
    std::string err;
    const int status = run("1\n", err);
    // Contents and mode are both taken before write permission is added back below, which would
    // otherwise spoil the comparison with read_only.
    const std::string kept = read_file("result.txt");
    const fs::perms mode = fs::status("result.txt").permissions() & fs::perms::mask;
    fs::permissions("result.txt", fs::perms::owner_write, fs::perm_options::add);  // to be removed again
    // An ordinary if, so both branches are compiled on every system.
    if (FIGURENET_WINDOWS != 0) {
        EXPECT_FALSE(can);
        EXPECT_EQ(reason, "it is marked read-only");
        EXPECT_EQ(status, 1);
        const std::string warning =
            "figurenet: warning: the weights will not be saved to result.txt unless this is mended: " + reason + "\n";
        EXPECT_EQ(err.substr(0, warning.size()), warning);
        // Only the start of the second message is fixed; the reason after it is left open and
        // printed if the check fails.
        EXPECT_EQ(err.substr(warning.size()).rfind("figurenet: the weights were not saved to result.txt: ", 0), 0U)
            << err;
        EXPECT_EQ(kept, "the earlier weights\n");
    } else {
        EXPECT_TRUE(can) << reason;
        EXPECT_EQ(status, 0);
        EXPECT_EQ(err, "");
        EXPECT_EQ(kept, seed_one_file());
        EXPECT_EQ(mode, read_only);
    }
    EXPECT_EQ(list_directory("."), std::vector<std::string>{"result.txt"});
}

TEST_F(Saving, LinesEndAsTheSystemsTextFilesDo) {
    std::string err;
    EXPECT_EQ(run("1\n", err), 0);
    // Binary mode matters: on Windows a text stream would turn CRLF into a line feed and hide the
    // very difference tested here.
    std::ifstream file("result.txt", std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    std::string expected = seed_one_file();
    if (FIGURENET_WINDOWS != 0) {
        std::string crlf;
        for (const char c : expected) {
            crlf += c == '\n' ? "\r\n" : std::string(1, c);
        }
        expected = crlf;
    }
    EXPECT_EQ(bytes.str(), expected);
}

}  // namespace
