// Labelled patterns in each form the reader takes, the labels line of the
// weight file with labels of any text, and the classes counted in the same
// pass as the error.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/pattern_file.h"
#include "formats/weight_file.h"
#include "network/bits.h"
#include "training/training.h"

namespace {

bool read_text(const std::string& text, const Shape& shape, PatternSet& set, std::string& problem,
               const LabelRule& rule = {}) {
    std::stringbuf file(text);
    std::string warning;
    return read_pattern_file(file, shape, set, problem, warning, Activation::sigmoid, rule);
}

Shape shape_2_3_3() {
    Shape shape;
    shape.layer_count = 3;
    shape.sizes[0] = 2;
    shape.sizes[1] = 3;
    shape.sizes[2] = 3;
    return shape;
}

}  // namespace

// Every form gives the same inputs, labels in order of first appearance and
// one-hot targets.
TEST(LabelledPatterns, EachFormGivesTheLabelsInOrderOfFirstAppearance) {
    const std::vector<double> expected = {1, 2, 1, 0, 0, 3, 4, 0, 1, 0, 5, 6, 1, 0, 0, 7, 8, 0, 0, 1};
    const std::vector<std::string> labels = {"b x", "a,c", "1"};
    const std::vector<std::string> texts = {
        "1 2 \"b x\"\n3 4 \"a,c\"\n5 6 \"b x\"\n7 8 \"1\"\n",
        "one,two,class\n1,2,b x\n3, 4,\"a,c\"\n# a comment\n\n5 6,b x\n7,8,\"1\"\n",
        "1;2;b x\r\n3;4;\"a,c\"\r\n5;6;b x\r\n7;8;\"1\"\r\n",
        "4 2 1\n1 2\n\"b x\"\n3 4\n\"a,c\"\n5 6\n\"b x\"\n7 8\n\"1\"\n",
    };
    for (const std::string& text : texts) {
        PatternSet set;
        std::string problem;
        ASSERT_TRUE(read_text(text, shape_2_3_3(), set, problem)) << text << problem;
        EXPECT_EQ(set.values, expected) << text;
        EXPECT_EQ(set.labels, labels) << text;
        EXPECT_EQ(set.input_count, 2);
        EXPECT_EQ(set.output_count, 3);
        // Written back and read again, the same.
        std::ostringstream out;
        write_patterns(out, set);
        PatternSet again;
        ASSERT_TRUE(read_text(out.str(), shape_2_3_3(), again, problem)) << out.str() << problem;
        EXPECT_EQ(again.values, expected);
        EXPECT_EQ(again.labels, labels);
    }
}

// The faults of a labelled file, each with its line.
TEST(LabelledPatterns, AFaultIsToldWithItsLine) {
    const std::vector<std::string> known = {"a", "b"};
    struct Case {
        std::string text;
        bool held_out;
        std::string problem;
    };
    const std::vector<Case> cases = {
        {"1 2 a\n3 4 5 b\n", false, "line 2: 4 values, but line 1 holds 3 columns, 2 inputs then the label"},
        {"1 2 a\n3 x b\n", false, "line 2, value 2: \"x\" is not a number; the columns before the label are the inputs"},
        {"1,2,a\n3,4,\"b\n", false, "line 2: a quote is not closed"},
        {"1,2,a\n3,4,\"\"\n", false, "line 2: the label is empty"},
        {"1 2 a\n3 4 c\n", true, "line 2: the label \"c\" is not among the training patterns' labels (a, b)"},
        {"# nothing\n", true, "it holds no pattern; each line needs its inputs then a label"},
    };
    for (const Case& c : cases) {
        PatternSet set;
        set.values = {9};
        std::string problem;
        EXPECT_FALSE(read_text(c.text, shape_2_3_3(), set, problem, {false, c.held_out ? &known : nullptr})) << c.text;
        EXPECT_EQ(problem, c.problem);
        EXPECT_EQ(set.values, std::vector<double>{9});
    }
}

