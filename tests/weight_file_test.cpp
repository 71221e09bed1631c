#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/program.h"
#include "formats/number_text.h"
#include "formats/weight_file.h"
#include "platform/save.h"
#include "network/network.h"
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
    seed_random(1U);
    init_weights();
    // Mark the first value of each bias row and of a few plain rows.
    weights1[6][0] = 0.5;
    weights2[10][0] = -0.00004;
    weights3[10][0] = 0.5 / 32767.0;
    weights3[10][1] = -0.5 / 32767.0;
    weights1[1][9] = 1e6;
    weights2[0][0] = -0.25;
    weights3[9][1] = 0.0;
    std::ostringstream file;
    write_fixed_weight_file(file);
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
    for (const double w : weights2[4]) {
        row2 += format_number(w) + ",";
    }
    EXPECT_EQ(lines[11], row2);
}

TEST(WeightFile, TheStreamLocaleChangesNothing) {
    const std::string plain = seed_one_file();
    std::ostringstream file;
    file.imbue(std::locale(std::locale::classic(), new CommaPunctuation));
    write_fixed_weight_file(file);
    EXPECT_EQ(file.str(), plain);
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
