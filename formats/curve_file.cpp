#include "formats/curve_file.h"

#include <algorithm>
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
// The plot inside the frame, inset so that no point lies on the frame: the
// first fall from step 0 shows clear of the left edge, and the names over
// the runs stand above the top grid line.
constexpr double PLOT_LEFT = LEFT + 10;
constexpr double PLOT_RIGHT = RIGHT - 10;
constexpr double PLOT_TOP = TOP + 20;
constexpr double PLOT_BOTTOM = BOTTOM - 10;
// With a held-out set, a legend of the two lines below the step axis.
constexpr double LEGEND_HEIGHT = 44;
// More vertices than pixel columns would add nothing to the line but bytes.
constexpr std::size_t VERTEX_LIMIT = 2000;
// More run boundaries than this would grey the whole plot.
constexpr long long BOUNDARY_LIMIT = 40;
// Names over the runs fit side by side up to this many.
constexpr long long RUN_LABEL_LIMIT = 10;
// A file's name in the title or the legend is cut to this many bytes.
constexpr std::size_t NAME_LIMIT = 40;
// The lines' colours: the training set's and the held-out set's.
const char* const TRAINING_COLOUR = "#1f5fa8";
const char* const TEST_COLOUR = "#2e8b57";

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

// A number for the picture: format_number's six digits, its exponent
// written as people write it, without the plus sign and the leading zeros
// (1e-5, 2.5e6).
std::string picture_number(double value) {
    std::string text = format_number(value);
    const std::size_t e = text.find('e');
    if (e == std::string::npos) {
        return text;
    }
    std::size_t digits = e + 1;
    const bool negative = digits < text.size() && text[digits] == '-';
    if (digits < text.size() && (text[digits] == '-' || text[digits] == '+')) {
        ++digits;
    }
    while (digits + 1 < text.size() && text[digits] == '0') {
        ++digits;
    }
    return text.substr(0, e) + (negative ? "e-" : "e") + text.substr(digits);
}

// The step labels: plain up to 99999; from a largest tick of 100000 on, all
// in the unit (k, M, G, T, P or E, powers of 1000) that the largest one is
// at least one of, with one decimal where it is needed: 0, 0.5M, 1M, 1.5M.
// Ticks at least an eighth of the largest apart are multiples of a tenth
// of that unit.
std::string step_label(long long step, long long largest) {
    if (largest < 100000 || step == 0) {
        return std::to_string(step);
    }
    static const char SUFFIXES[] = "kMGTPE";
    long long unit = 1000;
    int suffix = 0;
    while (suffix < 5 && largest / unit >= 1000) {
        unit *= 1000;
        ++suffix;
    }
    const long long tenth = unit / 10;
    if (step % tenth != 0) {
        return std::to_string(step);
    }
    const long long tenths = step % unit / tenth;
    return std::to_string(step / unit) + (tenths != 0 ? "." + std::to_string(tenths) : "") + SUFFIXES[suffix];
}

// A file's name as the picture shows it: display_name, cut to NAME_LIMIT
// bytes (never inside a character) with "..." after.
std::string shown_file(const std::string& name) {
    std::string shown = display_name(name);
    if (shown.size() <= NAME_LIMIT) {
        return shown;
    }
    std::size_t cut = NAME_LIMIT - 3;
    while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0U) == 0x80U) {
        --cut;
    }
    return shown.substr(0, cut) + "...";
}

struct Axes {
    double last_step = 1;  // the step axis runs from 0 to it
    int lowest_decade = -3;  // the error axis runs from 10^lowest to 10^highest
    int highest_decade = 0;

    double x(double step) const { return PLOT_LEFT + (PLOT_RIGHT - PLOT_LEFT) * step / last_step; }
    double y(double error) const {
        const double low = lowest_decade;
        const double span = highest_decade - lowest_decade;
        const double at = error > 0 ? decimal_logarithm(error) : low;
        const double clamped = at < low ? low : at;
        return PLOT_BOTTOM - (PLOT_BOTTOM - PLOT_TOP) * (clamped - low) / span;
    }
};

