// e^x in every lane of the vectors of lanes.h, with the bits of the scalar
// exponential(): each lane runs the fast kernel, and if any lane of a layer
// cannot be decided there, the whole layer is taken again one unit at a time.
#pragma once

#include <cstdint>
#include <cstring>

#include "network/exponential.h"
#include "network/exponential_kernel.h"
#include "network/lanes.h"
#include "network/network.h"

typedef std::uint64_t PairBits __attribute__((vector_size(16)));
typedef std::uint64_t QuadBits __attribute__((vector_size(32)));

template <class Real, class RealBits>
struct VectorLane {
    using Bits = RealBits;
    static LANES_INLINE Bits bits(Real x) {
        Bits b;
        std::memcpy(&b, &x, sizeof b);
        return b;
    }
    static LANES_INLINE Real real(Bits b) {
        Real x;
        std::memcpy(&x, &b, sizeof x);
        return x;
    }
};

using exponential_table::Entry;
using exponential_table::POWERS;

template <>
struct Lane<Pair> : VectorLane<Pair, PairBits> {
    static LANES_INLINE void fetch(Bits index, Pair& hi, Pair& lo) {
        const Pair a = load_pair(&POWERS[index[0]].hi);
        const Pair b = load_pair(&POWERS[index[1]].hi);
        hi = low_lanes(a, b);
        lo = high_lanes(a, b);
    }
    template <class Mask>
    static LANES_INLINE bool all(Mask passed) {
        return (passed[0] & passed[1]) != 0;
    }
};

template <>
struct Lane<Quad> : VectorLane<Quad, QuadBits> {
    static LANES_INLINE void fetch(Bits index, Quad& hi, Quad& lo) {
        // {hi, lo} of lanes 0 and 2, and of 1 and 3, side by side.
        const Quad even = __builtin_shufflevector(load_pair(&POWERS[index[0]].hi), load_pair(&POWERS[index[2]].hi), 0,
                                                  1, 2, 3);
        const Quad odd = __builtin_shufflevector(load_pair(&POWERS[index[1]].hi), load_pair(&POWERS[index[3]].hi), 0,
                                                 1, 2, 3);
        hi = __builtin_shufflevector(even, odd, 0, 4, 2, 6);
        lo = __builtin_shufflevector(even, odd, 1, 5, 3, 7);
    }
    template <class Mask>
    static LANES_INLINE bool all(Mask passed) {
        return (passed[0] & passed[1] & passed[2] & passed[3]) != 0;
    }
};

// Each value of the array again with the scalar function.
LANES_INLINE void exponential_one_by_one(double* values, int count) {
    for (int i = 0; i < count; ++i) {
        values[i] = exponential(values[i]);
    }
}

LANES_INLINE Pair exponential_lanes(Pair x) {
    Pair result;
    if (!fast_exponential(x, result)) {
        double values[2];
        store_pair(values, x);
        exponential_one_by_one(values, 2);
        result = load_pair(values);
    }
    return result;
}

LANES_INLINE PairTen exponential_lanes(const PairTen& x) {
    PairTen result;
    bool decided = true;
    for (int k = 0; k < 5; ++k) {
        decided = fast_exponential(x.part[k], result.part[k]) && decided;
    }
    if (!decided) {
        double values[HIDDEN_COUNT];
        store_ten(values, x);
        exponential_one_by_one(values, HIDDEN_COUNT);
        result = load_ten<PairTen>(values);
    }
    return result;
}

LANES_INLINE QuadTen exponential_lanes(const QuadTen& x) {
    QuadTen result;
    bool decided = fast_exponential(x.low, result.low);
    decided = fast_exponential(x.high, result.high) && decided;
    decided = fast_exponential(x.tail, result.tail) && decided;
    if (!decided) {
        double values[HIDDEN_COUNT];
        store_ten(values, x);
        exponential_one_by_one(values, HIDDEN_COUNT);
        result = load_ten<QuadTen>(values);
    }
    return result;
}
