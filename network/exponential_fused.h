// The fast evaluation of e^x with fused multiply-adds, for the quad lanes'
// build (AVX2 with FMA): the same table and polynomial as the plain kernel
// of exponential_kernel.h, the same answer where it is decided (the
// correctly rounded e^x), and a shorter chain of dependent operations, which
// is what a training step waits on.
//
//   x = k ln2/512 + r as in the plain kernel: k from one fused x * 512/ln 2
//   plus the shift, r_high = x - k STEP_HIGH in one fused operation (exact,
//   as it is there), r = r_high + r_low.
//   e^r = Eh + El, formed while the table entry is fetched: Eh = 1 + r_high
//   rounded, e1 its exact error, El = (e1 + r_low) + q, q = r^2 P(r) with
//   P = (1/2 + r/6) + r^2 (1/24 + r/120) in fused steps. |El| < 2^-21.8;
//   its two roundings are within 2^-74.8.
//   e^x / 2^floor(k/512) = (t_hi + t_lo)(Eh + El) = hi + pe + lo', where
//   hi + pe = t_hi Eh exactly (the fused product's error), and
//   lo = (T El) + (t_lo Eh + pe), T = t_hi + t_lo rounded: T's rounding
//   costs under 2^-74.8, the inner sum 2^-79 and lo's rounding 2^-74
//   (relative to the result, which is at least t_hi >= 1).
//   With the Taylor cut-off (2^-72.7), the polynomial's evaluation
//   (2^-73.5), r's error (2^-77) and the table's (2^-79), y + z = hi + lo
//   is within 2^-71.1 y of e^x: the plain kernel's bound of 2^-69 y holds.
//   Rounding: the exact value lies within y + z -+ e, e = 2^-69 y, inside
//   [y - w, y + w], w = |z| + e. Round to nearest is monotonic and the
//   interval of values that round to y is at least as wide above y as
//   below it, so if y - w rounds to y, everything in [y - w, y + w] does.
//   The scale 2^floor(k/512) goes onto y's exponent field, exact in the
//   normal range.
#pragma once

#include <immintrin.h>

#include "network/exponential_kernel.h"
#include "network/exponential_lanes.h"

#define FUSED_INLINE inline __attribute__((always_inline, target("avx2,fma")))

FUSED_INLINE double fused_multiply_add(double a, double b, double c) { return __builtin_fma(a, b, c); }
FUSED_INLINE Pair fused_multiply_add(Pair a, Pair b, Pair c) { return _mm_fmadd_pd(a, b, c); }
FUSED_INLINE Quad fused_multiply_add(Quad a, Quad b, Quad c) { return _mm256_fmadd_pd(a, b, c); }

// c in every lane.
template <class Real>
FUSED_INLINE Real every_lane(double c) {
    return Real{} + c;
}

// As fast_exponential_lanes: e^x in every lane, and lane by lane whether it
// is certain to be correctly rounded.
template <class Real>
FUSED_INLINE auto fused_exponential_parts(Real x, Real& y, Real& scale) {
    using L = Lane<Real>;
    using Bits = typename L::Bits;
    using namespace exponential_kernel;
    namespace table = exponential_table;
    const Real shifted = fused_multiply_add(x, every_lane<Real>(table::INVERSE_STEP), every_lane<Real>(SHIFT));
    const Bits k_bits = L::bits(shifted);
    Real t_hi, t_lo;
    L::fetch(k_bits & 511U, t_hi, t_lo);
    scale = L::real(((k_bits >> 9U) + SCALE_BIAS) << 52U);
    const Real k = shifted - SHIFT;
    const Real r_high = fused_multiply_add(k, every_lane<Real>(-table::STEP_HIGH), x);
    const Real r_low = k * -table::STEP_LOW;
    const Real rh = r_high + r_low;
    const Real r2 = rh * rh;
    const Real p = fused_multiply_add(r2, fused_multiply_add(rh, every_lane<Real>(C5), every_lane<Real>(C4)),
                                      fused_multiply_add(rh, every_lane<Real>(C3), every_lane<Real>(C2)));
    constexpr double GRID = 0x1.8p26;   // adding it rounds to a multiple of 2^-26
    const Real g = r_high + GRID;
    const Real e_high = g - (GRID - 1.0);           // 1 + rA, rA = r_high to 2^-26: 27 bits
    const Real e_b = (r_high - (g - GRID)) + r_low;  // (r_high - rA) + r_low
    const Real hi = t_hi * e_high;                       // exact
    const Real t = t_hi + t_lo;
    const Real v1 = t_hi * e_b + t_lo * (rh + 1.0);
    const Real lo = fused_multiply_add(t * r2, p, v1);
    y = hi + lo;
    const Real z = (hi - y) + lo;
    const Real e = y * BOUND;
    const auto decided = (y + (z + e) == y) & (y + (z - e) == y) & ((L::bits(x) & MAGNITUDE) < LIMIT_BITS);
    return decided;
}

template <class Real>
FUSED_INLINE auto fused_exponential_lanes(Real x, Real& result) {
    Real y;
    Real scale;
    const auto decided = fused_exponential_parts(x, y, scale);
    result = y * scale;
    return decided;
}

// 1 + e^x rounded once, as 1.0 + fused_exponential_lanes(x) would give it:
// y times the scale is exact, so one fused multiply-add rounds the sum.
template <class Real>
FUSED_INLINE auto fused_one_plus_exponential_lanes(Real x, Real& result) {
    Real y;
    Real scale;
    const auto decided = fused_exponential_parts(x, y, scale);
    result = fused_multiply_add(y, scale, every_lane<Real>(1.0));
    return decided;
}
