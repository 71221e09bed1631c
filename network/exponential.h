// e^x, correctly rounded: the double nearest to the exact value, for every
// double x (there are no ties to break: e^x is exact at x = 0 and lies on
// no midpoint between doubles elsewhere). The same bits on every processor,
// compiler and C library, since it uses only IEEE double additions and
// multiplications, each rounded on its own, and integer operations.
//
// NaN gives NaN, +inf gives +inf, -inf gives +0, and +-0 give 1. Results too
// large for a double are +inf; results in the subnormal range are correctly
// rounded; below it the result is +0. No condition is signalled or printed.
#pragma once

double exponential(double x);
