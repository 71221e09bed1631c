// The learning curve's picture as the real program draws it: a long run of
// a tiny net with its steps in millions and its errors down to 1e-5, a
// curve of no training at all, and the CSV of the same runs as the known
// values it must follow.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "process.h"
#include "support.h"

namespace {

class ProgramCurvePicture : public ScratchDirectory {
protected:
    ProcessResult run(const std::vector<std::string>& arguments) {
        ProcessOptions options;
        options.directory = directory_;
        options.arguments = arguments;
        return run_figurenet("", options);
    }
};

// The texts of the picture, in order.
std::vector<std::string> texts_of(const std::string& svg) {
    std::vector<std::string> texts;
    for (std::size_t at = svg.find("<text "); at != std::string::npos; at = svg.find("<text ", at + 1)) {
        const std::size_t from = svg.find('>', at) + 1;
        texts.push_back(svg.substr(from, svg.find("</text>", from) - from));
    }
    return texts;
}

bool has(const std::vector<std::string>& texts, const std::string& text) {
    for (const std::string& t : texts) {
        if (t == text) {
            return true;
        }
    }
    return false;
}

// The least error in a CSV of the curve.
double least_error(const std::string& csv) {
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line);
    double least = HUGE_VAL;
    while (std::getline(in, line)) {
        const double error = std::strtod(line.c_str() + line.find(',') + 1, nullptr);
        least = error < least ? error : least;
    }
    return least;
}

TEST_F(ProgramCurvePicture, ALongRunsStepsReadInMillionsAndItsSmallErrorsAsPeopleWriteThem) {
    write_file(directory_ + "/xor.txt", "0 0 0\n0 1 1\n1 0 1\n1 1 0\n");
    const std::vector<std::string> common{"--shape", "2-3-1", "--patterns", "xor.txt", "--seed", "1",
                                          "--rate", "1", "--steps", "500000", "--train", "2", "--curve"};
    std::vector<std::string> picture = common;
    picture.push_back("long.svg");
    std::vector<std::string> rows = common;
    rows.push_back("long.csv");
    rows.push_back("--exact");
    const ProcessResult drawn = run(picture);
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    const ProcessResult written = run(rows);
    ASSERT_EQ(written.status, 0) << written.err;
    const std::string svg = read_file("long.svg");
    const std::vector<std::string> texts = texts_of(svg);
    // A million steps, a tick every 200000.
    for (const char* const label : {"0", "0.2M", "0.4M", "0.6M", "0.8M", "1M"}) {
        EXPECT_TRUE(has(texts, label)) << "no step label " << label;
    }
    EXPECT_FALSE(has(texts, "1000000"));
    // The error axis from the decade below the least error of the CSV up
    // to 1, each decade below 0.0001 in exponent form without padding.
    const int lowest = static_cast<int>(std::floor(std::log10(least_error(read_file("long.csv")))));
    ASSERT_LE(lowest, -5) << "the run no longer reaches 1e-5: choose a longer one";
    for (int decade = lowest; decade < -4; ++decade) {
        EXPECT_TRUE(has(texts, "1e" + std::to_string(decade))) << "no label 1e" << decade;
    }
    for (const char* const label : {"0.0001", "0.001", "0.01", "0.1", "1"}) {
        EXPECT_TRUE(has(texts, label)) << "no error label " << label;
    }
    EXPECT_EQ(svg.find("e-0"), std::string::npos);
    EXPECT_EQ(svg.find("e+"), std::string::npos);
}

TEST_F(ProgramCurvePicture, NoTrainingDrawsTheStartingErrorAsADotOnTheAxisOfARun) {
    const ProcessResult drawn = run({"--seed", "1", "--train", "0", "--curve", "zero.svg"});
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    const ProcessResult written = run({"--seed", "1", "--train", "0", "--curve", "zero.csv", "--exact"});
    ASSERT_EQ(written.status, 0) << written.err;
    const std::string csv = read_file("zero.csv");
    ASSERT_EQ(std::count(csv.begin(), csv.end(), '\n'), 2) << csv;
    const double error = least_error(csv);
    const std::string svg = read_file("zero.svg");
    // One dot, at step 0 inside the frame, where the polyline's one vertex is.
    const std::size_t circle = svg.find("<circle cx=\"100.0\" cy=\"");
    ASSERT_NE(circle, std::string::npos) << svg;
    EXPECT_EQ(svg.find("<circle", circle + 1), std::string::npos);
    const std::size_t cy = circle + 23;
    const std::string y = svg.substr(cy, svg.find('"', cy) - cy);
    EXPECT_NE(svg.find("points=\"100.0," + y + "\""), std::string::npos) << svg;
    // Its height on the decades around the error: 420 - 320 * the fraction
    // of its decades below it, within the picture's rounding.
    const double low = std::floor(std::log10(error));
    const double high = std::ceil(std::log10(error)) > low ? std::ceil(std::log10(error)) : low + 1;
    EXPECT_NEAR(std::stod(y), 420 - 320 * (std::log10(error) - low) / (high - low), 0.06);
    // The steps a run of the default 10000 would take, a tick every 2000.
    const std::vector<std::string> texts = texts_of(svg);
    for (const char* const label : {"0", "2000", "4000", "6000", "8000", "10000"}) {
        EXPECT_TRUE(has(texts, label)) << "no step label " << label;
    }
}

TEST_F(ProgramCurvePicture, AHeldOutSetIsAThirdColumnAndASecondLineNamedInTheLegend) {
    write_file(directory_ + "/xor.txt", "0 0 0\n0 1 1\n1 0 1\n1 1 0\n");
    write_file(directory_ + "/xor-test.txt", "0.1 0.1 0\n0.1 0.9 1\n0.9 0.1 1\n");
    const std::vector<std::string> common{"--shape", "2-3-1", "--patterns", "xor.txt", "--test", "xor-test.txt",
                                          "--seed", "1", "--train", "1", "--steps", "8", "--curve"};
    std::vector<std::string> picture = common;
    picture.push_back("t.svg");
    std::vector<std::string> rows = common;
    rows.push_back("t.csv");
    ASSERT_EQ(run(picture).status, 0);
    ASSERT_EQ(run(rows).status, 0);
    const std::string csv = read_file("t.csv");
    EXPECT_EQ(csv.substr(0, csv.find('\n')), "step,mean_squared_error,test_mean_squared_error");
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4);  // the header, then steps 0, 4 and 8
    const std::vector<std::string> texts = texts_of(read_file("t.svg"));
    EXPECT_TRUE(has(texts, "Learning curve: seed 1, 4 patterns from xor.txt"));
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](const std::string& t) { return t.rfind("held-out set (xor-test.txt): from ", 0) == 0; }));
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](const std::string& t) { return t.rfind("training set (xor.txt): from ", 0) == 0; }));
}

}  // namespace
