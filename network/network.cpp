// The generator, the sigmoid and its derivative.
#include "network/net.h"

#include "network/exponential.h"

namespace {

std::uint32_t state = 1;

}  // namespace

void seed_random(std::uint32_t seed) { state = seed; }

std::uint32_t random_state() { return state; }

int next_random() {
    // Unsigned arithmetic wraps modulo 2^32; from state 1 the new state is 2745024, so the draw is
    // 41.
    state = state * 214013U + 2531011U;
    return static_cast<int>((state >> 16) & static_cast<std::uint32_t>(RANDOM_MAX));
}

double sigmoid(double x) {
    const double e = exponential(-x);
    // Same operations as activate in the lanes; regrouping could change result bits between
    // builds.
    const double s = e + 1.0;
    return 1.0 / s;
}

double sigmoid_derivative(double y) { return y * (1.0 - y); }
