// Ten doubles, one per unit of a hidden layer, held in vector registers so
// that the propagation works on several units at once.
//
// Arithmetic on a vector is the scalar arithmetic done once in each lane,
// every lane rounded on its own exactly as a lone double would be, so working
// on several units at once changes no bit of any result.
//
// Everything here is forced inline: the same code is compiled once for the
// pair lanes (16-byte vectors, on every processor the compiler has vector
// lanes for: x86-64, aarch64, 32-bit x86) and once inside the quad lanes'
// functions built for AVX2, and must take on the instruction set of the
// function it lands in.
#pragma once

#include <cstring>

#define LANES_INLINE inline __attribute__((always_inline))
// The same for a lambda: not inlined, a lambda taking a 32-byte vector would
// pass it as a function built without AVX2 does, while its caller in the quad
// lanes passes it in a register.
#define LANES_LAMBDA __attribute__((always_inline))

typedef double Pair __attribute__((vector_size(16)));
typedef double Quad __attribute__((vector_size(32)));

// Ten values as five pairs, for the pair lanes.
struct PairTen {
    Pair part[5];
};

// Ten values as two quads and a pair, for the quad lanes.
struct QuadTen {
    Quad low;
    Quad high;
    Pair tail;
};

static_assert(sizeof(PairTen) == 10 * sizeof(double) && sizeof(QuadTen) >= 10 * sizeof(double),
              "ten doubles, no gaps between the parts that are copied");

LANES_INLINE Pair load_pair(const double* values) {
    Pair pair;
    std::memcpy(&pair, values, sizeof pair);
    return pair;
}
LANES_INLINE void store_pair(double* values, Pair pair) { std::memcpy(values, &pair, sizeof pair); }

// {a[0], b[0]} and {a[1], b[1]}.
LANES_INLINE Pair low_lanes(Pair a, Pair b) { return __builtin_shufflevector(a, b, 0, 2); }
LANES_INLINE Pair high_lanes(Pair a, Pair b) { return __builtin_shufflevector(a, b, 1, 3); }

template <class Ten>
LANES_INLINE Ten load_ten(const double* values);
template <>
LANES_INLINE PairTen load_ten<PairTen>(const double* values) {
    PairTen ten;
    std::memcpy(&ten.part, values, sizeof ten.part);
    return ten;
}
template <>
LANES_INLINE QuadTen load_ten<QuadTen>(const double* values) {
    QuadTen ten;
    std::memcpy(&ten.low, values, sizeof ten.low);
    std::memcpy(&ten.high, values + 4, sizeof ten.high);
    std::memcpy(&ten.tail, values + 8, sizeof ten.tail);
    return ten;
}

LANES_INLINE void store_ten(double* values, const PairTen& ten) { std::memcpy(values, &ten.part, sizeof ten.part); }
LANES_INLINE void store_ten(double* values, const QuadTen& ten) {
    std::memcpy(values, &ten.low, sizeof ten.low);
    std::memcpy(values + 4, &ten.high, sizeof ten.high);
    std::memcpy(values + 8, &ten.tail, sizeof ten.tail);
}

// Ten values from five pairs, joined in registers.
template <class Ten>
LANES_INLINE Ten join(const Pair (&pairs)[5]);
template <>
LANES_INLINE PairTen join<PairTen>(const Pair (&pairs)[5]) {
    return {{pairs[0], pairs[1], pairs[2], pairs[3], pairs[4]}};
}
template <>
LANES_INLINE QuadTen join<QuadTen>(const Pair (&pairs)[5]) {
    return {__builtin_shufflevector(pairs[0], pairs[1], 0, 1, 2, 3),
            __builtin_shufflevector(pairs[2], pairs[3], 0, 1, 2, 3), pairs[4]};
}

template <class Ten>
LANES_INLINE Ten splat(double value);
template <>
LANES_INLINE PairTen splat<PairTen>(double value) {
    PairTen ten;
    for (Pair& part : ten.part) {
        part = Pair{value, value};
    }
    return ten;
}
template <>
LANES_INLINE QuadTen splat<QuadTen>(double value) {
    return {Quad{value, value, value, value}, Quad{value, value, value, value}, Pair{value, value}};
}

// Element-wise a OP b, a OP scalar and scalar OP b, for both layouts.
#define LANES_OPERATOR(OP)                                                                   \
    LANES_INLINE PairTen operator OP(const PairTen& a, const PairTen& b) {                   \
        PairTen result;                                                                      \
        for (int k = 0; k < 5; ++k) {                                                        \
            result.part[k] = a.part[k] OP b.part[k];                                         \
        }                                                                                    \
        return result;                                                                       \
    }                                                                                        \
    LANES_INLINE PairTen operator OP(const PairTen& a, double b) {                           \
        PairTen result;                                                                      \
        for (int k = 0; k < 5; ++k) {                                                        \
            result.part[k] = a.part[k] OP b;                                                 \
        }                                                                                    \
        return result;                                                                       \
    }                                                                                        \
    LANES_INLINE QuadTen operator OP(const QuadTen& a, const QuadTen& b) {                   \
        return {a.low OP b.low, a.high OP b.high, a.tail OP b.tail};                         \
    }                                                                                        \
    LANES_INLINE QuadTen operator OP(const QuadTen& a, double b) {                           \
        return {a.low OP b, a.high OP b, a.tail OP b};                                       \
    }                                                                                        \
    LANES_INLINE PairTen operator OP(double a, const PairTen& b) {                           \
        PairTen result;                                                                      \
        for (int k = 0; k < 5; ++k) {                                                        \
            result.part[k] = a OP b.part[k];                                                 \
        }                                                                                    \
        return result;                                                                       \
    }                                                                                        \
    LANES_INLINE QuadTen operator OP(double a, const QuadTen& b) {                           \
        return {a OP b.low, a OP b.high, a OP b.tail};                                       \
    }

LANES_OPERATOR(+)
LANES_OPERATOR(-)
LANES_OPERATOR(*)
LANES_OPERATOR(/)

#undef LANES_OPERATOR

// -a, exactly: only the sign bits change.
LANES_INLINE PairTen operator-(const PairTen& a) {
    PairTen result;
    for (int k = 0; k < 5; ++k) {
        result.part[k] = -a.part[k];
    }
    return result;
}
LANES_INLINE QuadTen operator-(const QuadTen& a) { return {-a.low, -a.high, -a.tail}; }

// Lane j of ten values, j known when compiled.
LANES_INLINE double lane(const PairTen& ten, int j) { return ten.part[j / 2][j % 2]; }
LANES_INLINE double lane(const QuadTen& ten, int j) {
    return j < 4 ? ten.low[j] : j < 8 ? ten.high[j - 4] : ten.tail[j - 8];
}

// Lanes 2k and 2k + 1 as the pair k.
LANES_INLINE void split_pairs(const PairTen& ten, Pair (&pairs)[5]) {
    for (int k = 0; k < 5; ++k) {
        pairs[k] = ten.part[k];
    }
}
LANES_INLINE void split_pairs(const QuadTen& ten, Pair (&pairs)[5]) {
    pairs[0] = __builtin_shufflevector(ten.low, ten.low, 0, 1);
    pairs[1] = __builtin_shufflevector(ten.low, ten.low, 2, 3);
    pairs[2] = __builtin_shufflevector(ten.high, ten.high, 0, 1);
    pairs[3] = __builtin_shufflevector(ten.high, ten.high, 2, 3);
    pairs[4] = ten.tail;
}
