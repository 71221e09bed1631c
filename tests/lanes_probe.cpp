/*
 * Hands plain arrays of doubles to the exponential's lane kernels, with the lane width picked by
 * the caller. Where the AVX2 code is compiled in, the quad and fused functions use its
 * instructions without asking the processor, so a test must first get true from lanes_have_quads()
 * or lanes_have_fused(). In builds without that code the queries answer false, and the same calls
 * fall back to pairs or to a zeroed result.
 */
#include "lanes_probe.h"

#include <cstring>

#include "network/exponential_lanes.h"
#if FIGURENET_AVX2 && !defined(__clang__)
#include "network/exponential_fused.h"
#endif

void exponential_in_pairs(const double* x, double* result) {
    store_ten(result, exponential_lanes(load_ten<PairTen>(x)));
}

#if FIGURENET_AVX2
bool lanes_have_quads() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0;
}
__attribute__((target("avx2"))) void exponential_in_quads(const double* x, double* result) {
    store_ten(result, exponential_lanes(load_ten<QuadTen>(x)));
}

#else
bool lanes_have_quads() { return false; }
void exponential_in_quads(const double* x, double* result) { exponential_in_pairs(x, result); }
#endif

// The fused kernel is the quad lanes' where g++ builds them.
#if FIGURENET_AVX2 && !defined(__clang__)
bool lanes_have_fused() { return lanes_have_quads(); }
namespace {
template <class Real>
__attribute__((target("avx2,fma"))) void fused_block(const double* x, FusedLanes& out, int at) {
    constexpr int WIDTH = sizeof(Real) / sizeof(double);
    Real in;
    std::memcpy(&in, x + at, sizeof in);
    Real e;
    Real d;
    const auto decided = fused_exponential_lanes(in, e);
    fused_one_plus_exponential_lanes(in, d);
    std::memcpy(out.exponential + at, &e, sizeof e);
    std::memcpy(out.one_plus + at, &d, sizeof d);
    for (int i = 0; i < WIDTH; ++i) {
        // A vector kernel answers with one number per lane, nonzero meaning decided; a lone
        // double's answer is stored as it is.
        if constexpr (WIDTH == 1) {
            out.decided[at] = decided;
        } else {
            out.decided[at + i] = decided[i] != 0;
        }
    }
}
}  // namespace

__attribute__((target("avx2,fma"))) FusedLanes fused_exponential_in(const double* x, int width) {
    FusedLanes out{};
    // The width must be 1, 2 or 4, since other values reach the quad branch: pairs run at 0 and 2,
    // a quad once at 0.
    for (int at = 0; at < 4; at += width) {
        if (width == 1) {
            fused_block<double>(x, out, at);
        } else if (width == 2) {
            fused_block<Pair>(x, out, at);
        } else {
            fused_block<Quad>(x, out, at);
        }
    }
    return out;
}
#else
bool lanes_have_fused() { return false; }
FusedLanes fused_exponential_in(const double*, int) { return FusedLanes{}; }
#endif
