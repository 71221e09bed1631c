// Arguments at the edges of the exponential's range, with MPFR's e^x.
#pragma once

#include <cmath>

#include "known_exponential.h"

const KnownExponential SPECIAL_CASES[] = {
    {INFINITY, INFINITY},
    {-INFINITY, 0.0},
    {0.0, 1.0},
    {-0.0, 1.0},
    {1.0, 0x1.5bf0a8b145769p+1},
    {-1.0, 0x1.78b56362cef38p-2},
    {0x1p-1074, 1.0},
    {-0x1p-1074, 1.0},
    {0x1p-54, 1.0},
    {-0x1p-54, 1.0},
    {0x1p-53, 0x1.0000000000001p+0},   // 1 + 2^-53 + 2^-107: just above the midpoint
    {-0x1p-53, 0x1.fffffffffffffp-1},
    {0x1.62e42fefa39efp+9, 0x1.fffffffffff2ap+1023},  // the largest x with a finite result
    {0x1.62e42fefa39fp+9, INFINITY},
    {710.0, INFINITY},
    {1e308, INFINITY},
    {-0x1.6232bdd7abcd2p+9, 0x1.000000000007cp-1022},  // near the least normal result
    {-0x1.74385446d71c3p+9, 0x1p-1074},                // the least subnormal
    {-0x1.74910d52d3051p+9, 0x1p-1074},                // rounds up from just above 2^-1075
    {-0x1.74910d52d3052p+9, 0.0},                      // e^x < 2^-1075
    {-746.0, 0.0},
    {-1e308, 0.0},
};
