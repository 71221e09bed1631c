// e^x in every lane of the vectors of lanes.h, with the bits of the scalar
// exponential(): each lane runs the fast kernel, and if any lane of a layer
// cannot be decided there, the whole layer is taken again one unit at a time.
//
// A layer's ten lanes go through the kernel as one value (Lane<PairTen>,
// Lane<QuadTen>): each statement of the kernel is done for all ten before
// the next, so that the independent lanes sit side by side in the
// instruction stream and the processor overlaps them.
#pragma once

#include <cstdint>
#include <cstring>

#include "network/exponential.h"
#include "network/exponential_kernel.h"
#include "network/lanes.h"
#include "network/shape.h"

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

// The bits of ten lanes, and a mask of all ones or all zeros per lane, in
// the parts of PairTen and QuadTen.
using PairMask = decltype(Pair{} == Pair{});
using QuadMask = decltype(Quad{} == Quad{});

template <class Part>
struct TenOfPairs {
    Part part[5];
};
template <class QuadPart, class PairPart>
struct TenOfQuads {
    QuadPart low;
    QuadPart high;
    PairPart tail;
};
using PairTenBits = TenOfPairs<PairBits>;
using PairTenMask = TenOfPairs<PairMask>;
using QuadTenBits = TenOfQuads<QuadBits, PairBits>;
using QuadTenMask = TenOfQuads<QuadMask, PairMask>;

// Part by part: f of each part of a (and of b).
template <class Out, class In, class F>
LANES_INLINE Out each_part(const TenOfPairs<In>& a, F f) {
    Out out;
    for (int k = 0; k < 5; ++k) {
        out.part[k] = f(a.part[k]);
    }
    return out;
}
template <class Out, class Q, class P, class F>
LANES_INLINE Out each_part(const TenOfQuads<Q, P>& a, F f) {
    return {f(a.low), f(a.high), f(a.tail)};
}
template <class Out, class In, class F>
LANES_INLINE Out each_part(const TenOfPairs<In>& a, const TenOfPairs<In>& b, F f) {
    Out out;
    for (int k = 0; k < 5; ++k) {
        out.part[k] = f(a.part[k], b.part[k]);
    }
    return out;
}
template <class Out, class Q, class P, class F>
LANES_INLINE Out each_part(const TenOfQuads<Q, P>& a, const TenOfQuads<Q, P>& b, F f) {
    return {f(a.low, b.low), f(a.high, b.high), f(a.tail, b.tail)};
}

// The integer operations the kernel does on bits and masks.
#define LANES_BITS_OPERATORS(BITS, MASK)                                                                       \
    LANES_INLINE BITS operator&(const BITS& a, std::uint64_t b) {                                              \
        return each_part<BITS>(a, [b](auto part) LANES_LAMBDA { return part & b; });                           \
    }                                                                                                          \
    LANES_INLINE BITS operator+(const BITS& a, std::uint64_t b) {                                              \
        return each_part<BITS>(a, [b](auto part) LANES_LAMBDA { return part + b; });                           \
    }                                                                                                          \
    LANES_INLINE BITS operator>>(const BITS& a, unsigned b) {                                                  \
        return each_part<BITS>(a, [b](auto part) LANES_LAMBDA { return part >> b; });                          \
    }                                                                                                          \
    LANES_INLINE BITS operator<<(const BITS& a, unsigned b) {                                                  \
        return each_part<BITS>(a, [b](auto part) LANES_LAMBDA { return part << b; });                          \
    }                                                                                                          \
    LANES_INLINE MASK operator&(const MASK& a, const MASK& b) {                                                \
        return each_part<MASK>(a, b, [](auto x, auto y) LANES_LAMBDA { return x & y; });                       \
    }

LANES_BITS_OPERATORS(PairTenBits, PairTenMask)
LANES_BITS_OPERATORS(QuadTenBits, QuadTenMask)

#undef LANES_BITS_OPERATORS

