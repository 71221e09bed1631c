// The generated constants of the exponential (network/exponential_table.cpp,
// made by tools/exponential_tables.cpp with MPFR).
#pragma once

#include <cstdint>

namespace exponential_table {

// 2^(j/512) as hi + lo to 2^-79: hi of 26 bits, so that hi times a number of
// 27 bits is exact, and |lo| <= 2^-26.
struct Entry {
    double hi;
    double lo;
};

extern const double INVERSE_STEP;  // 512 / ln 2
extern const double STEP_HIGH;     // ln 2 / 512 to 34 bits: k * STEP_HIGH is exact for |k| < 2^19
extern const double STEP_LOW;      // ln 2 / 512 - STEP_HIGH
extern const Entry POWERS[512];
// ln 2 = 0.LN2_BITS[0] LN2_BITS[1] ... in base 2^32, truncated.
extern const std::uint32_t LN2_BITS[26];

}  // namespace exponential_table
