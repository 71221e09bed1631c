#include "formats/curve_file.h"

#include <cmath>
#include <functional>
#include <vector>

#include "formats/number_text.h"
#include "formats/svg.h"

using svg::escaped;
using svg::line;
using svg::pixel;
using svg::text_at;

namespace {

// The picture's frame, in pixels.
constexpr double WIDTH = 800;
constexpr double HEIGHT = 500;
constexpr double LEFT = 90;
constexpr double RIGHT = 770;
constexpr double TOP = 80;
constexpr double BOTTOM = 430;
// More vertices than pixel columns would add nothing to the line but bytes.
constexpr std::size_t VERTEX_LIMIT = 2000;
// More run boundaries than this would grey the whole plot.
constexpr long long BOUNDARY_LIMIT = 40;
// Names over the runs fit side by side up to this many.
constexpr long long RUN_LABEL_LIMIT = 10;

// 1, 2 or 5 times a power of ten, at least `rough`.
double nice_step(double rough) {
    double step = 1;
    while (step * 10 <= rough) {
        step *= 10;
    }
    while (step > rough && step > 1) {
        step /= 10;
    }
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (step * factor >= rough) {
            return step * factor;
        }
    }
    return step * 10;
}

// A power of ten, 10^k, by products alone.
double power_of_ten(int k) {
    double value = 1;
    for (int i = 0; i < (k < 0 ? -k : k); ++i) {
        value = k < 0 ? value / 10 : value * 10;
    }
    return value;
}

struct Axes {
    double last_step = 1;
    int lowest_decade = -3;  // the error axis runs from 10^lowest to 10^highest
    int highest_decade = 0;

    double x(double step) const { return LEFT + (RIGHT - LEFT) * step / last_step; }
    double y(double error) const {
        const double low = lowest_decade;
        const double span = highest_decade - lowest_decade;
        const double at = error > 0 ? decimal_logarithm(error) : low;
        const double clamped = at < low ? low : at;
        return BOTTOM - (BOTTOM - TOP) * (clamped - low) / span;
    }
};

// The decades that hold every finite positive error; one at the least.
Axes axes_for(const LearningCurve& curve) {
    Axes axes;
    axes.last_step = curve.steps.empty() || curve.steps.back() == 0 ? 1.0 : static_cast<double>(curve.steps.back());
    bool any = false;
    double least = 0;
    double most = 0;
    for (const double error : curve.errors) {
        if (std::isfinite(error) && error > 0) {
            least = any && least < error ? least : error;
            most = any && most > error ? most : error;
            any = true;
        }
    }
    if (any) {
        axes.lowest_decade = static_cast<int>(std::floor(decimal_logarithm(least)));
        axes.highest_decade = static_cast<int>(std::ceil(decimal_logarithm(most)));
        if (axes.highest_decade <= axes.lowest_decade) {
            axes.highest_decade = axes.lowest_decade + 1;
        }
    }
    return axes;
}

// The points to draw: all of them, or, for a long curve, in each of
// VERTEX_LIMIT / 4 stretches of steps its first, lowest, highest and last.
std::vector<std::size_t> vertices(const LearningCurve& curve, const Axes& axes) {
    std::vector<std::size_t> chosen;
    const std::size_t count = curve.errors.size();
    if (count <= VERTEX_LIMIT) {
        for (std::size_t k = 0; k < count; ++k) {
            chosen.push_back(k);
        }
        return chosen;
    }
    const double buckets = static_cast<double>(VERTEX_LIMIT) / 4;
    std::size_t k = 0;
    while (k < count) {
        const auto bucket = static_cast<long long>(static_cast<double>(curve.steps[k]) / axes.last_step * buckets);
        std::size_t end = k;
        std::size_t lowest = k;
        std::size_t highest = k;
        while (end < count &&
               static_cast<long long>(static_cast<double>(curve.steps[end]) / axes.last_step * buckets) == bucket) {
            lowest = curve.errors[end] < curve.errors[lowest] ? end : lowest;
            highest = curve.errors[end] > curve.errors[highest] ? end : highest;
            ++end;
        }
        std::size_t in_order[4] = {k, lowest < highest ? lowest : highest, lowest < highest ? highest : lowest,
                                   end - 1};
        for (const std::size_t index : in_order) {
            if (chosen.empty() || chosen.back() != index) {
                chosen.push_back(index);
            }
        }
        k = end;
    }
    return chosen;
}

}  // namespace

