// Bit patterns of doubles, and one hash over them (FNV-1a, a 64-bit word a
// step), for known answers that must match to the last bit everywhere.
#pragma once

#include <cstdint>

#include "network/bits.h"
#include "network/net.h"

constexpr std::uint64_t HASH_START = 0xcbf29ce484222325ULL;

inline std::uint64_t add_to_hash(std::uint64_t hash, double value) { return (hash ^ bits_of(value)) * 0x100000001b3ULL; }

inline std::uint64_t add_to_hash(std::uint64_t hash, const double* values, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
        hash = add_to_hash(hash, values[k]);
    }
    return hash;
}

// All of a net's weights in storage order (for 6-10-10-2 the 202 of
// weights1, weights2, weights3).
inline std::uint64_t weight_fingerprint(const Network& net) {
    return add_to_hash(HASH_START, net.weights.data(), net.weights.size());
}
