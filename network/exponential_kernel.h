// The fast evaluation of e^x, written once for a lone double and for vectors
// of doubles: every lane does the same IEEE operations, each rounded on its
// own, so a lane gives the bits a lone double gives. The method and its error
// bound are set out at the top of network/exponential.cpp.
//
// A type of lanes plugs in through Lane<Real>, which says how to see its
// bits, fetch table entries by index and test its lanes.
//
// The exact path's steps are named at the end, for the tests.
#pragma once

#include <cstdint>

#include "network/bits.h"
#include "network/exponential_table.h"

// The vector builds of the kernel must take on the instruction set of the
// function they are inlined into, so they are forced inline where the
// compiler allows it.
#if defined(__GNUC__)
#define EXPONENTIAL_INLINE inline __attribute__((always_inline))
#else
#define EXPONENTIAL_INLINE inline
#endif

template <class Real>
struct Lane;

// A lone double.
template <>
struct Lane<double> {
    using Bits = std::uint64_t;
    static EXPONENTIAL_INLINE Bits bits(double x) { return bits_of(x); }
    static EXPONENTIAL_INLINE double real(Bits b) { return double_of_bits(b); }
    static EXPONENTIAL_INLINE void fetch(Bits index, double& hi, double& lo) {
        const exponential_table::Entry& entry = exponential_table::POWERS[index];
        hi = entry.hi;
        lo = entry.lo;
    }
    static EXPONENTIAL_INLINE bool all(bool passed) { return passed; }
};

namespace exponential_kernel {

constexpr double SHIFT = 0x1.8p52;        // adding it rounds to an integer, kept in the low bits
// Relative error bound of hi + lo against e^x on the fast path: 2^-69,
// above the 2^-70.3 that the error analysis gives.
constexpr double BOUND = 0x1p-69;
// Taylor coefficients of (e^r - 1 - r) / r^2; the first left out, r^4/720,
// is below 2^-72.7 for |r| <= ln 2 / 1024.
constexpr double C2 = 0.5;
constexpr double C3 = 0x1.5555555555555p-3;  // 1/6
constexpr double C4 = 0x1.5555555555555p-5;  // 1/24
constexpr double C5 = 0x1.1111111111111p-7;  // 1/120
// |x| below 708: k = round(512 x / ln 2) lies within 2^19 and the result
// is a normal double. Every other argument takes the exact path.
// The magnitude is compared as a double: the same as comparing the bits,
// which order the positive doubles, NaN's above infinity; but one
// instruction for lanes where a 64-bit unsigned comparison is none (x86's
// vectors, WebAssembly's).
constexpr double LIMIT = 708.0;
constexpr std::uint64_t MAGNITUDE = 0x7fffffffffffffffULL;
constexpr std::uint64_t HEAD_MASK = ~((std::uint64_t{1} << 27U) - 1U);  // keeps 26 significant bits
constexpr std::uint64_t SHIFT_BITS = 0x4338000000000000ULL;  // the bits of SHIFT
// Turns (bits of x * 512/ln 2 + SHIFT) >> 9, that is SHIFT_BITS >> 9 plus
// floor(k / 512), into the biased exponent of 2^floor(k / 512), modulo 2^64.
constexpr std::uint64_t SCALE_BIAS = 1023U - (SHIFT_BITS >> 9);

}  // namespace exponential_kernel

