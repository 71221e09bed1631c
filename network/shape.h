// The shape of a network: its layer sizes, inputs first, outputs last. The
// default is 6-10-10-2, the net the fixed net's lanes serve (kernels.h).
#pragma once

#include <cstddef>
#include <string>

// The default shape's layers.
constexpr int INPUT_COUNT = 6;
constexpr int HIDDEN_COUNT = 10;
constexpr int OUTPUT_COUNT = 2;

// 2 to 6 layers (up to four hidden), each of 1 to 1000 units: the largest
// net then holds about five million weights, 40 MB, which any machine
// trains on, and no count overflows a 32-bit int.
constexpr int LAYER_LIMIT = 6;
constexpr int UNIT_LIMIT = 1000;

struct Shape {
    int layer_count = 4;
    int sizes[LAYER_LIMIT] = {INPUT_COUNT, HIDDEN_COUNT, HIDDEN_COUNT, OUTPUT_COUNT, 0, 0};
};

bool operator==(const Shape& a, const Shape& b);
bool operator!=(const Shape& a, const Shape& b);

inline int input_count(const Shape& shape) { return shape.sizes[0]; }
inline int output_count(const Shape& shape) { return shape.sizes[shape.layer_count - 1]; }

// Whether this is the default shape, 6-10-10-2.
bool is_default_shape(const Shape& shape);

// The sizes joined by '-': "6-10-10-2".
std::string shape_text(const Shape& shape);

// Reads "I-H-...-O". On a fault returns false, leaves `shape` as it was,
// and `problem` says what is wrong with the text, without quoting it.
bool parse_shape(const std::string& text, Shape& shape, std::string& problem);

// Every weight and bias: (sizes[l] + 1) * sizes[l + 1] for each matrix l.
std::size_t weight_count(const Shape& shape);
// Every unit of every layer, the inputs included.
std::size_t unit_count(const Shape& shape);
