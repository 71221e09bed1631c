// The network after its training as a self-contained SVG picture: its units
// and weights, and for a net of two inputs what it answers over their plane.
// The same bytes on every system: every coordinate goes through svg::pixel,
// every colour is integer arithmetic on exactly rounded doubles, and no
// number is written by the C library.
//
// What it draws:
// - each layer a column of circles, the inputs on the left; a unit's fill
//   is its bias, blue for positive, orange for negative, the deeper the
//   larger against the net's largest |bias| (inputs grey);
// - each weight a line from its source unit to its destination, blue for
//   positive, orange for negative (grey for 0 or not a number), its width
//   growing linearly with |w| against the largest |w| drawn; above
//   PICTURE_LINE_LIMIT weights only the largest |w| are drawn (ties: the
//   first in storage order), and the picture always says "showing K of N
//   weights";
// - a <title> on every unit ("layer 2 (hidden), unit 3, bias V") and every
//   line ("weight from layer 1 unit 2 to layer 2 unit 3: V"), V with
//   EXACT_DIGITS significant digits, so hovering shows the exact value;
// - with exactly two inputs and patterns: the first output over the plane
//   of the two inputs (see map_grid_side and map_range), a grid of cells in
//   <g id="map">, row by row from the top (the highest input 2), each row
//   from the left (the lowest input 1); a cell's colour is map_colour of the
//   output at its centre, from the program's own forward_pass. Over it, the
//   first PICTURE_DOT_LIMIT patterns as dots in <g id="dots">, each filled
//   with map_colour of its first target.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "network/net.h"
#include "training/training.h"

// Lines drawn at most: more would grey the picture and swell the file.
constexpr std::size_t PICTURE_LINE_LIMIT = 2000;
// Patterns drawn as dots at most.
constexpr std::size_t PICTURE_DOT_LIMIT = 1000;
// The map's forward passes cost at most about this many weight uses (a few
// tenths of a second), down to a grid of MAP_SIDE_LEAST cells a side.
constexpr double MAP_WORK_LIMIT = 1e8;
constexpr int MAP_SIDE_MOST = 50;
constexpr int MAP_SIDE_LEAST = 8;

// The map's cells a side for a net of `weights` weights and biases: the
// most, down to the least, whose side * side forward passes stay within
// MAP_WORK_LIMIT weight uses.
int map_grid_side(std::size_t weights);

// Where input `column` of the patterns runs on the map: from the least to
// the greatest value, widened on each side by a tenth of that range, or by
// 0.5 when the range is empty. The centre of cell k of `side` is then
// low + (k + 0.5) * ((high - low) / side). False when a value is not finite.
bool map_range(const PatternSet& patterns, int column, double& low, double& high);

// The map's colour of an output on a scale from `low` to `high` (0 to 1,
// a sigmoid's, unless given): from a pale gold at `low` to a deep purple at
// `high`, each component rounded from the straight mix; outputs outside the
// scale are held to it, not a number is grey. "#rrggbb".
std::string map_colour(double output, double low = 0.0, double high = 1.0);

// The picture into `svg`, `title` its title line ("figurenet 2-3-1, seed 1,
// xor.txt", say): any bytes, each that XML cannot hold shown as U+FFFD, so
// that a file name of any bytes still gives well-formed XML. `patterns` is the training set when it fits the net, or
// nullptr. The forward passes of the map leave the net's activations
// changed, never its weights. `stop` is asked now and then (at every row of
// the map and every few ten thousand weights): false, `svg` empty, as soon
// as it says so; true with the picture otherwise.
bool network_picture_text(Network& net, const PatternSet* patterns, const std::string& title,
                          const std::function<bool()>& stop, std::string& svg);
