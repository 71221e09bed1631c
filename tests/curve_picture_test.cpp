// The learning curve's picture counted element by element where a rule
// changes: the run boundaries and their spacing, the names over the runs,
// the dots at the run ends, the ticks and labels of the step axis, the
// decades of the error axis, the vertices of a short, a long and a very long
// curve, and the held-out set's line and legend. Each count and coordinate
// is worked out by hand from the frame (x from 90 to 770, y from 430 up to
// 80) and the plot inside it (steps from x 100 to 760, the decades from y
// 420 up to 100).
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "svg_text.h"

#include "formats/curve_file.h"
#include "training/training.h"

namespace {

// The picture's elements, one a line as the program writes them.
std::vector<std::string> elements(const std::string& svg) { return lines_of(svg); }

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
    std::vector<std::string> set_legends;  // naming the training and the held-out set
    std::vector<std::string> step_label_x;
    int step_ticks = 0;
    int dots = 0;
    int test_dots = 0;
    int legend_lines = 0;
    int decade_lines = 0;
    int between_lines = 0;  // at 2 and 5 times a decade
    int short_ticks = 0;
    std::vector<std::string> vertices;
    std::vector<std::string> test_vertices;
    int lines = 0;  // polylines
    std::string test_style;
    std::string subtitle;
    std::string title;
    std::string height;
};

const std::string TRAINING_STROKE = "#1f5fa8";
const std::string TEST_STROKE = "#2e8b57";

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> split;
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        split.push_back(word);
    }
    return split;
}

