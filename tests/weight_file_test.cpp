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
    ASSERT_EQ(text.back(), '\n');
    const std::vector<std::string> lines = split_lines(text);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(WEIGHT_FILE_LINES));
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const auto values = static_cast<std::size_t>(values_on_line(static_cast<int>(k) + 1));
        const std::string& line = lines[k];
        EXPECT_EQ(static_cast<std::size_t>(std::count(line.begin(), line.end(), ',')), values) << "line " << k + 1;
        EXPECT_EQ(line.back(), ',') << "line " << k + 1;
        EXPECT_EQ(line.find(",,"), std::string::npos) << "line " << k + 1;
        EXPECT_EQ(line.find_first_of(" \r\t"), std::string::npos) << "line " << k + 1;
        EXPECT_NE(line[0], ',') << "line " << k + 1;
    }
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

TEST_F(Saving, ReplacesTheEarlierFileWholeAndLeavesNothingElse) {
    write_file("result.txt", "the earlier weights\n");
    std::string err;
    EXPECT_EQ(run("1\n", err), 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(read_file("result.txt"), seed_one_file());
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
    const bool can = file_can_be_saved(WEIGHT_FILE_NAME, reason);
    std::string err;
    const int status = run("1\n", err);
    const std::string kept = read_file("result.txt");
    const fs::perms mode = fs::status("result.txt").permissions() & fs::perms::mask;
    fs::permissions("result.txt", fs::perms::owner_write, fs::perm_options::add);  // to be removed again
    if (FIGURENET_WINDOWS != 0) {
        EXPECT_FALSE(can);
        EXPECT_EQ(reason, "it is marked read-only");
        EXPECT_EQ(status, 1);
        const std::string warning =
            "figurenet: warning: the weights will not be saved to result.txt unless this is mended: " + reason + "\n";
        EXPECT_EQ(err.substr(0, warning.size()), warning);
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
