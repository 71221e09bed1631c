// The learning curve as a file: CSV rows, or a picture in SVG.
#pragma once

#include <functional>
#include <string>

#include "training/training.h"

// "step,mean_squared_error", then one row per point, the error with
// `digits` significant digits; with a held-out set measured along the
// curve, a third column, "test_mean_squared_error", its error the same way;
// of labelled patterns, then "accuracy" and with a held-out set
// "test_accuracy", each set's accuracy at the point.
std::string curve_csv(const LearningCurve& curve, int digits);

// The same into `csv`, asking `stop` every few thousand rows: false, `csv`
// empty, as soon as it says so.
bool curve_csv(const LearningCurve& curve, int digits, const std::function<bool()>& stop, std::string& csv);

// A self-contained SVG picture of the curve: the error on a logarithmic
// axis against the step, the run boundaries marked, the title naming
// `origin` ("seed 1", say), the number of patterns and the file they came
// from (`patterns_name`, empty for the built-in ones). With a held-out set
// measured along the curve, its line too, dashed in another colour, and a
// legend that names both sets (the held-out one by `test_name`). The same
// bytes on every system: every coordinate is computed with the program's
// own arithmetic, not the C library's. Of labelled patterns, a note above
// the plot gives each set's accuracy at the start and at the end.
std::string curve_svg(const LearningCurve& curve, const std::string& origin, std::size_t patterns,
                      const std::string& patterns_name = {}, const std::string& test_name = {});

// Whether `name` ends in `ending`, given in lower case, with its ASCII
// letters in any case: ".svg" for a.svg, a.Svg and a.SVG.
bool name_ends_in(const std::string& name, const std::string& ending);

// Whether the curve of that name is drawn: its name ends in .svg in any case.
bool curve_is_picture(const std::string& name);

// The curve's file: a picture when curve_is_picture(name), CSV otherwise;
// the names as curve_svg takes them.
std::string curve_file_text(const LearningCurve& curve, const std::string& name, const std::string& origin,
                            std::size_t patterns, int digits, const std::string& patterns_name = {},
                            const std::string& test_name = {});

// The same into `text`, asking `stop` along the way (see curve_csv); false
// when it said so.
bool curve_file_text(const LearningCurve& curve, const std::string& name, const std::string& origin,
                     std::size_t patterns, int digits, const std::function<bool()>& stop, std::string& text,
                     const std::string& patterns_name = {}, const std::string& test_name = {});

// log10(x) for x > 0, within 1e-12, from + - * / alone.
double decimal_logarithm(double x);
