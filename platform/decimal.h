// The conversion of a decimal's digits to the nearest double, from whichever
// library the build has: the C++17 one where it converts doubles, the C one
// otherwise. Both round correctly.
#pragma once

#include <string>

enum class Decimal { value, out_of_range, malformed };

// `text` is [-]DIGITSe[-]EXPONENT with at least one digit that is not 0 and
// no point. A value that rounds to 0 or to an infinity is out_of_range.
Decimal nearest_double(const std::string& text, double& value);
