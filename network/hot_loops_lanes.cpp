// The forward pass and the step in GNU vector lanes, several units at a
// time: 16-byte vectors on any processor, and on x86-64 also a build for
// AVX2, picked once by what the processor offers.
#include <type_traits>

#include "network/exponential_lanes.h"
#include "network/lanes.h"
#include "network/network.h"

namespace {

// The net input of each of the ten units of a hidden layer. Each unit's sum
// starts at 0.0, takes its sources in ascending order and adds the bias last.
template <class Ten, int N>
LANES_INLINE Ten net_input(const double (&source)[N], const double (&weights)[N + 1][HIDDEN_COUNT]) {
    Ten net = splat<Ten>(0.0) + load_ten<Ten>(weights[0]) * source[0];
    for (int j = 1; j < N; ++j) {
        net = net + load_ten<Ten>(weights[j]) * source[j];
    }
    return net + load_ten<Ten>(weights[N]);
}

// 1 / (exp(-net) + 1) for each unit, as sigmoid computes it, the ten
// exponentials side by side in the lanes.
template <class Ten>
LANES_INLINE void activate(const Ten& net, double (&activation)[HIDDEN_COUNT]) {
    store_ten(activation, splat<Ten>(1.0) / (exponential_lanes(net * -1.0) + 1.0));
}

// y * (1 - y) for each unit, as sigmoid_derivative computes it.
template <class Ten>
LANES_INLINE Ten slope(const double (&activation)[HIDDEN_COUNT]) {
    const Ten y = load_ten<Ten>(activation);
    return y * (splat<Ten>(1.0) - y);
}

// For each unit i of a layer, the sum over j in ascending order of
// delta[j] * weights[i][j]: the error flowing back along the weights that
// leave unit i. Several units are summed side by side: their terms for each
// j are gathered into one vector and the vectors added in order of j.

// Two units at a time, i and i + 1.
template <int M>
LANES_INLINE Pair back_sums_of_two(const double (&delta)[M], const double (&weights)[HIDDEN_COUNT + 1][M], int i) {
    static_assert(M % 2 == 0, "terms are taken in pairs");
    Pair sum = {0.0, 0.0};
    for (int j = 0; j < M; j += 2) {
        const Pair d = load_pair(&delta[j]);
        const Pair first = load_pair(&weights[i][j]) * d;
        const Pair second = load_pair(&weights[i + 1][j]) * d;
        sum = sum + low_lanes(first, second);
        sum = sum + high_lanes(first, second);
    }
    return sum;
}

// Ten units over ten terms in 32-byte vectors: units 0 to 3 and 4 to 7 four
// at a time, each 4 x 10 block of terms turned into ten columns of four, and
// units 8 and 9 as a pair.
[[maybe_unused]] LANES_INLINE QuadTen back_sums_in_quads(const double (&delta)[HIDDEN_COUNT],
                                                         const double (&weights)[HIDDEN_COUNT + 1][HIDDEN_COUNT]) {
    const QuadTen d = load_ten<QuadTen>(delta);
    QuadTen sums;
    for (int i = 0; i < 8; i += 4) {
        const QuadTen t0 = load_ten<QuadTen>(weights[i]) * d;
        const QuadTen t1 = load_ten<QuadTen>(weights[i + 1]) * d;
        const QuadTen t2 = load_ten<QuadTen>(weights[i + 2]) * d;
        const QuadTen t3 = load_ten<QuadTen>(weights[i + 3]) * d;
        Quad sum = Quad{0.0, 0.0, 0.0, 0.0};
        for (int half = 0; half < 2; ++half) {
            const Quad r0 = half == 0 ? t0.low : t0.high;
            const Quad r1 = half == 0 ? t1.low : t1.high;
            const Quad r2 = half == 0 ? t2.low : t2.high;
            const Quad r3 = half == 0 ? t3.low : t3.high;
            const Quad even01 = __builtin_shufflevector(r0, r1, 0, 4, 2, 6);
            const Quad odd01 = __builtin_shufflevector(r0, r1, 1, 5, 3, 7);
            const Quad even23 = __builtin_shufflevector(r2, r3, 0, 4, 2, 6);
            const Quad odd23 = __builtin_shufflevector(r2, r3, 1, 5, 3, 7);
            sum = sum + __builtin_shufflevector(even01, even23, 0, 1, 4, 5);
            sum = sum + __builtin_shufflevector(odd01, odd23, 0, 1, 4, 5);
            sum = sum + __builtin_shufflevector(even01, even23, 2, 3, 6, 7);
            sum = sum + __builtin_shufflevector(odd01, odd23, 2, 3, 6, 7);
        }
        const Pair low01 = low_lanes(t0.tail, t1.tail);
        const Pair low23 = low_lanes(t2.tail, t3.tail);
        const Pair high01 = high_lanes(t0.tail, t1.tail);
        const Pair high23 = high_lanes(t2.tail, t3.tail);
        sum = sum + __builtin_shufflevector(low01, low23, 0, 1, 2, 3);
        sum = sum + __builtin_shufflevector(high01, high23, 0, 1, 2, 3);
        (i == 0 ? sums.low : sums.high) = sum;
    }
    sums.tail = back_sums_of_two(delta, weights, 8);
    return sums;
}

template <class Ten, int M>
LANES_INLINE Ten back_sums(const double (&delta)[M], const double (&weights)[HIDDEN_COUNT + 1][M]) {
    if constexpr (std::is_same_v<Ten, QuadTen> && M == HIDDEN_COUNT) {
        return back_sums_in_quads(delta, weights);
    } else {
        Pair sums[5];
        for (int i = 0; i < HIDDEN_COUNT; i += 2) {
            sums[i / 2] = back_sums_of_two(delta, weights, i);
        }
        return join<Ten>(sums);
    }
}

// W[j][i] += (rate * delta[i]) * source[j], then the bias row W[N][i] +=
// rate * delta[i]. No update reads a weight that another has changed.
template <class Ten, int N>
LANES_INLINE void update(const double (&delta)[HIDDEN_COUNT], const double (&source)[N],
                         double (&weights)[N + 1][HIDDEN_COUNT]) {
    const Ten step = load_ten<Ten>(delta) * LEARNING_RATE;
    for (int j = 0; j < N; ++j) {
        store_ten(weights[j], load_ten<Ten>(weights[j]) + step * source[j]);
    }
    store_ten(weights[N], load_ten<Ten>(weights[N]) + step);
}

template <class Ten>
LANES_INLINE void forward_body() {
    activate(net_input<Ten>(inputs, weights1), hidden1);
    activate(net_input<Ten>(hidden1, weights2), hidden2);
    Pair net = Pair{0.0, 0.0} + load_pair(weights3[0]) * hidden2[0];
    for (int j = 1; j < HIDDEN_COUNT; ++j) {
        net = net + load_pair(weights3[j]) * hidden2[j];
    }
    net = net + load_pair(weights3[HIDDEN_COUNT]);
    store_pair(outputs, 1.0 / (exponential_lanes(net * -1.0) + 1.0));
}

template <class Ten>
LANES_INLINE void backpropagate_body() {
    // Phase 1: every error term, through the weights of the forward pass.
    const Pair y = load_pair(outputs);
    store_pair(delta_out, (y * (1.0 - y)) * (load_pair(targets) - y));
    store_ten(delta_hidden2, slope<Ten>(hidden2) * back_sums<Ten>(delta_out, weights3));
    store_ten(delta_hidden1, slope<Ten>(hidden1) * back_sums<Ten>(delta_hidden2, weights2));

    // Phase 2: the updates, output side first.
    const Pair out_step = load_pair(delta_out) * LEARNING_RATE;
    for (int j = 0; j < HIDDEN_COUNT; ++j) {
        store_pair(weights3[j], load_pair(weights3[j]) + out_step * hidden2[j]);
    }
    store_pair(weights3[HIDDEN_COUNT], load_pair(weights3[HIDDEN_COUNT]) + out_step);
    update<Ten>(delta_hidden2, hidden1, weights2);
    update<Ten>(delta_hidden1, inputs, weights1);
}

// The two hot functions come in two builds: one for any x86-64 (16-byte
// vectors), one for processors with AVX2 (32-byte vectors), picked once by
// what the processor offers. AVX2 brings no fused multiply-add, which is a
// separate extension and which the build forbids in any case, so both
// builds compute the same bits.
#if FIGURENET_AVX2
__attribute__((target("avx2"))) void forward_avx2() { forward_body<QuadTen>(); }
__attribute__((target("avx2"))) void backpropagate_avx2() { backpropagate_body<QuadTen>(); }
bool avx2_present() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}
bool use_avx2() {
    static const bool present = avx2_present();
    return present;
}
#else
void forward_avx2() {}
void backpropagate_avx2() {}
bool use_avx2() { return false; }
#endif

bool plain_forced = false;

void forward_plain() { forward_body<PairTen>(); }
void backpropagate_plain() { backpropagate_body<PairTen>(); }

}  // namespace

void use_plain_hot_loops(bool plain) { plain_forced = plain; }

void forward_pass() {
    if (use_avx2() && !plain_forced) {
        forward_avx2();
    } else {
        forward_plain();
    }
}

void backpropagate() {
    if (use_avx2() && !plain_forced) {
        backpropagate_avx2();
    } else {
        backpropagate_plain();
    }
}