// Sets `result` to e^x in every lane and returns, lane by lane, whether it
// is certain to be correctly rounded (Lane<Real>::all tells whether every
// lane is). Where it is not, the lane's value is unusable and the caller
// must take exponential() for it.
template <class Real>
EXPONENTIAL_INLINE auto fast_exponential_lanes(Real x, Real& result) {
    using L = Lane<Real>;
    using Bits = typename L::Bits;
    using namespace exponential_kernel;
    namespace table = exponential_table;

    // x = k ln2/512 + r: k from the low bits of the shifted product.
    const Real shifted = x * table::INVERSE_STEP + SHIFT;
    const Bits k_bits = L::bits(shifted);
    const Real k = shifted - SHIFT;
    const Real r_high = x - k * table::STEP_HIGH;  // exact
    const Real r_low = k * -table::STEP_LOW;        // |r_low| < 2^-25
    // r = r_high + r_low, within 2^-77 of x - k ln2/512 and at most
    // ln2/1024 (1 + 2^-32) in size; rh is r rounded, for the polynomial.
    const Real rh = r_high + r_low;

    // q = e^rh - 1 - rh, to 2^-73.5 (at most 2^-22 in size).
    const Real r2 = rh * rh;
    const Real q = r2 * ((C2 + rh * C3) + r2 * (C4 + rh * C5));

    Real t_hi;
    Real t_lo;
    L::fetch(k_bits & 511U, t_hi, t_lo);  // 2^(j/512), j = k mod 512
    // t_hi * r_high = ph + pl exactly: r_high cut into its leading 26 bits
    // and the rest (27 bits at most), each times the 26 bits of t_hi exact.
    const Real r_head = L::real(L::bits(r_high) & HEAD_MASK);
    const Real ph = t_hi * r_head;
    const Real pl = t_hi * (r_high - r_head);

    // (t_hi + t_lo)(1 + r + q) = t_hi + ph + (the small terms), as y + z.
    // The small terms are under 2^-20.9 and summed in plain doubles.
    const Real small = (((t_lo + pl) + t_lo * rh) + t_hi * r_low) + (t_hi + t_lo) * q;
    const Real hi = t_hi + ph;
    const Real lo = (ph - (hi - t_hi)) + small;
    const Real y = hi + lo;
    const Real z = (hi - y) + lo;

    // The exact value lies within y + z -+ e. Rounding is monotonic, so if
    // both ends round to y, so does it.
    const Real e = y * BOUND;
    const auto decided = (y + (z + e) == y) & (y + (z - e) == y) & (L::real(L::bits(x) & MAGNITUDE) < LIMIT);
    result = y * L::real(((k_bits >> 9U) + SCALE_BIAS) << 52U);
    return decided;
}

// The same, and whether every lane is decided.
template <class Real>
EXPONENTIAL_INLINE bool fast_exponential(Real x, Real& result) {
    return Lane<Real>::all(fast_exponential_lanes(x, result));
}

// The steps of the exact path (network/exponential.cpp), named here so that
// the tests can hold each against MPFR.
namespace exponential_exact {

using Limb = std::uint32_t;
constexpr int LIMB_BITS = 32;
constexpr int FIRST_LIMBS = 6;  // 192 fraction bits
constexpr int MOST_LIMBS = 24;  // 768 fraction bits, within the 26 limbs of ln 2 kept
// Error of the fixed-point e^r in units of the last fraction bit: under
// 2200 from ln 2's truncation times k, under 300 from the series.
constexpr Limb ERROR_UNITS = 1U << 13;

// An unsigned fixed-point number: limb[0 .. n - 1] hold the fraction, least
// significant first, limb[n] the integer part.
struct Fixed {
    Limb limb[MOST_LIMBS + 1];
};

// The reduction: r = x - k ln 2 with 0 <= r < ln 2, in n fraction limbs, for
// 2^-54 <= |x| < 746; returns k. The ln 2 used is truncated to n limbs.
int reduce(double x, int n, Fixed& r);

// The series: e^r in [1, 2) for 0 <= r < ln 2, as 1 + r + r^2/2! + ..., each
// term truncated to n fraction limbs, until the terms vanish.
Fixed series(const Fixed& r, int n);

enum class Rounding { done, undecided };

// The rounding decision: the double nearest to s 2^k, for s = e^r in [1, 2)
// within ERROR_UNITS of the last of its n fraction bits. Undecided when that
// interval holds a midpoint between doubles, unless `last`: then `result` is
// the rounding of s itself.
Rounding round_to_double(const Fixed& s, int k, int n, bool last, double& result);

// e^x with n fraction limbs, for 2^-54 <= |x| < 746: the reduction, the
// series, the rounding decision.
Rounding exact_exponential(double x, int n, bool last, double& result);

// e^x by the exact path alone, for every double x.
double exponential_slowly(double x);

}  // namespace exponential_exact
