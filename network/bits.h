// A double's 64-bit IEEE pattern and back: the one place a double is seen
// as its bits (the exponential's reduction and tables, the known answers,
// the tests' bit-for-bit comparisons). Copying the bytes is the defined way
// in C++17; the compiler turns each copy into one register move, or none.
// They cannot be constexpr before std::bit_cast (C++20).
#pragma once

#include <cstdint>
#include <cstring>

static_assert(sizeof(double) == sizeof(std::uint64_t), "a double must be 64 bits");

// The sign bit, then 11 exponent bits, then 52 fraction bits.
inline std::uint64_t bits_of(double x) {
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// The double whose pattern is `b`.
inline double double_of_bits(std::uint64_t b) {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}
