/*
 * Compares, prints, parses and measures layer shapes. Only the first `layer_count` entries of
 * `sizes` count: the loops stop there, and what lies beyond may be left over from the default. The
 * parser fills a local Shape and hands it over once the whole text has passed.
 */
#include "network/shape.h"

bool operator==(const Shape& a, const Shape& b) {
    if (a.layer_count != b.layer_count) {
        return false;
    }
    // A parsed "3-2" still holds the default's 10 and 2 in sizes[2] and sizes[3], so comparing all
    // the entries could tell equal shapes apart.
    for (int l = 0; l < a.layer_count; ++l) {
        if (a.sizes[l] != b.sizes[l]) {
            return false;
        }
    }
    return true;
}

bool operator!=(const Shape& a, const Shape& b) { return !(a == b); }

bool is_default_shape(const Shape& shape) { return shape == Shape{}; }

std::string shape_text(const Shape& shape) {
    std::string text;
    for (int l = 0; l < shape.layer_count; ++l) {
        text += (l == 0 ? "" : "-") + std::to_string(shape.sizes[l]);
    }
    return text;
}

bool parse_shape(const std::string& text, Shape& shape, std::string& problem) {
    Shape read{};
    read.layer_count = 0;
    std::size_t at = 0;
    for (;;) {
        if (read.layer_count == LAYER_LIMIT) {
            problem = "a shape has at most " + std::to_string(LAYER_LIMIT) + " layers";
            return false;
        }
        long size = 0;
        const std::size_t first = at;
        // "12345" goes 1, 12, 123, 1234 and stays at 1234, which the range check below refuses.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            // Held just past the limit, so that no run of digits overflows.
            size = size > UNIT_LIMIT ? size : size * 10 + (text[at] - '0');
            ++at;
        }
        if (at == first || (at < text.size() && text[at] != '-')) {
            problem = "a layer size is missing or is not a whole number";
            return false;
        }
        if (size < 1 || size > UNIT_LIMIT) {
            problem = "each layer has 1 to " + std::to_string(UNIT_LIMIT) + " units";
            return false;
        }
        read.sizes[read.layer_count++] = static_cast<int>(size);
        if (at == text.size()) {
            break;
        }
        ++at;  // the '-'
        // Refuses "6-10-" here: after a sixth layer, another round would blame the number of
        // layers instead of the missing size.
        if (at == text.size()) {
            problem = "a layer size is missing or is not a whole number";
            return false;
        }
    }
    if (read.layer_count < 2) {
        problem = "a shape has at least 2 layers, the inputs and the outputs";
        return false;
    }
    shape = read;
    return true;
}

std::size_t weight_count(const Shape& shape) {
    std::size_t count = 0;
    for (int l = 0; l + 1 < shape.layer_count; ++l) {
        // The + 1 is the bias row: 6-10-10-2 gives 7 * 10 + 11 * 10 + 11 * 2 = 202.
        count += (static_cast<std::size_t>(shape.sizes[l]) + 1) * static_cast<std::size_t>(shape.sizes[l + 1]);
    }
    return count;
}

std::size_t unit_count(const Shape& shape) {
    std::size_t count = 0;
    for (int l = 0; l < shape.layer_count; ++l) {
        count += static_cast<std::size_t>(shape.sizes[l]);
    }
    return count;
}