double decimal_logarithm(double x) {
    // x = m * 2^e with m in [0.5, 1), and ln m = 2 atanh(z), z = (m - 1) / (m + 1),
    // |z| <= 1/3, whose series the terms below take to 1e-16.
    int e = 0;
    const double m = std::frexp(x, &e);
    const double z = (m - 1) / (m + 1);
    const double z2 = z * z;
    double term = z;
    double sum = 0;
    for (int k = 1; k < 40; k += 2) {
        sum = sum + term / k;
        term = term * z2;
    }
    const double ln2 = 0x1.62e42fefa39efp-1;
    const double ln10 = 0x1.26bb1bbb55516p+1;
    return (e * ln2 + 2 * sum) / ln10;
}

std::string curve_csv(const LearningCurve& curve, int digits) {
    std::string csv;
    static_cast<void>(curve_csv(curve, digits, [] { return false; }, csv));
    return csv;
}

bool curve_csv(const LearningCurve& curve, int digits, const std::function<bool()>& stop, std::string& csv) {
    // Asked this often, a million rows take a few milliseconds between two
    // looks.
    constexpr std::size_t ROWS_BETWEEN_LOOKS = 4096;
    csv = "step,mean_squared_error\n";
    for (std::size_t k = 0; k < curve.steps.size(); ++k) {
        if (k % ROWS_BETWEEN_LOOKS == 0 && stop()) {
            csv.clear();
            return false;
        }
        csv += std::to_string(curve.steps[k]) + "," + format_number(curve.errors[k], digits) + "\n";
    }
    return true;
}

