// e^x, correctly rounded, in two paths.
//
// Fast path, for |x| < 708 (network/exponential_kernel.h, in lanes too):
//   x = k ln2/512 + r, k = round(512 x / ln 2), |k| < 2^19. ln2/512 is
//   STEP_HIGH + STEP_LOW with STEP_HIGH of 34 bits, so r_high = x - k
//   STEP_HIGH is exact, and r = r_high + k (-STEP_LOW) is within 2^-77 of
//   x - k ln2/512, with |r| <= ln2/1024 (1 + 2^-32) < 2^-10.5.
//   e^x = 2^floor(k/512) * 2^(j/512) * e^r, j = k mod 512. The table holds
//   2^(j/512) as hi + lo to 2^-79, hi of 26 bits. e^r = 1 + r + q, q = r^2
//   (1/2 + r/6 + r^2/24 + r^3/120): Taylor, cut off below 2^-72.7 and
//   evaluated to 2^-73.5. hi * r_high is formed exactly, as hi times the
//   leading 26 bits of r_high plus hi times the other 27; the terms under
//   2^-20 are summed in plain doubles. The result y + z (a normalised pair)
//   is within 2^-70.3 y of e^x; the bound taken is 2^-69 y.
//   Rounding: if y + (z + 2^-69 y) and y + (z - 2^-69 y) both round to y,
//   the exact value does too (rounding is monotonic), and y times
//   2^floor(k/512), exact in the normal range, is the answer. About one
//   argument in 45,000 fails the test and goes to the exact path.
//
// Exact path, for everything else: specials, |x| >= 708 (overflow and the
//   subnormal range), and the undecided. x = k ln2 + r with 0 <= r < ln2,
//   in fixed point with W = 192 fraction bits; e^r by its Taylor series,
//   each term truncated, within 2^13 units of 2^-W. If every value in that
//   interval rounds the same way (no midpoint between doubles inside it),
//   that is the answer; otherwise W is doubled, up to 768 bits. e^x is
//   transcendental for x != 0, so it never lies on a midpoint, and the
//   hardest known cases need about 2^-120.
#include "network/exponential.h"

#include <cstdint>

#include "network/bits.h"
#include "network/exponential_kernel.h"
#include "network/exponential_table.h"

