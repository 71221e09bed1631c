#include "formats/network_picture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <queue>
#include <string>
#include <vector>

#include "formats/number_text.h"
#include "formats/svg.h"

using svg::escaped;
using svg::pixel;
using svg::text_at;

namespace {

// The picture's frame, in pixels: the net on the left, the map on the
// right when there is one.
constexpr double WIDTH = 1000;
constexpr double HEIGHT = 680;
constexpr double NET_LEFT = 70;
constexpr double NET_RIGHT = 930;
constexpr double NET_RIGHT_BESIDE_MAP = 570;
constexpr double NET_TOP = 110;
constexpr double NET_BOTTOM = 560;
constexpr double MAP_LEFT = 650;
constexpr double MAP_TOP = 130;
constexpr double MAP_SIZE = 300;
// A layer of more than CLOSE_LAYER units stands in its column as a band of
// circles too small to hover over without zooming in, and the picture says
// so; biases are written beside the circles up to BIAS_TEXT_LIMIT units a
// layer, where there is room for the text.
constexpr int CLOSE_LAYER = 40;
constexpr int BIAS_TEXT_LIMIT = 12;
// Past this many lines each is drawn thinner and fainter, so that the
// largest still stand out of the crowd.
constexpr std::size_t CROWD = 200;
// How many weights are looked through between two questions to `stop`.
constexpr std::size_t WEIGHTS_BETWEEN_LOOKS = 65536;

struct Colour {
    int red;
    int green;
    int blue;
};

constexpr Colour WHITE = {255, 255, 255};
constexpr Colour POSITIVE = {31, 95, 168};   // #1f5fa8, blue
constexpr Colour NEGATIVE = {217, 72, 15};   // #d9480f, orange
constexpr Colour NEUTRAL = {153, 153, 153};  // #999999, for 0 and not a number
constexpr Colour INPUT_FILL = {204, 204, 204};
constexpr Colour MAP_LOW = {255, 224, 130};  // #ffe082, the map at 0
constexpr Colour MAP_HIGH = {84, 39, 143};   // #54278f, the map at 1

// The title as XML may hold it: each byte that does not begin or continue
// a well-formed UTF-8 character (overlong forms, surrogates, beyond
// U+10FFFF, cut short), and each control character but the tab (C0, DEL,
// C1) and U+FFFE and U+FFFF, become U+FFFD; clean text is left as it is.
std::string xml_characters(const std::string& text) {
    const std::string replacement = "\xEF\xBF\xBD";
    std::string out;
    std::size_t k = 0;
    while (k < text.size()) {
        const auto byte = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
        const unsigned char lead = byte(k);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                                                : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
        bool good = length != 0 && k + length <= text.size();
        unsigned long code = length == 1 ? lead : lead & (0x7Fu >> length);
        for (std::size_t i = 1; good && i < length; ++i) {
            good = (byte(k + i) & 0xC0) == 0x80;
            code = (code << 6) | (byte(k + i) & 0x3Fu);
        }
        const unsigned long least[5] = {0, 0, 0x80, 0x800, 0x10000};
        good = good && code >= least[length] && code <= 0x10FFFF && !(code >= 0xD800 && code < 0xE000);
        // A character that is well-formed but not allowed is one replacement;
        // a byte that is not part of one is one each.
        const bool allowed = code != 0xFFFE && code != 0xFFFF && (code >= 0x20 || code == '\t') &&
                             !(code >= 0x7F && code < 0xA0);
        if (good && allowed) {
            out.append(text, k, length);
        } else {
            out += replacement;
        }
        k += good ? length : 1;
    }
    return out;
}

// "#rrggbb", the components 0 to 255.
std::string hex(const Colour& c) {
    const char digits[] = "0123456789abcdef";
    std::string text = "#";
    for (const int part : {c.red, c.green, c.blue}) {
        text.push_back(digits[part / 16]);
        text.push_back(digits[part % 16]);
    }
    return text;
}

// `from` moved the fraction t (0 to 1) of the way to `to`, each component
// rounded half away from zero.
Colour mix(const Colour& from, const Colour& to, double t) {
    const auto part = [t](int a, int b) {
        return static_cast<int>(std::llround(static_cast<double>(a) + static_cast<double>(b - a) * t));
    };
    return {part(from.red, to.red), part(from.green, to.green), part(from.blue, to.blue)};
}

// Blue for a positive value, orange for a negative one, grey for 0 and not a number.
const Colour& sign_colour(double value) {
    return value > 0 ? POSITIVE : value < 0 ? NEGATIVE : NEUTRAL;
}

// The digits that read back as the same double, for the titles.
std::string exact(double value) { return format_number(value, EXACT_DIGITS); }

// "input", "output", and "hidden" or, with several, "hidden 1", "hidden 2"...
std::string layer_name(const Shape& shape, int l) {
    if (l == 0) {
        return "input";
    }
    if (l == shape.layer_count - 1) {
        return "output";
    }
    return shape.layer_count == 3 ? "hidden" : "hidden " + std::to_string(l);
}

// One weight between two units: matrix l, source unit `from` of layer l,
// destination `to` of layer l + 1, and where it is in storage order.
struct Connection {
    std::size_t index;
    int l;
    int from;
    int to;
};

// How much a weight asks to be drawn: its size, and not a number first of all.
double prominence(double w) { return std::isnan(w) ? HUGE_VAL : std::fabs(w); }

// The weights between units, the biases not counted.
std::size_t connection_count(const Shape& shape) {
    std::size_t count = 0;
    for (int l = 0; l + 1 < shape.layer_count; ++l) {
        count += static_cast<std::size_t>(shape.sizes[l]) * static_cast<std::size_t>(shape.sizes[l + 1]);
    }
    return count;
}

// The weights to draw as lines, in storage order: every one, or the
// PICTURE_LINE_LIMIT most prominent (the first in storage order among
// equals). False when `stop` said so.
bool chosen_connections(const Network& net, const std::function<bool()>& stop, std::vector<Connection>& chosen) {
    const Shape& shape = net.shape;
    const auto better = [&net](const Connection& a, const Connection& b) {
        const double pa = prominence(net.weights[a.index]);
        const double pb = prominence(net.weights[b.index]);
        return pa > pb || (pa == pb && a.index < b.index);
    };
    // The worst of those kept so far on top, to be pushed out by a better one.
    std::priority_queue<Connection, std::vector<Connection>, decltype(better)> kept(better);
    std::size_t seen = 0;
    for (int l = 0; l + 1 < shape.layer_count; ++l) {
        const int next = shape.sizes[l + 1];
        const std::size_t start = matrix_start(shape, l);
        for (int from = 0; from < shape.sizes[l]; ++from) {
            for (int to = 0; to < next; ++to) {
                if (++seen % WEIGHTS_BETWEEN_LOOKS == 0 && stop()) {
                    return false;
                }
                const Connection c = {start + static_cast<std::size_t>(from) * static_cast<std::size_t>(next) +
                                          static_cast<std::size_t>(to),
                                      l, from, to};
                if (kept.size() < PICTURE_LINE_LIMIT) {
                    kept.push(c);
                } else if (better(c, kept.top())) {
                    kept.pop();
                    kept.push(c);
                }
            }
        }
    }
    chosen.clear();
    while (!kept.empty()) {
        chosen.push_back(kept.top());
        kept.pop();
    }
    std::sort(chosen.begin(), chosen.end(), [](const Connection& a, const Connection& b) { return a.index < b.index; });
    return true;
}

// Where the units of the net stand and how large they are drawn: a
// layer's units centred in its column, 44 pixels apart at most and closer
// to fit the column's 450; the circles of radius 13 at most, 0.4 of the
// spacing, and never under 0.4 pixels, so that a band still shows.
struct Layout {
    double left;
    double right;
    int layers;
    double x(int l) const { return left + (right - left) * l / (layers - 1); }
    static double pitch(int units) { return std::min(44.0, (NET_BOTTOM - NET_TOP) / units); }
    static double y(int units, int k) {
        return (NET_TOP + NET_BOTTOM) / 2 + (k - (units - 1) / 2.0) * pitch(units);
    }
    static double radius(int units) { return std::min(13.0, std::max(0.4, 0.4 * pitch(units))); }
};

// The chosen weights as lines in <g id="weights">, each with its title.
void draw_lines(std::string& svg, const Network& net, const Layout& at, const std::vector<Connection>& chosen) {
    double widest = 0;
    for (const Connection& c : chosen) {
        const double size = std::fabs(net.weights[c.index]);
        widest = std::isfinite(size) && size > widest ? size : widest;
    }
    const bool crowded = chosen.size() > CROWD;
    const double thinnest = 0.3;
    const double thickest = crowded ? 1.5 : 4.0;
    svg += std::string("<g id=\"weights\" stroke-linecap=\"round\" stroke-opacity=\"") + (crowded ? "0.35" : "0.75") +
           "\">\n";
    for (const Connection& c : chosen) {
        const double w = net.weights[c.index];
        const double size = std::fabs(w);
        const double width = !std::isfinite(size) ? thickest
                             : widest > 0         ? thinnest + (thickest - thinnest) * (size / widest)
                                                  : thinnest;
        const Shape& shape = net.shape;
        svg += "<line x1=\"" + pixel(at.x(c.l)) + "\" y1=\"" + pixel(Layout::y(shape.sizes[c.l], c.from)) +
               "\" x2=\"" + pixel(at.x(c.l + 1)) + "\" y2=\"" + pixel(Layout::y(shape.sizes[c.l + 1], c.to)) +
               "\" stroke=\"" + hex(sign_colour(w)) + "\" stroke-width=\"" + pixel(width) +
               "\"><title>weight from layer " + std::to_string(c.l + 1) + " unit " + std::to_string(c.from + 1) +
               " to layer " + std::to_string(c.l + 2) + " unit " + std::to_string(c.to + 1) + ": " + exact(w) +
               "</title></line>\n";
    }
    svg += "</g>\n";
}

// The largest finite |bias| of the net, 0 if none.
double deepest_bias(const Network& net) {
    double deepest = 0;
    for (int l = 0; l + 1 < net.shape.layer_count; ++l) {
        const int next = net.shape.sizes[l + 1];
        const std::size_t bias_row =
            matrix_start(net.shape, l) + static_cast<std::size_t>(net.shape.sizes[l]) * static_cast<std::size_t>(next);
        for (int k = 0; k < next; ++k) {
            const double size = std::fabs(net.weights[bias_row + static_cast<std::size_t>(k)]);
            deepest = std::isfinite(size) && size > deepest ? size : deepest;
        }
    }
    return deepest;
}

// Every unit as a circle in <g id="units">, filled by its bias against the
// deepest, with its title; each layer named under its column.
void draw_units(std::string& svg, const Network& net, const Layout& at, double deepest) {
    const Shape& shape = net.shape;
    const std::string font = " font-family=\"sans-serif\"";
    svg += "<g id=\"units\">\n";
    for (int l = 0; l < shape.layer_count; ++l) {
        const int units = shape.sizes[l];
        const double r = Layout::radius(units);
        const std::string outline = r >= 2 ? "\" stroke=\"#333333\" stroke-width=\"1\"" : "\"";
        const std::size_t bias_row =
            l == 0 ? 0
                   : matrix_start(shape, l - 1) +
                         static_cast<std::size_t>(shape.sizes[l - 1]) * static_cast<std::size_t>(units);
        for (int k = 0; k < units; ++k) {
            const double x = at.x(l);
            const double y = Layout::y(units, k);
            std::string fill = hex(INPUT_FILL);
            std::string what = "layer " + std::to_string(l + 1) + " (" + layer_name(shape, l) + "), unit " +
                               std::to_string(k + 1);
            double bias = 0;
            if (l > 0) {
                bias = net.weights[bias_row + static_cast<std::size_t>(k)];
                const double size = std::fabs(bias);
                const double depth = !std::isfinite(size) ? 1 : deepest > 0 ? size / deepest : 0;
                fill = std::isnan(bias) ? hex(NEUTRAL) : hex(mix(WHITE, sign_colour(bias), depth));
                what += ", bias " + exact(bias);
            }
            svg += "<circle cx=\"" + pixel(x) + "\" cy=\"" + pixel(y) + "\" r=\"" + pixel(r) + "\" fill=\"";
            svg += fill;
            svg += outline;
            svg += "><title>";
            svg += what;
            svg += "</title></circle>\n";
            if (l > 0 && units <= BIAS_TEXT_LIMIT) {
                text_at(svg, x + r + 2, y - r, "start", font + " font-size=\"10\" fill=\"#222222\"",
                        format_number(bias, 3));
            }
        }
        std::string name = layer_name(shape, l);
        name[0] = static_cast<char>(name[0] - 'a' + 'A');
        // A net of other activations names each layer's.
        const Activation activation = l == shape.layer_count - 1 ? net.choices.output : net.choices.hidden;
        const bool named = l > 0 && (net.choices.hidden != Activation::sigmoid ||
                                     net.choices.output != Activation::sigmoid);
        std::string label = name;
        label += " (";
        label += std::to_string(units);
        if (named) {
            label += ' ';
            label += activation_name(activation);
        }
        label += units == 1 ? " unit)" : " units)";
        text_at(svg, at.x(l), NET_BOTTOM + 28, "middle", font + " font-size=\"12\"", label);
    }
    svg += "</g>\n";
}

// The map of the first output and the patterns over it, with its axes and
// its colour scale. False when `stop` said so.
// The range of the map's colour scale: what the output's activation
// reaches, 0 to 1 for a sigmoid and -1 to 1 for tanh; for relu and linear
// outputs, which reach further, the first targets' range (0 to it for relu),
// or 0 to 1 where that is no range.
void scale_range(const Network& net, const PatternSet& patterns, double& low, double& high) {
    low = 0.0;
    high = 1.0;
    const Activation output = net.choices.output;
    if (output == Activation::tanh) {
        low = -1.0;
    }
    if (output != Activation::relu && output != Activation::linear) {
        return;
    }
    const std::size_t width =
        static_cast<std::size_t>(patterns.input_count) + static_cast<std::size_t>(patterns.output_count);
    double least = HUGE_VAL;
    double most = -HUGE_VAL;
    for (std::size_t p = 0; p < pattern_count(patterns); ++p) {
        const double t = patterns.values[p * width + static_cast<std::size_t>(patterns.input_count)];
        if (std::isfinite(t)) {
            least = std::min(least, t);
            most = std::max(most, t);
        }
    }
    if (output == Activation::relu) {
        least = 0.0;  // all a relu output reaches from below
    }
    if (most > least && std::isfinite(most - least)) {
        low = least;
        high = most;
    }
}

bool draw_map(std::string& svg, Network& net, const PatternSet& patterns, const std::function<bool()>& stop) {
    const std::string font = " font-family=\"sans-serif\"";
    double scale_low = 0.0;
    double scale_high = 1.0;
    scale_range(net, patterns, scale_low, scale_high);
    double low[2];
    double high[2];
    if (!map_range(patterns, 0, low[0], high[0]) || !map_range(patterns, 1, low[1], high[1])) {
        text_at(svg, MAP_LEFT + MAP_SIZE / 2, MAP_TOP + MAP_SIZE / 2, "middle", font + " font-size=\"13\"",
                "no map: the patterns hold inputs that are not finite numbers");
        return true;
    }
    const int side = map_grid_side(net.weights.size());
    const double cell = MAP_SIZE / side;
    const double step[2] = {(high[0] - low[0]) / side, (high[1] - low[1]) / side};
    text_at(svg, MAP_LEFT + MAP_SIZE / 2, MAP_TOP - 14, "middle", font + " font-size=\"13\"",
            "Output 1 over inputs 1 and 2 (" + std::to_string(side) + " x " + std::to_string(side) + " cells)");
    svg += "<g id=\"map\">\n";
    for (int row = 0; row < side; ++row) {
        if (stop()) {
            return false;
        }
        const int k2 = side - 1 - row;
        for (int k1 = 0; k1 < side; ++k1) {
            const double inputs[2] = {low[0] + (k1 + 0.5) * step[0], low[1] + (k2 + 0.5) * step[1]};
            forward_pass(net, inputs);
            // Each cell reaches half a pixel under the next one, which hides
            // the seams a browser leaves between cells that only touch.
            const double right_overlap = k1 + 1 < side ? 0.5 : 0;
            const double lower_overlap = row + 1 < side ? 0.5 : 0;
            svg += "<rect x=\"" + pixel(MAP_LEFT + k1 * cell) + "\" y=\"" + pixel(MAP_TOP + row * cell) +
                   "\" width=\"" + pixel(cell + right_overlap) + "\" height=\"" + pixel(cell + lower_overlap) +
                   "\" fill=\"" + map_colour(output_units(net)[0], scale_low, scale_high) + "\"/>\n";
        }
    }
    svg += "</g>\n";
    svg += "<rect x=\"" + pixel(MAP_LEFT) + "\" y=\"" + pixel(MAP_TOP) + "\" width=\"" + pixel(MAP_SIZE) +
           "\" height=\"" + pixel(MAP_SIZE) + "\" fill=\"none\" stroke=\"#333333\"/>\n";

    // The patterns as dots, each where its inputs put it.
    const std::size_t width =
        static_cast<std::size_t>(patterns.input_count) + static_cast<std::size_t>(patterns.output_count);
    const std::size_t count = pattern_count(patterns);
    const std::size_t dots = std::min(count, PICTURE_DOT_LIMIT);
    svg += "<g id=\"dots\" stroke=\"#000000\" stroke-width=\"1.5\">\n";
    for (std::size_t p = 0; p < dots; ++p) {
        const double* row = patterns.values.data() + p * width;
        forward_pass(net, row);
        const double x = MAP_LEFT + (row[0] - low[0]) / (high[0] - low[0]) * MAP_SIZE;
        const double y = MAP_TOP + (high[1] - row[1]) / (high[1] - low[1]) * MAP_SIZE;
        svg += "<circle cx=\"" + pixel(x) + "\" cy=\"" + pixel(y) + "\" r=\"5\" fill=\"" +
               map_colour(row[2], scale_low, scale_high) +
               "\"><title>pattern " + std::to_string(p + 1) + ": inputs " + exact(row[0]) + " and " +
               exact(row[1]) + ", target " + exact(row[2]) + ", output " + exact(output_units(net)[0]) +
               "</title></circle>\n";
    }
    svg += "</g>\n";

    // The axes: each input's range along its side.
    const double below = MAP_TOP + MAP_SIZE;
    text_at(svg, MAP_LEFT, below + 16, "start", font + " font-size=\"11\"", format_number(low[0], 4));
    text_at(svg, MAP_LEFT + MAP_SIZE, below + 16, "end", font + " font-size=\"11\"", format_number(high[0], 4));
    text_at(svg, MAP_LEFT + MAP_SIZE / 2, below + 16, "middle", font + " font-size=\"12\"", "input 1");
    text_at(svg, MAP_LEFT - 5, below, "end", font + " font-size=\"11\"", format_number(low[1], 4));
    text_at(svg, MAP_LEFT - 5, MAP_TOP + 10, "end", font + " font-size=\"11\"", format_number(high[1], 4));
    const double middle = MAP_TOP + MAP_SIZE / 2;
    svg += "<text x=\"" + pixel(MAP_LEFT - 10) + "\" y=\"" + pixel(middle) + "\" text-anchor=\"middle\"" + font +
           " font-size=\"12\" transform=\"rotate(-90 " + pixel(MAP_LEFT - 10) + " " + pixel(middle) +
           ")\">input 2</text>\n";

    // The colour scale, its low end to its high one in ten steps.
    const double scale_top = below + 34;
    for (int k = 0; k < 10; ++k) {
        svg += "<rect x=\"" + pixel(MAP_LEFT + 30 * k) + "\" y=\"" + pixel(scale_top) + "\" width=\"30.5\" " +
               "height=\"12.0\" fill=\"" + map_colour(k / 9.0) + "\"/>\n";
    }
    text_at(svg, MAP_LEFT, scale_top + 26, "start", font + " font-size=\"11\"", format_number(scale_low, 4));
    text_at(svg, MAP_LEFT + MAP_SIZE, scale_top + 26, "end", font + " font-size=\"11\"",
            format_number(scale_high, 4));
    text_at(svg, MAP_LEFT + MAP_SIZE / 2, scale_top + 26, "middle", font + " font-size=\"11\"", "output 1");
    const std::string which = dots == count ? "dots: the patterns, filled by their first target"
                                            : "dots: the first " + std::to_string(dots) + " of " +
                                                  std::to_string(count) + " patterns, filled by their first target";
    text_at(svg, MAP_LEFT + MAP_SIZE / 2, scale_top + 44, "middle", font + " font-size=\"11\"", which);
    return true;
}

// A short sample line or circle of the legend, with its words after it.
void legend_line(std::string& svg, double x, double y, const Colour& colour, const std::string& words) {
    svg::line(svg, x, y - 4, x + 24, y - 4, "stroke=\"" + hex(colour) + "\" stroke-width=\"3\"");
    text_at(svg, x + 30, y, "start", " font-family=\"sans-serif\" font-size=\"12\"", words);
}

void legend_unit(std::string& svg, double x, double y, const Colour& colour, const std::string& words) {
    svg += "<circle cx=\"" + pixel(x + 12) + "\" cy=\"" + pixel(y - 4) + "\" r=\"6.0\" fill=\"" + hex(colour) +
           "\" stroke=\"#333333\" stroke-width=\"1\"/>\n";
    text_at(svg, x + 30, y, "start", " font-family=\"sans-serif\" font-size=\"12\"", words);
}

}  // namespace

