// The learning curve's picture counted element by element where a rule
// changes: the run boundaries and their spacing, the names over the runs,
// the dots at the run ends, the ticks of the step axis, the decades of the
// error axis, and the vertices of a short, a long and a very long curve.
// Each count and coordinate is worked out by hand from the frame (x from 90
// to 770, y from 430 up to 80).
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/curve_file.h"
#include "training/training.h"

namespace {

// The picture's elements, one a line as the program writes them.
std::vector<std::string> elements(const std::string& svg) {
    std::vector<std::string> lines;
    std::istringstream in(svg);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

bool starts(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }
bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The value of `name` in an element, or "" if it has none.
std::string attribute(const std::string& element, const std::string& name) {
    const std::string key = " " + name + "=\"";
    const std::size_t at = element.find(key);
    if (at == std::string::npos) {
        return "";
    }
    const std::size_t from = at + key.size();
    return element.substr(from, element.find('"', from) - from);
}

std::string text_of(const std::string& element) {
    const std::size_t from = element.find('>') + 1;
    return element.substr(from, element.find("</text>") - from);
}

struct Picture {
    std::vector<std::string> boundary_x;  // x of each dashed line, left to right
    std::vector<std::string> step_labels;
    std::vector<std::string> run_labels;
    std::vector<std::string> error_labels;  // bottom to top
    std::vector<std::string> legends;
    int step_ticks = 0;
    int dots = 0;
    int decade_lines = 0;
    int between_lines = 0;  // at 2 and 5 times a decade
    int short_ticks = 0;
    std::vector<std::string> vertices;
    std::string subtitle;
};

Picture picture_of(const LearningCurve& curve, std::size_t patterns = 20) {
    const std::string svg = curve_svg(curve, "seed 1", patterns);
    Picture p;
    int texts = 0;
    for (const std::string& e : elements(svg)) {
        if (starts(e, "<line ")) {
            if (holds(e, "stroke-dasharray")) {
                EXPECT_EQ(attribute(e, "x1"), attribute(e, "x2")) << e;
                EXPECT_EQ(attribute(e, "y1") + " " + attribute(e, "y2"), "80.0 430.0") << e;
                p.boundary_x.push_back(attribute(e, "x1"));
            } else if (attribute(e, "y1") == "430.0" && attribute(e, "y2") == "436.0") {
                ++p.step_ticks;
            } else if (attribute(e, "stroke") == "#ccc") {
                ++p.decade_lines;
            } else if (attribute(e, "stroke") == "#eee") {
                ++p.between_lines;
            } else if (attribute(e, "x1") == "90.0" && attribute(e, "x2") == "95.0") {
                ++p.short_ticks;
            } else {
                ADD_FAILURE() << "a line of no known kind: " << e;
            }
        } else if (starts(e, "<text ")) {
            ++texts;
            const std::string text = text_of(e);
            if (texts == 2) {
                p.subtitle = text;
            } else if (attribute(e, "y") == "452.0") {
                p.step_labels.push_back(text);
            } else if (attribute(e, "x") == "82.0") {
                p.error_labels.push_back(text);
            } else if (starts(text, "run ")) {
                p.run_labels.push_back(text);
            } else if (starts(text, "dashed lines")) {
                p.legends.push_back(text);
            }
        } else if (starts(e, "<circle ")) {
            ++p.dots;
        } else if (starts(e, "<polyline ")) {
            std::istringstream points(attribute(e, "points"));
            for (std::string point; points >> point;) {
                p.vertices.push_back(point);
            }
        }
    }
    return p;
}

// `runs` runs, `per_run` points in each at even spacing, and step 0; the
// error falling all the way.
LearningCurve curve_of(long long runs, int per_run) {
    LearningCurve curve;
    const long long spacing = TRAINING_STEPS / per_run;
    for (long long k = 0; k <= runs * per_run; ++k) {
        curve.steps.push_back(k * spacing);
        curve.errors.push_back(0.03 / (1.0 + 0.01 * static_cast<double>(k)));
    }
    curve.steps_done = runs * TRAINING_STEPS;
    curve.candidates = static_cast<long long>(curve.steps.size());
    return curve;
}

// A curve of `points` points over `runs` runs, the error as `error_at(k)` says.
template <class Error>
LearningCurve curve_of_points(long long runs, long long points, Error error_at) {
    LearningCurve curve;
    for (long long k = 0; k < points; ++k) {
        curve.steps.push_back(points == 1 ? 0 : k * runs * TRAINING_STEPS / (points - 1));
        curve.errors.push_back(error_at(k));
    }
    curve.steps_done = runs * TRAINING_STEPS;
    curve.candidates = points;
    return curve;
}

std::vector<std::string> multiples(long long spacing, int count) {
    std::vector<std::string> labels;
    for (int k = 0; k < count; ++k) {
        labels.push_back(std::to_string(k * spacing));
    }
    return labels;
}

TEST(CurvePicture, RunsBoundariesDotsAndTicksWhereTheirSpacingChanges) {
    struct Case {
        long long runs;
        int boundaries;           // dashed lines
        long long every;          // runs between two of them
        const char* first_x;      // where the first one stands
        long long tick_spacing;   // steps between two ticks
        int ticks;
    };
    const Case cases[] = {
        // Ticks 1, 2 or 5 times a power of ten, at least an eighth of the
        // steps; a dashed line after each run up to 40 runs, then every
        // 1, 2 or 5 times a power of ten, at least a fortieth of the runs.
        {0, 0, 1, "", 1, 2},
        {1, 0, 1, "", 2000, 6},
        {2, 1, 1, "430.0", 5000, 5},
        {4, 3, 1, "260.0", 5000, 9},
        {5, 4, 1, "226.0", 10000, 6},
        {8, 7, 1, "175.0", 10000, 9},
        {9, 8, 1, "165.6", 20000, 5},
        {10, 9, 1, "158.0", 20000, 6},
        {11, 10, 1, "151.8", 20000, 6},
        {16, 15, 1, "132.5", 20000, 9},
        {17, 16, 1, "130.0", 50000, 4},
        {40, 39, 1, "107.0", 50000, 9},
        {41, 20, 2, "123.2", 100000, 5},
        {80, 39, 2, "107.0", 100000, 9},
        {81, 16, 5, "132.0", 200000, 5},
        {200, 39, 5, "107.0", 500000, 5},
        {201, 20, 10, "123.8", 500000, 5},
        {400, 39, 10, "107.0", 500000, 9},
        {401, 20, 20, "123.9", 1000000, 5},
        {100000, 19, 5000, "124.0", 200000000, 6},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.runs) + " runs";
        const Picture p = picture_of(curve_of(c.runs, c.runs <= 40 ? 4 : 2));
        ASSERT_EQ(p.boundary_x.size(), static_cast<std::size_t>(c.boundaries)) << what;
        if (c.boundaries > 0) {
            EXPECT_EQ(p.boundary_x.front(), c.first_x) << what;
        }
        EXPECT_EQ(p.step_ticks, c.ticks) << what;
        EXPECT_EQ(p.step_labels, multiples(c.tick_spacing, c.ticks)) << what;
        // The legend over the plot, from two runs on.
        const std::vector<std::string> legend =
            c.runs < 2 ? std::vector<std::string>{}
            : c.every == 1
                ? std::vector<std::string>{"dashed lines: where each run ends"}
                : std::vector<std::string>{"dashed lines: the end of every " + std::to_string(c.every) + " runs"};
        EXPECT_EQ(p.legends, legend) << what;
        // Each run named over its stretch from two runs to ten.
        std::vector<std::string> names;
        for (long long run = 1; c.runs >= 2 && c.runs <= 10 && run <= c.runs; ++run) {
            names.push_back("run " + std::to_string(run));
        }
        EXPECT_EQ(p.run_labels, names) << what;
        // A dot at each run's end up to 40 runs.
        EXPECT_EQ(p.dots, c.runs <= 40 ? c.runs : 0) << what;
        EXPECT_EQ(p.subtitle.substr(0, p.subtitle.find(';')),
                  std::to_string(c.runs) + (c.runs == 1 ? " training run" : " training runs") + " of 10000 steps")
            << what;
    }
}

TEST(CurvePicture, TheLastRunBoundaryStandsBeforeTheEnd) {
    // 41 runs: lines after runs 2, 4, ..., 40, the last at 90 + 680 * 40/41.
    const Picture p = picture_of(curve_of(41, 2));
    ASSERT_FALSE(p.boundary_x.empty());
    EXPECT_EQ(p.boundary_x.back(), "753.4");
    // 3 runs: after the first and the second, a third of the way each.
    EXPECT_EQ(picture_of(curve_of(3, 4)).boundary_x, (std::vector<std::string>{"316.7", "543.3"}));
}

TEST(CurvePicture, EveryPointUpToTwoThousandThenFourAStretchAtMost) {
    const auto falling = [](long long k) { return 0.03 / (1.0 + 0.001 * static_cast<double>(k)); };
    // Points 0 to 20000: in each of 500 stretches of 40, a high one at 10
    // and a low one at 30, which the thinning keeps with the first and the
    // last; the very last point is a stretch of its own.
    const auto zigzag = [](long long k) {
        const double base = 0.03 / (1.0 + 0.0001 * static_cast<double>(k));
        return k % 40 == 10 ? base * 2 : k % 40 == 30 ? base / 2 : base;
    };
    struct Case {
        const char* what;
        LearningCurve curve;
        std::size_t vertices;
    };
    const Case cases[] = {
        {"one point", curve_of_points(0, 1, falling), 1},
        {"two points", curve_of_points(1, 2, falling), 2},
        {"1999 points", curve_of_points(2, 1999, falling), 1999},
        {"2000 points", curve_of_points(2, 2000, falling), 2000},
        // Falling all the way: each stretch of four gives its first and last.
        {"2001 points", curve_of_points(2, 2001, falling), 2 * 500 + 1},
        {"20001 points, up and down", curve_of_points(2, 20001, zigzag), 4 * 500 + 1},
    };
    for (const Case& c : cases) {
        const Picture p = picture_of(c.curve);
        EXPECT_EQ(p.vertices.size(), c.vertices) << c.what;
        // From the frame's left to its right.
        ASSERT_FALSE(p.vertices.empty()) << c.what;
        EXPECT_EQ(p.vertices.front().substr(0, 5), "90.0,") << c.what;
        if (c.vertices > 1) {
            EXPECT_EQ(p.vertices.back().substr(0, 6), "770.0,") << c.what;
        }
    }
    // The long ones' second vertex: the last of the first stretch of four
    // (step 3 * 20000 / 2000 = 30, x 91.0), and the high point at 10 of 40
    // (step 10, x 90.3).
    EXPECT_EQ(picture_of(curve_of_points(2, 2001, falling)).vertices[1].substr(0, 5), "91.0,");
    EXPECT_EQ(picture_of(curve_of_points(2, 20001, zigzag)).vertices[1].substr(0, 5), "90.3,");

    // Two points, placed by hand: 0.03 and 0.003 on the decades 10^-3 to
    // 10^-1, 175 pixels each.
    EXPECT_EQ(picture_of(curve_of_points(1, 2, [](long long k) { return k == 0 ? 0.03 : 0.003; })).vertices,
              (std::vector<std::string>{"90.0,171.5", "770.0,346.5"}));
}

TEST(CurvePicture, AValueThatIsNotFiniteIsLeftOut) {
    LearningCurve curve;
    curve.steps = {0, 5000, 10000, 20000};
    curve.errors = {0.03, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), 0.003};
    curve.steps_done = 20000;
    curve.candidates = 4;
    const Picture p = picture_of(curve);
    EXPECT_EQ(p.vertices, (std::vector<std::string>{"90.0,171.5", "770.0,346.5"}));
    EXPECT_EQ(p.dots, 1);  // at the second run's end; the first ends on NaN
    EXPECT_EQ(p.error_labels, (std::vector<std::string>{"0.001", "0.002", "0.005", "0.01", "0.02", "0.05", "0.1"}));
}

