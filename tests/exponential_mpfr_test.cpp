// exponential() against MPFR's correctly rounded exp, bit for bit.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <mpfr.h>

#include "checks/known_answers/exponential_hard_cases.h"
#include "checks/known_answers/exponential_edge_cases.h"
#include "exponential_mpfr.h"
#include "checks/known_answers/exponential_sample.h"
#include "network/exponential.h"
#include "network/exponential_table.h"
#include "network/net.h"
#include "support.h"
#include "training/training.h"

namespace {

// Compares every argument with MPFR and reports the first few mismatches.
void expect_all_match(const std::vector<double>& arguments, const char* what) {
    int mismatches = 0;
    for (const double x : arguments) {
        const double ours = exponential(x);
        const double theirs = mpfr_exponential(x);
        if (bits_of(ours) != bits_of(theirs) && !(std::isnan(ours) && std::isnan(theirs))) {
            if (++mismatches <= 5) {
                ADD_FAILURE() << what << ": exponential(" << std::hexfloat << x << ") = " << ours << ", MPFR "
                              << theirs;
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << what << ", " << arguments.size() << " arguments";
}

TEST(ExponentialMpfr, MillionsOfArgumentsOverTheWholeRange) {
    expect_all_match(exponential_sample(4000000, 1U), "[-746, 710], most in [-40, 40]");
}

TEST(ExponentialMpfr, EveryBinadeFromTwoToTheMinusSixtyToTwoToTheNine) {
    std::vector<double> arguments;
    std::uint64_t state = 7U;
    for (int binade = -60; binade <= 9; ++binade) {
        const std::uint64_t exponent = static_cast<std::uint64_t>(1023 + binade) << 52;
        for (int k = 0; k < 4000; ++k) {
            // The binade's ends first, then random mantissas.
            const std::uint64_t mantissa = k == 0 ? 0U : k == 1 ? 0xfffffffffffffULL : sample_bits(state) >> 12;
            arguments.push_back(double_of_bits(exponent | mantissa));
            arguments.push_back(-double_of_bits(exponent | mantissa));
        }
    }
    expect_all_match(arguments, "binades");
}

TEST(ExponentialMpfr, OverflowUnderflowAndTheSubnormalRange) {
    std::vector<double> arguments;
    // 2000 neighbours each side of: the overflow threshold, the least normal
    // result, 2^-1074, and the point below which the result is 0.
    for (const double edge : {0x1.62e42fefa39efp+9, -0x1.6232bdd7abcd2p+9, -0x1.74385446d71c3p+9,
                              -0x1.74910d52d3051p+9, 708.0, -708.0}) {
        for (std::int64_t step = -2000; step <= 2000; ++step) {
            arguments.push_back(double_of_bits(static_cast<std::uint64_t>(static_cast<std::int64_t>(bits_of(edge)) + step)));
        }
    }
    std::uint64_t state = 11U;
    for (int k = 0; k < 200000; ++k) {
        const double unit = static_cast<double>(sample_bits(state) >> 11) * 0x1p-53;
        arguments.push_back(-708.4 - unit * 37.0);  // results from 2^-1022 down to 0
    }
    expect_all_match(arguments, "edges");
}

TEST(ExponentialMpfr, AgreesWithTheKnownValues) {
    // The special values and hard cases that the other tests pin are MPFR's.
    for (const KnownExponential& c : SPECIAL_CASES) {
        EXPECT_EQ(bits_of(mpfr_exponential(c.x)), bits_of(c.expected)) << std::hexfloat << c.x;
    }
    for (const KnownExponential& c : HARD_CASES) {
        EXPECT_EQ(bits_of(mpfr_exponential(c.x)), bits_of(c.expected)) << std::hexfloat << c.x;
    }
}

TEST(ExponentialMpfr, TheSampleFingerprintIsMpfrs) {
    // The pin that platforms without MPFR check their exponential against.
    std::uint64_t hash = SAMPLE_HASH_START;
    for (const double x : exponential_sample(SAMPLE_PINNED_COUNT, SAMPLE_PINNED_SEED)) {
        hash = add_to_hash(hash, mpfr_exponential(x));
    }
    EXPECT_EQ(hash, SAMPLE_PINNED_HASH);
}

// Whether the low `count` bits of x's significand are 0: x has at most
// 53 - count significant bits.
bool low_bits_clear(double x, int count) { return (bits_of(x) & ((std::uint64_t{1} << count) - 1U)) == 0; }

// Each generated constant of the exponential against MPFR at 1024 bits,
// bit for bit, and each with the size that the reduction needs of it.
TEST(ExponentialMpfr, TheConstantsAreMpfrs) {
    namespace table = exponential_table;
    constexpr mpfr_prec_t PRECISION = 1024;
    mpfr_t ln2, exact, part;
    mpfr_inits2(PRECISION, ln2, exact, part, static_cast<mpfr_ptr>(nullptr));
    mpfr_const_log2(ln2, MPFR_RNDN);

    // 512 / ln 2 to the nearest double.
    mpfr_ui_div(exact, 512, ln2, MPFR_RNDN);
    EXPECT_EQ(bits_of(table::INVERSE_STEP), bits_of(mpfr_get_d(exact, MPFR_RNDN)));

    // ln 2 / 512 as STEP_HIGH, to the nearest 34 bits, and the rest to the
    // nearest double.
    mpfr_div_ui(exact, ln2, 512, MPFR_RNDN);
    mpfr_t high;
    mpfr_init2(high, 34);
    mpfr_set(high, exact, MPFR_RNDN);
    EXPECT_EQ(bits_of(table::STEP_HIGH), bits_of(mpfr_get_d(high, MPFR_RNDN)));
    EXPECT_TRUE(low_bits_clear(table::STEP_HIGH, 53 - 34));
    mpfr_sub(part, exact, high, MPFR_RNDN);
    EXPECT_EQ(bits_of(table::STEP_LOW), bits_of(mpfr_get_d(part, MPFR_RNDN)));
    mpfr_clear(high);

    // 2^(j/512) as hi, to the nearest 26 bits, and lo, the rest to the
    // nearest double: hi + lo within 2^-79 of it.
    mpfr_t hi;
    mpfr_init2(hi, 26);
    for (int j = 0; j < 512; ++j) {
        mpfr_set_ui(exact, static_cast<unsigned long>(j), MPFR_RNDN);
        mpfr_div_ui(exact, exact, 512, MPFR_RNDN);
        mpfr_exp2(exact, exact, MPFR_RNDN);
        mpfr_set(hi, exact, MPFR_RNDN);
        mpfr_sub(part, exact, hi, MPFR_RNDN);
        const table::Entry& entry = table::POWERS[j];
        EXPECT_EQ(bits_of(entry.hi), bits_of(mpfr_get_d(hi, MPFR_RNDN))) << "entry " << j;
        EXPECT_EQ(bits_of(entry.lo), bits_of(mpfr_get_d(part, MPFR_RNDN))) << "entry " << j;
        EXPECT_TRUE(low_bits_clear(entry.hi, 53 - 26)) << "entry " << j;
        EXPECT_LE(std::fabs(entry.lo), 0x1p-26) << "entry " << j;
        mpfr_sub_d(part, exact, entry.hi, MPFR_RNDN);
        mpfr_sub_d(part, part, entry.lo, MPFR_RNDN);
        mpfr_abs(part, part, MPFR_RNDN);
        EXPECT_LE(mpfr_cmp_ui_2exp(part, 1, -79), 0) << "entry " << j;
    }
    mpfr_clear(hi);

    // ln 2 in base 2^32, truncated: the integer part of ln 2 * 2^(32 * 26),
    // its limbs most significant first.
    constexpr int LIMBS = static_cast<int>(sizeof table::LN2_BITS / sizeof table::LN2_BITS[0]);
    mpfr_mul_2ui(exact, ln2, 32 * LIMBS, MPFR_RNDN);
    mpz_t whole, limb;
    mpz_inits(whole, limb, static_cast<mpz_ptr>(nullptr));
    mpfr_get_z(whole, exact, MPFR_RNDZ);
    for (int k = LIMBS - 1; k >= 0; --k) {
        mpz_tdiv_r_2exp(limb, whole, 32);
        EXPECT_EQ(table::LN2_BITS[k], mpz_get_ui(limb)) << "limb " << k;
        mpz_tdiv_q_2exp(whole, whole, 32);
    }
    EXPECT_EQ(mpz_sgn(whole), 0);  // ln 2 < 1
    mpz_clears(whole, limb, static_cast<mpz_ptr>(nullptr));
    mpfr_clears(ln2, exact, part, static_cast<mpfr_ptr>(nullptr));
}

TEST(ExponentialMpfr, ATrainingRunWithMpfrsExponentialGivesThePinnedWeights) {
    // The plain network with MPFR's exp in every unit: the weights the pins of
    // the training run must hold.
    DefaultNet n;
    seed_random(1U);
    n.init_weights();
    WeightSnapshot expected = n.take_weights();
    for (int step = 0; step < TRAINING_STEPS; ++step) {
        const double(&pattern)[PATTERN_WIDTH] = training_set[step % PATTERN_COUNT];
        double in[INPUT_COUNT];
        double target[OUTPUT_COUNT];
        std::memcpy(in, pattern, sizeof in);
        std::memcpy(target, pattern + INPUT_COUNT, sizeof target);
        reference_step(expected, in, target, mpfr_exponential);
    }
    n.put_weights(expected);
    EXPECT_EQ(weight_fingerprint(n.net), SEED_ONE_RUN_FINGERPRINT);
}

}  // namespace
