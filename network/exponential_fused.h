// The fast evaluation of e^x with fused multiply-adds, for the quad lanes'
// build (AVX2 with FMA): the same table and polynomial as the plain kernel
// of exponential_kernel.h, the same answer where it is decided (the
// correctly rounded e^x), and a shorter chain of dependent operations, which
// is what a training step waits on.
//
//   x = k ln2/512 + r as in the plain kernel: k from one fused x * 512/ln 2
//   plus the shift, r_high = x - k STEP_HIGH in one fused operation (exact,
//   as it is there), r = r_high + r_low, rh = r rounded.
//   rA is r_high rounded to a multiple of 2^-26 (by adding and taking off
//   GRID), so that e_high = 1 + rA has 27 bits and hi = t_hi e_high is
//   exact (26 bits times 27). e_b = (r_high - rA) + r_low, the first
//   difference exact, the sum under 2^-25.3 and rounded within 2^-78.3.
//   With T = (t_hi + t_lo) rounded and q = rh^2 P(rh), P = (1/2 + rh/6) +
//   rh^2 (1/24 + rh/120) in fused steps, the value (t_hi + t_lo)(1 + r + q)
//   is hi + lo, lo = (T rh^2) P + (t_hi e_b + t_lo (rh + 1)), each term
//   rounded: T's rounding costs under 2^-75, T rh^2's 2^-74, the products
//   and the inner sum 2^-76.7, t_lo (rh + 1)'s 2^-78.9 and the fused
//   multiply-add's 2^-73.8 (relative to the result, at least t_hi >= 1).
//   With the Taylor cut-off (2^-72.7), the polynomial's evaluation (2^-73),
//   r's error (2^-77) and the table's (2^-79), y + z = hi + lo (a
//   normalised pair, z exact) is within 2^-71 y of e^x / 2^floor(k/512):
//   the plain kernel's bound of 2^-69 y holds, and so does its rounding
//   test. No term depends on the table entry through more than three
//   operations, and none on the polynomial through more than two.
//   The scale 2^floor(k/512) is handed back beside y: y times it is exact
//   in the normal range (|x| < 708), so 1 + e^x is one fused multiply-add.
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

// e^x as y times `scale` (a power of two) in every lane, and lane by lane
// whether it is certain to be correctly rounded, as fast_exponential_lanes
// says it; where it is not, y is unusable.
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
    constexpr double GRID = 0x1.8p26;  // adding it rounds to a multiple of 2^-26
    const Real g = r_high + GRID;
    const Real e_high = g - (GRID - 1.0);            // 1 + rA, 27 bits
    const Real e_b = (r_high - (g - GRID)) + r_low;  // (r_high - rA) + r_low
    const Real hi = t_hi * e_high;                   // exact
    const Real t = t_hi + t_lo;
    const Real v1 = t_hi * e_b + t_lo * (rh + 1.0);
    const Real lo = fused_multiply_add(t * r2, p, v1);
    y = hi + lo;
    const Real z = (hi - y) + lo;
    const Real e = y * BOUND;
    const auto decided = (y + (z + e) == y) & (y + (z - e) == y) & (L::real(L::bits(x) & MAGNITUDE) < LIMIT);
    return decided;
}

// As fast_exponential_lanes.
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
