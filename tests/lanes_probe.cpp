#include "lanes_probe.h"

#include "network/exponential_lanes.h"

void exponential_in_pairs(const double* x, double* result) {
    store_ten(result, exponential_lanes(load_ten<PairTen>(x)));
}

#if FIGURENET_AVX2
bool lanes_have_quads() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}
__attribute__((target("avx2"))) void exponential_in_quads(const double* x, double* result) {
    store_ten(result, exponential_lanes(load_ten<QuadTen>(x)));
}
#else
bool lanes_have_quads() { return false; }
void exponential_in_quads(const double* x, double* result) { exponential_in_pairs(x, result); }
#endif
