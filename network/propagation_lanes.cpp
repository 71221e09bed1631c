// The 6-10-10-2 net's forward pass and step in GNU vector lanes, ten units
// in registers at a time: the pair lanes (16-byte vectors) wherever the
// compiler has vector lanes, and on x86-64 also the quad lanes (32-byte
// vectors) for AVX2 and FMA, picked once by what the processor offers; and,
// at the end of the file, which builds are present and the entry points of
// kernels.h. The kernels work on the Network itself, through the view of
// its storage below (Fixed): nothing is copied in or out.
//
// Two sign-of-zero facts let the code below leave out work without changing
// a bit. A net input's sum starts at 0.0 in the reference; starting it at
// the first product instead can only turn a +0 sum into -0, and a net input
// is used only through exp(-net), which is 1 for both. And -net negates
// exactly, as net * -1.0 does, for every number (a NaN lane takes the exact
// path, which is given net * -1.0 itself).

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "network/exponential_lanes.h"
#include "network/lanes.h"
#include "network/kernels.h"

namespace {

// The 6-10-10-2 net's storage, seen as its matrices and layers: weights1
// [7][10], weights2 [11][10] and weights3 [11][2] one after the other in
// `weights`, and inputs, hidden1, hidden2 and outputs one after the other in
// `units`, as in `terms` (whose inputs' part is not used). No two parts overlap.
struct Fixed {
    double (*weights1)[HIDDEN_COUNT];
    double (*weights2)[HIDDEN_COUNT];
    double (*weights3)[OUTPUT_COUNT];
    double* inputs;
    double* hidden1;
    double* hidden2;
    double* outputs;
    double* terms_out;
    double* terms_hidden2;
    double* terms_hidden1;
};

Fixed fixed_of(Network& net) {
    double* const w = net.weights.data();
    double* const u = net.units.data();
    double* const t = net.terms.data();
    constexpr int W2 = (INPUT_COUNT + 1) * HIDDEN_COUNT;
    constexpr int W3 = W2 + (HIDDEN_COUNT + 1) * HIDDEN_COUNT;
    constexpr int H1 = INPUT_COUNT;
    constexpr int H2 = H1 + HIDDEN_COUNT;
    constexpr int OUT = H2 + HIDDEN_COUNT;
    return Fixed{reinterpret_cast<double(*)[HIDDEN_COUNT]>(w), reinterpret_cast<double(*)[HIDDEN_COUNT]>(w + W2),
                 reinterpret_cast<double(*)[OUTPUT_COUNT]>(w + W3), u, u + H1, u + H2, u + OUT, t + OUT, t + H2, t + H1};
}

// Each build's forward pass, for the step to call out of line (below).
namespace pair_lanes {
void forward_pass(const Fixed& f);
}  // namespace pair_lanes
namespace quad_lanes {
void forward_pass(const Fixed& f);
}  // namespace quad_lanes

// The net input of each of the ten units of a hidden layer: the sources in
// ascending order, the bias last.
template <class Ten, int N>
LANES_INLINE Ten net_input(const double* source, const double (*weights)[HIDDEN_COUNT]) {
    Ten net = load_ten<Ten>(weights[0]) * source[0];
    for (int j = 1; j < N; ++j) {
        net = net + load_ten<Ten>(weights[j]) * source[j];
    }
    return net + load_ten<Ten>(weights[N]);
}

// The same with the sources in the lanes of a register.
template <class Ten>
LANES_INLINE Ten net_input(const Ten& source, const double (*weights)[HIDDEN_COUNT]) {
    Ten net = load_ten<Ten>(weights[0]) * lane(source, 0);
    for (int j = 1; j < HIDDEN_COUNT; ++j) {
        net = net + load_ten<Ten>(weights[j]) * lane(source, j);
    }
    return net + load_ten<Ten>(weights[HIDDEN_COUNT]);
}

// Source j, from memory or from the lanes of a register.
LANES_INLINE double source_lane(const double* source, int j) { return source[j]; }
template <class Ten>
LANES_INLINE double source_lane(const Ten& source, int j) {
    return lane(source, j);
}

// The two output units' net inputs.
template <class Ten>
LANES_INLINE Pair output_net_input(const Ten& source, const double (*weights3)[OUTPUT_COUNT]) {
    Pair net = load_pair(weights3[0]) * lane(source, 0);
    for (int j = 1; j < HIDDEN_COUNT; ++j) {
        net = net + load_pair(weights3[j]) * lane(source, j);
    }
    return net + load_pair(weights3[HIDDEN_COUNT]);
}

// 1 / (exp(-net) + 1) for each unit, as sigmoid computes it, the ten
// exponentials side by side in the lanes.
template <class Ten>
LANES_INLINE Ten activate(const Ten& net) {
    return splat<Ten>(1.0) / (exponential_lanes(net * -1.0) + 1.0);
}
LANES_INLINE Pair activate(Pair net) { return 1.0 / (exponential_lanes(net * -1.0) + 1.0); }

// The same from the fast kernel alone: returns, lane by lane, whether the
// activation is right; where it is not, its value is unusable.
template <class Ten>
LANES_INLINE auto activate_fast(const Ten& net, Ten& activation) {
    Ten e;
    const auto decided = fast_exponential_lanes(-net, e);
    activation = splat<Ten>(1.0) / (e + 1.0);
    return decided;
}
LANES_INLINE auto activate_fast(Pair net, Pair& activation) {
    Pair e;
    const auto decided = fast_exponential_lanes(-net, e);
    activation = 1.0 / (e + 1.0);
    return decided;
}

// y * (1 - y) for each unit, as sigmoid_derivative computes it.
template <class Ten>
LANES_INLINE Ten sigmoid_derivative_lanes(const Ten& y) {
    return y * (splat<Ten>(1.0) - y);
}
LANES_INLINE Pair sigmoid_derivative_lanes(Pair y) { return y * (1.0 - y); }

// For each unit i of a layer, the sum over j in ascending order of
// terms[j] * weights[i][j]: the error flowing back along the weights that
// leave unit i. Several units are summed side by side: their products for
// each j are gathered into one vector and the vectors added in order of j.
// The error terms come as pairs, terms[2k] and terms[2k + 1] in pair k.

// Two units at a time, i and i + 1.
template <int M>
LANES_INLINE Pair back_sums_of_two(const Pair (&terms)[M / 2], const double (*weights)[M], int i) {
    static_assert(M % 2 == 0, "terms are taken in pairs");
    Pair sum = {0.0, 0.0};
    for (int j = 0; j < M; j += 2) {
        const Pair first = load_pair(&weights[i][j]) * terms[j / 2];
        const Pair second = load_pair(&weights[i + 1][j]) * terms[j / 2];
        sum = sum + low_lanes(first, second);
        sum = sum + high_lanes(first, second);
    }
    return sum;
}

// Ten units over ten terms in 32-byte vectors: units 0 to 3 and 4 to 7 four
// at a time, each 4 x 10 block of terms turned into ten columns of four, and
// units 8 and 9 as a pair. Below, "u.j" is unit i + u's term j,
// weights[i + u][j] * d[j], and c = 4 * half; the columns are added to the
// sums in ascending j, c to c + 3, then 8 and 9, as the reference adds.
[[maybe_unused]] LANES_INLINE QuadTen back_sums_in_quads(const QuadTen& d, const double (*weights)[HIDDEN_COUNT]) {
    QuadTen sums;
    for (int i = 0; i < 8; i += 4) {
        const QuadTen t0 = load_ten<QuadTen>(weights[i]) * d;
        const QuadTen t1 = load_ten<QuadTen>(weights[i + 1]) * d;
        const QuadTen t2 = load_ten<QuadTen>(weights[i + 2]) * d;
        const QuadTen t3 = load_ten<QuadTen>(weights[i + 3]) * d;
        Quad sum = Quad{0.0, 0.0, 0.0, 0.0};
        for (int half = 0; half < 2; ++half) {
            const Quad r0 = half == 0 ? t0.low : t0.high;  // {0.c, 0.c+1, 0.c+2, 0.c+3}
            const Quad r1 = half == 0 ? t1.low : t1.high;  // {1.c, 1.c+1, 1.c+2, 1.c+3}
            const Quad r2 = half == 0 ? t2.low : t2.high;  // {2.c, 2.c+1, 2.c+2, 2.c+3}
            const Quad r3 = half == 0 ? t3.low : t3.high;  // {3.c, 3.c+1, 3.c+2, 3.c+3}
            const Quad even01 = __builtin_shufflevector(r0, r1, 0, 4, 2, 6);  // {0.c, 1.c, 0.c+2, 1.c+2}
            const Quad odd01 = __builtin_shufflevector(r0, r1, 1, 5, 3, 7);   // {0.c+1, 1.c+1, 0.c+3, 1.c+3}
            const Quad even23 = __builtin_shufflevector(r2, r3, 0, 4, 2, 6);  // {2.c, 3.c, 2.c+2, 3.c+2}
            const Quad odd23 = __builtin_shufflevector(r2, r3, 1, 5, 3, 7);   // {2.c+1, 3.c+1, 2.c+3, 3.c+3}
            sum = sum + __builtin_shufflevector(even01, even23, 0, 1, 4, 5);  // {0.c, 1.c, 2.c, 3.c}
            sum = sum + __builtin_shufflevector(odd01, odd23, 0, 1, 4, 5);    // {0.c+1, 1.c+1, 2.c+1, 3.c+1}
            sum = sum + __builtin_shufflevector(even01, even23, 2, 3, 6, 7);  // {0.c+2, 1.c+2, 2.c+2, 3.c+2}
            sum = sum + __builtin_shufflevector(odd01, odd23, 2, 3, 6, 7);    // {0.c+3, 1.c+3, 2.c+3, 3.c+3}
        }
        const Pair low01 = low_lanes(t0.tail, t1.tail);  // {0.8, 1.8}
        const Pair low23 = low_lanes(t2.tail, t3.tail);  // {2.8, 3.8}
        const Pair high01 = high_lanes(t0.tail, t1.tail);  // {0.9, 1.9}
        const Pair high23 = high_lanes(t2.tail, t3.tail);  // {2.9, 3.9}
        sum = sum + __builtin_shufflevector(low01, low23, 0, 1, 2, 3);    // {0.8, 1.8, 2.8, 3.8}
        sum = sum + __builtin_shufflevector(high01, high23, 0, 1, 2, 3);  // {0.9, 1.9, 2.9, 3.9}
        (i == 0 ? sums.low : sums.high) = sum;
    }
    Pair pairs[5];
    split_pairs(d, pairs);
    sums.tail = back_sums_of_two<HIDDEN_COUNT>(pairs, weights, 8);
    return sums;
}

template <class Ten>
LANES_INLINE Ten back_sums(const Ten& terms, const double (*weights)[HIDDEN_COUNT]) {
    if constexpr (std::is_same_v<Ten, QuadTen>) {
        return back_sums_in_quads(terms, weights);
    } else {
        Pair pairs[5];
        split_pairs(terms, pairs);
        Pair sums[5];
        for (int i = 0; i < HIDDEN_COUNT; i += 2) {
            sums[i / 2] = back_sums_of_two<HIDDEN_COUNT>(pairs, weights, i);
        }
        return join<Ten>(sums);
    }
}
template <class Ten>
LANES_INLINE Ten back_sums(Pair terms, const double (*weights)[OUTPUT_COUNT]) {
    const Pair pairs[1] = {terms};
    Pair sums[5];
    for (int i = 0; i < HIDDEN_COUNT; i += 2) {
        sums[i / 2] = back_sums_of_two<OUTPUT_COUNT>(pairs, weights, i);
    }
    return join<Ten>(sums);
}

// The learning rate of the steps: the default one a constant, so that the
// fused loop multiplies by it as by any constant (a rate held in a register
// cost a tenth of a step's time there), or any other one given.
struct DefaultRate {
    static constexpr double value = LEARNING_RATE;
};
struct GivenRate {
    double value;
};

// W[j][i] += (rate * terms[i]) * source[j], then the bias row W[N][i] +=
// rate * terms[i]. No update reads a weight that another has changed.
template <class Ten, int N, class Rate>
LANES_INLINE void update(const Rate& rate, const Ten& terms, const double* source, double (*weights)[HIDDEN_COUNT]) {
    const Ten rate_term = rate.value * terms;
    for (int j = 0; j < N; ++j) {
        store_ten(weights[j], load_ten<Ten>(weights[j]) + rate_term * source[j]);
    }
    store_ten(weights[N], load_ten<Ten>(weights[N]) + rate_term);
}
template <class Rate>
LANES_INLINE void update_output_weights(const Rate& rate, Pair terms, const double* source,
                                        double (*weights3)[OUTPUT_COUNT]) {
    const Pair rate_term = rate.value * terms;
    for (int j = 0; j < HIDDEN_COUNT; ++j) {
        store_pair(weights3[j], load_pair(weights3[j]) + rate_term * source[j]);
    }
    store_pair(weights3[HIDDEN_COUNT], load_pair(weights3[HIDDEN_COUNT]) + rate_term);
}

template <class Ten>
LANES_INLINE void forward_body(const Fixed& f) {
    const Ten h1 = activate(net_input<Ten, INPUT_COUNT>(f.inputs, f.weights1));
    store_ten(f.hidden1, h1);
    const Ten h2 = activate(net_input<Ten>(h1, f.weights2));
    store_ten(f.hidden2, h2);
    store_pair(f.outputs, activate(output_net_input<Ten>(h2, f.weights3)));
}

// Phase 1 of the step: every error term, through the weights of the forward
// pass, from the activations given; stored, and the first hidden layer's
// returned.
template <class Ten>
LANES_INLINE Ten error_terms(const Fixed& f, const Ten& h1, const Ten& h2, Pair out, Pair target) {
    const Pair t_out = sigmoid_derivative_lanes(out) * (target - out);  // the difference first
    store_pair(f.terms_out, t_out);
    const Ten t2 = sigmoid_derivative_lanes(h2) * back_sums<Ten>(t_out, f.weights3);
    store_ten(f.terms_hidden2, t2);
    const Ten t1 = sigmoid_derivative_lanes(h1) * back_sums(t2, f.weights2);
    store_ten(f.terms_hidden1, t1);
    return t1;
}

template <class Ten, class Rate>
LANES_INLINE void backpropagate_body(const Fixed& f, const double* targets, const Rate& rate) {
    const Ten t1 = error_terms(f, load_ten<Ten>(f.hidden1), load_ten<Ten>(f.hidden2), load_pair(f.outputs),
                               load_pair(targets));
    // Phase 2: the updates, output side first.
    update_output_weights(rate, load_pair(f.terms_out), f.hidden2, f.weights3);
    update<Ten, HIDDEN_COUNT>(rate, load_ten<Ten>(f.terms_hidden2), f.hidden1, f.weights2);
    update<Ten, INPUT_COUNT>(rate, t1, f.inputs, f.weights1);
}

// The steps of train_patterns, each the forward pass and the step on one
// pattern, with the same operations in the same order, arranged for speed:
// - a step's updates of the weights are left owed to the next step, which
//   applies each row where its layer first reads it: it adds the update,
//   stores the row, and multiplies the row it has in hand by its source.
//   So no updated weight waits on a store and a load, and the updates of
//   weights2 and weights3 run while the exponentials of the layer before
//   are under way. The last step's updates are applied on return.
// - an owed update reads the terms of hidden2 and of the outputs, and
//   hidden1 and hidden2, as the step before left them, so it must come
//   before this step overwrites them.
// - the exponentials take the fast kernel alone, and the pass is checked
//   once: if any of its 22 lanes is undecided, the pass is done again the
//   exact way, from the same (updated) weights.

// Applies the owed update of `weights`, W[j][i] += (rate * term[i]) * previous[j],
// row by row, and returns the net input of `source` through the new rows.
template <class Ten, int N, class Source>
LANES_INLINE Ten updated_net_input(const Ten& rate_term, const double* __restrict previous, const Source& source,
                                   double (*__restrict weights)[HIDDEN_COUNT]) {
    Ten row = load_ten<Ten>(weights[0]) + rate_term * previous[0];
    store_ten(weights[0], row);
    Ten net = row * source_lane(source, 0);
    for (int j = 1; j < N; ++j) {
        row = load_ten<Ten>(weights[j]) + rate_term * previous[j];
        store_ten(weights[j], row);
        net = net + row * source_lane(source, j);
    }
    row = load_ten<Ten>(weights[N]) + rate_term;
    store_ten(weights[N], row);
    return net + row;
}

template <class Ten>
LANES_INLINE Pair updated_output_net_input(Pair rate_term, const double* __restrict previous, const Ten& source,
                                           double (*__restrict weights3)[OUTPUT_COUNT]) {
    Pair row = load_pair(weights3[0]) + rate_term * previous[0];
    store_pair(weights3[0], row);
    Pair net = row * lane(source, 0);
    for (int j = 1; j < HIDDEN_COUNT; ++j) {
        row = load_pair(weights3[j]) + rate_term * previous[j];
        store_pair(weights3[j], row);
        net = net + row * lane(source, j);
    }
    row = load_pair(weights3[HIDDEN_COUNT]) + rate_term;
    store_pair(weights3[HIDDEN_COUNT], row);
    return net + row;
}

// One step of train_patterns on `pattern`. With `Owed`, the step before
// (on `previous`, with first hidden terms `owed_terms`) left its updates to
// this one. Returns this step's first hidden terms.
template <class Ten, bool Owed, class Rate>
LANES_INLINE Ten train_step(const Fixed& f, const Rate& rate, const double* pattern, const double* previous,
                            const Ten& owed_terms) {
    Ten net1;
    if (Owed) {
        net1 = updated_net_input<Ten, INPUT_COUNT>(rate.value * owed_terms, previous, pattern, f.weights1);
    } else {
        net1 = net_input<Ten, INPUT_COUNT>(pattern, f.weights1);
    }
    Ten h1;
    const auto decided1 = activate_fast(net1, h1);
    Ten net2;
    if (Owed) {
        net2 = updated_net_input<Ten, HIDDEN_COUNT>(rate.value * load_ten<Ten>(f.terms_hidden2), f.hidden1, h1,
                                                    f.weights2);
    } else {
        net2 = net_input<Ten>(h1, f.weights2);
    }
    store_ten(f.hidden1, h1);
    Ten h2;
    const auto decided2 = activate_fast(net2, h2);
    Pair net3;
    if (Owed) {
        net3 = updated_output_net_input(rate.value * load_pair(f.terms_out), f.hidden2, h2, f.weights3);
    } else {
        net3 = output_net_input(h2, f.weights3);
    }
    store_ten(f.hidden2, h2);
    Pair out;
    const auto decided3 = activate_fast(net3, out);
    store_pair(f.outputs, out);
    // No instruction: it only makes the compiler read the updated weights
    // back from memory in the step below rather than keep them all in
    // registers from above, which it cannot, so it spilled them to the stack.
    asm volatile("" ::: "memory");
    if (!all_lanes(decided1 & decided2, decided3)) {
        // The exact pass reads its sources from the input layer.
        std::memcpy(f.inputs, pattern, INPUT_COUNT * sizeof(double));
        // Called, not inlined: the exact pass is seldom taken, and inlined
        // it doubles the step's code, which costs WebAssembly's compilers
        // registers in the step itself.
        if constexpr (std::is_same_v<Ten, QuadTen>) {
            quad_lanes::forward_pass(f);
        } else {
            pair_lanes::forward_pass(f);
        }
        h1 = load_ten<Ten>(f.hidden1);
        h2 = load_ten<Ten>(f.hidden2);
        out = load_pair(f.outputs);
    }
    return error_terms(f, h1, h2, out, load_pair(pattern + INPUT_COUNT));
}

template <class Ten, class Rate>
LANES_INLINE void train_body(const Fixed& f, const double* pattern, std::size_t count, const Rate& rate) {
    constexpr std::size_t WIDTH = INPUT_COUNT + OUTPUT_COUNT;
    if (count == 0) {
        return;
    }
    const double* const end = pattern + count * WIDTH;
    Ten owed_terms = train_step<Ten, false>(f, rate, pattern, pattern, Ten{});
    for (const double* next = pattern + WIDTH; next != end; pattern = next, next += WIDTH) {
        owed_terms = train_step<Ten, true>(f, rate, next, pattern, owed_terms);
    }
    update_output_weights(rate, load_pair(f.terms_out), f.hidden2, f.weights3);
    update<Ten, HIDDEN_COUNT>(rate, load_ten<Ten>(f.terms_hidden2), f.hidden1, f.weights2);
    update<Ten, INPUT_COUNT>(rate, owed_terms, pattern, f.weights1);
    // The input layer as the plain loop of steps leaves it: the last pattern's.
    std::memcpy(f.inputs, pattern, INPUT_COUNT * sizeof(double));
}

// The set `passes` times over, the default rate a constant.
template <class Ten>
LANES_INLINE void train_passes(const Fixed& f, const double* patterns, std::size_t count, double rate,
                               std::size_t passes) {
    for (std::size_t pass = 0; pass < passes; ++pass) {
        if (rate == LEARNING_RATE) {
            train_body<Ten>(f, patterns, count, DefaultRate{});
        } else {
            train_body<Ten>(f, patterns, count, GivenRate{rate});
        }
    }
}

template <class Ten>
LANES_INLINE void backpropagate_at(const Fixed& f, const double* targets, double rate) {
    if (rate == LEARNING_RATE) {
        backpropagate_body<Ten>(f, targets, DefaultRate{});
    } else {
        backpropagate_body<Ten>(f, targets, GivenRate{rate});
    }
}

// The squared errors of the patterns, each after its forward pass, added
// to `sum` in order: the measurement of a set, run in the lanes.
template <class Ten>
LANES_INLINE double squared_errors_body(const Fixed& f, const double* patterns, std::size_t count, double sum) {
    constexpr std::size_t WIDTH = INPUT_COUNT + OUTPUT_COUNT;
    for (const double* pattern = patterns; pattern != patterns + count * WIDTH; pattern += WIDTH) {
        std::memcpy(f.inputs, pattern, INPUT_COUNT * sizeof(double));
        forward_body<Ten>(f);
        for (int i = 0; i < OUTPUT_COUNT; ++i) {
            const double error = pattern[INPUT_COUNT + i] - f.outputs[i];
            sum = sum + error * error;
        }
    }
    return sum;
}

// The lane builds: the pair lanes (16-byte vectors) wherever the compiler
// has vector lanes, on x86-64, aarch64 and 32-bit x86 alike, and on x86-64
// the quad lanes (32-byte vectors) for processors with AVX2 and FMA. The
// build forbids contracting the propagation's products and sums into fused
// multiply-adds; the quad lanes' exponential uses them on purpose
// (exponential_fused.h), with the same correctly rounded result, so both
// builds compute the same bits.
namespace pair_lanes {
void forward_pass(const Fixed& f) { forward_body<PairTen>(f); }
void backpropagate(const Fixed& f, const double* targets, double rate) { backpropagate_at<PairTen>(f, targets, rate); }
void train_patterns(const Fixed& f, const double* patterns, std::size_t count, double rate, std::size_t passes) {
    train_passes<PairTen>(f, patterns, count, rate, passes);
}
double add_squared_errors(const Fixed& f, const double* patterns, std::size_t count, double sum) {
    return squared_errors_body<PairTen>(f, patterns, count, sum);
}
}  // namespace pair_lanes

#if FIGURENET_AVX2
namespace quad_lanes {
__attribute__((target("avx2"))) void forward_pass(const Fixed& f) { forward_body<QuadTen>(f); }
__attribute__((target("avx2"))) void backpropagate(const Fixed& f, const double* targets, double rate) {
    backpropagate_at<QuadTen>(f, targets, rate);
}
__attribute__((target("avx2"))) void train_patterns(const Fixed& f, const double* patterns, std::size_t count,
                                                   double rate, std::size_t passes) {
    train_passes<QuadTen>(f, patterns, count, rate, passes);
}
__attribute__((target("avx2"))) double add_squared_errors(const Fixed& f, const double* patterns, std::size_t count,
                                                         double sum) {
    return squared_errors_body<QuadTen>(f, patterns, count, sum);
}
}  // namespace quad_lanes
bool avx2_present() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0;
}
bool has_quad_lanes() {
    static const bool present = avx2_present();
    return present;
}
#else
// Never picked: propagation_in_use() gives quad_lanes only where they are built.
namespace quad_lanes {
void forward_pass(const Fixed& f) { pair_lanes::forward_pass(f); }
void backpropagate(const Fixed& f, const double* targets, double rate) { pair_lanes::backpropagate(f, targets, rate); }
void train_patterns(const Fixed& f, const double* patterns, std::size_t count, double rate, std::size_t passes) {
    pair_lanes::train_patterns(f, patterns, count, rate, passes);
}
double add_squared_errors(const Fixed& f, const double* patterns, std::size_t count, double sum) {
    return pair_lanes::add_squared_errors(f, patterns, count, sum);
}
}  // namespace quad_lanes
bool has_quad_lanes() { return false; }
#endif

