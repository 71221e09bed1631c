// The learning curve with a held-out set: its CSV's two error columns
// against the tests' plain reference net, bit for bit, on a small net and on
// the default shape (which measures on the fixed net's fast path during a
// run); a held-out set that changes nothing of the training; and its errors
// kept with the others when a long curve is thinned.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/curve_file.h"
#include "formats/number_text.h"
#include "general_reference.h"
#include "network/bits.h"
#include "network/exponential.h"
#include "network/net.h"
#include "training/training.h"

namespace {

Shape shape_of(const char* text) {
    Shape shape;
    std::string problem;
    EXPECT_TRUE(parse_shape(text, shape, problem)) << problem;
    return shape;
}

// `rows` patterns of the shape's width, values in [0, 1) from a 64-bit
// linear congruential generator of the tests' own started at `state`.
PatternSet patterns_for(const Shape& shape, int rows, std::uint64_t state) {
    PatternSet patterns;
    patterns.input_count = input_count(shape);
    patterns.output_count = output_count(shape);
    for (int k = 0; k < rows * (patterns.input_count + patterns.output_count); ++k) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        patterns.values.push_back(static_cast<double>(state >> 11) * 0x1p-53);
    }
    return patterns;
}

struct Row {
    long long step;
    double error;
    double test_error;
};

// The CSV's rows, each value read back (17 digits give back every double).
std::vector<Row> rows_of(const std::string& csv, std::string& header) {
    std::istringstream in(csv);
    std::getline(in, header);
    std::vector<Row> rows;
    for (std::string line; std::getline(in, line);) {
        const std::size_t one = line.find(',');
        const std::size_t two = line.find(',', one + 1);
        EXPECT_NE(two, std::string::npos) << line;
        EXPECT_EQ(line.find(',', two + 1), std::string::npos) << line;
        rows.push_back({std::stoll(line.substr(0, one)), std::strtod(line.c_str() + one + 1, nullptr),
                        std::strtod(line.c_str() + two + 1, nullptr)});
    }
    return rows;
}

// Seven training patterns and five held-out ones; two runs of ten steps at
// a large rate, so that the points come after 7, 10, 17 and 20 steps (the
// end of a pass and of each run).
TEST(HeldOutCurve, BothColumnsAreThePlainNetsErrorsBitForBit) {
    constexpr double RATE = 2.0;
    constexpr long long RUN_STEPS = 10;
    for (const char* const text : {"2-3-1", "3-4-5-2", "6-10-10-2"}) {
        SCOPED_TRACE(text);
        const Shape shape = shape_of(text);
        const PatternSet patterns = patterns_for(shape, 7, 0x9e3779b97f4a7c15ULL);
        const PatternSet test = patterns_for(shape, 5, 0x2545f4914f6cdd1dULL);
        Network net = make_network(shape);
        seed_random(3U);
        init_weights(net);
        LearningCurve curve;
        start_curve(curve, net, patterns, RUN_STEPS, &test);
        for (int run = 0; run < 2; ++run) {
            run_training(net, patterns, TrainingSettings{RATE, RUN_STEPS}, &curve);
        }
        std::string header;
        const std::vector<Row> rows = rows_of(curve_csv(curve, EXACT_DIGITS), header);
        EXPECT_EQ(header, "step,mean_squared_error,test_mean_squared_error");

        ReferenceNet reference = reference_net(std::vector<int>(shape.sizes, shape.sizes + shape.layer_count), 3U);
        std::vector<Row> expected;
        const auto measure = [&](long long step) {
            expected.push_back({step, reference_mean_squared_error(reference, patterns.values, REFERENCE_EXPONENTIAL),
                                reference_mean_squared_error(reference, test.values, REFERENCE_EXPONENTIAL)});
        };
        measure(0);
        long long step = 0;
        for (int run = 0; run < 2; ++run) {
            // A pass of seven from the first pattern, then three more from
            // the first again.
            for (const long long part : {7LL, 3LL}) {
                reference_training(reference, patterns.values, RATE, part, REFERENCE_EXPONENTIAL);
                step += part;
                measure(step);
            }
        }
        ASSERT_EQ(rows.size(), expected.size());
        for (std::size_t k = 0; k < rows.size(); ++k) {
            EXPECT_EQ(rows[k].step, expected[k].step) << k;
            EXPECT_EQ(bits_of(rows[k].error), bits_of(expected[k].error)) << "the training set at row " << k;
            EXPECT_EQ(bits_of(rows[k].test_error), bits_of(expected[k].test_error)) << "the held-out set at row " << k;
        }
        // The training and the held-out set differ, and so do their columns.
        EXPECT_NE(rows.back().error, rows.back().test_error);
    }
}

