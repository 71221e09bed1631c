// The pieces of an SVG picture, written the same byte for byte on every
// system: coordinates from the program's own rounding, never the C
// library's formatting.
#pragma once

#include <string>

namespace svg {

// A coordinate with one decimal, rounded half away from zero: 12.3, -0.5,
// and 0.0 for anything that rounds to zero, never -0.0.
std::string pixel(double value);

// `text` as a text node or a double-quoted attribute may hold it: & < > and
// " as entities, every other byte as it is.
std::string escaped(const std::string& text);

// Appends to `svg` a <text> at (x, y), anchored by `anchor` ("start",
// "middle" or "end"), with `style` the attributes that follow the anchor
// (each with its leading blank), and `text` escaped; a line end after it.
void text_at(std::string& svg, double x, double y, const std::string& anchor, const std::string& style,
             const std::string& text);

// Appends to `svg` a <line> from (x1, y1) to (x2, y2) with `style` its
// remaining attributes (without a leading blank); a line end after it.
void line(std::string& svg, double x1, double y1, double x2, double y2, const std::string& style);

}  // namespace svg