Propagation forced = Propagation::fastest;

}  // namespace

bool use_propagation(Propagation build) {
    if (build == Propagation::quad_lanes && !has_quad_lanes()) {
        return false;
    }
    forced = build;
    return true;
}

Propagation propagation_in_use() {
    if (forced != Propagation::fastest) {
        return forced;
    }
    return has_quad_lanes() ? Propagation::quad_lanes : Propagation::pair_lanes;
}

namespace fixed_lanes {

void forward_pass(Network& net, const double* inputs, Propagation build) {
    const Fixed f = fixed_of(net);
    std::memcpy(f.inputs, inputs, INPUT_COUNT * sizeof(double));
    build == Propagation::quad_lanes ? quad_lanes::forward_pass(f) : pair_lanes::forward_pass(f);
}

void backpropagate(Network& net, const double* targets, double rate, Propagation build) {
    const Fixed f = fixed_of(net);
    build == Propagation::quad_lanes ? quad_lanes::backpropagate(f, targets, rate)
                                     : pair_lanes::backpropagate(f, targets, rate);
}

void train_patterns(Network& net, const double* patterns, std::size_t count, double rate, std::size_t passes,
                    Propagation build) {
    const Fixed f = fixed_of(net);
    build == Propagation::quad_lanes ? quad_lanes::train_patterns(f, patterns, count, rate, passes)
                                     : pair_lanes::train_patterns(f, patterns, count, rate, passes);
}

double add_squared_errors(Network& net, const double* patterns, std::size_t count, double sum, Propagation build) {
    const Fixed f = fixed_of(net);
    return build == Propagation::quad_lanes ? quad_lanes::add_squared_errors(f, patterns, count, sum)
                                            : pair_lanes::add_squared_errors(f, patterns, count, sum);
}

}  // namespace fixed_lanes