int map_grid_side(std::size_t weights) {
    int side = MAP_SIDE_MOST;
    while (side > MAP_SIDE_LEAST && static_cast<double>(side) * side * static_cast<double>(weights) > MAP_WORK_LIMIT) {
        --side;
    }
    return side;
}

bool map_range(const PatternSet& patterns, int column, double& low, double& high) {
    const std::size_t width =
        static_cast<std::size_t>(patterns.input_count) + static_cast<std::size_t>(patterns.output_count);
    const std::size_t count = pattern_count(patterns);
    if (count == 0) {
        return false;
    }
    low = HUGE_VAL;
    high = -HUGE_VAL;
    for (std::size_t p = 0; p < count; ++p) {
        const double v = patterns.values[p * width + static_cast<std::size_t>(column)];
        if (!std::isfinite(v)) {
            return false;
        }
        low = std::min(low, v);
        high = std::max(high, v);
    }
    const double range = high - low;
    const double margin = range > 0 ? range / 10 : 0.5;
    low = low - margin;
    high = high + margin;
    return std::isfinite(high - low);
}

std::string map_colour(double output, double low, double high) {
    if (std::isnan(output)) {
        return hex(NEUTRAL);
    }
    const double place = low == 0.0 && high == 1.0 ? output : (output - low) / (high - low);
    return hex(mix(MAP_LOW, MAP_HIGH, std::min(1.0, std::max(0.0, place))));
}

