// The network's picture read back element by element: well-formed and
// self-contained; every unit and weight there with its exact value, checked
// bit for bit against the tests' plain reference net; the sign colours; the
// map's cells against outputs the reference computes, and the patterns' dots
// where their inputs put them (worked out by hand: XOR's inputs 0 and 1 run
// from -0.1 to 1.1 over the 300 pixels from 650, and from 430 up to 130);
// the largest weights of a large net, and the size of a huge one's file; the
// question to `stop`; the same bytes every time and on every system.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "svg_text.h"

#include "formats/network_picture.h"
#include "formats/number_text.h"
#include "formats/svg.h"
#include "general_reference.h"
#include "network/exponential.h"
#include "network/net.h"
#include "network/net.h"
#include "training/training.h"

namespace {

std::string title_of(const std::string& element) {
    const std::size_t from = element.find("<title>");
    if (from == std::string::npos) {
        return "";
    }
    return element.substr(from + 7, element.find("</title>") - from - 7);
}

double number(const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double value = 0;
    in >> value;
    EXPECT_TRUE(in && in.peek() == std::char_traits<char>::eof()) << "not a number: " << text;
    return value;
}

std::uint64_t bits(double value) {
    std::uint64_t b = 0;
    std::memcpy(&b, &value, sizeof b);
    return b;
}

// The picture's elements, one a line as the program writes them, each
// with the id of the group it stands in ("" outside any).
struct Element {
    std::string group;
    std::string text;
};

std::vector<Element> elements(const std::string& svg) {
    std::vector<Element> found;
    std::istringstream in(svg);
    std::string group;
    for (std::string line; std::getline(in, line);) {
        if (starts(line, "<g ")) {
            group = attribute(line, "id");
        } else if (line == "</g>") {
            group.clear();
        } else {
            found.push_back({group, line});
        }
    }
    return found;
}

std::vector<std::string> in_group(const std::string& svg, const std::string& group, const std::string& tag) {
    std::vector<std::string> found;
    for (const Element& e : elements(svg)) {
        if (e.group == group && starts(e.text, "<" + tag + " ")) {
            found.push_back(e.text);
        }
    }
    return found;
}

// Whether `svg` is well-formed XML as the picture writes it: one root,
// every tag closed in order, attributes quoted, no markup or bare
// ampersand in text or values. Says what is wrong in `problem`.
bool well_formed(const std::string& svg, std::string& problem) {
    std::vector<std::string> open;
    std::size_t k = 0;
    int roots = 0;
    const auto text_ok = [&problem](const std::string& text) {
        for (std::size_t a = text.find('&'); a != std::string::npos; a = text.find('&', a + 1)) {
            bool entity = false;
            for (const char* e : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"}) {
                entity = entity || text.compare(a, std::strlen(e), e) == 0;
            }
            if (!entity) {
                problem = "a bare & in " + text;
                return false;
            }
        }
        if (holds(text, ">") || holds(text, "<")) {
            problem = "markup in text: " + text;
            return false;
        }
        return true;
    };
    if (!starts(svg, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")) {
        problem = "no XML declaration";
        return false;
    }
    k = svg.find('\n') + 1;
    while (k < svg.size()) {
        const std::size_t lt = svg.find('<', k);
        if (!text_ok(svg.substr(k, (lt == std::string::npos ? svg.size() : lt) - k))) {
            return false;
        }
        if (lt == std::string::npos) {
            break;
        }
        if (open.empty() && lt > k && svg.find_first_not_of(" \n", k) < lt) {
            problem = "text outside the root";
            return false;
        }
        // A tag ends at the first '>' outside a quoted value.
        std::size_t gt = lt + 1;
        bool quoted = false;
        while (gt < svg.size() && (quoted || svg[gt] != '>')) {
            if (svg[gt] == '"') {
                quoted = !quoted;
            } else if (svg[gt] == '<') {
                problem = "a < inside a tag at " + std::to_string(gt);
                return false;
            }
            ++gt;
        }
        if (gt == svg.size()) {
            problem = "a tag not ended";
            return false;
        }
        std::string tag = svg.substr(lt + 1, gt - lt - 1);
        if (starts(tag, "/")) {
            if (open.empty() || open.back() != tag.substr(1)) {
                problem = "</" + tag.substr(1) + "> closes " + (open.empty() ? "nothing" : open.back());
                return false;
            }
            open.pop_back();
        } else {
            const bool empty = !tag.empty() && tag.back() == '/';
            const std::string name = tag.substr(0, tag.find_first_of(" /"));
            // Attributes: name="value", each after a blank.
            std::string rest = tag.substr(name.size(), tag.size() - name.size() - (empty ? 1 : 0));
            while (!rest.empty()) {
                const std::size_t eq = rest.find("=\"");
                const std::size_t end = eq == std::string::npos ? eq : rest.find('"', eq + 2);
                if (rest[0] != ' ' || eq == std::string::npos || end == std::string::npos ||
                    rest.find_first_of(" =\"", 1) != eq || !text_ok(rest.substr(eq + 2, end - eq - 2))) {
                    problem = problem.empty() ? "a malformed attribute in <" + tag + ">" : problem;
                    return false;
                }
                rest = rest.substr(end + 1);
            }
            if (open.empty()) {
                ++roots;
            }
            if (!empty) {
                open.push_back(name);
            }
        }
        k = gt + 1;
    }
    if (!open.empty() || roots != 1) {
        problem = open.empty() ? std::to_string(roots) + " roots" : "<" + open.back() + "> not closed";
        return false;
    }
    return true;
}

Shape shape_of(const char* text) {
    Shape shape;
    std::string problem;
    EXPECT_TRUE(parse_shape(text, shape, problem)) << problem;
    return shape;
}

std::vector<int> sizes_of(const Shape& shape) { return std::vector<int>(shape.sizes, shape.sizes + shape.layer_count); }

// The plain reference holding the net's weights, read in storage order.
ReferenceNet reference_of(const Network& net) {
    ReferenceNet reference;
    reference.sizes = sizes_of(net.shape);
    std::size_t k = 0;
    for (std::size_t l = 0; l + 1 < reference.sizes.size(); ++l) {
        const std::size_t count = static_cast<std::size_t>(reference.sizes[l] + 1) * reference.sizes[l + 1];
        reference.matrices.emplace_back(net.weights.begin() + static_cast<std::ptrdiff_t>(k),
                                        net.weights.begin() + static_cast<std::ptrdiff_t>(k + count));
        k += count;
    }
    return reference;
}

const double XOR_ROWS[] = {0, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1, 0};
PatternSet xor_patterns() { return make_patterns(2, 1, XOR_ROWS, 12); }

std::string picture(Network& net, const PatternSet* patterns) {
    std::string svg;
    EXPECT_TRUE(network_picture_text(net, patterns, "a net", [] { return false; }, svg));
    return svg;
}

// The map's colour worked out the plain way: 255,224,130 at 0 to 84,39,143 at 1.
std::string expected_map_colour(double output) {
    const int low[3] = {255, 224, 130};
    const int high[3] = {84, 39, 143};
    std::string text = "#";
    for (int k = 0; k < 3; ++k) {
        const long long c = std::llround(low[k] + (high[k] - low[k]) * output);
        const char digits[] = "0123456789abcdef";
        text += digits[c / 16];
        text += digits[c % 16];
    }
    return text;
}

constexpr const char* BLUE = "#1f5fa8";
constexpr const char* ORANGE = "#d9480f";

TEST(NetworkPicture, IsWellFormedSelfContainedSvg) {
    for (const char* text : {"2-3-1", "6-10-10-2", "3-1", "2-5-5-5-5-2"}) {
        SCOPED_TRACE(text);
        Network net = make_network(shape_of(text));
        seed_random(7);
        init_weights(net);
        const PatternSet patterns = xor_patterns();
        const std::string svg = picture(net, input_count(net.shape) == 2 ? &patterns : nullptr);
        std::string problem;
        EXPECT_TRUE(well_formed(svg, problem)) << problem;
        for (const char* outside : {"<script", "<image", "<style", "href", "url(", "@import", "<a "}) {
            EXPECT_FALSE(holds(svg, outside)) << outside;
        }
        EXPECT_EQ(svg.find("http://"), svg.rfind("http://")) << "an address besides the namespace";
        EXPECT_TRUE(holds(svg, "<title>a net</title>"));
    }
    // The checker itself refuses what is not well-formed.
    std::string problem;
    for (const char* bad : {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg><g></svg>\n",
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg a=b/>\n",
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg><text>a & b</text></svg>\n",
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg/><svg/>\n"}) {
        EXPECT_FALSE(well_formed(bad, problem)) << bad;
    }
}

// Every unit a circle whose title gives its bias, every weight a line from
// its source's circle to its destination's whose title gives its value: bit
// for bit the reference's, which draws the weights from the same seed.
TEST(NetworkPicture, ShowsEveryUnitAndWeightWithItsExactValue) {
    for (const char* text : {"2-3-1", "6-10-10-2", "3-1", "4-7-1-5-2"}) {
        SCOPED_TRACE(text);
        const Shape shape = shape_of(text);
        Network net = make_network(shape);
        seed_random(11);
        init_weights(net);
        const ReferenceNet reference = reference_net(sizes_of(shape), 11);
        const std::string svg = picture(net, nullptr);

        std::map<std::pair<int, int>, std::pair<std::string, std::string>> centres;  // (layer, unit) -> (cx, cy)
        for (const std::string& circle : in_group(svg, "units", "circle")) {
            int layer = 0;
            int unit = 0;
            char name[32] = {};
            const std::string title = title_of(circle);
            ASSERT_EQ(std::sscanf(title.c_str(), "layer %d (%31[a-z0-9 ]), unit %d", &layer, name, &unit), 3) << title;
            ASSERT_TRUE(layer >= 1 && layer <= shape.layer_count && unit >= 1 && unit <= shape.sizes[layer - 1])
                << title;
            EXPECT_TRUE(centres.emplace(std::make_pair(layer, unit), std::make_pair(attribute(circle, "cx"),
                                                                                     attribute(circle, "cy")))
                            .second)
                << "twice: " << title;
            const std::string expected_name = layer == 1                    ? "input"
                                              : layer == shape.layer_count ? "output"
                                              : shape.layer_count == 3     ? "hidden"
                                                                           : "hidden " + std::to_string(layer - 1);
            EXPECT_EQ(name, expected_name) << title;
            if (layer == 1) {
                EXPECT_FALSE(holds(title, "bias")) << title;
                continue;
            }
            const std::size_t at = title.find(", bias ");
            ASSERT_NE(at, std::string::npos) << title;
            const std::vector<double>& m = reference.matrices[static_cast<std::size_t>(layer - 2)];
            const double bias = m[static_cast<std::size_t>(shape.sizes[layer - 2] * shape.sizes[layer - 1] + unit - 1)];
            EXPECT_EQ(bits(number(title.substr(at + 7))), bits(bias)) << title;
            // The fill leans to the bias' sign colour: blue over red, or red over blue.
            const std::string fill = attribute(circle, "fill");
            const int red = std::stoi(fill.substr(1, 2), nullptr, 16);
            const int blue = std::stoi(fill.substr(5, 2), nullptr, 16);
            EXPECT_TRUE(bias > 0 ? blue >= red : red >= blue) << title << " " << fill;
            if (std::fabs(bias) > 0.05) {
                EXPECT_NE(red, blue) << title << " " << fill;
            }
        }
        EXPECT_EQ(centres.size(), unit_count(shape));

        std::size_t connections = 0;
        for (int l = 0; l + 1 < shape.layer_count; ++l) {
            connections += static_cast<std::size_t>(shape.sizes[l]) * shape.sizes[l + 1];
        }
        std::map<std::tuple<int, int, int>, int> seen;
        for (const std::string& line : in_group(svg, "weights", "line")) {
            int from_layer = 0;
            int from = 0;
            int to_layer = 0;
            int to = 0;
            int consumed = 0;
            const std::string title = title_of(line);
            ASSERT_EQ(std::sscanf(title.c_str(), "weight from layer %d unit %d to layer %d unit %d: %n", &from_layer,
                                  &from, &to_layer, &to, &consumed),
                      4)
                << title;
            ASSERT_EQ(to_layer, from_layer + 1) << title;
            ASSERT_TRUE(from_layer >= 1 && to_layer <= shape.layer_count && from >= 1 &&
                        from <= shape.sizes[from_layer - 1] && to >= 1 && to <= shape.sizes[to_layer - 1])
                << title;
            ++seen[std::make_tuple(from_layer, from, to)];
            const double w = reference.matrices[static_cast<std::size_t>(from_layer - 1)]
                                               [static_cast<std::size_t>((from - 1) * shape.sizes[to_layer - 1] + to - 1)];
            EXPECT_EQ(bits(number(title.substr(static_cast<std::size_t>(consumed)))), bits(w)) << title;
            EXPECT_EQ(attribute(line, "stroke"), w > 0 ? BLUE : ORANGE) << title;
            EXPECT_EQ(std::make_pair(attribute(line, "x1"), attribute(line, "y1")),
                      centres[std::make_pair(from_layer, from)])
                << title;
            EXPECT_EQ(std::make_pair(attribute(line, "x2"), attribute(line, "y2")),
                      centres[std::make_pair(to_layer, to)])
                << title;
        }
        EXPECT_EQ(seen.size(), connections) << "some weight drawn twice or not at all";
        EXPECT_TRUE(holds(svg, "showing " + std::to_string(connections) + " of " + std::to_string(connections) +
                                   " weights;"));
        // The legend says which colour is which sign.
        EXPECT_TRUE(holds(svg, std::string("stroke=\"") + BLUE + "\" stroke-width=\"3\"/>\n<text x=\"70.0\"") &&
                    holds(svg, ">positive weight</text>"));
        EXPECT_TRUE(holds(svg, std::string("stroke=\"") + ORANGE + "\" stroke-width=\"3\"/>\n<text x=\"230.0\"") &&
                    holds(svg, ">negative weight</text>"));
    }
}

// A weight's width grows with |w|: the widest line is the largest weight.
TEST(NetworkPicture, LinesWidenWithTheSizeOfTheirWeight) {
    Network net = make_network(shape_of("2-3-1"));
    seed_random(3);
    init_weights(net);
    const std::vector<std::string> lines = in_group(picture(net, nullptr), "weights", "line");
    ASSERT_EQ(lines.size(), 9u);
    for (const std::string& a : lines) {
        for (const std::string& b : lines) {
            const double wa = std::fabs(number(title_of(a).substr(title_of(a).find(": ") + 2)));
            const double wb = std::fabs(number(title_of(b).substr(title_of(b).find(": ") + 2)));
            if (wa > wb + 0.05) {
                EXPECT_GT(number(attribute(a, "stroke-width")), number(attribute(b, "stroke-width"))) << a << b;
            }
        }
    }
}

TEST(NetworkPicture, TheMapRunsOverThePatternsWithAMargin) {
    struct Case {
        std::vector<double> rows;  // two inputs, one target
        double low0, high0, low1, high1;
    };
    const Case cases[] = {
        {{0, 0, 0, 1, 1, 1}, -0.1, 1.1, -0.1, 1.1},
        {{3, -2, 0, 3, 2, 1}, 2.5, 3.5, -2.4, 2.4},
        {{-10, 5, 0}, -10.5, -9.5, 4.5, 5.5},
    };
    for (const Case& c : cases) {
        const PatternSet patterns = make_patterns(2, 1, c.rows.data(), c.rows.size());
        double low = 0;
        double high = 0;
        ASSERT_TRUE(map_range(patterns, 0, low, high));
        EXPECT_NEAR(low, c.low0, 1e-12);
        EXPECT_NEAR(high, c.high0, 1e-12);
        ASSERT_TRUE(map_range(patterns, 1, low, high));
        EXPECT_NEAR(low, c.low1, 1e-12);
        EXPECT_NEAR(high, c.high1, 1e-12);
    }
    double low = 0;
    double high = 0;
    const double infinite[] = {0, HUGE_VAL, 1};
    EXPECT_FALSE(map_range(make_patterns(2, 1, infinite, 3), 1, low, high));
    EXPECT_FALSE(map_range(make_patterns(2, 1, infinite, 0), 0, low, high));
    // The grid: 50 cells a side while 2500 passes stay within 1e8 weight uses.
    const std::pair<std::size_t, int> sides[] = {{13, 50}, {40000, 50}, {40001, 49}, {100000, 31}, {3000000, 8}};
    for (const auto& s : sides) {
        EXPECT_EQ(map_grid_side(s.first), s.second) << s.first;
    }
}

// The map of a trained XOR net: the cells' colours are the reference's
// outputs at the cells' centres; the dots sit on the four corners' patterns.
TEST(NetworkPicture, TheMapShowsTheOutputTheReferenceComputes) {
    Network net = make_network(shape_of("2-3-1"));
    seed_random(1);
    init_weights(net);
    const PatternSet patterns = xor_patterns();
    run_training(net, patterns, TrainingSettings{0.5, 50000}, nullptr);
    const AlignedVector<double> weights = net.weights;
    const ReferenceNet reference = reference_of(net);
    const std::string svg = picture(net, &patterns);
    EXPECT_EQ(net.weights, weights) << "the picture changed a weight";

    const std::vector<std::string> cells = in_group(svg, "map", "rect");
    ASSERT_EQ(cells.size(), 2500u);
    const double low = -0.1;
    const double step = (1.1 - low) / 50;
    std::vector<double> outputs;
    for (const auto& [row, column] : std::vector<std::pair<int, int>>{{0, 0}, {0, 49}, {49, 0}, {49, 49}, {24, 24},
                                                                       {10, 37}, {37, 10}, {20, 3}}) {
        const double inputs[2] = {low + (column + 0.5) * step, low + (49 - row + 0.5) * step};
        const double output = reference_layers(reference, inputs, REFERENCE_EXPONENTIAL).back()[0];
        const std::string& cell = cells[static_cast<std::size_t>(row * 50 + column)];
        EXPECT_EQ(attribute(cell, "fill"), expected_map_colour(output)) << row << ", " << column << ": " << output;
        EXPECT_EQ(attribute(cell, "x"), svg::pixel(650 + column * 6.0)) << cell;
        EXPECT_EQ(attribute(cell, "y"), svg::pixel(130 + row * 6.0)) << cell;
        outputs.push_back(output);
    }
    // Trained, XOR's corners are near 0 and 1: both ends of the ramp.
    EXPECT_GT(outputs[0], 0.95) << "the top left, input 2 high";
    EXPECT_GT(outputs[3], 0.95) << "the bottom right, input 1 high";
    EXPECT_LT(outputs[1], 0.05) << "the top right, both high";
    EXPECT_LT(outputs[2], 0.05) << "the bottom left, both low";

    const std::vector<std::string> dots = in_group(svg, "dots", "circle");
    ASSERT_EQ(dots.size(), 4u);
    const char* const where[4][3] = {{"675.0", "405.0", "#ffe082"},
                                     {"675.0", "155.0", "#54278f"},
                                     {"925.0", "405.0", "#54278f"},
                                     {"925.0", "155.0", "#ffe082"}};
    for (std::size_t p = 0; p < 4; ++p) {
        EXPECT_EQ(attribute(dots[p], "cx"), where[p][0]) << dots[p];
        EXPECT_EQ(attribute(dots[p], "cy"), where[p][1]) << dots[p];
        EXPECT_EQ(attribute(dots[p], "fill"), where[p][2]) << dots[p];
        const double output = reference_layers(reference, &XOR_ROWS[3 * p], REFERENCE_EXPONENTIAL).back()[0];
        const std::string title = title_of(dots[p]);
        EXPECT_EQ(bits(number(title.substr(title.find("output ") + 7))), bits(output)) << title;
    }
    EXPECT_TRUE(holds(svg, ">input 1</text>") && holds(svg, ">input 2</text>"));
    EXPECT_TRUE(holds(svg, ">-0.1</text>") && holds(svg, ">1.1</text>"));
}

// A map only for a net of exactly two inputs given its patterns: not for
// one input or three, whose patterns fit them; beside a map the net's
// column ends at 570 pixels, without one at 930.
// Outputs that reach beyond 0 to 1 are coloured on their own scale: tanh's
// -1 to 1, a linear output's the targets' range; the layers name their
// activations, and a sigmoid net's picture names none.
TEST(NetworkPicture, TheMapsScaleIsWhatTheOutputsReach) {
    struct Case {
        Activation hidden;
        Activation output;
        double targets[4];
        double low;
        double high;
        const char* hidden_label;
        const char* output_label;
    };
    const Case cases[] = {
        {Activation::tanh, Activation::tanh, {-1, 1, 1, -1}, -1, 1, "Hidden (3 tanh units)", "Output (1 tanh unit)"},
        {Activation::relu, Activation::linear, {-2, 5, 3, 0.5}, -2, 5, "Hidden (3 relu units)", "Output (1 linear unit)"},
        {Activation::sigmoid, Activation::relu, {-2, 5, 3, 0.5}, 0, 5, "Hidden (3 sigmoid units)",
         "Output (1 relu unit)"},
        {Activation::sigmoid, Activation::sigmoid, {0, 1, 1, 0}, 0, 1, "Hidden (3 units)", "Output (1 unit)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(activation_name(c.hidden)) + "-" + activation_name(c.output));
        Choices choices;
        choices.hidden = c.hidden;
        choices.output = c.output;
        Network net = make_network(shape_of("2-3-1"), choices);
        seed_random(2);
        init_weights(net);
        const double rows[] = {0, 0, c.targets[0], 0, 1, c.targets[1], 1, 0, c.targets[2], 1, 1, c.targets[3]};
        const PatternSet patterns = make_patterns(2, 1, rows, 12);
        const std::string svg = picture(net, &patterns);
        EXPECT_NE(svg.find(">" + format_number(c.low, 4) + "</text>"), std::string::npos) << "the scale's low end";
        EXPECT_NE(svg.find(">" + format_number(c.high, 4) + "</text>"), std::string::npos) << "the scale's high end";
        EXPECT_NE(svg.find(std::string(">") + c.hidden_label + "<"), std::string::npos) << c.hidden_label;
        EXPECT_NE(svg.find(std::string(">") + c.output_label + "<"), std::string::npos) << c.output_label;
        // Each dot is its first target's place on the scale.
        const std::vector<std::string> dots = in_group(svg, "dots", "circle");
        ASSERT_EQ(dots.size(), 4u);
        for (std::size_t k = 0; k < 4; ++k) {
            const double place = std::min(1.0, std::max(0.0, (c.targets[k] - c.low) / (c.high - c.low)));
            EXPECT_EQ(attribute(dots[k], "fill"), expected_map_colour(place)) << "dot " << k + 1;
        }
    }
}

TEST(NetworkPicture, MapsOnlyTwoInputsWithPatterns) {
    const double rows[] = {0, 0, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0};
    struct Case {
        const char* shape;
        bool with_patterns;
        bool mapped;
    };
    const Case cases[] = {{"2-3-1", false, false}, {"2-3-1", true, true}, {"2-4-4-3", true, true},
                          {"3-2", false, false},   {"1-2-1", true, false}, {"3-2", true, false},
                          {"3-4-1", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        Network net = make_network(shape_of(c.shape));
        seed_random(5);
        init_weights(net);
        // Four patterns of as many inputs and targets as the net has.
        const int inputs = input_count(net.shape);
        const int outputs = output_count(net.shape);
        const PatternSet fitting =
            make_patterns(inputs, outputs, rows, 4 * static_cast<std::size_t>(inputs + outputs));
        ASSERT_EQ(pattern_count(fitting), 4u);
        const std::string svg = picture(net, c.with_patterns ? &fitting : nullptr);
        EXPECT_EQ(in_group(svg, "map", "rect").size(), c.mapped ? 2500u : 0u);
        EXPECT_EQ(in_group(svg, "dots", "circle").size(), c.mapped ? 4u : 0u);
        EXPECT_EQ(holds(svg, ">Output 1 over inputs 1 and 2 (50 x 50 cells)</text>"), c.mapped);
        EXPECT_EQ(holds(svg, ">input 2</text>"), c.mapped);
        EXPECT_EQ(attribute(in_group(svg, "units", "circle").back(), "cx"), c.mapped ? "570.0" : "930.0");
    }
}

// The count of lines drawn and what the legend says of it, on each side of
// the limit of 2000: a net of 2001 weights leaves out its smallest one.
TEST(NetworkPicture, TheLineLimitAndItsLegend) {
    const std::string rest = "; each unit's bias is its fill; hover over a unit or a line for its exact value</text>";
    struct Case {
        const char* shape;
        std::size_t drawn;
        std::string smallest;  // the title of the 1001st in storage order, a weight between units
        bool smallest_drawn;
        std::string legend;
    };
    const Case cases[] = {
        {"1-1", 1, "", false, ">lines: showing 1 of 1 weight" + rest},
        {"999-1-1000", 1999, "layer 2 unit 1 to layer 3 unit 1", true, ">lines: showing 1999 of 1999 weights" + rest},
        {"40-50", 2000, "layer 1 unit 21 to layer 2 unit 1", true, ">lines: showing 2000 of 2000 weights" + rest},
        {"3-667", 2000, "layer 1 unit 2 to layer 2 unit 334", false,
         ">lines: showing 2000 of 2001 weights (the largest |w|)" + rest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        Network net = make_network(shape_of(c.shape));
        // Every weight 0.5 or -0.5 but the 1001st, which is the smallest.
        for (std::size_t k = 0; k < net.weights.size(); ++k) {
            net.weights[k] = k % 2 == 0 ? 0.5 : -0.5;
        }
        if (net.weights.size() > 1000) {
            net.weights[1000] = 0.25;
        }
        const std::string svg = picture(net, nullptr);
        const std::vector<std::string> lines = in_group(svg, "weights", "line");
        EXPECT_EQ(lines.size(), c.drawn);
        EXPECT_TRUE(holds(svg, c.legend));
        EXPECT_EQ(holds(svg, "<title>weight from " + c.smallest + ": 0.25</title>"), c.smallest_drawn);
    }
}

// The patterns drawn as dots: the first 1000 of them, and the legend says
// when there were more.
TEST(NetworkPicture, TheDotLimitAndItsLegend) {
    struct Case {
        std::size_t patterns;
        std::string legend;
    };
    const Case cases[] = {
        {1, ">dots: the patterns, filled by their first target</text>"},
        {1000, ">dots: the patterns, filled by their first target</text>"},
        {1001, ">dots: the first 1000 of 1001 patterns, filled by their first target</text>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.patterns);
        std::vector<double> rows;
        for (std::size_t p = 0; p < c.patterns; ++p) {
            rows.insert(rows.end(), {static_cast<double>(p % 37), static_cast<double>(p % 41), 0.5});
        }
        const PatternSet patterns = make_patterns(2, 1, rows.data(), rows.size());
        Network net = make_network(shape_of("2-2-1"));
        seed_random(3);
        init_weights(net);
        const std::string svg = picture(net, &patterns);
        const std::vector<std::string> dots = in_group(svg, "dots", "circle");
        ASSERT_EQ(dots.size(), std::min<std::size_t>(c.patterns, 1000));
        EXPECT_TRUE(starts(title_of(dots.back()), "pattern " + std::to_string(dots.size()) + ": ")) << dots.back();
        EXPECT_TRUE(holds(svg, c.legend));
    }
}

// A weight or a bias of 0, of either sign, has no sign: a weight's line is
// grey, a bias's fill white (no depth at all), and the title keeps the
// sign of the zero. The least subnormals keep theirs.
TEST(NetworkPicture, AZeroHasNoSignColour) {
    Network net = make_network(shape_of("2-2-1"));
    // Storage order: the 2 x 2 weights, 2 biases; then 2 weights, 1 bias.
    net.weights = {0.0, -0.0, 0x1p-1074, -0x1p-1074, 0.0, -0.0, 0.5, -0.5, 1.0};
    const std::string svg = picture(net, nullptr);
    const std::vector<std::string> lines = in_group(svg, "weights", "line");
    const char* const expected[][2] = {
        {"weight from layer 1 unit 1 to layer 2 unit 1: 0", "#999999"},
        {"weight from layer 1 unit 1 to layer 2 unit 2: -0", "#999999"},
        {"weight from layer 1 unit 2 to layer 2 unit 1: 4.9406564584124654e-324", BLUE},
        {"weight from layer 1 unit 2 to layer 2 unit 2: -4.9406564584124654e-324", ORANGE},
        {"weight from layer 2 unit 1 to layer 3 unit 1: 0.5", BLUE},
        {"weight from layer 2 unit 2 to layer 3 unit 1: -0.5", ORANGE},
    };
    ASSERT_EQ(lines.size(), 6u);
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(title_of(lines[k]), expected[k][0]);
        EXPECT_EQ(attribute(lines[k], "stroke"), expected[k][1]) << lines[k];
    }
    const std::vector<std::string> units = in_group(svg, "units", "circle");
    ASSERT_EQ(units.size(), 5u);
    EXPECT_EQ(title_of(units[2]), "layer 2 (hidden), unit 1, bias 0");
    EXPECT_EQ(title_of(units[3]), "layer 2 (hidden), unit 2, bias -0");
    EXPECT_EQ(attribute(units[2], "fill"), "#ffffff");
    EXPECT_EQ(attribute(units[3], "fill"), "#ffffff");
    EXPECT_EQ(attribute(units[4], "fill"), BLUE) << "the deepest bias, 1";

    // A net of zeros alone: grey lines of the least width, white units.
    for (double& w : net.weights) {
        w = -0.0;
    }
    const std::string zeros = picture(net, nullptr);
    for (const std::string& line : in_group(zeros, "weights", "line")) {
        EXPECT_EQ(attribute(line, "stroke"), "#999999") << line;
        EXPECT_EQ(attribute(line, "stroke-width"), "0.3") << line;
    }
    for (const std::string& unit : in_group(zeros, "units", "circle")) {
        EXPECT_EQ(attribute(unit, "fill"), title_of(unit).find("input") != std::string::npos ? "#cccccc" : "#ffffff")
            << unit;
    }
    EXPECT_TRUE(holds(zeros, ">a line's width grows with |w|, up to |w| = 0; the deepest fill is |bias| = 0</text>"));
}

// Past the line limit the largest |w| are drawn, the first in storage order
// among equals (the starting weights take 32768 values, so many are equal).
TEST(NetworkPicture, ALargeNetShowsItsLargestWeights) {
    const Shape shape = shape_of("2-60-60-60-1");
    Network net = make_network(shape);
    seed_random(2);
    init_weights(net);
    // Weights in steps of 1/64 (many equal in size, of both signs), in
    // storage order.
    for (double& w : net.weights) {
        w = std::floor(w * 64) / 64;
    }
    const ReferenceNet reference = reference_of(net);
    struct Weight {
        double size;
        int order;
        std::string title;
    };
    std::vector<Weight> all;
    for (int l = 0; l + 1 < shape.layer_count; ++l) {
        for (int from = 0; from < shape.sizes[l]; ++from) {
            for (int to = 0; to < shape.sizes[l + 1]; ++to) {
                all.push_back({std::fabs(reference.matrices[static_cast<std::size_t>(l)]
                                                           [static_cast<std::size_t>(from * shape.sizes[l + 1] + to)]),
                               static_cast<int>(all.size()),
                               "from layer " + std::to_string(l + 1) + " unit " + std::to_string(from + 1) +
                                   " to layer " + std::to_string(l + 2) + " unit " + std::to_string(to + 1) + ":"});
            }
        }
    }
    ASSERT_EQ(all.size(), 7380u);
    std::stable_sort(all.begin(), all.end(), [](const Weight& a, const Weight& b) { return a.size > b.size; });
    ASSERT_EQ(all[1999].size, all[2000].size) << "the cut falls between equals, to test the order among them";
    std::vector<std::string> expected;
    for (std::size_t k = 0; k < 2000; ++k) {
        expected.push_back(all[k].title);
    }
    std::sort(expected.begin(), expected.end());

    const PatternSet patterns = xor_patterns();
    const std::string svg = picture(net, &patterns);
    std::vector<std::string> drawn;
    for (const std::string& line : in_group(svg, "weights", "line")) {
        const std::string title = title_of(line);
        drawn.push_back(title.substr(7, title.find(':') - 6));
        EXPECT_EQ(attribute(line, "stroke-width").size() <= 3, true) << "thin: " << line;
    }
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, expected);
    EXPECT_TRUE(holds(svg, "showing 2000 of 7380 weights (the largest |w|)"));
    EXPECT_TRUE(holds(svg, "stroke-opacity=\"0.35\""));
    EXPECT_TRUE(holds(svg, "drawn close together"));
    EXPECT_EQ(in_group(svg, "units", "circle").size(), 183u);
}

// A net of six layers of a thousand units writes a file of a few megabytes,
// and one of two inputs maps them on a coarser grid.
TEST(NetworkPicture, AHugeNetsFileStaysSmall) {
    Network net = make_network(shape_of("1000-1000-1000-1000-1000-1000"));
    seed_random(9);
    init_weights(net);
    const std::string svg = picture(net, nullptr);
    EXPECT_LT(svg.size(), 4u << 20);
    EXPECT_TRUE(holds(svg, "showing 2000 of 5000000 weights (the largest |w|)"));
    EXPECT_EQ(in_group(svg, "units", "circle").size(), 6000u);
    EXPECT_EQ(in_group(svg, "weights", "line").size(), 2000u);

    Network deep = make_network(shape_of("2-1000-1000-1000-1"));
    seed_random(9);
    init_weights(deep);
    const PatternSet patterns = xor_patterns();
    const std::string mapped = picture(deep, &patterns);
    EXPECT_LT(mapped.size(), 4u << 20);
    const int side = map_grid_side(deep.weights.size());
    EXPECT_EQ(side, 8);
    EXPECT_EQ(in_group(mapped, "map", "rect").size(), static_cast<std::size_t>(side * side));
}

// `stop` is asked along the way: saying so at any of its questions ends
// the work with nothing written.
TEST(NetworkPicture, StopEndsTheWorkWithNothingWritten) {
    for (const char* text : {"2-3-1", "500-500-500-2"}) {
        SCOPED_TRACE(text);
        Network net = make_network(shape_of(text));
        seed_random(4);
        init_weights(net);
        const PatternSet patterns = xor_patterns();
        const PatternSet* given = input_count(net.shape) == 2 ? &patterns : nullptr;
        int questions = 0;
        std::string svg;
        ASSERT_TRUE(network_picture_text(net, given, "t", [&questions] { return ++questions < 0; }, svg));
        EXPECT_GE(questions, given != nullptr ? 50 : 5) << "asked too seldom";
        for (int k = 1; k <= questions; ++k) {
            int asked = 0;
            svg = "left over";
            EXPECT_FALSE(network_picture_text(net, given, "t", [&asked, k] { return ++asked == k; }, svg)) << k;
            EXPECT_EQ(svg, "") << k;
            EXPECT_EQ(asked, k) << "asked on after saying stop";
        }
    }
}

// Weights that are not numbers, or infinite, are drawn and named: grey for
// not a number, their exact text "nan" or "inf" in the title; the map of a
// net that answers nan is grey; patterns of an infinite input get a note,
// not a map.
TEST(NetworkPicture, ValuesThatAreNotFiniteAreDrawnToo) {
    Network net = make_network(shape_of("2-3-1"));
    seed_random(6);
    init_weights(net);
    net.weights[0] = std::nan("");
    net.weights[1] = -HUGE_VAL;
    net.weights[6] = HUGE_VAL;  // the first hidden unit's bias
    const PatternSet patterns = xor_patterns();
    const std::string svg = picture(net, &patterns);
    std::string problem;
    EXPECT_TRUE(well_formed(svg, problem)) << problem;
    const std::vector<std::string> lines = in_group(svg, "weights", "line");
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(title_of(lines[0]), "weight from layer 1 unit 1 to layer 2 unit 1: nan");
    EXPECT_EQ(attribute(lines[0], "stroke"), "#999999");
    EXPECT_EQ(title_of(lines[1]), "weight from layer 1 unit 1 to layer 2 unit 2: -inf");
    EXPECT_EQ(attribute(lines[1], "stroke"), ORANGE);
    EXPECT_EQ(attribute(lines[1], "stroke-width"), "4.0");
    EXPECT_EQ(title_of(in_group(svg, "units", "circle")[2]), "layer 2 (hidden), unit 1, bias inf");
    EXPECT_EQ(attribute(in_group(svg, "units", "circle")[2], "fill"), BLUE);
    for (const std::string& cell : in_group(svg, "map", "rect")) {
        EXPECT_EQ(attribute(cell, "fill"), "#999999") << cell;
    }

    const double infinite_input[] = {0, 0, 0, HUGE_VAL, 1, 1};
    const PatternSet far = make_patterns(2, 1, infinite_input, 6);
    seed_random(6);
    init_weights(net);
    const std::string unmapped = picture(net, &far);
    EXPECT_TRUE(well_formed(unmapped, problem)) << problem;
    EXPECT_TRUE(in_group(unmapped, "map", "rect").empty());
    EXPECT_TRUE(holds(unmapped, ">no map: the patterns hold inputs that are not finite numbers</text>"));
}

// The title as the caller gives it, file names and all: clean UTF-8 as it
// is (escaped); a character XML cannot hold as U+FFFD, and so each byte
// that is not part of a well-formed UTF-8 character.
TEST(NetworkPicture, TheTitleIsAlwaysTextXmlCanHold) {
    const std::string bad = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> cases[] = {
        {"figurenet 2-3-1, seed 1, xor.txt", "figurenet 2-3-1, seed 1, xor.txt"},
        {"a <b> & \"c\"", "a &lt;b&gt; &amp; &quot;c&quot;"},
        {"caf\xC3\xA9 \xE2\x86\x92 \xF0\x9F\x98\x80\tend", "caf\xC3\xA9 \xE2\x86\x92 \xF0\x9F\x98\x80\tend"},
        {"a\x01" "b\x7F" "c\xC2\x85" "d", "a" + bad + "b" + bad + "c" + bad + "d"},
        {"\xFF\xC0\xAF", bad + bad + bad},
        {"\xE0\x80\xAF|\xF0\x82\x82\xAC", bad + bad + bad + "|" + bad + bad + bad + bad},
        {"cut \xE2\x86", "cut " + bad + bad},
        {"\xED\xA0\x80", bad + bad + bad},
        {"\xEF\xBF\xBE.\xEF\xBF\xBF", bad + "." + bad},
        {"\xF4\x90\x80\x80", bad + bad + bad + bad},
    };
    for (const auto& c : cases) {
        Network net = make_network(shape_of("3-1"));
        std::string svg;
        ASSERT_TRUE(network_picture_text(net, nullptr, c.first, [] { return false; }, svg));
        EXPECT_TRUE(holds(svg, "<title>" + c.second + "</title>\n")) << c.first;
        EXPECT_TRUE(holds(svg, "font-weight=\"bold\">" + c.second + "</text>\n")) << c.first;
        std::string problem;
        EXPECT_TRUE(well_formed(svg, problem)) << problem;
    }
}

// FNV-1a of the text, to pin the picture's bytes on every system.
std::uint64_t fnv(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return hash;
}

// The same bytes every time, and on every system: the pin was taken on
// Linux x86-64 and holds under Windows, aarch64 and 32-bit x86.
TEST(NetworkPicture, TheSameBytesEveryTimeAndEverywhere) {
    Network net = make_network(shape_of("2-3-1"));
    seed_random(1);
    init_weights(net);
    const PatternSet patterns = xor_patterns();
    run_training(net, patterns, TrainingSettings{0.5, 20000}, nullptr);
    const std::string first = picture(net, &patterns);
    EXPECT_EQ(picture(net, &patterns), first);
    EXPECT_EQ(fnv(first), 17028400611058731999ull) << first.size();
}

}  // namespace