TEST(CurvePicture, TheErrorAxisShowsTwoAndFiveTimesADecadeUpToTwoDecades) {
    struct Case {
        double least;
        double most;
        std::vector<std::string> labels;
        int decade_lines;
        int between_lines;
        int short_ticks;  // eight in each decade
    };
    const Case cases[] = {
        {0.002, 0.009, {"0.001", "0.002", "0.005", "0.01"}, 2, 2, 8},
        {0.05, 0.05, {"0.01", "0.02", "0.05", "0.1"}, 2, 2, 8},
        {0.0011, 0.09, {"0.001", "0.002", "0.005", "0.01", "0.02", "0.05", "0.1"}, 3, 4, 16},
        {0.0011, 0.9, {"0.001", "0.01", "0.1", "1"}, 4, 0, 24},
        {0.00011, 0.9, {"0.0001", "0.001", "0.01", "0.1", "1"}, 5, 0, 32},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.least) + " to " + std::to_string(c.most);
        const Picture p = picture_of(curve_of_points(1, 2, [&c](long long k) { return k == 0 ? c.most : c.least; }));
        EXPECT_EQ(p.error_labels, c.labels) << what;
        EXPECT_EQ(p.decade_lines, c.decade_lines) << what;
        EXPECT_EQ(p.between_lines, c.between_lines) << what;
        EXPECT_EQ(p.short_ticks, c.short_ticks) << what;
    }
}

TEST(CurvePicture, TheTitleCountsPatternsAndRuns) {
    const std::string one = curve_svg(curve_of(1, 4), "seed 1", 1);
    EXPECT_TRUE(holds(one, "<title>Learning curve: seed 1, 1 pattern</title>")) << one.substr(0, 300);
    EXPECT_TRUE(holds(one, ">1 training run of 10000 steps; the error went from 0.03 to 0.0288462</text>"));
    const std::string two = curve_svg(curve_of(2, 4), "loaded a&b<c>\"d\"", 2);
    EXPECT_TRUE(holds(two, "<title>Learning curve: loaded a&amp;b&lt;c&gt;&quot;d&quot;, 2 patterns</title>"));
}

}  // namespace