LANES_INLINE PairTenMask operator==(const PairTen& a, const PairTen& b) {
    PairTenMask out;
    for (int k = 0; k < 5; ++k) {
        out.part[k] = a.part[k] == b.part[k];
    }
    return out;
}
LANES_INLINE QuadTenMask operator==(const QuadTen& a, const QuadTen& b) {
    return {a.low == b.low, a.high == b.high, a.tail == b.tail};
}
LANES_INLINE PairTenMask operator<(const PairTen& a, double b) {
    PairTenMask out;
    for (int k = 0; k < 5; ++k) {
        out.part[k] = a.part[k] < b;
    }
    return out;
}
LANES_INLINE QuadTenMask operator<(const QuadTen& a, double b) { return {a.low < b, a.high < b, a.tail < b}; }

// Whether every lane of a mask is set: the parts are folded into one vector
// first, so that a layer is decided by one test.
LANES_INLINE bool all_lanes(const PairTenMask& passed) {
    const PairMask folded = passed.part[0] & passed.part[1] & passed.part[2] & passed.part[3] & passed.part[4];
    return (folded[0] & folded[1]) != 0;
}
LANES_INLINE bool all_lanes(const QuadTenMask& passed) {
    const QuadMask tail = __builtin_shufflevector(passed.tail, passed.tail, 0, 1, 0, 1);
    const QuadMask folded = passed.low & passed.high & tail;
    return (folded[0] & folded[1] & folded[2] & folded[3]) != 0;
}

// The same over a layer's ten lanes and the two of the output layer.
LANES_INLINE bool all_lanes(const PairTenMask& ten, PairMask pair) {
    PairTenMask folded = ten;
    folded.part[4] = folded.part[4] & pair;
    return all_lanes(folded);
}
LANES_INLINE bool all_lanes(const QuadTenMask& ten, PairMask pair) {
    QuadTenMask folded = ten;
    folded.tail = folded.tail & pair;
    return all_lanes(folded);
}

template <>
struct Lane<PairTen> {
    using Bits = PairTenBits;
    static LANES_INLINE Bits bits(const PairTen& x) {
        Bits b;
        for (int k = 0; k < 5; ++k) {
            b.part[k] = Lane<Pair>::bits(x.part[k]);
        }
        return b;
    }
    static LANES_INLINE PairTen real(const Bits& b) {
        PairTen x;
        for (int k = 0; k < 5; ++k) {
            x.part[k] = Lane<Pair>::real(b.part[k]);
        }
        return x;
    }
    static LANES_INLINE void fetch(const Bits& index, PairTen& hi, PairTen& lo) {
        for (int k = 0; k < 5; ++k) {
            Lane<Pair>::fetch(index.part[k], hi.part[k], lo.part[k]);
        }
    }
    static LANES_INLINE bool all(const PairTenMask& passed) { return all_lanes(passed); }
};

template <>
struct Lane<QuadTen> {
    using Bits = QuadTenBits;
    static LANES_INLINE Bits bits(const QuadTen& x) {
        return {Lane<Quad>::bits(x.low), Lane<Quad>::bits(x.high), Lane<Pair>::bits(x.tail)};
    }
    static LANES_INLINE QuadTen real(const Bits& b) {
        return {Lane<Quad>::real(b.low), Lane<Quad>::real(b.high), Lane<Pair>::real(b.tail)};
    }
    static LANES_INLINE void fetch(const Bits& index, QuadTen& hi, QuadTen& lo) {
        Lane<Quad>::fetch(index.low, hi.low, lo.low);
        Lane<Quad>::fetch(index.high, hi.high, lo.high);
        Lane<Pair>::fetch(index.tail, hi.tail, lo.tail);
    }
    static LANES_INLINE bool all(const QuadTenMask& passed) { return all_lanes(passed); }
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

// Ten lanes at once; if any is undecided, all ten again one by one.
template <class Ten>
LANES_INLINE Ten exponential_lanes(const Ten& x) {
    Ten result;
    if (!fast_exponential(x, result)) {
        double values[HIDDEN_COUNT];
        store_ten(values, x);
        exponential_one_by_one(values, HIDDEN_COUNT);
        result = load_ten<Ten>(values);
    }
    return result;
}