bool network_picture_text(Network& net, const PatternSet* patterns, const std::string& title,
                          const std::function<bool()>& stop, std::string& svg) {
    svg.clear();
    if (stop()) {
        return false;
    }
    const Shape& shape = net.shape;
    const bool mapped = patterns != nullptr && input_count(shape) == 2 && patterns->input_count == 2 &&
                        patterns->output_count >= 1 && pattern_count(*patterns) > 0;
    std::vector<Connection> chosen;
    if (!chosen_connections(net, stop, chosen)) {
        return false;
    }
    const std::size_t connections = connection_count(shape);
    const std::size_t biases = net.weights.size() - connections;
    const std::string font = " font-family=\"sans-serif\"";

    svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + pixel(WIDTH) + "\" height=\"" + pixel(HEIGHT) +
           "\" viewBox=\"0 0 " + pixel(WIDTH) + " " + pixel(HEIGHT) + "\">\n";
    const std::string heading = xml_characters(title);
    svg += "<title>" + escaped(heading) + "</title>\n";
    svg += "<rect x=\"0\" y=\"0\" width=\"" + pixel(WIDTH) + "\" height=\"" + pixel(HEIGHT) + "\" fill=\"white\"/>\n";
    text_at(svg, WIDTH / 2, 30, "middle", font + " font-size=\"20\" font-weight=\"bold\"", heading);
    text_at(svg, WIDTH / 2, 54, "middle", font + " font-size=\"13\" fill=\"#444444\"",
            "shape " + shape_text(shape) + ": " + std::to_string(connections) +
                (connections == 1 ? " weight and " : " weights and ") + std::to_string(biases) +
                (biases == 1 ? " bias" : " biases"));
    const std::string largest = chosen.size() < connections ? " (the largest |w|)" : "";
    text_at(svg, WIDTH / 2, 74, "middle", font + " font-size=\"13\" fill=\"#444444\"",
            "lines: showing " + std::to_string(chosen.size()) + " of " + std::to_string(connections) +
                (connections == 1 ? " weight" : " weights") + largest +
                "; each unit's bias is its fill; hover over a unit or a line for its exact value");
    bool close = false;
    for (int l = 0; l < shape.layer_count; ++l) {
        close = close || shape.sizes[l] > CLOSE_LAYER;
    }
    if (close) {
        text_at(svg, WIDTH / 2, 92, "middle", font + " font-size=\"12\" fill=\"#444444\"",
                "layers of more than " + std::to_string(CLOSE_LAYER) +
                    " units are drawn close together: zoom in to hover over a unit");
    }

    const Layout at = {NET_LEFT, mapped ? NET_RIGHT_BESIDE_MAP : NET_RIGHT, shape.layer_count};
    draw_lines(svg, net, at, chosen);
    const double deepest = deepest_bias(net);
    draw_units(svg, net, at, deepest);
    if (mapped && !draw_map(svg, net, *patterns, stop)) {
        svg.clear();
        return false;
    }

    // The legend.
    const double y = HEIGHT - 40;
    legend_line(svg, 40, y, POSITIVE, "positive weight");
    legend_line(svg, 200, y, NEGATIVE, "negative weight");
    legend_unit(svg, 370, y, POSITIVE, "positive bias");
    legend_unit(svg, 510, y, NEGATIVE, "negative bias");
    std::string widths = "a line's width grows with |w|";
    double widest = 0;
    for (const Connection& c : chosen) {
        const double size = std::fabs(net.weights[c.index]);
        widest = std::isfinite(size) && size > widest ? size : widest;
    }
    widths += ", up to |w| = " + format_number(widest) + "; the deepest fill is |bias| = " + format_number(deepest);
    text_at(svg, 40, y + 22, "start", font + " font-size=\"12\"", widths);
    svg += "</svg>\n";
    if (stop()) {
        svg.clear();
        return false;
    }
    return true;
}