namespace exponential_exact {  // the steps are declared, with their contracts, in network/exponential_kernel.h

void clear(Fixed& a, int n) {
    for (int i = 0; i <= n; ++i) {
        a.limb[i] = 0;
    }
}

bool is_zero(const Fixed& a, int n) {
    for (int i = 0; i <= n; ++i) {
        if (a.limb[i] != 0) {
            return false;
        }
    }
    return true;
}

// -1, 0 or 1 as a is below, equal to or above b.
int compare(const Fixed& a, const Fixed& b, int n) {
    for (int i = n; i >= 0; --i) {
        if (a.limb[i] != b.limb[i]) {
            return a.limb[i] < b.limb[i] ? -1 : 1;
        }
    }
    return 0;
}

void add(Fixed& a, const Fixed& b, int n) {
    std::uint64_t carry = 0;
    for (int i = 0; i <= n; ++i) {
        carry += static_cast<std::uint64_t>(a.limb[i]) + b.limb[i];
        a.limb[i] = static_cast<Limb>(carry);
        carry >>= LIMB_BITS;
    }
}

// a - b, for a >= b.
void subtract(Fixed& a, const Fixed& b, int n) {
    std::uint64_t borrow = 0;
    for (int i = 0; i <= n; ++i) {
        const std::uint64_t take = static_cast<std::uint64_t>(b.limb[i]) + borrow;
        borrow = a.limb[i] < take ? 1U : 0U;
        a.limb[i] = static_cast<Limb>(a.limb[i] - take);
    }
}

void multiply_small(Fixed& a, Limb factor, int n) {
    std::uint64_t carry = 0;
    for (int i = 0; i <= n; ++i) {
        carry += static_cast<std::uint64_t>(a.limb[i]) * factor;
        a.limb[i] = static_cast<Limb>(carry);
        carry >>= LIMB_BITS;
    }
}

// a / divisor, truncated.
void divide_small(Fixed& a, Limb divisor, int n) {
    std::uint64_t rest = 0;
    for (int i = n; i >= 0; --i) {
        const std::uint64_t part = (rest << LIMB_BITS) | a.limb[i];
        a.limb[i] = static_cast<Limb>(part / divisor);
        rest = part % divisor;
    }
}

// a * b, truncated to n fraction limbs; the product must be below 2^32.
void multiply(Fixed& a, const Fixed& b, int n) {
    std::uint64_t product[2 * (MOST_LIMBS + 1) + 1] = {};
    for (int i = 0; i <= n; ++i) {
        std::uint64_t carry = 0;
        for (int j = 0; j <= n; ++j) {
            carry += product[i + j] + static_cast<std::uint64_t>(a.limb[i]) * b.limb[j];
            product[i + j] = static_cast<Limb>(carry);
            carry >>= LIMB_BITS;
        }
        product[i + n + 1] = carry;
    }
    for (int i = 0; i <= n; ++i) {
        a.limb[i] = static_cast<Limb>(product[i + n]);
    }
}

bool bit(const Fixed& a, int position) { return ((a.limb[position / LIMB_BITS] >> (position % LIMB_BITS)) & 1U) != 0; }

void set_bit(Fixed& a, int position) { a.limb[position / LIMB_BITS] |= Limb{1} << (position % LIMB_BITS); }

// ln 2, truncated to n fraction limbs.
void set_ln2(Fixed& a, int n) {
    clear(a, n);
    for (int i = 0; i < n; ++i) {
        a.limb[n - 1 - i] = exponential_table::LN2_BITS[i];
    }
}

// |x| exactly, for 2^-54 <= |x| < 2^10 and n >= 4: its lowest bit then lies
// at or above 2^-106.
void set_magnitude(Fixed& a, std::uint64_t bits, int n) {
    clear(a, n);
    const int biased = static_cast<int>((bits >> 52) & 0x7ffU);
    const std::uint64_t mantissa = (bits & 0xfffffffffffffULL) | (std::uint64_t{1} << 52);
    const int lowest = n * LIMB_BITS + biased - 1075;  // where bit 0 of the mantissa goes
    for (int i = 0; i <= 52; ++i) {
        if (((mantissa >> i) & 1U) != 0) {
            set_bit(a, lowest + i);
        }
    }
}

// 2^e for -1074 <= e <= 1023.
double power_of_two(int e) {
    if (e >= -1022) {
        return double_of_bits(static_cast<std::uint64_t>(e + 1023) << 52);
    }
    return double_of_bits(std::uint64_t{1} << (e + 1074));
}

int reduce(double x, int n, Fixed& r) {
    const bool negative = x < 0.0;
    // k = floor(x / ln 2), corrected below if the double estimate is off.
    const double estimate = x * 1.4426950408889634;
    int k = static_cast<int>(estimate);
    if (estimate < k) {
        --k;
    }
    Fixed magnitude;
    set_magnitude(magnitude, bits_of(x), n);
    Fixed ln2;
    set_ln2(ln2, n);
    for (;;) {
        // r = x - k ln 2: |x| - k ln 2 for x >= 0, |k| ln 2 - |x| for x < 0.
        Fixed multiple = ln2;
        multiply_small(multiple, static_cast<Limb>(negative ? -k : k), n);
        const Fixed& larger = negative ? multiple : magnitude;
        const Fixed& smaller = negative ? magnitude : multiple;
        if (compare(larger, smaller, n) < 0) {
            --k;  // r < 0
            continue;
        }
        r = larger;
        subtract(r, smaller, n);
        if (compare(r, ln2, n) >= 0) {
            ++k;  // r >= ln 2
            continue;
        }
        return k;
    }
}

Fixed series(const Fixed& r, int n) {
    Fixed s;
    clear(s, n);
    s.limb[n] = 1;
    Fixed term = s;
    for (Limb i = 1; !is_zero(term, n); ++i) {
        multiply(term, r, n);
        divide_small(term, i, n);
        add(s, term, n);
    }
    return s;
}

Rounding round_to_double(const Fixed& s, int k, int n, bool last, double& result) {
    // Keep `kept` bits of s (53, fewer for a subnormal result).
    if (k >= 1024) {
        result = double_of_bits(0x7ff0000000000000ULL);
        return Rounding::done;
    }
    const int kept = k >= -1022 ? 53 : k + 1075;
    if (kept < 0) {
        result = 0.0;  // below 2^-1075
        return Rounding::done;
    }
    Fixed low = s;
    Fixed high = s;
    Fixed error;
    clear(error, n);
    error.limb[0] = ERROR_UNITS;
    subtract(low, error, n);
    add(high, error, n);
    // Both ends in [1, 2), so that the kept bits sit where expected.
    bool decided = low.limb[n] == 1 && high.limb[n] == 1;
    const int first_dropped = n * LIMB_BITS - kept;  // the bit worth half the last kept one
    std::uint64_t mantissa = 0;
    for (int position = n * LIMB_BITS; position > first_dropped; --position) {
        mantissa = (mantissa << 1) | (bit(s, position) ? 1U : 0U);
    }
    // The ends must agree on the kept bits and on the first dropped one.
    for (int position = n * LIMB_BITS; position >= first_dropped && decided; --position) {
        decided = bit(low, position) == bit(high, position);
    }
    if (!decided && !last) {
        return Rounding::undecided;
    }
    if (bit(s, first_dropped)) {
        ++mantissa;  // above the midpoint: a tie cannot occur
    }
    result = static_cast<double>(mantissa) * power_of_two(k - kept + 1);
    return Rounding::done;
}

Rounding exact_exponential(double x, int n, bool last, double& result) {
    Fixed r;
    const int k = reduce(x, n, r);
    return round_to_double(series(r, n), k, n, last, result);
}

double exponential_slowly(double x) {
    const std::uint64_t magnitude = bits_of(x) & 0x7fffffffffffffffULL;
    if (magnitude > 0x7ff0000000000000ULL) {
        return x + x;  // NaN
    }
    if (x >= 710.0) {
        return double_of_bits(0x7ff0000000000000ULL);  // +inf, and above ln(2^1024)
    }
    if (x <= -746.0) {
        return 0.0;  // -inf, and below ln(2^-1075)
    }
    if (magnitude < 0x3c90000000000000ULL) {
        return 1.0;  // |x| < 2^-54: e^x is within half an ulp of 1
    }
    double result = 0.0;
    for (int n = FIRST_LIMBS; exact_exponential(x, n, n == MOST_LIMBS, result) == Rounding::undecided; n *= 2) {
    }
    return result;
}

}  // namespace exponential_exact

double exponential(double x) {
    double result;
    if (fast_exponential(x, result)) {
        return result;
    }
    return exponential_exact::exponential_slowly(x);
}