// Measuring the held-out set changes neither the weights nor the training
// set's column, and without one the CSV is as it always was.
TEST(HeldOutCurve, AHeldOutSetChangesNothingOfTheTraining) {
    for (const char* const text : {"2-3-1", "6-10-10-2"}) {
        SCOPED_TRACE(text);
        const Shape shape = shape_of(text);
        const PatternSet patterns = patterns_for(shape, 7, 1U);
        const PatternSet test = patterns_for(shape, 3, 2U);
        Network start = make_network(shape);
        seed_random(5U);
        init_weights(start);
        Network plain = start;
        Network tested = start;
        LearningCurve plain_curve;
        LearningCurve tested_curve;
        start_curve(plain_curve, plain, patterns, 30);
        start_curve(tested_curve, tested, patterns, 30, &test);
        run_training(plain, patterns, TrainingSettings{0.5, 30}, &plain_curve);
        run_training(tested, patterns, TrainingSettings{0.5, 30}, &tested_curve);
        EXPECT_EQ(std::memcmp(plain.weights.data(), tested.weights.data(), plain.weights.size() * sizeof(double)),
                  0);
        EXPECT_TRUE(plain_curve.test_errors.empty());
        ASSERT_EQ(tested_curve.test_errors.size(), tested_curve.errors.size());
        EXPECT_EQ(tested_curve.errors, plain_curve.errors);
        EXPECT_EQ(tested_curve.steps, plain_curve.steps);
        // Points at 0, 7, 14, 21, 28 and 30; two columns without a held-out set.
        const std::string csv = curve_csv(plain_curve, 6);
        EXPECT_EQ(csv.substr(0, csv.find('\n')), "step,mean_squared_error");
        std::istringstream lines(csv);
        std::string line;
        std::getline(lines, line);
        std::vector<std::string> steps;
        while (std::getline(lines, line)) {
            EXPECT_EQ(line.find(',', line.find(',') + 1), std::string::npos) << line;
            steps.push_back(line.substr(0, line.find(',')));
        }
        EXPECT_EQ(steps, (std::vector<std::string>{"0", "7", "14", "21", "28", "30"}));
    }
}

// Past a million points every second one goes, the held-out set's with the
// others: with the training set itself as the held-out set, its column is
// the training column at every point kept.
TEST(HeldOutCurve, ThinningKeepsTheHeldOutErrorsWithTheirSteps) {
    const Shape shape = shape_of("1-1");
    const PatternSet one = make_patterns(1, 1, std::vector<double>{0.3, 0.9}.data(), 2);
    Network net = make_network(shape);
    seed_random(1U);
    init_weights(net);
    LearningCurve curve;
    const long long steps = static_cast<long long>(LearningCurve::POINT_LIMIT) + 10;
    start_curve(curve, net, one, steps, &one);
    run_training(net, one, TrainingSettings{0.5, steps}, &curve);
    // Steps 0 to 999998 by two, then 1000000 to 1000010 by two.
    EXPECT_EQ(curve.stride, 2);
    ASSERT_EQ(curve.steps.size(), LearningCurve::POINT_LIMIT / 2 + 6);
    ASSERT_EQ(curve.test_errors.size(), curve.steps.size());
    EXPECT_EQ(curve.steps.back(), steps);
    EXPECT_EQ(curve.steps[1], 2);
    EXPECT_TRUE(curve.test_errors == curve.errors);
    EXPECT_NE(curve.errors.front(), curve.errors.back());
}

}  // namespace
