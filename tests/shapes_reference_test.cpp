// The network of every shape against the plain reference of
// general_reference.h, bit for bit: the weights after training, the outputs
// and the mean squared error. Where MPFR is installed the reference's sigmoid
// takes MPFR's exponential, so the program's exponential is checked with the
// arithmetic; elsewhere (the cross builds) it takes the program's own, which
// still checks the order of every operation, and the pinned fingerprints,
// taken from the MPFR run, check the same bits as on Linux.
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "checks/known_answers/fingerprint.h"
#include "checks/known_answers/small_shape_run.h"
#include "forced_propagation.h"
#include "general_reference.h"
#include "network/exponential.h"
#include "network/net.h"
#include "training/training.h"

namespace {

struct ShapeCase {
    const char* shape;
    std::uint32_t seed;
    double rate;
    long long steps;
    std::uint64_t fingerprint;  // of all weights after the run, from the reference with MPFR's exponential
};

// No hidden layer, one to four of them, the widest inputs, a layer one
// wider than the default's, the least net and the default itself (which
// trains on the fixed net's fast path); each at the default rate and at a
// large one, where the terms are large and any change of order shows.
const ShapeCase CASES[] = {
    {"2-1", 1U, 0.2, 1000, 0x550a8b4753975786ULL},
    {"2-1", 2U, 3.0, 1000, 0xc681a3b0d38b69c8ULL},
    {"3-2", 3U, 0.2, 1000, 0xf72500ababb9daf3ULL},
    {"3-2", 4U, 0.7, 1000, 0x34ddfe79e021d46cULL},
    {"1-1", 5U, 0.2, 500, 0x9492a96a50cb267cULL},
    {"1-1", 6U, 3.0, 500, 0x274d1d8bf7325515ULL},
    {"3-4-5-6-2", 7U, 0.2, 2000, 0x01375ec609b9ceacULL},
    {"3-4-5-6-2", 8U, 3.0, 2000, 0x463973c4c403e183ULL},
    {"2-3-3-3-3-1", 9U, 0.2, 2000, 0x677ce2f3f58dec9dULL},
    {"2-3-3-3-3-1", 10U, 3.0, 2000, 0x4e2899730d48f1acULL},
    {"64-16-10", 11U, 0.2, 1000, 0x07705676bf9887c9ULL},
    {"64-64-64-10", 12U, 0.7, 300, 0x8810e0c16a87150fULL},
    {"6-10-11-2", 13U, 0.2, 2000, 0xdd542e15c16dacdeULL},
    {"6-10-11-2", 14U, 3.0, 2000, 0x87c59f34ed44db14ULL},
    {"6-10-10-2", 15U, 0.2, 2000, 0xb87c13dff2d15f33ULL},
    {"6-10-10-2", 16U, 3.0, 2000, 0x62fe835f791fc6a8ULL},
};

// Seven patterns of the shape's width, so that a run ends inside a pass:
// values in [0, 1) from a 64-bit linear congruential generator of the
// tests' own (Knuth's MMIX constants), its top 53 bits a value.
PatternSet patterns_for(const Shape& shape) {
    PatternSet patterns;
    patterns.input_count = input_count(shape);
    patterns.output_count = output_count(shape);
    std::uint64_t state = 0x9e3779b97f4a7c15ULL;
    for (int k = 0; k < 7 * (patterns.input_count + patterns.output_count); ++k) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        patterns.values.push_back(static_cast<double>(state >> 11) * 0x1p-53);
    }
    return patterns;
}

std::string hex(std::uint64_t value) {
    std::ostringstream text;
    text << "0x" << std::hex << std::setw(16) << std::setfill('0') << value;
    return text.str();
}

// "" when both hold the same bits, otherwise where they first differ.
std::string first_difference(const double* computed, const std::vector<double>& expected) {
    for (std::size_t k = 0; k < expected.size(); ++k) {
        if (bits_of(computed[k]) != bits_of(expected[k])) {
            std::ostringstream text;
            text << std::hexfloat << "value " << k << " of " << expected.size() << ": " << computed[k]
                 << ", the reference " << expected[k];
            return text.str();
        }
    }
    return "";
}

template <class Values>
std::uint64_t fingerprint_of(const Values& weights) {
    return add_to_hash(HASH_START, weights.data(), weights.size());
}

