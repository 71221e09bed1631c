// The generated constants of the exponential (network/exponential_table.cpp,
// made by tools/exponential_tables.cpp with MPFR).
#pragma once

#include <cstdint>

namespace exponential_table {

// 2^(j/512) as hi + lo, |lo| <= 2^-53 hi; hi split as hi_head + hi_tail
// (Veltkamp, hi_head of at most 26 bits) for exact products with hi.
struct Entry {
    double hi;
    double hi_head;
    double hi_tail;
    double lo;
};

extern const double INVERSE_STEP;  // 512 / ln 2
extern const double STEP_HIGH;     // ln 2 / 512 to 34 bits: k * STEP_HIGH is exact for |k| < 2^19
extern const double STEP_LOW;      // ln 2 / 512 - STEP_HIGH
extern const Entry POWERS[512];
// ln 2 = 0.LN2_BITS[0] LN2_BITS[1] ... in base 2^32, truncated.
extern const std::uint32_t LN2_BITS[26];

}  // namespace exponential_table
