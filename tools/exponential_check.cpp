// The long check of exponential() against MPFR: COUNT arguments (default a
// billion) over all threads, half from the tests' sample distribution (seven
// in ten in [-40, 40], the rest over [-746, 710]) and half with random bits
// in every binade from 2^-60 to 2^10, both signs. Prints the mismatches, at
// most 20, and the count; exits 1 on any mismatch. Where the processor has
// AVX2 with fused multiply-adds, the fused kernel of the quad lanes is
// checked on the same arguments: where it decides, it must give MPFR's bits.
//
//   bash tools/exponential_check.sh [COUNT]
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "exponential_mpfr.h"
#include "checks/known_answers/exponential_sample.h"
#include "network/bits.h"
#include "network/exponential.h"
#include "network/exponential_fused.h"

namespace {

// 0 where the fused kernel leaves x undecided, 1 where it gives `theirs`,
// 2 where it decides on another value.
__attribute__((target("avx2,fma"))) int fused_verdict(double x, double theirs) {
    double e = 0.0;
    if (!fused_exponential_lanes(x, e)) {
        return 0;
    }
    return bits_of(e) == bits_of(theirs) ? 1 : 2;
}

bool has_fused() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0;
}

}  // namespace

int main(int argc, char** argv) {
    const long long count = argc > 1 ? std::atoll(argv[1]) : 1000000000LL;
    const unsigned threads = std::thread::hardware_concurrency() > 0 ? std::thread::hardware_concurrency() : 1U;
    std::atomic<long long> mismatches{0};
    std::atomic<long long> undecided{0};
    const bool fused = has_fused();
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([t, threads, count, fused, &mismatches, &undecided] {
            std::uint64_t state = 0x5eed0000ULL + t;
            for (long long k = t; k < count; k += threads) {
                const std::uint64_t r = sample_bits(state);
                double x;
                if ((k & 1) == 0) {
                    const double unit = static_cast<double>(r >> 11) * 0x1p-53;
                    x = r % 10U < 7U ? (unit - 0.5) * 80.0 : -746.0 + unit * 1456.0;
                } else {
                    const std::uint64_t binade = 1023U - 60U + (r >> 1) % 71U;
                    const std::uint64_t b = (r & 1U) << 63 | binade << 52 | (sample_bits(state) >> 12);
                    x = double_of_bits(b);
                }
                const double ours = exponential(x);
                const double theirs = mpfr_exponential(x);
                if (bits_of(ours) != bits_of(theirs) && !(std::isnan(ours) && std::isnan(theirs))) {
                    if (mismatches.fetch_add(1) < 20) {
                        std::printf("mismatch: exp(%a) = %a, MPFR %a\n", x, ours, theirs);
                    }
                }
                const int verdict = fused ? fused_verdict(x, theirs) : 1;
                if (verdict == 2 && mismatches.fetch_add(1) < 20) {
                    std::printf("mismatch: the fused kernel decided exp(%a) wrongly, MPFR %a\n", x, theirs);
                }
                if (verdict == 0 && std::fabs(x) < 708.0) {
                    undecided.fetch_add(1);
                }
            }
        });
    }
    for (std::thread& w : workers) {
        w.join();
    }
    std::printf("%lld arguments, %lld mismatches", count, mismatches.load());
    if (fused) {
        std::printf("; the fused kernel left %lld of those below 708 in size undecided", undecided.load());
    }
    std::printf("\n");
    return mismatches.load() == 0 ? 0 : 1;
}
