// A deterministic sample of arguments for the exponential, the same on every
// platform (integer steps and exactly rounded double operations only), and
// pins that hold on every platform.
#pragma once

#include <cstdint>
#include <vector>

#include "checks/known_answers/fingerprint.h"

// splitmix64.
inline std::uint64_t sample_bits(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// `count` arguments: seven in ten in [-40, 40], the rest over [-746, 710].
inline std::vector<double> exponential_sample(std::size_t count, std::uint64_t seed) {
    std::vector<double> arguments;
    arguments.reserve(count);
    std::uint64_t state = seed;
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint64_t r = sample_bits(state);
        const double unit = static_cast<double>(r >> 11) * 0x1p-53;
        arguments.push_back(r % 10U < 7U ? (unit - 0.5) * 80.0 : -746.0 + unit * 1456.0);
    }
    return arguments;
}

constexpr std::uint64_t SAMPLE_HASH_START = HASH_START;

// e^x over exponential_sample(SAMPLE_PINNED_COUNT, SAMPLE_PINNED_SEED),
// hashed in order: MPFR's values give this.
constexpr std::size_t SAMPLE_PINNED_COUNT = 1000000;
constexpr std::uint64_t SAMPLE_PINNED_SEED = 2026U;
constexpr std::uint64_t SAMPLE_PINNED_HASH = 0x7cb6c6fbc926f972ULL;

// All weights after one training run from the seed 1 (weight_fingerprint()).
constexpr std::uint64_t SEED_ONE_RUN_FINGERPRINT = 0xfefc6489c6388d9dULL;
