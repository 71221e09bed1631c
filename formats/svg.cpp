/*
 * Appends SVG elements to a caller's string, coordinates by way of pixel and text content by way
 * of escaped; anchor and style go in unescaped, so they must already be valid markup.
 */
#include "formats/svg.h"

#include <cmath>
#include <string>

namespace svg {

std::string pixel(double value) {
    // The sign is kept apart because integer division would lose it: -0.52 gives 5 tenths, then
    // -0.5, whereas -5 / 10 is 0.
    const bool negative = value < 0;
    const long long tenths = std::llround((negative ? -value : value) * 10.0);
    return (negative && tenths != 0 ? "-" : "") + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

std::string escaped(const std::string& text) {
    std::string out;
    // One pass over the source, so the & of an added entity is not escaped again.
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

void text_at(std::string& svg, double x, double y, const std::string& anchor, const std::string& style,
             const std::string& text) {
    svg += "<text x=\"" + pixel(x) + "\" y=\"" + pixel(y) + "\" text-anchor=\"" + anchor + "\"" + style + ">" +
           escaped(text) + "</text>\n";
}

void line(std::string& svg, double x1, double y1, double x2, double y2, const std::string& style) {
    // The blank before style is supplied here, unlike in text_at.
    svg += "<line x1=\"" + pixel(x1) + "\" y1=\"" + pixel(y1) + "\" x2=\"" + pixel(x2) + "\" y2=\"" + pixel(y2) +
           "\" " + style + "/>\n";
}

}  // namespace svg