// The steps up to the last point, or, before any training, the steps of one
// run (one step at the least); the decades that hold every finite positive
// error of either set, one at the least.
Axes axes_for(const LearningCurve& curve) {
    Axes axes;
    const long long last = curve.steps.empty() ? 0 : curve.steps.back();
    axes.last_step = static_cast<double>(last > 0 ? last : curve.run_steps > 0 ? curve.run_steps : 1);
    bool any = false;
    double least = 0;
    double most = 0;
    for (const std::vector<double>* errors : {&curve.errors, &curve.test_errors}) {
        for (const double error : *errors) {
            if (std::isfinite(error) && error > 0) {
                least = any && least < error ? least : error;
                most = any && most > error ? most : error;
                any = true;
            }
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

// The points to draw, the same for both lines: all of them, or, for a long
// curve, in each of a number of stretches of steps its first and last point
// and each line's lowest and highest, so that every line keeps its peaks
// and the whole stays within VERTEX_LIMIT vertices.
std::vector<std::size_t> vertices(const LearningCurve& curve, const Axes& axes) {
    std::vector<std::size_t> chosen;
    const std::size_t count = curve.errors.size();
    if (count <= VERTEX_LIMIT) {
        for (std::size_t k = 0; k < count; ++k) {
            chosen.push_back(k);
        }
        return chosen;
    }
    std::vector<const std::vector<double>*> lines{&curve.errors};
    if (curve.test_errors.size() == count) {
        lines.push_back(&curve.test_errors);
    }
    const double buckets = static_cast<double>(VERTEX_LIMIT) / static_cast<double>(2 + 2 * lines.size());
    std::size_t k = 0;
    while (k < count) {
        const auto bucket = static_cast<long long>(static_cast<double>(curve.steps[k]) / axes.last_step * buckets);
        std::size_t end = k;
        std::vector<std::size_t> lowest(lines.size(), k);
        std::vector<std::size_t> highest(lines.size(), k);
        while (end < count &&
               static_cast<long long>(static_cast<double>(curve.steps[end]) / axes.last_step * buckets) == bucket) {
            for (std::size_t l = 0; l < lines.size(); ++l) {
                const std::vector<double>& errors = *lines[l];
                lowest[l] = errors[end] < errors[lowest[l]] ? end : lowest[l];
                highest[l] = errors[end] > errors[highest[l]] ? end : highest[l];
            }
            ++end;
        }
        std::vector<std::size_t> in_order{k, end - 1};
        in_order.insert(in_order.end(), lowest.begin(), lowest.end());
        in_order.insert(in_order.end(), highest.begin(), highest.end());
        std::sort(in_order.begin(), in_order.end());
        for (const std::size_t index : in_order) {
            if (chosen.empty() || chosen.back() != index) {
                chosen.push_back(index);
            }
        }
        k = end;
    }
    return chosen;
}

// One line of the curve, `errors` at the chosen points (those not finite
// left out), in `colour` with `style` after it; a dot where it has one
// point alone, and, up to BOUNDARY_LIMIT runs, where each run ends.
void draw_line(std::string& svg, const LearningCurve& curve, const std::vector<double>& errors, const Axes& axes,
               const std::vector<std::size_t>& chosen, long long runs, const std::string& colour,
               const std::string& style) {
    std::string points;
    std::size_t drawn = 0;
    std::size_t alone = 0;
    for (const std::size_t k : chosen) {
        if (!std::isfinite(errors[k])) {
            continue;
        }
        points += (points.empty() ? "" : " ") + pixel(axes.x(static_cast<double>(curve.steps[k]))) + "," +
                  pixel(axes.y(errors[k]));
        alone = k;
        ++drawn;
    }
    svg += "<polyline fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"2\" stroke-linejoin=\"round\"" + style +
           " points=\"" + points + "\"/>\n";
    const auto dot = [&](std::size_t k) {
        svg += "<circle cx=\"" + pixel(axes.x(static_cast<double>(curve.steps[k]))) + "\" cy=\"" +
               pixel(axes.y(errors[k])) + "\" r=\"3\" fill=\"" + colour + "\"/>\n";
    };
    const bool run_ends = runs <= BOUNDARY_LIMIT;
    if (drawn == 1 && !(run_ends && curve.steps[alone] != 0 && curve.steps[alone] % curve.run_steps == 0)) {
        dot(alone);
    }
    if (run_ends) {
        for (std::size_t k = 0; k < curve.steps.size(); ++k) {
            if (curve.steps[k] == 0 || curve.steps[k] % curve.run_steps != 0 || !std::isfinite(errors[k])) {
                continue;
            }
            dot(k);
        }
    }
}

// "from A to B" of a line, or "A" alone where it has one point.
std::string course(const std::vector<double>& errors) {
    if (errors.size() == 1) {
        return picture_number(errors.front());
    }
    return "from " + picture_number(errors.front()) + " to " + picture_number(errors.back());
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
    const bool tested = !curve.test_errors.empty();
    csv = tested ? "step,mean_squared_error,test_mean_squared_error" : "step,mean_squared_error";
    // Of labelled patterns, their accuracy at each point after the errors.
    const bool labelled = curve.accuracies.size() == curve.steps.size() && !curve.accuracies.empty();
    const bool test_labelled = curve.test_accuracies.size() == curve.steps.size() && !curve.test_accuracies.empty();
    csv += labelled ? ",accuracy" : "";
    csv += test_labelled ? ",test_accuracy\n" : "\n";
    for (std::size_t k = 0; k < curve.steps.size(); ++k) {
        if (k % ROWS_BETWEEN_LOOKS == 0 && stop()) {
            csv.clear();
            return false;
        }
        csv += std::to_string(curve.steps[k]) + "," + format_number(curve.errors[k], digits);
        if (tested) {
            csv += "," + format_number(curve.test_errors[k], digits);
        }
        if (labelled) {
            csv += "," + format_number(curve.accuracies[k], digits);
        }
        if (test_labelled) {
            csv += "," + format_number(curve.test_accuracies[k], digits);
        }
        csv += "\n";
    }
    return true;
}

std::string curve_svg(const LearningCurve& curve, const std::string& origin, std::size_t patterns,
                      const std::string& patterns_name, const std::string& test_name) {
    const Axes axes = axes_for(curve);
    const long long runs = curve.steps_done / curve.run_steps;
    const bool tested = !curve.test_errors.empty() && curve.test_errors.size() == curve.errors.size();
    const double height = tested ? HEIGHT + LEGEND_HEIGHT : HEIGHT;
    const std::string font = " font-family=\"sans-serif\"";
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + pixel(WIDTH) + "\" height=\"" + pixel(height) +
           "\" viewBox=\"0 0 " + pixel(WIDTH) + " " + pixel(height) + "\">\n";
    const std::string title = "Learning curve: " + origin + ", " + std::to_string(patterns) +
                              (patterns == 1 ? " pattern" : " patterns") +
                              (patterns_name.empty() ? "" : " from " + shown_file(patterns_name));
    svg += "<title>" + escaped(title) + "</title>\n";
    svg += "<rect x=\"0\" y=\"0\" width=\"" + pixel(WIDTH) + "\" height=\"" + pixel(height) + "\" fill=\"white\"/>\n";
    text_at(svg, WIDTH / 2, 32, "middle", font + " font-size=\"20\" font-weight=\"bold\"", title);
    std::string subtitle = std::to_string(runs) + (runs == 1 ? " training run" : " training runs") + " of " +
                           std::to_string(curve.run_steps) + (curve.run_steps == 1 ? " step" : " steps");
    if (curve.errors.size() == 1) {
        subtitle += "; the error at the start: " + picture_number(curve.errors.front());
    } else if (!curve.errors.empty()) {
        subtitle += "; the error went " + course(curve.errors);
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
            text_at(svg, LEFT - 8, y + 4, "end", font + " font-size=\"12\"", picture_number(value));
        }
        // Short ticks at 2 to 9 times the decade show that the axis is
        // logarithmic.
        for (int factor = 2; factor < 10 && decade < axes.highest_decade; ++factor) {
            const double y = axes.y(factor * power_of_ten(decade));
            line(svg, LEFT, y, LEFT + 5, y, "stroke=\"black\"");
        }
    }
    // The step axis: a tick and a label at round steps, 1, 2 or 5 times a
    // power of ten apart, at least an eighth of the axis.
    const auto spacing = static_cast<long long>(nice_step(axes.last_step / 8));
    const long long last_tick = static_cast<long long>(axes.last_step) / spacing * spacing;
    for (long long at = 0; at <= last_tick; at += spacing) {
        const double x = axes.x(static_cast<double>(at));
        line(svg, x, BOTTOM, x, BOTTOM + 6, "stroke=\"black\"");
        text_at(svg, x, BOTTOM + 22, "middle", font + " font-size=\"12\"", step_label(at, last_tick));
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
    // Of labelled patterns, a note of the accuracy at the start and the end:
    // a share from 0 to 1 has no place on the error's logarithmic axis.
    if (!curve.accuracies.empty()) {
        std::string note = "accuracy " + format_number(curve.accuracies.front()) + " -> " +
                           format_number(curve.accuracies.back());
        if (!curve.test_accuracies.empty()) {
            note += ", held-out " + format_number(curve.test_accuracies.front()) + " -> " +
                    format_number(curve.test_accuracies.back());
        }
        text_at(svg, LEFT, TOP - 8, "start", font + " font-size=\"12\"", note);
    }
    // A few runs are named, each over its stretch of steps.
    if (runs > 1 && runs <= RUN_LABEL_LIMIT) {
        for (long long run = 0; run < runs; ++run) {
            const double middle = (static_cast<double>(run) + 0.5) * static_cast<double>(curve.run_steps);
            text_at(svg, axes.x(middle), TOP + 16, "middle", font + " font-size=\"11\" fill=\"#b36b00\"",
                    "run " + std::to_string(run + 1));
        }
    }

    // The curve itself: the held-out set's line under the training set's.
    const std::vector<std::size_t> chosen = vertices(curve, axes);
    const std::string test_style = " stroke-dasharray=\"8 4\"";
    if (tested) {
        draw_line(svg, curve, curve.test_errors, axes, chosen, runs, TEST_COLOUR, test_style);
    }
    draw_line(svg, curve, curve.errors, axes, chosen, runs, TRAINING_COLOUR, "");
    // The legend: a stretch of each line and the set it measures.
    if (tested) {
        const std::string training = "training set (" +
                                     (patterns_name.empty() ? std::string("the built-in patterns")
                                                            : shown_file(patterns_name)) +
                                     "): " + course(curve.errors);
        const std::string test =
            "held-out set" + (test_name.empty() ? std::string() : " (" + shown_file(test_name) + ")") + ": " +
            course(curve.test_errors);
        const double first = HEIGHT + 4;
        const double second = first + 20;
        line(svg, LEFT, first - 4, LEFT + 32, first - 4,
             std::string("stroke=\"") + TRAINING_COLOUR + "\" stroke-width=\"2\"");
        text_at(svg, LEFT + 40, first, "start", font + " font-size=\"13\"", training);
        line(svg, LEFT, second - 4, LEFT + 32, second - 4,
             std::string("stroke=\"") + TEST_COLOUR + "\" stroke-width=\"2\"" + test_style);
        text_at(svg, LEFT + 40, second, "start", font + " font-size=\"13\"", test);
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
                     std::size_t patterns, int digits, const std::function<bool()>& stop, std::string& text,
                     const std::string& patterns_name, const std::string& test_name) {
    if (!curve_is_picture(name)) {
        return curve_csv(curve, digits, stop, text);
    }
    // A picture draws a few thousand points of any curve: quick.
    text = curve_svg(curve, origin, patterns, patterns_name, test_name);
    return !stop();
}

std::string curve_file_text(const LearningCurve& curve, const std::string& name, const std::string& origin,
                            std::size_t patterns, int digits, const std::string& patterns_name,
                            const std::string& test_name) {
    std::string text;
    static_cast<void>(curve_file_text(curve, name, origin, patterns, digits, [] { return false; }, text,
                                      patterns_name, test_name));
    return text;
}