std::string curve_svg(const LearningCurve& curve, const std::string& origin, std::size_t patterns) {
    const Axes axes = axes_for(curve);
    const long long runs = curve.steps_done / curve.run_steps;
    const std::string font = " font-family=\"sans-serif\"";
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + pixel(WIDTH) + "\" height=\"" + pixel(HEIGHT) +
           "\" viewBox=\"0 0 " + pixel(WIDTH) + " " + pixel(HEIGHT) + "\">\n";
    const std::string title = "Learning curve: " + origin + ", " + std::to_string(patterns) +
                              (patterns == 1 ? " pattern" : " patterns");
    svg += "<title>" + escaped(title) + "</title>\n";
    svg += "<rect x=\"0\" y=\"0\" width=\"" + pixel(WIDTH) + "\" height=\"" + pixel(HEIGHT) + "\" fill=\"white\"/>\n";
    text_at(svg, WIDTH / 2, 32, "middle", font + " font-size=\"20\" font-weight=\"bold\"", title);
    std::string subtitle = std::to_string(runs) + (runs == 1 ? " training run" : " training runs") + " of " +
                           std::to_string(curve.run_steps) + (curve.run_steps == 1 ? " step" : " steps");
    if (!curve.errors.empty()) {
        subtitle += "; the error went from " + format_number(curve.errors.front()) + " to " +
                    format_number(curve.errors.back());
    }
    text_at(svg, WIDTH / 2, 56, "middle", font + " font-size=\"14\" fill=\"#444\"", subtitle);

    // The error axis: a grid line and a label at each decade, and at 2 and 5
    // times it where there are few decades.
    const int decades = axes.highest_decade - axes.lowest_decade;
    for (int decade = axes.lowest_decade; decade <= axes.highest_decade; ++decade) {
        for (const double factor : {1.0, 2.0, 5.0}) {
            const double value = factor * power_of_ten(decade);
            if ((factor != 1.0 && (decades > 2 || decade == axes.highest_decade))) {
                continue;
            }
            const double y = axes.y(value);
            line(svg, LEFT, y, RIGHT, y, factor == 1.0 ? "stroke=\"#ccc\"" : "stroke=\"#eee\"");
            text_at(svg, LEFT - 8, y + 4, "end", font + " font-size=\"12\"", format_number(value));
        }
        // Short ticks at 2 to 9 times the decade show that the axis is
        // logarithmic.
        for (int factor = 2; factor < 10 && decade < axes.highest_decade; ++factor) {
            const double y = axes.y(factor * power_of_ten(decade));
            line(svg, LEFT, y, LEFT + 5, y, "stroke=\"black\"");
        }
    }
    // The step axis: a tick and a label at round steps.
    const double step = nice_step(axes.last_step / 8);
    for (long long tick = 0; static_cast<double>(tick) * step <= axes.last_step; ++tick) {
        const double at = static_cast<double>(tick) * step;
        const double x = axes.x(at);
        line(svg, x, BOTTOM, x, BOTTOM + 6, "stroke=\"black\"");
        text_at(svg, x, BOTTOM + 22, "middle", font + " font-size=\"12\"",
                std::to_string(static_cast<long long>(at)));
    }
    // The run boundaries: every run, or every k-th of many.
    const long long every = runs > BOUNDARY_LIMIT ? static_cast<long long>(nice_step(
                                                        static_cast<double>(runs) / BOUNDARY_LIMIT))
                                                  : 1;
    for (long long run = every; run < runs; run += every) {
        const double x = axes.x(static_cast<double>(run * curve.run_steps));
        line(svg, x, TOP, x, BOTTOM, "stroke=\"#e39b3c\" stroke-dasharray=\"4 4\"");
    }
    // The frame and the axis names.
    svg += "<rect x=\"" + pixel(LEFT) + "\" y=\"" + pixel(TOP) + "\" width=\"" + pixel(RIGHT - LEFT) +
           "\" height=\"" + pixel(BOTTOM - TOP) + "\" fill=\"none\" stroke=\"black\"/>\n";
    text_at(svg, (LEFT + RIGHT) / 2, BOTTOM + 46, "middle", font + " font-size=\"14\"",
            "training step (all runs one after another)");
    svg += "<text x=\"22\" y=\"" + pixel((TOP + BOTTOM) / 2) + "\" text-anchor=\"middle\"" + font +
           " font-size=\"14\" transform=\"rotate(-90 22 " + pixel((TOP + BOTTOM) / 2) +
           ")\">mean squared error (log scale)</text>\n";
    if (runs > 1) {
        const std::string what = every == 1 ? "dashed lines: where each run ends"
                                            : "dashed lines: the end of every " + std::to_string(every) + " runs";
        text_at(svg, RIGHT, TOP - 8, "end", font + " font-size=\"12\" fill=\"#b36b00\"", what);
    }
    // A few runs are named, each over its stretch of steps.
    if (runs > 1 && runs <= RUN_LABEL_LIMIT) {
        for (long long run = 0; run < runs; ++run) {
            const double middle = (static_cast<double>(run) + 0.5) * static_cast<double>(curve.run_steps);
            text_at(svg, axes.x(middle), TOP + 16, "middle", font + " font-size=\"11\" fill=\"#b36b00\"",
                    "run " + std::to_string(run + 1));
        }
    }

    // The curve itself.
    std::string points;
    for (const std::size_t k : vertices(curve, axes)) {
        if (!std::isfinite(curve.errors[k])) {
            continue;
        }
        points += (points.empty() ? "" : " ") + pixel(axes.x(static_cast<double>(curve.steps[k]))) + "," +
                  pixel(axes.y(curve.errors[k]));
    }
    svg += "<polyline fill=\"none\" stroke=\"#1f5fa8\" stroke-width=\"2\" stroke-linejoin=\"round\" points=\"" +
           points + "\"/>\n";
    // A dot where each of a few runs ends, with the error reached.
    if (runs <= BOUNDARY_LIMIT) {
        for (std::size_t k = 0; k < curve.steps.size(); ++k) {
            if (curve.steps[k] == 0 || curve.steps[k] % curve.run_steps != 0 || !std::isfinite(curve.errors[k])) {
                continue;
            }
            svg += "<circle cx=\"" + pixel(axes.x(static_cast<double>(curve.steps[k]))) + "\" cy=\"" +
                   pixel(axes.y(curve.errors[k])) + "\" r=\"3\" fill=\"#1f5fa8\"/>\n";
        }
    }
    svg += "</svg>\n";
    return svg;
}

bool name_ends_in(const std::string& name, const std::string& ending) {
    if (name.size() < ending.size()) {
        return false;
    }
    const std::size_t start = name.size() - ending.size();
    for (std::size_t k = 0; k < ending.size(); ++k) {
        const char c = name[start + k];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != ending[k]) {
            return false;
        }
    }
    return true;
}

bool curve_is_picture(const std::string& name) { return name_ends_in(name, ".svg"); }

bool curve_file_text(const LearningCurve& curve, const std::string& name, const std::string& origin,
                     std::size_t patterns, int digits, const std::function<bool()>& stop, std::string& text) {
    if (!curve_is_picture(name)) {
        return curve_csv(curve, digits, stop, text);
    }
    // A picture draws a few thousand points of any curve: quick.
    text = curve_svg(curve, origin, patterns);
    return !stop();
}

std::string curve_file_text(const LearningCurve& curve, const std::string& name, const std::string& origin,
                            std::size_t patterns, int digits) {
    std::string text;
    static_cast<void>(curve_file_text(curve, name, origin, patterns, digits, [] { return false; }, text));
    return text;
}