// Trains the program's network and the reference alike from the case's
// seed, and compares the weights, the outputs for every pattern and the
// mean squared error, bit for bit; the weights also with the pin.
void expect_reference_bits(const ShapeCase& c) {
    SCOPED_TRACE(std::string(c.shape) + " from the seed " + std::to_string(c.seed) + " at the rate " +
                 std::to_string(c.rate));
    Shape shape;
    std::string problem;
    ASSERT_TRUE(parse_shape(c.shape, shape, problem)) << problem;
    const PatternSet patterns = patterns_for(shape);

    Network net = make_network(shape);
    seed_random(c.seed);
    init_weights(net);
    ReferenceNet reference = reference_net(std::vector<int>(shape.sizes, shape.sizes + shape.layer_count), c.seed);
    ASSERT_EQ(net.weights.size(), reference_weights(reference).size());
    ASSERT_EQ(first_difference(net.weights.data(), reference_weights(reference)), "") << "the starting weights";

    run_training(net, patterns, TrainingSettings{c.rate, c.steps});
    reference_training(reference, patterns.values, c.rate, c.steps, REFERENCE_EXPONENTIAL);
    const std::vector<double> expected = reference_weights(reference);
    EXPECT_EQ(first_difference(net.weights.data(), expected), "") << "the weights after training";
    EXPECT_EQ(hex(fingerprint_of(net.weights)), hex(c.fingerprint))
        << "the reference's is " << hex(fingerprint_of(expected));

    const std::size_t width =
        static_cast<std::size_t>(patterns.input_count) + static_cast<std::size_t>(patterns.output_count);
    for (std::size_t p = 0; p < pattern_count(patterns); ++p) {
        const double* const row = patterns.values.data() + p * width;
        forward_pass(net, row);
        EXPECT_EQ(first_difference(output_units(net), reference_layers(reference, row, REFERENCE_EXPONENTIAL).back()),
                  "")
            << "the outputs of pattern " << p;
    }
    const double error = mean_squared_error(net, patterns);
    const double expected_error = reference_mean_squared_error(reference, patterns.values, REFERENCE_EXPONENTIAL);
    EXPECT_EQ(bits_of(error), bits_of(expected_error))
        << std::hexfloat << "mean squared error " << error << ", the reference " << expected_error;
}

TEST(ShapesReference, EveryShapeTrainsToTheReferencesBits) {
    for (const ShapeCase& c : CASES) {
        expect_reference_bits(c);
    }
}

// The default shape trains on the fixed net's fast path: each build of it
// this program has here, at both rates and ending inside a pass.
TEST(ShapesReference, TheDefaultShapeOnEveryBuildOfThePropagation) {
    for (const Propagation build : EVERY_PROPAGATION) {
        const ForcedPropagation forced(build);
        if (!forced.present()) {
            continue;
        }
        SCOPED_TRACE(propagation_name(build));
        for (const ShapeCase& c : CASES) {
            if (std::string(c.shape) == "6-10-10-2") {
                expect_reference_bits(c);
            }
        }
    }
}

// The self-test's run of another shape than the default: the pins it holds
// are the reference's.
TEST(ShapesReference, TheSelfTestsSmallNetRunIsTheReferences) {
    ReferenceNet reference = reference_net(std::vector<int>(std::begin(SMALL_RUN_SIZES), std::end(SMALL_RUN_SIZES)),
                                           SMALL_RUN_SEED);
    // Copied in another file, as the self-test copies them: g++ 12 for
    // AVX-512 folds a copy made here into wrong values.
    const std::vector<double> patterns =
        make_patterns(SMALL_RUN_SIZES[0], SMALL_RUN_SIZES[2], SMALL_RUN_PATTERNS,
                      sizeof SMALL_RUN_PATTERNS / sizeof SMALL_RUN_PATTERNS[0])
            .values;
    reference_training(reference, patterns, SMALL_RUN_RATE, SMALL_RUN_STEPS, REFERENCE_EXPONENTIAL);
    const std::vector<double> weights = reference_weights(reference);
    EXPECT_EQ(hex(fingerprint_of(weights)), hex(SMALL_RUN_FINGERPRINT));
    for (const PinnedWeight& pin : SMALL_RUN_WEIGHTS) {
        EXPECT_EQ(bits_of(weights.at(pin.index)), bits_of(pin.expected))
            << std::hexfloat << pin.name << ": " << weights.at(pin.index) << ", pinned " << pin.expected;
    }
}

}  // namespace