// A line of numbers alone is read as labels only with --classes; a line as
// wide as the net's patterns with a word last is a faulty pattern.
TEST(LabelledPatterns, NumbersAreLabelsOnlyWithClasses) {
    Shape shape = shape_2_3_3();
    shape.sizes[2] = 1;
    PatternSet set;
    std::string problem;
    ASSERT_TRUE(read_text("0 0 2\n0 1 1\n", shape, set, problem));
    EXPECT_TRUE(set.labels.empty());
    ASSERT_TRUE(read_text("0 0 2\n0 1 1\n", shape, set, problem, {true, nullptr}));
    EXPECT_EQ(set.labels, (std::vector<std::string>{"2", "1"}));
    EXPECT_FALSE(read_text("0 0 x\n", shape, set, problem));
    EXPECT_EQ(problem, "line 1, value 3: \"x\" is not a number");
}

// Any text comes back from the labels line; a faulty line is told its line.
TEST(WeightLabels, AnyLabelTextComesBackWhole) {
    Network net = make_network(Shape{});
    const std::vector<std::string> labels = {"a,b", "50%", " edge ", "tab\there", "quote\"d", "\xC3\xBC", "%2C"};
    const std::string text = weight_file_text(net, 6, &labels);
    EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1) + 1),
              "shape 6-10-10-2\nlabels a%2Cb,50%25,%20edge%20,tab%09here,quote\"d,\xC3\xBC,%252C\n");
    std::stringbuf file(text);
    Network loaded = make_network(Shape{});
    std::vector<std::string> read;
    std::string problem;
    ASSERT_TRUE(read_weight_file(file, loaded, problem, &read)) << problem;
    EXPECT_EQ(read, labels);
    const std::vector<std::pair<std::string, std::string>> faults = {
        {"labels a,,b", "line 2: label 2 is empty"},
        {"labels a,b,a", "line 2: the label \"a\" stands twice"},
        {"labels a%2", "line 2: a labels line is \"labels \" then the labels, separated by commas, each with %XX for a "
                       "'%', a comma or a control character"},
    };
    for (const auto& fault : faults) {
        std::string faulty = text;
        faulty.replace(faulty.find("labels"), faulty.find('\n', faulty.find("labels")) - faulty.find("labels"),
                       fault.first);
        std::stringbuf in(faulty);
        EXPECT_FALSE(read_weight_file(in, loaded, problem, &read)) << fault.first;
        EXPECT_EQ(problem, fault.second);
    }
}

// The greatest output, the first on ties.
TEST(PredictedClass, TheGreatestOutputTheFirstOnTies) {
    const std::vector<std::pair<std::vector<double>, int>> cases = {
        {{0.1, 0.9, 0.3}, 1}, {{0.5, 0.5, 0.5}, 0}, {{0.2, 0.7, 0.7}, 1}, {{0.4}, 0}, {{0.1, 0.3, 0.9}, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(predicted_class(c.first.data(), static_cast<int>(c.first.size())), c.second);
    }
}

// Counted in the same pass, the error is the one measure_error gives, to
// the bit.
TEST(PredictedClass, TheErrorMeasuredBesideTheClassesIsTheSame) {
    Shape shape = shape_2_3_3();
    Network net = make_network(shape);
    seed_random(11);
    init_weights(net);
    PatternSet set;
    std::string problem;
    ASSERT_TRUE(read_text("1 2 a\n3 4 b\n5 6 c\n0.5 0.1 a\n", shape, set, problem));
    double error = 0.0;
    ASSERT_TRUE(measure_error(net, set, nullptr, error));
    double beside = 1.0;
    ClassCounts counts;
    ASSERT_TRUE(measure_classes(net, set, nullptr, beside, counts));
    EXPECT_EQ(bits_of(beside), bits_of(error));
    EXPECT_EQ(counts.total, 4);
    long long sum = 0;
    for (const long long n : counts.matrix) {
        sum += n;
    }
    EXPECT_EQ(sum, 4);
}
