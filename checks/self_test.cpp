#include "checks/self_test.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>

#include "formats/number_text.h"
#include "network/exponential.h"
#include "network/net.h"
#include "training/training.h"

// The known answers, which the tests check as well, come from MPFR or from
// the tests' independent computations, never from what this binary
// computed: a build that drifts cannot pin itself.
#include "checks/known_answers/exponential_edge_cases.h"
#include "checks/known_answers/exponential_hard_cases.h"
#include "checks/known_answers/exponential_sample.h"
#include "checks/known_answers/small_shape_run.h"

namespace {

// "0x" and all 16 hex digits.
std::string hex_bits(std::uint64_t value) {
    static const char DIGITS[] = "0123456789abcdef";
    std::string text = "0x";
    for (int shift = 60; shift >= 0; shift -= 4) {
        text += DIGITS[(value >> shift) & 0xfU];
    }
    return text;
}

// The checks' differences, each "what: expected E, computed C".
std::string differs(const std::string& what, const std::string& expected, const std::string& computed) {
    return what + ": expected " + expected + ", computed " + computed;
}

// Zeros, infinities, the limits of overflow and underflow, and NaN.
std::string edge_arguments() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (!std::isnan(exponential(nan))) {
        return differs("e^nan", "nan", hex_text(exponential(nan)));
    }
    return exponential_difference(SPECIAL_CASES, sizeof SPECIAL_CASES / sizeof SPECIAL_CASES[0]);
}

// Arguments whose e^x lies closest to a midpoint between doubles.
std::string hard_arguments() {
    return exponential_difference(HARD_CASES, sizeof HARD_CASES / sizeof HARD_CASES[0]);
}

// A million arguments over the whole range, hashed in order: a wrong bit
// anywhere changes the hash. MPFR's values give the pinned one.
std::string sample_fingerprint() {
    std::uint64_t hash = SAMPLE_HASH_START;
    for (const double x : exponential_sample(SAMPLE_PINNED_COUNT, SAMPLE_PINNED_SEED)) {
        hash = add_to_hash(hash, exponential(x));
    }
    if (hash == SAMPLE_PINNED_HASH) {
        return "";
    }
    return differs("hash of e^x", hex_bits(SAMPLE_PINNED_HASH), hex_bits(hash));
}


// One training run from the seed 1, with the propagation this processor
// picks: the weights the plain network with MPFR's exponential ends with.
std::string seed_one_run() {
    Network net = make_network(Shape{});
    seed_random(1U);
    init_weights(net);
    run_training(net, builtin_patterns());
    struct Pinned {
        const char* name;
        double value;
        double expected;
    };
    // weights1[0][0], [6][3], weights2[10][9] and weights3[10][1] in storage order.
    const Pinned pinned[] = {
        {"weights1[0][0]", net.weights[0], -0x1.c98c29580f8d2p-1},
        {"weights1[6][3]", net.weights[63], -0x1.da2b3353636c2p-2},
        {"weights2[10][9]", net.weights[70 + 109], 0x1.8877225c422aap-3},
        {"weights3[10][1]", net.weights[180 + 21], -0x1.68eb24bc659d1p-6},
    };
    for (const Pinned& p : pinned) {
        if (bits_of(p.value) != bits_of(p.expected)) {
            return differs(p.name, hex_text(p.expected), hex_text(p.value));
        }
    }
    const std::uint64_t fingerprint = add_to_hash(HASH_START, net.weights.data(), net.weights.size());
    if (fingerprint != SEED_ONE_RUN_FINGERPRINT) {
        return differs("fingerprint of all weights", hex_bits(SEED_ONE_RUN_FINGERPRINT), hex_bits(fingerprint));
    }
    return "";
}

// A training run of a 2-3-1 net from the seed 1 on exclusive or: the
// general path, which every shape but the default takes, against the
// weights the tests' plain reference with MPFR's exponential ends with.
std::string small_shape_run() {
    const Shape shape{3, {SMALL_RUN_SIZES[0], SMALL_RUN_SIZES[1], SMALL_RUN_SIZES[2], 0, 0, 0}};
    Network net = make_network(shape);
    seed_random(SMALL_RUN_SEED);
    init_weights(net);
    // Copied in another file: g++ 12 for AVX-512 (-march=native) folds a
    // copy of this constant array made here into wrong values.
    const PatternSet patterns = make_patterns(SMALL_RUN_SIZES[0], SMALL_RUN_SIZES[2], SMALL_RUN_PATTERNS,
                                              sizeof SMALL_RUN_PATTERNS / sizeof SMALL_RUN_PATTERNS[0]);
    run_training(net, patterns, TrainingSettings{SMALL_RUN_RATE, SMALL_RUN_STEPS});
    for (const PinnedWeight& p : SMALL_RUN_WEIGHTS) {
        if (bits_of(net.weights[p.index]) != bits_of(p.expected)) {
            return differs(p.name, hex_text(p.expected), hex_text(net.weights[p.index]));
        }
    }
    const std::uint64_t fingerprint = add_to_hash(HASH_START, net.weights.data(), net.weights.size());
    if (fingerprint != SMALL_RUN_FINGERPRINT) {
        return differs("fingerprint of all weights", hex_bits(SMALL_RUN_FINGERPRINT), hex_bits(fingerprint));
    }
    return "";
}

