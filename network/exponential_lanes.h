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

template <class Real, class RealBits, int Width>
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
    static LANES_INLINE void fetch(Bits index, Real& hi, Real& hi_head, Real& hi_tail, Real& lo) {
        for (int lane = 0; lane < Width; ++lane) {
            const exponential_table::Entry& entry = exponential_table::POWERS[index[lane]];
            hi[lane] = entry.hi;
            hi_head[lane] = entry.hi_head;
            hi_tail[lane] = entry.hi_tail;
            lo[lane] = entry.lo;
        }
    }
    template <class Mask>
    static LANES_INLINE bool all(Mask passed) {
        bool every = true;
        for (int lane = 0; lane < Width; ++lane) {
            every = every && passed[lane] != 0;
        }
        return every;
    }
};

template <>
struct Lane<Pair> : VectorLane<Pair, PairBits, 2> {};
template <>
struct Lane<Quad> : VectorLane<Quad, QuadBits, 4> {};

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
