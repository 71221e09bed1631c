// The exact path of the exponential step by step, at each width it takes
// (6, 12 and 24 fraction limbs), against GMP and MPFR: the reduction bit for
// bit against x - k ln 2 with ln 2 truncated as it keeps it; the series bit
// for bit against the same truncated sum done in GMP, and within its error
// bound of MPFR's e^r; the rounding decision against MPFR's rounding of the
// interval's ends; and the whole path against MPFR's e^x.
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include "checks/known_answers/exponential_hard_cases.h"
#include "checks/known_answers/exponential_sample.h"
#include "exponential_mpfr.h"
#include "network/bits.h"
#include "network/exponential_kernel.h"

namespace {

using exponential_exact::ERROR_UNITS;
using exponential_exact::Fixed;
using exponential_exact::Rounding;

const int WIDTHS[] = {6, 12, 24};
constexpr long FAR = LONG_MIN;  // an s far from every boundary, in place of an offset from a midpoint

// An mpz_t that clears itself.
struct Integer {
    mpz_t z;
    Integer() { mpz_init(z); }
    ~Integer() { mpz_clear(z); }
    Integer(const Integer&) = delete;
    Integer& operator=(const Integer&) = delete;
};

// The value of a: its n fraction limbs and its integer limb, times 2^(32 n).
void integer_of(const Fixed& a, int n, mpz_t out) {
    mpz_set_ui(out, 0);
    for (int i = n; i >= 0; --i) {
        mpz_mul_2exp(out, out, 32);
        mpz_add_ui(out, out, a.limb[i]);
    }
}

// The Fixed of n fraction limbs whose value times 2^(32 n) is `value`, below 2^(32 (n + 1)).
Fixed fixed_of(const mpz_t value, int n) {
    Fixed a = {};
    Integer rest;
    Integer limb;
    mpz_set(rest.z, value);
    for (int i = 0; i <= n; ++i) {
        mpz_fdiv_r_2exp(limb.z, rest.z, 32);
        a.limb[i] = static_cast<exponential_exact::Limb>(mpz_get_ui(limb.z));
        mpz_fdiv_q_2exp(rest.z, rest.z, 32);
    }
    EXPECT_EQ(mpz_sgn(rest.z), 0);
    return a;
}

void set_u64(mpz_t out, std::uint64_t value) {
    mpz_set_ui(out, static_cast<unsigned long>(value >> 32));
    mpz_mul_2exp(out, out, 32);
    mpz_add_ui(out, out, static_cast<unsigned long>(value & 0xffffffffU));
}

// ln 2 times 2^(32 n), truncated, from MPFR.
void ln2_of(int n, mpz_t out) {
    mpfr_t ln2;
    mpfr_init2(ln2, 32 * n + 64);
    mpfr_const_log2(ln2, MPFR_RNDN);
    mpfr_mul_2ui(ln2, ln2, static_cast<unsigned long>(32 * n), MPFR_RNDN);
    mpfr_get_z(out, ln2, MPFR_RNDZ);
    mpfr_clear(ln2);
}

// value 2^exponent rounded to the nearest double, subnormals and overflow
// as a double has them.
double double_of(const mpz_t value, long exponent) {
    const mpfr_exp_t emin = mpfr_get_emin();
    const mpfr_exp_t emax = mpfr_get_emax();
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
    mpfr_t y;
    mpfr_init2(y, 53);
    const int inexact = mpfr_set_z_2exp(y, value, exponent, MPFR_RNDN);
    mpfr_subnormalize(y, inexact, MPFR_RNDN);
    const double result = mpfr_get_d(y, MPFR_RNDN);
    mpfr_clear(y);
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
    return result;
}

// r = x - k ln 2 in [0, ln 2), the ln 2 truncated to n limbs: for the
// arguments' ends (2^-54, near ln 2 and its multiples, 746) and across the range.
TEST(ExponentialExact, TheReductionIsExactAgainstTheLn2ItKeeps) {
    std::vector<double> arguments = {0x1p-54, -0x1p-54, 0.5, -0.5,
                                     // ln 2's neighbours, and twice it
                                     0x1.62e42fefa39efp-1, 0x1.62e42fefa39fp-1, -0x1.62e42fefa39efp-1,
                                     0x1.62e42fefa39efp+0, 100.25, -707.5, 709.78, -745.13, 0x1.74fffffffffffp+9};
    for (const double x : exponential_sample(200, 5U)) {
        if (std::fabs(x) < 746.0) {
            arguments.push_back(x);
        }
    }
    for (const int n : WIDTHS) {
        Integer ln2;
        ln2_of(n, ln2.z);
        for (const double x : arguments) {
            // |x| 2^(32 n) exactly: its 53 bits lie at or above 2^-106.
            int e = 0;
            const double mantissa = std::ldexp(std::frexp(std::fabs(x), &e), 53);
            Integer magnitude;
            mpz_set_d(magnitude.z, mantissa);
            mpz_mul_2exp(magnitude.z, magnitude.z, static_cast<mp_bitcnt_t>(32 * n + e - 53));
            // x >= 0: k = floor(|x| / ln 2); x < 0: k = -ceil(|x| / ln 2).
            Integer k;
            Integer expected;
            if (x >= 0) {
                mpz_fdiv_q(k.z, magnitude.z, ln2.z);
                mpz_submul(magnitude.z, k.z, ln2.z);
                mpz_set(expected.z, magnitude.z);
            } else {
                mpz_cdiv_q(k.z, magnitude.z, ln2.z);
                mpz_mul(expected.z, k.z, ln2.z);
                mpz_sub(expected.z, expected.z, magnitude.z);
                mpz_neg(k.z, k.z);
            }
            Fixed r;
            const int found = exponential_exact::reduce(x, n, r);
            Integer value;
            integer_of(r, n, value.z);
            EXPECT_EQ(found, mpz_get_si(k.z)) << std::hexfloat << x << ", " << n << " limbs";
            EXPECT_EQ(mpz_cmp(value.z, expected.z), 0) << std::hexfloat << x << ", " << n << " limbs";
        }
    }
}

// e^r as the sum of its terms, each truncated to n limbs: the bits GMP's sum
// of the same truncated terms gives, and under e^r by less than 300 units of
// the last bit (MPFR's e^r to 128 bits past it). For r = 0, the least r, the
// greatest (ln 2 truncated, less a unit), and random ones.
TEST(ExponentialExact, TheSeriesIsTheTruncatedSumWithinItsBoundOfMpfrs) {
    std::uint64_t state = 17U;
    for (const int n : WIDTHS) {
        Integer ln2;
        ln2_of(n, ln2.z);
        Integer one;
        mpz_set_ui(one.z, 1);
        mpz_mul_2exp(one.z, one.z, static_cast<mp_bitcnt_t>(32 * n));
        std::vector<Fixed> arguments;
        Integer value;
        mpz_set_ui(value.z, 0);
        arguments.push_back(fixed_of(value.z, n));
        mpz_set_ui(value.z, 1);
        arguments.push_back(fixed_of(value.z, n));
        mpz_sub_ui(value.z, ln2.z, 1);
        arguments.push_back(fixed_of(value.z, n));
        for (int k = 0; k < 40; ++k) {
            mpz_set_ui(value.z, 0);
            for (int i = 0; i < n; i += 2) {
                mpz_mul_2exp(value.z, value.z, 64);
                Integer part;
                set_u64(part.z, sample_bits(state));
                mpz_add(value.z, value.z, part.z);
            }
            mpz_mod(value.z, value.z, ln2.z);
            arguments.push_back(fixed_of(value.z, n));
        }
        for (const Fixed& r : arguments) {
            Integer rv;
            integer_of(r, n, rv.z);
            // 1 + r + r^2/2! + ..., each term floor(term r / 2^(32 n)) / i truncated.
            Integer sum;
            Integer term;
            mpz_set(sum.z, one.z);
            mpz_set(term.z, one.z);
            for (unsigned long i = 1; mpz_sgn(term.z) != 0; ++i) {
                mpz_mul(term.z, term.z, rv.z);
                mpz_fdiv_q_2exp(term.z, term.z, static_cast<mp_bitcnt_t>(32 * n));
                mpz_fdiv_q_ui(term.z, term.z, i);
                mpz_add(sum.z, sum.z, term.z);
            }
            Integer found;
            integer_of(exponential_exact::series(r, n), n, found.z);
            const auto where = [&] { return std::to_string(n) + " limbs, r's low limb " + std::to_string(r.limb[0]); };
            EXPECT_EQ(mpz_cmp(found.z, sum.z), 0) << where();

            mpfr_t exact;
            mpfr_init2(exact, 32 * n + 128);
            mpfr_set_z_2exp(exact, rv.z, -32 * n, MPFR_RNDN);
            mpfr_exp(exact, exact, MPFR_RNDN);
            mpfr_mul_2ui(exact, exact, static_cast<unsigned long>(32 * n), MPFR_RNDN);
            mpfr_sub_z(exact, exact, found.z, MPFR_RNDN);  // e^r less the sum, in units
            EXPECT_GE(mpfr_sgn(exact), 0) << where();
            EXPECT_LT(mpfr_cmp_ui(exact, 300), 0) << where();
            mpfr_clear(exact);
        }
    }
}

// The reduction and the series together, against MPFR's e^(x - k ln 2)
// with ln 2 to 128 bits past the last: within ERROR_UNITS, the bound the
// rounding decision takes, for the largest k (x near -745 and 709) and
// across the range.
TEST(ExponentialExact, TheErrorBoundCoversTheReductionAndTheSeries) {
    std::vector<double> arguments = {-0x1.74910d52d3051p+9, -745.0, -744.4, 0x1.62e42fefa39efp+9, 709.0, 708.3};
    for (const double x : exponential_sample(100, 31U)) {
        if (std::fabs(x) < 746.0 && std::fabs(x) >= 0x1p-54) {
            arguments.push_back(x);
        }
    }
    for (const int n : WIDTHS) {
        for (const double x : arguments) {
            Fixed r;
            const int k = exponential_exact::reduce(x, n, r);
            Integer found;
            integer_of(exponential_exact::series(r, n), n, found.z);
            mpfr_t exact;
            mpfr_t ln2;
            mpfr_inits2(32 * n + 128, exact, ln2, static_cast<mpfr_ptr>(nullptr));
            mpfr_const_log2(ln2, MPFR_RNDN);
            mpfr_mul_si(ln2, ln2, k, MPFR_RNDN);
            mpfr_set_d(exact, x, MPFR_RNDN);
            mpfr_sub(exact, exact, ln2, MPFR_RNDN);
            mpfr_exp(exact, exact, MPFR_RNDN);
            mpfr_mul_2ui(exact, exact, static_cast<unsigned long>(32 * n), MPFR_RNDN);
            mpfr_sub_z(exact, exact, found.z, MPFR_RNDN);
            mpfr_abs(exact, exact, MPFR_RNDN);
            EXPECT_LT(mpfr_cmp_ui(exact, ERROR_UNITS), 0) << std::hexfloat << x << ", " << n << " limbs";
            mpfr_clears(exact, ln2, static_cast<mpfr_ptr>(nullptr));
        }
    }
}

// s 2^k rounded, s in [1, 2) within ERROR_UNITS of its last bit: where a
// midpoint between doubles lies closer to s than ERROR_UNITS, undecided, and
// where it lies further, MPFR's rounding of s; the same when told it is the
// last try, whatever the interval holds. Results normal, subnormal (fewer
// bits kept), of 2^1024 and more (infinite) and below 2^-1075 (zero).
TEST(ExponentialExact, TheRoundingIsMpfrsOrUndecidedNearAMidpoint) {
    std::uint64_t state = 23U;
    const long E = static_cast<long>(ERROR_UNITS);
    for (const int n : WIDTHS) {
        for (const int k : {0, 7, -3, 1023, 1024, 1100, -1022, -1023, -1040, -1073, -1074, -1075, -1076, -1200}) {
            const int kept = k >= -1022 ? 53 : k + 1075;
            // h, half a unit in the last kept bit, in units of the last fraction bit.
            const int half = 32 * n - kept;
            Integer one;
            mpz_set_ui(one.z, 1);
            mpz_mul_2exp(one.z, one.z, static_cast<mp_bitcnt_t>(32 * n));
            std::vector<std::pair<long, std::uint64_t>> cases;  // offset from a midpoint, and which midpoint
            if (kept >= 1 && kept <= 53) {
                const std::uint64_t midpoints = std::uint64_t{1} << (kept - 1);  // in [1, 2)
                for (const std::uint64_t i : {std::uint64_t{0}, midpoints - 1, sample_bits(state) % midpoints}) {
                    for (const long d : {-(E + 1), -(E - 1), -1L, 0L, 1L, E - 1, E + 1}) {
                        cases.emplace_back(d, i);
                    }
                }
            }
            // And s far from every boundary: a quarter of the way from a double to a midpoint.
            for (int far = 0; far < 4; ++far) {
                cases.emplace_back(FAR, sample_bits(state));
            }
            for (const auto& offset_and_index : cases) {
                // Named copies: a lambda below cannot capture structured bindings in C++17.
                const long d = offset_and_index.first;
                const auto i = offset_and_index.second;
                Integer s;
                if (d == FAR) {
                    // A random s past 1, moved to a quarter of its interval of width h.
                    set_u64(s.z, i);
                    mpz_mul_2exp(s.z, s.z, static_cast<mp_bitcnt_t>(32 * n - 64));
                    if (kept >= 1) {
                        mpz_fdiv_q_2exp(s.z, s.z, static_cast<mp_bitcnt_t>(half));
                        mpz_mul_2exp(s.z, s.z, static_cast<mp_bitcnt_t>(half));
                        Integer quarter;
                        mpz_set_ui(quarter.z, 1);
                        mpz_mul_2exp(quarter.z, quarter.z, static_cast<mp_bitcnt_t>(half - 2));
                        mpz_add(s.z, s.z, quarter.z);
                    }
                    mpz_add(s.z, s.z, one.z);
                } else {
                    // The midpoint 1 + (2 i + 1) h, then d units from it.
                    set_u64(s.z, 2 * i + 1);
                    mpz_mul_2exp(s.z, s.z, static_cast<mp_bitcnt_t>(half));
                    mpz_add(s.z, s.z, one.z);
                    if (d >= 0) {
                        mpz_add_ui(s.z, s.z, static_cast<unsigned long>(d));
                    } else {
                        mpz_sub_ui(s.z, s.z, static_cast<unsigned long>(-d));
                    }
                }
                const Fixed fixed = fixed_of(s.z, n);
                const double expected = double_of(s.z, k - 32 * n);
                const bool near = d != FAR && (d < E && d > -E);
                const bool computed = k >= 1024 || kept < 0;  // no rounding to decide
                double result = -1.0;
                const Rounding rounding = exponential_exact::round_to_double(fixed, k, n, false, result);
                const auto where = [&] {
                    return std::to_string(n) + " limbs, k = " + std::to_string(k) + ", offset " +
                           (d == FAR ? std::string("far") : std::to_string(d)) + " from midpoint " +
                           std::to_string(i);
                };
                if (near && !computed) {
                    EXPECT_EQ(rounding, Rounding::undecided) << where();
                } else {
                    EXPECT_EQ(rounding, Rounding::done) << where();
                    EXPECT_EQ(bits_of(result), bits_of(expected)) << where() << std::hexfloat << ": " << result;
                }
                // The last try rounds s itself; on the midpoint it takes the
                // larger, which e^x, lying on no midpoint, never needs.
                if (d != 0) {
                    result = -1.0;
                    EXPECT_EQ(exponential_exact::round_to_double(fixed, k, n, true, result), Rounding::done) << where();
                    EXPECT_EQ(bits_of(result), bits_of(expected)) << where() << std::hexfloat << ": " << result;
                }
            }
        }
    }
}

// The whole path at each width, over the range and its hard cases: where it
// decides, MPFR's e^x; at the last width it always decides.
TEST(ExponentialExact, EveryWidthDecidesMpfrsExponential) {
    std::vector<double> arguments;
    for (const KnownExponential& c : HARD_CASES) {
        arguments.push_back(c.x);
    }
    for (const double x : exponential_sample(3000, 29U)) {
        if (std::fabs(x) < 746.0) {
            arguments.push_back(x);
        }
    }
    for (const double x : arguments) {
        const double expected = mpfr_exponential(x);
        EXPECT_EQ(bits_of(exponential_exact::exponential_slowly(x)), bits_of(expected)) << std::hexfloat << x;
        for (const int n : WIDTHS) {
            double result = -1.0;
            const bool last = n == exponential_exact::MOST_LIMBS;
            if (exponential_exact::exact_exponential(x, n, last, result) == Rounding::done) {
                EXPECT_EQ(bits_of(result), bits_of(expected)) << std::hexfloat << x << ", " << n << " limbs";
            } else {
                EXPECT_FALSE(last) << std::hexfloat << x;
            }
        }
    }
}

}  // namespace