// The self-test's runs with the training choices, one check each.
std::string tanh_run() { return choices_run_difference(CHOICES_RUNS[0]); }
std::string relu_linear_run() { return choices_run_difference(CHOICES_RUNS[1]); }
std::string momentum_shuffle_run() { return choices_run_difference(CHOICES_RUNS[2]); }

// Values put on a column's scale and answers brought back to its units,
// each operation rounded on its own: against values worked out apart, in
// the order (x - low) / (high - low) and low + y * (high - low).
std::string scaling() {
    struct Case {
        double value;
        double low;
        double high;
        double scaled;    // the value on the scale
        double unscaled;  // the value taken as a scaled one, in the column's units
    };
    const Case cases[] = {
        {3, 1, 5, 0x1p-1, 0x1.ap+3},
        {0.3, 0.1, 0.7, 0x1.5555555555555p-2, 0x1.1eb851eb851ecp-2},
        {7.9, 4.3, 7.9, 0x1p+0, 0x1.05eb851eb851fp+5},
        {-2.5, -7, 13, 0x1.ccccccccccccdp-3, -0x1.c8p+5},
        {1.5, 1.5, 1.5, 0, 0x1.8p+0},
    };
    for (const Case& c : cases) {
        const Scaling column{{c.low}, {c.high}};
        const double on_scale = scaled_value(column, 0, c.value);
        if (bits_of(on_scale) != bits_of(c.scaled)) {
            return differs("the scaled value of " + hex_text(c.value), hex_text(c.scaled), hex_text(on_scale));
        }
        const double in_units = unscaled_value(column, 0, c.value);
        if (bits_of(in_units) != bits_of(c.unscaled)) {
            return differs("the value " + hex_text(c.value) + " in its column's units", hex_text(c.unscaled),
                           hex_text(in_units));
        }
    }
    return "";
}

// Numbers written and read back in the dialogue's text form, through the
// platform's own conversions: the cases include rounding at the sixth
// digit, exponents carried by the rounding, subnormals and exact halfway
// points, where a conversion that rounds wrongly shows.
std::string number_text() {
    struct Written {
        double value;
        const char* text;
    };
    const Written written[] = {
        {0.123456789, "0.123457"},
        {0.99999971, "1"},
        {0.000012345678, "1.23457e-005"},
        {999999.5, "1e+006"},
        {0.00009999995, "0.0001"},
        {0.00009999949, "9.99995e-005"},
        {-0.00004, "-4e-005"},
        {0.5 / 32767.0, "1.52593e-005"},
        {1e-300, "1e-300"},
        {1.7976931348623157e308, "1.79769e+308"},
        {4.9406564584124654e-324, "4.94066e-324"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const Written& w : written) {
        const std::string text = format_number(w.value);
        if (text != w.text) {
            return differs("the text of " + hex_text(w.value), quote_text(w.text, false), quote_text(text, false));
        }
    }
    const std::string halfway = "1.00000000000000011102230246251565404236316680908203125";
    struct Read {
        std::string text;
        double value;
    };
    const Read read[] = {
        {"0.6", 0x1.3333333333333p-1},
        {"0.1", 0x1.999999999999ap-4},
        {halfway, 0x1p+0},
        {halfway + std::string(5000, '0') + "1", 0x1.0000000000001p+0},
        {"1e-310", 1e-310},
        {"1.7976931348623157e308", 0x1.fffffffffffffp+1023},
    };
    for (const Read& r : read) {
        std::istringstream in(r.text);
        double value = 0.0;
        std::string taken;
        const NumberRead result = read_number(*in.rdbuf(), value, taken);
        if (result != NumberRead::value || bits_of(value) != bits_of(r.value)) {
            return differs("the value of " + quote_text(r.text.substr(0, QUOTE_LIMIT), r.text.size() > QUOTE_LIMIT),
                           hex_text(r.value), result == NumberRead::value ? hex_text(value) : "no value");
        }
    }
    return "";
}

const SelfCheck CHECKS[] = {
    {"exponential at the edges of its range", edge_arguments},
    {"exponential at its hardest-to-round arguments", hard_arguments},
    {"exponential over a million sample arguments", sample_fingerprint},
    {"training run from the seed 1", seed_one_run},
    {"training run of a 2-3-1 net from the seed 1", small_shape_run},
    {CHOICES_RUNS[0].name, tanh_run},
    {CHOICES_RUNS[1].name, relu_linear_run},
    {CHOICES_RUNS[2].name, momentum_shuffle_run},
    {"scaling of values and answers", scaling},
    {"number text form", number_text},
};

}  // namespace

