// The generator, the sigmoid and its derivative.
#include "network/net.h"

#include "network/exponential.h"

namespace {

std::uint32_t random_state = 1;

}  // namespace

void seed_random(std::uint32_t seed) { random_state = seed; }

int next_random() {
    random_state = random_state * 214013U + 2531011U;
    return static_cast<int>((random_state >> 16) & static_cast<std::uint32_t>(RANDOM_MAX));
}

double sigmoid(double x) {
    const double e = exponential(-x);
    const double s = e + 1.0;
    return 1.0 / s;
}

double sigmoid_derivative(double y) { return y * (1.0 - y); }