Picture picture_of(const LearningCurve& curve, std::size_t patterns = 20, const std::string& patterns_name = "",
                   const std::string& test_name = "") {
    const std::string svg = curve_svg(curve, "seed 1", patterns, patterns_name, test_name);
    Picture p;
    int texts = 0;
    for (const std::string& e : elements(svg)) {
        if (starts(e, "<svg ")) {
            p.height = attribute(e, "height");
            EXPECT_EQ(attribute(e, "viewBox"), "0 0 800.0 " + p.height) << e;
        } else if (starts(e, "<title>")) {
            p.title = e.substr(7, e.find("</title>") - 7);
        } else if (starts(e, "<line ")) {
            if (attribute(e, "stroke") == TRAINING_STROKE || attribute(e, "stroke") == TEST_STROKE) {
                ++p.legend_lines;
            } else if (holds(e, "stroke-dasharray")) {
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
                p.step_label_x.push_back(attribute(e, "x"));
            } else if (attribute(e, "x") == "82.0") {
                p.error_labels.push_back(text);
            } else if (starts(text, "run ")) {
                p.run_labels.push_back(text);
            } else if (starts(text, "dashed lines")) {
                p.legends.push_back(text);
            } else if (starts(text, "training set") || starts(text, "held-out set")) {
                p.set_legends.push_back(text);
            }
        } else if (starts(e, "<circle ")) {
            ++(attribute(e, "fill") == TEST_STROKE ? p.test_dots : p.dots);
        } else if (starts(e, "<polyline ")) {
            ++p.lines;
            const bool test = attribute(e, "stroke") == TEST_STROKE;
            if (test) {
                p.test_style = attribute(e, "stroke-dasharray");
            }
            (test ? p.test_vertices : p.vertices) = words(attribute(e, "points"));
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


TEST(CurvePicture, RunsBoundariesDotsAndTicksWhereTheirSpacingChanges) {
    struct Case {
        long long runs;
        int boundaries;           // dashed lines
        long long every;          // runs between two of them
        const char* first_x;      // where the first one stands
        const char* labels;       // of the ticks, left to right
    };
    const Case cases[] = {
        // Ticks 1, 2 or 5 times a power of ten, at least an eighth of the
        // steps (before any run, of one run's steps), labelled plain up to
        // 99999 and from a last tick of 100000 on in its thousands, millions
        // or billions, with one decimal where needed; a dashed line after
        // each run up to 40 runs, then every 1, 2 or 5 times a power of ten,
        // at least a fortieth of the runs.
        {0, 0, 1, "", "0 2000 4000 6000 8000 10000"},
        {1, 0, 1, "", "0 2000 4000 6000 8000 10000"},
        {2, 1, 1, "430.0", "0 5000 10000 15000 20000"},
        {4, 3, 1, "265.0", "0 5000 10000 15000 20000 25000 30000 35000 40000"},
        {5, 4, 1, "232.0", "0 10000 20000 30000 40000 50000"},
        {8, 7, 1, "182.5", "0 10000 20000 30000 40000 50000 60000 70000 80000"},
        {9, 8, 1, "173.3", "0 20000 40000 60000 80000"},
        {10, 9, 1, "166.0", "0 20k 40k 60k 80k 100k"},
        {11, 10, 1, "160.0", "0 20k 40k 60k 80k 100k"},
        {16, 15, 1, "141.3", "0 20k 40k 60k 80k 100k 120k 140k 160k"},
        {17, 16, 1, "138.8", "0 50k 100k 150k"},
        {40, 39, 1, "116.5", "0 50k 100k 150k 200k 250k 300k 350k 400k"},
        {41, 20, 2, "132.2", "0 100k 200k 300k 400k"},
        {80, 39, 2, "116.5", "0 100k 200k 300k 400k 500k 600k 700k 800k"},
        {81, 16, 5, "140.7", "0 200k 400k 600k 800k"},
        {200, 39, 5, "116.5", "0 0.5M 1M 1.5M 2M"},
        {201, 20, 10, "132.8", "0 0.5M 1M 1.5M 2M"},
        {400, 39, 10, "116.5", "0 0.5M 1M 1.5M 2M 2.5M 3M 3.5M 4M"},
        {401, 20, 20, "132.9", "0 1M 2M 3M 4M"},
        {100000, 19, 5000, "133.0", "0 0.2G 0.4G 0.6G 0.8G 1G"},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.runs) + " runs";
        const Picture p = picture_of(curve_of(c.runs, c.runs <= 40 ? 4 : 2));
        ASSERT_EQ(p.boundary_x.size(), static_cast<std::size_t>(c.boundaries)) << what;
        if (c.boundaries > 0) {
            EXPECT_EQ(p.boundary_x.front(), c.first_x) << what;
        }
        EXPECT_EQ(p.step_labels, words(c.labels)) << what;
        EXPECT_EQ(p.step_ticks, static_cast<int>(p.step_labels.size())) << what;
        // The first at step 0, inside the frame's left edge.
        ASSERT_FALSE(p.step_label_x.empty()) << what;
        EXPECT_EQ(p.step_label_x.front(), "100.0") << what;
        // Each short enough to stand whole under the plot.
        for (std::size_t k = 0; k < p.step_labels.size(); ++k) {
            EXPECT_LE(p.step_labels[k].size(), 5U) << what << ": " << p.step_labels[k];
            EXPECT_LE(std::stod(p.step_label_x[k]), 760.0) << what << ": " << p.step_labels[k];
        }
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
        // A dot at each run's end up to 40 runs; before any run, at the
        // one point there is.
        EXPECT_EQ(p.dots, c.runs == 0 ? 1 : c.runs <= 40 ? c.runs : 0) << what;
        EXPECT_EQ(p.subtitle.substr(0, p.subtitle.find(';')),
                  std::to_string(c.runs) + (c.runs == 1 ? " training run" : " training runs") + " of 10000 steps")
            << what;
    }
}

TEST(CurvePicture, TheLastRunBoundaryStandsBeforeTheEnd) {
    // 41 runs: lines after runs 2, 4, ..., 40, the last at 100 + 660 * 40/41.
    const Picture p = picture_of(curve_of(41, 2));
    ASSERT_FALSE(p.boundary_x.empty());
    EXPECT_EQ(p.boundary_x.back(), "743.9");
    // 3 runs: after the first and the second, a third of the way each.
    EXPECT_EQ(picture_of(curve_of(3, 4)).boundary_x, (std::vector<std::string>{"320.0", "540.0"}));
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
        // From the plot's left to its right, 10 pixels inside the frame.
        ASSERT_FALSE(p.vertices.empty()) << c.what;
        EXPECT_EQ(p.vertices.front().substr(0, 6), "100.0,") << c.what;
        if (c.vertices > 1) {
            EXPECT_EQ(p.vertices.back().substr(0, 6), "760.0,") << c.what;
        }
    }
    // The long ones' second vertex: the last of the first stretch of four
    // (step 3 * 20000 / 2000 = 30, x 101.0), and the high point at 10 of 40
    // (step 10, x 100.3).
    EXPECT_EQ(picture_of(curve_of_points(2, 2001, falling)).vertices[1].substr(0, 6), "101.0,");
    EXPECT_EQ(picture_of(curve_of_points(2, 20001, zigzag)).vertices[1].substr(0, 6), "100.3,");

    // Two points, placed by hand: 0.03 and 0.003 on the decades 10^-3 to
    // 10^-1, 160 pixels each from y 420: 420 - 160 * (2 + log10 3).
    EXPECT_EQ(picture_of(curve_of_points(1, 2, [](long long k) { return k == 0 ? 0.03 : 0.003; })).vertices,
              (std::vector<std::string>{"100.0,183.7", "760.0,343.7"}));
}

TEST(CurvePicture, AValueThatIsNotFiniteIsLeftOut) {
    LearningCurve curve;
    curve.steps = {0, 5000, 10000, 20000};
    curve.errors = {0.03, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), 0.003};
    curve.steps_done = 20000;
    curve.candidates = 4;
    const Picture p = picture_of(curve);
    EXPECT_EQ(p.vertices, (std::vector<std::string>{"100.0,183.7", "760.0,343.7"}));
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

// A curve with a held-out set: `test` beside each training error.
LearningCurve with_test(LearningCurve curve, const std::vector<double>& test) {
    curve.test_errors = test;
    return curve;
}

TEST(CurvePicture, TheHeldOutSetHasADashedLineOfItsOwnAndALegendNamesBothSets) {
    const LearningCurve two = curve_of_points(1, 2, [](long long k) { return k == 0 ? 0.03 : 0.003; });
    // 0.05 and 0.01 on the decades 10^-3 to 10^-1: 420 - 160 * (2 + log10 5)
    // and 420 - 160.
    const Picture p = picture_of(with_test(two, {0.05, 0.01}), 4, "xor.txt", "xor-test.txt");
    EXPECT_EQ(p.lines, 2);
    EXPECT_EQ(p.vertices, (std::vector<std::string>{"100.0,183.7", "760.0,343.7"}));
    EXPECT_EQ(p.test_vertices, (std::vector<std::string>{"100.0,148.2", "760.0,260.0"}));
    EXPECT_EQ(p.test_style, "8 4");
    EXPECT_EQ(p.dots, 1);  // the run's end, on each line
    EXPECT_EQ(p.test_dots, 1);
    EXPECT_EQ(p.set_legends, (std::vector<std::string>{"training set (xor.txt): from 0.03 to 0.003",
                                                       "held-out set (xor-test.txt): from 0.05 to 0.01"}));
    EXPECT_EQ(p.legend_lines, 2);
    EXPECT_EQ(p.height, "544.0");  // the legend below the step axis's name
    EXPECT_EQ(p.title, "Learning curve: seed 1, 4 patterns from xor.txt");

    // The built-in patterns, a held-out set without a name.
    EXPECT_EQ(picture_of(with_test(two, {0.05, 0.01})).set_legends,
              (std::vector<std::string>{"training set (the built-in patterns): from 0.03 to 0.003",
                                        "held-out set: from 0.05 to 0.01"}));
    // No held-out set: one line, no legend, the picture's height as ever.
    const Picture alone = picture_of(two, 4, "xor.txt", "xor-test.txt");
    EXPECT_EQ(alone.lines, 1);
    EXPECT_TRUE(alone.test_vertices.empty());
    EXPECT_TRUE(alone.set_legends.empty());
    EXPECT_EQ(alone.legend_lines, 0);
    EXPECT_EQ(alone.height, "500.0");
}

TEST(CurvePicture, ALongCurveKeepsEachLinesPeaksAtTheSameSteps) {
    // 20001 points over two runs, the training set's error up and down; the
    // held-out set's falling smoothly but for one spike at point 12345
    // (step 12345, x 100 + 660 * 12345 / 20000), 0.5 on the decades 10^-3 to
    // 10^0 (420 - 320 * (3 + log10 0.5) / 3).
    const auto zigzag = [](long long k) {
        const double base = 0.03 / (1.0 + 0.0001 * static_cast<double>(k));
        return k % 40 == 10 ? base * 2 : k % 40 == 30 ? base / 2 : base;
    };
    LearningCurve curve = curve_of_points(2, 20001, zigzag);
    for (long long k = 0; k < 20001; ++k) {
        curve.test_errors.push_back(k == 12345 ? 0.5 : 0.04 / (1.0 + 0.0001 * static_cast<double>(k)));
    }
    const Picture p = picture_of(curve);
    ASSERT_EQ(p.test_vertices.size(), p.vertices.size());
    EXPECT_LE(p.vertices.size(), 2001U);
    EXPECT_GT(p.vertices.size(), 1000U);
    bool spike = false;
    for (std::size_t k = 0; k < p.vertices.size(); ++k) {
        // At the same steps.
        EXPECT_EQ(p.vertices[k].substr(0, p.vertices[k].find(',')),
                  p.test_vertices[k].substr(0, p.test_vertices[k].find(',')))
            << k;
        spike = spike || p.test_vertices[k] == "507.4,132.1";
    }
    EXPECT_TRUE(spike) << "the held-out set's spike is not drawn";
    // The training line's zigzag as without a held-out set: a high point
    // at 10 of 40 among its first vertices (step 10, x 100.3).
    EXPECT_EQ(p.vertices[1].substr(0, 6), "100.3,");
}

TEST(CurvePicture, ErrorsAreWrittenWithTheirExponentsAsPeopleWriteThem) {
    struct Case {
        double most;
        double least;
        const char* labels;  // bottom to top
        const char* subtitle_end;
    };
    const Case cases[] = {
        {0.5, 1.5e-5, "1e-5 0.0001 0.001 0.01 0.1 1", "from 0.5 to 1.5e-5"},
        {2e-7, 1.2e-7, "1e-7 2e-7 5e-7 1e-6", "from 2e-7 to 1.2e-7"},
        {3e6, 2e5, "100000 200000 500000 1e6 2e6 5e6 1e7", "from 3e6 to 200000"},
        {0.0123456789, 0.000123456789, "0.0001 0.001 0.01 0.1",
         "from 0.0123457 to 0.000123457"},
    };
    for (const Case& c : cases) {
        const LearningCurve curve = curve_of_points(1, 2, [&c](long long k) { return k == 0 ? c.most : c.least; });
        const Picture p = picture_of(curve);
        EXPECT_EQ(p.error_labels, words(c.labels)) << c.labels;
        EXPECT_EQ(p.subtitle, std::string("1 training run of 10000 steps; the error went ") + c.subtitle_end);
        const std::string svg = curve_svg(curve, "seed 1", 20);
        EXPECT_FALSE(holds(svg, "e-0") || holds(svg, "e+") || holds(svg, "e0")) << c.labels;
    }
}

TEST(CurvePicture, ACurveOfOnePointDrawsItAsADotOnAnAxisOfOneRun) {
    LearningCurve curve;
    curve.steps = {0};
    curve.errors = {0.031355};
    curve.candidates = 1;
    // 0.031355 on the decades 10^-2 to 10^-1: 420 - 320 * (2 + log10 0.031355).
    const std::string svg = curve_svg(curve, "seed 1", 20);
    EXPECT_TRUE(holds(svg, "<circle cx=\"100.0\" cy=\"261.2\" r=\"3\" fill=\"#1f5fa8\"/>")) << svg;
    const Picture p = picture_of(curve);
    EXPECT_EQ(p.vertices, (std::vector<std::string>{"100.0,261.2"}));
    EXPECT_EQ(p.dots, 1);
    EXPECT_EQ(p.step_labels, words("0 2000 4000 6000 8000 10000"));
    EXPECT_EQ(p.error_labels, words("0.01 0.02 0.05 0.1"));
    EXPECT_EQ(p.subtitle, "0 training runs of 10000 steps; the error at the start: 0.031355");
    // With a held-out set, a dot for it too: 0.05 at 420 - 320 * (2 + log10 0.05).
    const Picture tested = picture_of(with_test(curve, {0.05}), 20, "", "held-out.txt");
    EXPECT_EQ(tested.dots, 1);
    EXPECT_EQ(tested.test_dots, 1);
    EXPECT_EQ(tested.test_vertices, (std::vector<std::string>{"100.0,196.3"}));
    EXPECT_EQ(tested.set_legends, (std::vector<std::string>{"training set (the built-in patterns): 0.031355",
                                                            "held-out set (held-out.txt): 0.05"}));
}

TEST(CurvePicture, TheTitleNamesThePatternsFile) {
    struct Case {
        std::string name;
        std::string title;
    };
    const std::string forty(40, 'a');
    const Case cases[] = {
        {"", "Learning curve: seed 1, 20 patterns"},
        {"xor.txt", "Learning curve: seed 1, 20 patterns from xor.txt"},
        {"data/a&b.txt", "Learning curve: seed 1, 20 patterns from data/a&amp;b.txt"},
        {"a\x01" "b", "Learning curve: seed 1, 20 patterns from a\\x01b"},
        // Forty bytes whole; a longer name cut to 37 and "...", never inside
        // a character: the two bytes of an e acute at 36 and 37 go whole.
        {forty, "Learning curve: seed 1, 20 patterns from " + forty},
        {forty + "b", "Learning curve: seed 1, 20 patterns from " + std::string(37, 'a') + "..."},
        {std::string(36, 'a') + "\xc3\xa9" "bbbbbbbb",
         "Learning curve: seed 1, 20 patterns from " + std::string(36, 'a') + "..."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(picture_of(curve_of(1, 4), 20, c.name).title, c.title) << c.name;
    }
}

}  // namespace
