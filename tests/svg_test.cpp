// The pieces of the SVG pictures, against text worked out by hand from their
// definitions: a coordinate with one decimal rounded half away from zero and
// never "-0.0", the XML escaping of & < > and ", a text and a line.
#include <string>

#include <gtest/gtest.h>

#include "formats/svg.h"

namespace {

struct PixelCase {
    double value;
    const char* text;
};

TEST(Svg, ACoordinateHasOneDecimalRoundedHalfAwayFromZero) {
    // Halves chosen exact in binary (2.25 * 10 = 22.5), so that the rounding
    // rule and nothing else decides them.
    const PixelCase cases[] = {{0.0, "0.0"},     {-0.0, "0.0"},    {800.0, "800.0"}, {12.34, "12.3"},
                               {2.25, "2.3"},    {-2.25, "-2.3"},  {0.75, "0.8"},    {-0.04, "0.0"},
                               {-0.25, "-0.3"},  {99.96, "100.0"}, {-12.34, "-12.3"}, {1234567.89, "1234567.9"}};
    for (const PixelCase& c : cases) {
        EXPECT_EQ(svg::pixel(c.value), c.text) << c.value;
    }
}

TEST(Svg, TextIsEscapedForANodeOrADoubleQuotedAttribute) {
    EXPECT_EQ(svg::escaped("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e'f");
    EXPECT_EQ(svg::escaped("&amp;"), "&amp;amp;");
    EXPECT_EQ(svg::escaped("seed 1, \xc3\xa9t\xc3\xa9"), "seed 1, \xc3\xa9t\xc3\xa9");
    EXPECT_EQ(svg::escaped(""), "");
}

TEST(Svg, ATextAndALineAreAppendedEachOnALineOfItsOwn) {
    std::string picture = "<svg>\n";
    svg::text_at(picture, 400, 32.25, "middle", " font-size=\"20\"", "a < b");
    svg::line(picture, 90, -0.01, 770.04, 430, "stroke=\"black\"");
    EXPECT_EQ(picture,
              "<svg>\n"
              "<text x=\"400.0\" y=\"32.3\" text-anchor=\"middle\" font-size=\"20\">a &lt; b</text>\n"
              "<line x1=\"90.0\" y1=\"0.0\" x2=\"770.0\" y2=\"430.0\" stroke=\"black\"/>\n");
}

}  // namespace