std::string hex_text(double value) {
    if (std::isnan(value)) {
        return "nan";
    }
    const std::uint64_t b = bits_of(value);
    const std::string sign = (b >> 63) != 0 ? "-" : "";
    if (std::isinf(value)) {
        return sign + "inf";
    }
    const int biased = static_cast<int>((b >> 52) & 0x7ffU);
    std::uint64_t fraction = b & 0xfffffffffffffULL;
    if (biased == 0 && fraction == 0) {
        return sign + "0x0p+0";
    }
    // Normal values lead with 1, subnormals with 0 and the least exponent.
    std::string text = sign + (biased == 0 ? "0x0" : "0x1");
    const int exponent = biased == 0 ? -1022 : biased - 1023;
    if (fraction != 0) {
        text += '.';
        std::string digits = hex_bits(fraction).substr(5);  // the last 13 of 16 digits: 52 bits
        digits.erase(digits.find_last_not_of('0') + 1);
        text += digits;
    }
    return text + "p" + (exponent < 0 ? "-" : "+") + std::to_string(std::abs(exponent));
}

std::string choices_run_difference(const ChoicesRun& run) {
    const Shape shape{3, {run.sizes[0], run.sizes[1], run.sizes[2], 0, 0, 0}};
    Network net = make_network(shape, run.choices);
    seed_random(run.seed);
    init_weights(net);
    const PatternSet patterns = make_patterns(run.sizes[0], run.sizes[2], run.patterns, run.values);
    // With the shuffle, the order is kept from run to run, as the program's runs keep it.
    PassOrder order;
    for (int k = 0; k < run.runs; ++k) {
        run_training(net, patterns,
                     TrainingSettings{run.rate, run.steps, nullptr, run.choices.shuffle ? &order : nullptr});
    }
    for (const PinnedWeight& p : run.pins) {
        if (bits_of(net.weights[p.index]) != bits_of(p.expected)) {
            return differs(p.name, hex_text(p.expected), hex_text(net.weights[p.index]));
        }
    }
    const std::uint64_t fingerprint = add_to_hash(HASH_START, net.weights.data(), net.weights.size());
    if (fingerprint != run.fingerprint) {
        return differs("fingerprint of all weights", hex_bits(run.fingerprint), hex_bits(fingerprint));
    }
    return "";
}

std::string exponential_difference(const KnownExponential* cases, std::size_t count) {
    std::size_t wrong = 0;
    std::string first;
    for (std::size_t k = 0; k < count; ++k) {
        const double computed = exponential(cases[k].x);
        if (bits_of(computed) != bits_of(cases[k].expected)) {
            if (wrong == 0) {
                first = differs("e^" + hex_text(cases[k].x), hex_text(cases[k].expected), hex_text(computed));
            }
            ++wrong;
        }
    }
    if (wrong == 0) {
        return "";
    }
    return first + " (" + std::to_string(wrong) + " of " + std::to_string(count) + " arguments differ)";
}

int run_checks(const SelfCheck* checks, std::size_t count, std::ostream& out, std::ostream& err) {
    std::size_t passed = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const std::string difference = checks[k].difference();
        if (difference.empty()) {
            ++passed;
            out << checks[k].name << ": ok" << std::endl;
        } else {
            out << checks[k].name << ": FAILED" << std::endl;
            err << "figurenet: self-test: " << checks[k].name << ": " << difference << std::endl;
        }
    }
    out << std::to_string(passed) << " of " << std::to_string(count) << " checks passed" << std::endl;
    if (!out) {
        err << "figurenet: the output could not be written" << std::endl;
        return 1;
    }
    return passed == count ? 0 : 1;
}

int run_self_test(std::ostream& out, std::ostream& err) {
    return run_checks(CHECKS, sizeof CHECKS / sizeof CHECKS[0], out, err);
}
