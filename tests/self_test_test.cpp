// The parts of --self-test that a passing build never shows: the hex form of
// its differences, and how a failed check is reported.
#include <cmath>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "checks/self_test.h"

namespace {

// Feeds the parts of the self-test known values and compares the text they give back. A difference
// is a string that is empty when the values agree, and the pinned comparisons and the functions
// handed to run_checks share that rule. run_checks turns those strings into a line per check on
// one stream and the differences on the other, and returns 0 when all passed.
TEST(SelfTest, HexTextIsTheSameOnEveryPlatform) {
    struct Case {
        double value;
        const char* text;
    };
    // Subnormals keep the exponent -1022 with a leading 0. In 2^-1074 the last of 13 hex digits is
    // worth 2^-52, and 2^-52 times 2^-1022 gives the value. Comparing text also tells -0.0 from
    // 0.0, which == would not.
    const Case cases[] = {
        {0.75, "0x1.8p-1"},
        {-1.0, "-0x1p+0"},
        {0x1.5bf0a8b145769p+1, "0x1.5bf0a8b145769p+1"},
        {0x1.fffffffffffffp+1023, "0x1.fffffffffffffp+1023"},
        {0x1p-1022, "0x1p-1022"},
        {0x1p-1074, "0x0.0000000000001p-1022"},
        {-0x0.8p-1022, "-0x0.8p-1022"},
        {0.0, "0x0p+0"},
        {-0.0, "-0x0p+0"},
        {INFINITY, "inf"},
        {-INFINITY, "-inf"},
        {NAN, "nan"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hex_text(c.value), c.text);
    }
}

TEST(SelfTest, AWrongPinNamesTheArgumentAndBothValues) {
    const KnownExponential cases[] = {
        {1.0, 0x1.5bf0a8b145769p+1},
        {0.0, 0x1.0000000000001p+0},  // one bit off
        {-1.0, 0x1.78b56362cef39p-2},  // one bit off
    };
    // A count of 1 stops before the wrong pins. With 3, the first wrong one is named and the
    // others are only counted.
    EXPECT_EQ(exponential_difference(cases, 1), "");
    EXPECT_EQ(exponential_difference(cases, 3),
              "e^0x0p+0: expected 0x1.0000000000001p+0, computed 0x1p+0 (2 of 3 arguments differ)");
}

// Each run with the training choices holds its pins; a pin or the
// fingerprint one bit off is named with both values.
TEST(SelfTest, AWrongPinOfARunWithChoicesIsNamedWithBothValues) {
    for (const ChoicesRun& pinned : CHOICES_RUNS) {
        SCOPED_TRACE(pinned.name);
        EXPECT_EQ(choices_run_difference(pinned), "");
        for (std::size_t k = 0; k < 3; ++k) {
            ChoicesRun run = pinned;
            // The change is made in a copy. The computed value must equal the untouched pin, since
            // the call before the loop found no difference.
            run.pins[k].expected = std::nextafter(run.pins[k].expected, INFINITY);
            EXPECT_EQ(choices_run_difference(run), std::string(run.pins[k].name) + ": expected " +
                                                       hex_text(run.pins[k].expected) + ", computed " +
                                                       hex_text(pinned.pins[k].expected));
        }
        ChoicesRun run = pinned;
        // All pins are right in this copy, so only the fingerprint can differ. Finding the prefix
        // at position 0 tests how the message begins.
        run.fingerprint ^= 1U;
        const std::string difference = choices_run_difference(run);
        EXPECT_EQ(difference.rfind("fingerprint of all weights: expected 0x", 0), 0U) << difference;
    }
}

std::string passes() { return ""; }
std::string fails() { return "x: expected 0x1p+0, computed 0x1.0000000000001p+0"; }

TEST(SelfTest, OneLinePerCheckAndADifferenceOnTheErrorStream) {
    const SelfCheck checks[] = {{"first", passes}, {"second", fails}, {"third", passes}};
    std::ostringstream out;
    std::ostringstream err;
    // The failure in the middle does not keep the third check from running.
    EXPECT_EQ(run_checks(checks, 3, out, err), 1);
    EXPECT_EQ(out.str(), "first: ok\nsecond: FAILED\nthird: ok\n2 of 3 checks passed\n");
    EXPECT_EQ(err.str(), "figurenet: self-test: second: x: expected 0x1p+0, computed 0x1.0000000000001p+0\n");

    // Both streams are emptied so that the second call's text stands alone.
    out.str("");
    err.str("");
    EXPECT_EQ(run_checks(checks, 1, out, err), 0);
    EXPECT_EQ(out.str(), "first: ok\n1 of 1 checks passed\n");
    EXPECT_EQ(err.str(), "");
}

TEST(SelfTest, AnOutputThatCannotBeWrittenFails) {
    const SelfCheck checks[] = {{"first", passes}};
    std::ostringstream out;
    // With badbit set all writes to the stream fail, so the call returns 1 although its only check
    // passes.
    out.setstate(std::ios::badbit);
    std::ostringstream err;
    EXPECT_EQ(run_checks(checks, 1, out, err), 1);
    EXPECT_EQ(err.str(), "figurenet: the output could not be written\n");
}

}  // namespace
