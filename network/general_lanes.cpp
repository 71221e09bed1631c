// The general path in GNU vector lanes, several units at a time: the pair
// lanes (16-byte vectors) wherever the compiler has vector lanes and, on
// x86-64, the quad lanes (32-byte vectors) for AVX2, one code compiled for
// both; and, at the end of the file, the entry points of kernels.h, each
// given the build that net.cpp picks.
//
// Each unit's operations are net.h's, in its order; only the units are
// taken side by side, a vector's lanes holding neighbouring units:
// - the net inputs of a layer: the destination units in the lanes, each
//   summing its sources in order, then its bias. The sum starts at the
//   first product rather than at 0.0 plus it, which can only turn a +0 net
//   input into -0, and a net input is used only through exp(-net), 1 for
//   both. A big matrix is read a row at a time instead, the sums gathering
//   in the destination units in the same order.
// - the sigmoids of a block of units through the fast kernel at once (the
//   fused one in the quad lanes, which gives the same bits); if
//   any lane is undecided, the block is taken again by sigmoid(), unit by
//   unit, from the same net inputs.
// - the back sums of layer l, each unit i's sum over k of W[i][k] * term[k],
//   from 0.0, k ascending: the lanes run over the units i, so each square
//   of products, w rows by w columns of matrix l, is transposed so that
//   row i's products land in lane i, and its columns are added in
//   ascending k.
// - the update of matrix l, w + (rate * term[k]) * unit[i], is made in the
//   same pass, each weight stored right after its product is taken: no
//   back sum reads a changed weight, and the terms of layer l - 1 come from
//   matrix l - 1, not yet touched. So every term is still taken through the
//   old weights.
// Where a layer's units do not fill a vector, the rest goes to the next
// narrower one, down to a lone double: the same code with one lane.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "network/exponential_lanes.h"
#include "network/kernels.h"
#include "network/lanes.h"
#if FIGURENET_AVX2 && !defined(__clang__)
#include "network/exponential_fused.h"
#endif

namespace {

// The vectors of lanes, from the widest: how many units each holds, and
// the one that takes the units left over.
template <class V>
struct Vector;
template <>
struct Vector<double> {
    static constexpr int width = 1;
};
template <>
struct Vector<Pair> {
    static constexpr int width = 2;
    using Narrower = double;
};
template <>
struct Vector<Quad> {
    [[maybe_unused]] static constexpr int width = 4;  // unused where the quad lanes are not built, as on the page
    using Narrower = Pair;
};

// 1 + e^x rounded once, by the fast kernel of each build, for vectors of
// any width within it: the plain kernel in the pair lanes, the fused one in
// the quad lanes, whose processors have fused multiply-adds. Lane by lane
// whether the kernel decided e^x; where it did not, the value is unusable.
// And `every_lane(a)`: a in every lane of the build's vector.
template <class Build>
struct Kernel {
    template <class Real>
    static LANES_INLINE auto one_plus(Real x, Real& result) {
        Real e;
        const auto decided = fast_exponential_lanes(x, e);
        result = e + 1.0;
        return decided;
    }
    static LANES_INLINE Build every_lane(double a) {
        Build all{};
        for (int i = 0; i < Vector<Build>::width; ++i) {
            all[i] = a;
        }
        return all;
    }
};
#if FIGURENET_AVX2 && !defined(__clang__)
// Not forced inline: the functions it is called from are compiled for the
// processor the program starts on, and g++ inlines it once those are
// inlined into the quad lanes' functions, which flatten their calls.
// clang++ inlines no function built for more instructions into one built
// for fewer: built by it, the quad lanes keep the plain kernel.
template <>
struct Kernel<Quad> {
    template <class Real>
    static inline __attribute__((target("avx2,fma"))) auto one_plus(Real x, Real& result) {
        return fused_one_plus_exponential_lanes(x, result);
    }
    // One broadcast: g++ builds the vector from two shuffles otherwise, on
    // the path a step of a net with one output waits on.
    static inline __attribute__((target("avx2,fma"))) Quad every_lane(double a) {
        return _mm256_broadcastsd_pd(_mm_set_sd(a));
    }
};
#endif

// In the quad lanes built by g++, holds v in a register here: g++ would
// otherwise keep a value it has spilled in memory, store it where it
// changes and load it again where it is read next, a round trip on the
// path every step waits on. Nothing in the other builds: clang++ takes no
// such hint for 32-byte vectors in functions not built for AVX2, and the
// constraint names an x86 register, which clang++ refuses, even unused,
// for the page's module.
#if defined(__x86_64__) && !defined(__clang__)
#define REGISTER_HINT(v) asm("" : "+x"(v))
#else
#define REGISTER_HINT(v) static_cast<void>(v)
#endif
template <class Build, class V>
LANES_INLINE void in_register(V& v) {
    if constexpr (Vector<Build>::width == 4) {
        REGISTER_HINT(v);
    }
}

template <class V>
LANES_INLINE V load(const double* values) {
    V v;
    std::memcpy(&v, values, sizeof v);
    return v;
}
template <class V>
LANES_INLINE void store(double* values, const V& v) {
    std::memcpy(values, &v, sizeof v);
}

// The offset of lane `vectors` * `width`, in the type of pointer offsets.
LANES_INLINE std::ptrdiff_t lanes(int vectors, int width) { return static_cast<std::ptrdiff_t>(vectors) * width; }

// Where row `row` of a matrix with `count` columns starts.
LANES_INLINE std::size_t row_start(int row, int count) {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(count);
}

// Calls f(V{}, k) for each whole vector of `count` values from `start`,
// and then, for the fewer than w values left, f(Pair{}, k) and f(double{},
// k) for the narrower vectors that take them: each narrower one once at
// most, so that a small layer pays for no loop of them.
#define EACH_INLINE __attribute__((always_inline))
template <class V, class F>
LANES_INLINE void each_vector(int start, int count, const F& f) {
    constexpr int W = Vector<V>::width;
    int k = start;
    for (; k + W <= count; k += W) {
        f(V{}, k);
    }
    if constexpr (W == 4) {
        if (k + 2 <= count) {
            f(Pair{}, k);
            k += 2;
        }
    }
    if constexpr (W > 1) {
        if (k < count) {
            f(double{}, k);
        }
    }
}

// Adds a square of products to the back sums of its rows: products[q] holds
// row q's products of columns c to c + w - 1, sum lane q row q's sum; the
// columns are added in ascending order.
LANES_INLINE double add_columns(double sum, const double (&products)[1]) { return sum + products[0]; }
LANES_INLINE Pair add_columns(Pair sum, const Pair (&products)[2]) {
    sum = sum + low_lanes(products[0], products[1]);  // {0.c, 1.c}
    return sum + high_lanes(products[0], products[1]);  // {0.c+1, 1.c+1}
}
// "q.c" is row q's product of column c.
[[maybe_unused]] LANES_INLINE Quad add_columns(Quad sum, const Quad (&products)[4]) {
    const Quad even01 = __builtin_shufflevector(products[0], products[1], 0, 4, 2, 6);  // {0.c, 1.c, 0.c+2, 1.c+2}
    const Quad odd01 = __builtin_shufflevector(products[0], products[1], 1, 5, 3, 7);   // {0.c+1, 1.c+1, 0.c+3, 1.c+3}
    const Quad even23 = __builtin_shufflevector(products[2], products[3], 0, 4, 2, 6);  // {2.c, 3.c, 2.c+2, 3.c+2}
    const Quad odd23 = __builtin_shufflevector(products[2], products[3], 1, 5, 3, 7);   // {2.c+1, 3.c+1, 2.c+3, 3.c+3}
    sum = sum + __builtin_shufflevector(even01, even23, 0, 1, 4, 5);  // {0.c, 1.c, 2.c, 3.c}
    sum = sum + __builtin_shufflevector(odd01, odd23, 0, 1, 4, 5);    // {0.c+1, 1.c+1, 2.c+1, 3.c+1}
    sum = sum + __builtin_shufflevector(even01, even23, 2, 3, 6, 7);  // {0.c+2, 1.c+2, 2.c+2, 3.c+2}
    return sum + __builtin_shufflevector(odd01, odd23, 2, 3, 6, 7);   // {0.c+3, 1.c+3, 2.c+3, 3.c+3}
}

// One layer's pass: matrix l from layer l (`sources` units) to layer l + 1
// (`count` units), row by row, the bias row last.
struct Pass {
    double* weights;
    const double* source;
    int sources;
    int count;
    double* destination;
};

// The update that the step before left to matrix 0, W[j][i] += rate_terms[i] *
// previous[j] and the bias row's W[N][i] += rate_terms[i]: applied by the pass
// of the next step, which stores each row where it first reads it and
// multiplies the row in hand by its source, so that the updated weights
// need not go through memory before they are used.
struct Owed {
    const double* rate_terms;
    const double* previous;
};

// The activations of P vectors of units at `out` from their net inputs:
// 1 + e^-net side by side by the fast kernel of the build (the fused one
// in the quad lanes, whose chain is shorter), or sigmoid() unit by unit
// where a lane is undecided.
template <class Build, class V, int P>
LANES_INLINE void sigmoid_block(double* out, const V (&net)[P]) {
    constexpr int W = Vector<V>::width;
    V d[P];
    auto decided = Kernel<Build>::one_plus(-net[0], d[0]);
    for (int p = 1; p < P; ++p) {
        decided = decided & Kernel<Build>::one_plus(-net[p], d[p]);
    }
    if (Lane<V>::all(decided)) {
        for (int p = 0; p < P; ++p) {
            store(out + lanes(p, W), 1.0 / d[p]);
        }
        return;
    }
    for (int p = 0; p < P; ++p) {
        store(out + lanes(p, W), net[p]);
    }
    for (int u = 0; u < P * W; ++u) {
        out[u] = sigmoid(out[u]);
    }
}

// A matrix of at least this many weights (256 KiB, half of L2) is taken a
// row at a time (activate_wide): read once in the order it lies in memory,
// where blocks of columns would cross lines at every row and come back to
// them after L1 has let them go. A smaller one stays in L1 or near it, and
// the blocks, their sums in registers, are faster there.
constexpr std::size_t WIDE_MATRIX = std::size_t{1} << 15;

// The activations of a big matrix's layer: the net inputs gather in the
// destination units, the matrix's rows taken in source order, each row's
// products added to its units in place, so that each unit still sums its
// sources in order from the first product; then the bias and the
// sigmoids, four vectors at a time. With `Owing`, each row's owed update
// first.
template <class V, bool Owing>
LANES_INLINE void activate_wide(const Pass& pass, const Owed& owed) {
    constexpr int W = Vector<V>::width;
    double* const out = pass.destination;
    const int count = pass.count;
    const auto add_row = [&](auto first, int j) EACH_INLINE {
        double* const row = pass.weights + row_start(j, count);
        const double value = pass.source[j];
        const double previous = Owing ? owed.previous[j] : 0.0;
        each_vector<V>(0, count, [&](auto lanes, int k) EACH_INLINE {
            using L = decltype(lanes);
            L w = load<L>(row + k);
            if constexpr (Owing) {
                w = w + load<L>(owed.rate_terms + k) * previous;
                store(row + k, w);
            }
            if constexpr (decltype(first)::value) {
                store(out + k, w * value);
            } else {
                store(out + k, load<L>(out + k) + w * value);
            }
        });
    };
    add_row(std::true_type{}, 0);
    for (int j = 1; j < pass.sources; ++j) {
        add_row(std::false_type{}, j);
    }
    double* const bias = pass.weights + row_start(pass.sources, count);
    const auto finish = [&](auto kind, auto vectors, int i) EACH_INLINE {
        using L = decltype(kind);
        constexpr int P = decltype(vectors)::value;
        constexpr int LW = Vector<L>::width;
        L net[P];
        for (int p = 0; p < P; ++p) {
            L b = load<L>(bias + i + lanes(p, LW));
            if constexpr (Owing) {
                b = b + load<L>(owed.rate_terms + i + lanes(p, LW));
                store(bias + i + lanes(p, LW), b);
            }
            net[p] = load<L>(out + i + lanes(p, LW)) + b;
        }
        sigmoid_block<V, L, P>(out + i, net);
    };
    int i = 0;
    for (; i + 4 * W <= count; i += 4 * W) {
        finish(V{}, std::integral_constant<int, 4>{}, i);
    }
    each_vector<V>(i, count, [&](auto kind, int k) EACH_INLINE { finish(kind, std::integral_constant<int, 1>{}, k); });
}

// The activations of destination units i to i + P w - 1: P vectors' net
// inputs side by side, so that their sums and their kernels overlap, the
// kernels those of `Build`. With `Owing`, the owed update of their columns
// first, row by row.
template <class Build, class V, int P, bool Owing>
LANES_INLINE void activate_block(const Pass& pass, const Owed& owed, int i) {
    constexpr int W = Vector<V>::width;
    double* const column = pass.weights + i;
    V rate_term[P];
    if constexpr (Owing) {
        for (int p = 0; p < P; ++p) {
            rate_term[p] = load<V>(owed.rate_terms + i + lanes(p, W));
        }
    }
    // The weights of row `row` at the block's columns, updated where owed.
    const auto weights_of = [&](double* row, int p, double previous) EACH_INLINE {
        V w = load<V>(row + lanes(p, W));
        if constexpr (Owing) {
            w = w + rate_term[p] * previous;
            store(row + lanes(p, W), w);
        }
        return w;
    };
    V net[P];
    for (int p = 0; p < P; ++p) {
        net[p] = weights_of(column, p, Owing ? owed.previous[0] : 0.0) * pass.source[0];
    }
    double* row = column;
    for (int j = 1; j < pass.sources; ++j) {
        row += pass.count;
        const double value = pass.source[j];
        const double previous = Owing ? owed.previous[j] : 0.0;
        for (int p = 0; p < P; ++p) {
            net[p] = net[p] + weights_of(row, p, previous) * value;
            if constexpr (std::is_same_v<V, double>) {
                in_register<Build>(net[p]);  // g++ would take a lone double's sum through an integer register
            }
        }
    }
    double* const bias = column + row_start(pass.sources, pass.count);
    for (int p = 0; p < P; ++p) {
        V b = load<V>(bias + lanes(p, W));
        if constexpr (Owing) {
            b = b + rate_term[p];
            store(bias + lanes(p, W), b);
        }
        net[p] = net[p] + b;
    }
    sigmoid_block<Build, V, P>(pass.destination + i, net);
}

// Destination units i onwards, four vectors at a time while they last,
// then fewer, then the narrower vectors once each.
template <class V, bool Owing = false>
LANES_INLINE void activate_layer(const Pass& pass, int i, const Owed& owed = Owed{nullptr, nullptr}) {
    constexpr int W = Vector<V>::width;
    if (i == 0 && row_start(pass.sources + 1, pass.count) >= WIDE_MATRIX) {
        activate_wide<V, Owing>(pass, owed);
        return;
    }
    for (; i + 4 * W <= pass.count; i += 4 * W) {
        activate_block<V, V, 4, Owing>(pass, owed, i);
    }
    if (i + 2 * W <= pass.count) {
        activate_block<V, V, 2, Owing>(pass, owed, i);
        i += 2 * W;
    }
    each_vector<V>(i, pass.count, [&](auto lanes, int k) EACH_INLINE {
        activate_block<V, decltype(lanes), 1, Owing>(pass, owed, k);
    });
}

// One matrix's part of the step: matrix l from layer l (`rows` units, their
// activations `units`) to layer l + 1 (`next` units, their error terms
// `next_terms` and the rate terms rate * term in `rate_terms`). Where layer l
// is hidden, its error terms go to `terms` and its rate terms, for the matrix
// before, to `own_rate_terms`: taken in registers, not read back from memory.
struct Back {
    double* weights;
    const double* units;
    int rows;
    int next;
    const double* next_terms;
    const double* rate_terms;
    double* terms;
    double rate;
    double* own_rate_terms;
};

// Rows i to i + R w - 1: their back sums, their terms, and their update.
template <class V, int R>
LANES_INLINE void back_block(const Back& back, int i) {
    constexpr int W = Vector<V>::width;
    constexpr int ROWS = R * W;
    double* row[ROWS] = {};
    double value[ROWS] = {};
    row[0] = back.weights + row_start(i, back.next);
    for (int q = 0; q < ROWS; ++q) {
        if (q > 0) {
            row[q] = row[q - 1] + back.next;
        }
        value[q] = back.units[i + q];
    }
    V sum[R];
    for (V& s : sum) {
        s = V{};  // +0.0 in every lane
    }
    int k = 0;
    for (; k + W <= back.next; k += W) {
        const V term = load<V>(back.next_terms + k);
        const V rate_term = load<V>(back.rate_terms + k);
        for (int r = 0; r < R; ++r) {
            V products[W];
            for (int q = 0; q < W; ++q) {
                double* const at = row[r * W + q] + k;
                const V weight = load<V>(at);
                products[q] = weight * term;
                store(at, weight + rate_term * value[r * W + q]);  // after its product: the old weight is summed
            }
            sum[r] = add_columns(sum[r], products);
        }
    }
    if (k < back.next) {
        // The columns that do not fill a vector, one at a time.
        double part[ROWS];
        for (int r = 0; r < R; ++r) {
            store(part + lanes(r, W), sum[r]);
        }
        for (; k < back.next; ++k) {
            for (int q = 0; q < ROWS; ++q) {
                double* const at = row[q] + k;
                part[q] = part[q] + *at * back.next_terms[k];
                *at = *at + back.rate_terms[k] * value[q];
            }
        }
        for (int r = 0; r < R; ++r) {
            sum[r] = load<V>(part + lanes(r, W));
        }
    }
    for (int r = 0; r < R; ++r) {
        const V h = load<V>(back.units + i + lanes(r, W));
        const V term = h * (1.0 - h) * sum[r];
        store(back.terms + i + lanes(r, W), term);
        store(back.own_rate_terms + i + lanes(r, W), back.rate * term);
    }
}

// Rows i onwards of a matrix into one unit: each row's one weight lies
// next to the row after's, so the rows are the lanes, and each back sum is
// 0.0 plus its one product.
template <class V>
LANES_INLINE void back_rows_into_one(const Back& back, int i) {
    const double term = back.next_terms[0];
    const double rate_term = back.rate_terms[0];
    each_vector<V>(i, back.rows, [&](auto lanes, int k) EACH_INLINE {
        using L = decltype(lanes);
        double* const at = back.weights + k;
        const L weight = load<L>(at);
        const L h = load<L>(back.units + k);
        const L sum = L{} + weight * term;  // +0.0 plus: a -0 product gives +0, as in the sum from 0.0
        store(at, weight + rate_term * h);       // after its product: the old weight is summed
        const L own = h * (1.0 - h) * sum;
        store(back.terms + k, own);
        store(back.own_rate_terms + k, back.rate * own);
    });
}

template <class V>
LANES_INLINE void back_rows(const Back& back, int i) {
    constexpr int W = Vector<V>::width;
    if (__builtin_expect(back.next == 1, 0)) {
        back_rows_into_one<V>(back, i);
        return;
    }
    if constexpr (W > 1) {
        if (back.next < W) {
            // Too few columns to fill a vector: narrower squares, not columns one at a time.
            back_rows<typename Vector<V>::Narrower>(back, i);
            return;
        }
    }
    // Two vectors of rows at a time (eight rows in the quad lanes): their
    // sums, the products of a square and the rows' values fit the sixteen
    // vector registers, and the block's rows, a line each at every column,
    // fit an 8-way L1 set even where the rows are a power of two apart.
    for (; i + 2 * W <= back.rows; i += 2 * W) {
        back_block<V, 2>(back, i);
    }
    each_vector<V>(i, back.rows, [&](auto lanes, int k) EACH_INLINE { back_block<decltype(lanes), 1>(back, k); });
}

// Elementwise over `count` values: row += rate_terms * value (a row
// of weights), row += rate_terms (a bias row), a copy, and the output terms
// (o (1 - o)) (t - o), the difference first, with their rate terms rate * term.
template <class V>
LANES_INLINE void update_row(double* row, const double* rate_terms, double value, int count) {
    each_vector<V>(0, count, [&](auto lanes, int k) EACH_INLINE {
        using L = decltype(lanes);
        store(row + k, load<L>(row + k) + load<L>(rate_terms + k) * value);
    });
}
template <class V>
LANES_INLINE void update_bias_row(double* row, const double* rate_terms, int count) {
    each_vector<V>(0, count, [&](auto lanes, int k) EACH_INLINE {
        using L = decltype(lanes);
        store(row + k, load<L>(row + k) + load<L>(rate_terms + k));
    });
}
template <class V>
LANES_INLINE void copy_values(double* to, const double* from, int count) {
    each_vector<V>(0, count, [&](auto lanes, int k) EACH_INLINE { store(to + k, load<decltype(lanes)>(from + k)); });
}
template <class V>
LANES_INLINE void output_terms(double* terms, double* rate_terms, double rate, const double* outputs,
                               const double* targets, int count) {
    each_vector<V>(0, count, [&](auto lanes, int k) EACH_INLINE {
        using L = decltype(lanes);
        const L o = load<L>(outputs + k);
        const L term = o * (1.0 - o) * (load<L>(targets + k) - o);
        store(terms + k, term);
        store(rate_terms + k, rate * term);
    });
}

// Everything of a step that depends on the shape alone, found once a call:
// each layer's pass and each matrix's part of the step. A layer's rate terms
// go to the two halves of the scratch room in turn, so that they are made
// while the rate terms of the layer after it are still read.
struct Plan {
    int layer_count;
    int inputs;
    int outputs;
    double* units;         // the input layer's, then every other layer's
    double* output_terms;  // and their rate terms, and the activations they come from
    double* output_rate_terms;
    const double* output_units;
    Pass pass[LAYER_LIMIT - 1];  // matrix l's, forward
    Back back[LAYER_LIMIT - 1];  // matrix l's, in the step; matrix 0 has no terms to make
    Plan(Network& net, double rate) {
        const Shape& shape = net.shape;
        layer_count = shape.layer_count;
        inputs = input_count(shape);
        outputs = output_count(shape);
        std::size_t widest = 0;
        for (int l = 0; l < layer_count; ++l) {
            widest = std::max(widest, static_cast<std::size_t>(shape.sizes[l]));
        }
        double* rate_terms[LAYER_LIMIT];
        for (int l = 0; l < layer_count; ++l) {
            rate_terms[l] = net.scratch.data() + static_cast<std::size_t>(l % 2) * widest;
        }
        units = net.units.data();
        double* weights = net.weights.data();
        double* layer_units = units;
        double* layer_terms = net.terms.data();
        for (int l = 0; l + 1 < layer_count; ++l) {
            const int rows = shape.sizes[l];
            const int next = shape.sizes[l + 1];
            double* const next_units = layer_units + rows;
            double* const next_terms = layer_terms + rows;
            pass[l] = Pass{weights, layer_units, rows, next, next_units};
            back[l] = Back{weights, layer_units, rows, next, next_terms, rate_terms[l + 1], layer_terms, rate,
                           rate_terms[l]};
            weights += (static_cast<std::size_t>(rows) + 1) * static_cast<std::size_t>(next);
            layer_units = next_units;
            layer_terms = next_terms;
        }
        output_terms = layer_terms;
        output_rate_terms = rate_terms[layer_count - 1];
        output_units = layer_units;
    }
};

template <class V>
LANES_INLINE void forward_body(const Plan& plan, const double* inputs) {
    copy_values<V>(plan.units, inputs, plan.inputs);  // no call out to a library copy in every step
    for (int l = 0; l + 1 < plan.layer_count; ++l) {
        activate_layer<V>(plan.pass[l], 0);
    }
}

// The same where the step before owes matrix 0 its update: layer 1 from
// `inputs` while the inputs of the step before, in the input layer, give
// the update; then the new inputs go in.
template <class V>
LANES_INLINE void forward_owing(const Plan& plan, const double* inputs) {
    Pass first = plan.pass[0];
    first.source = inputs;
    activate_layer<V, true>(first, 0, Owed{plan.back[0].rate_terms, plan.units});
    copy_values<V>(plan.units, inputs, plan.inputs);
    for (int l = 1; l + 1 < plan.layer_count; ++l) {
        activate_layer<V>(plan.pass[l], 0);
    }
}

// Matrix 0's update, W[j][i] += rate_terms[i] * input[j], then its bias row.
template <class V>
LANES_INLINE void update_first(const Plan& plan) {
    const Back& first = plan.back[0];
    for (int j = 0; j < first.rows; ++j) {
        update_row<V>(first.weights + row_start(j, first.next), first.rate_terms, first.units[j], first.next);
    }
    update_bias_row<V>(first.weights + row_start(first.rows, first.next), first.rate_terms, first.next);
}

// The output terms and their rate terms, then matrix by matrix from the
// output side: its rows, with the back sums, the terms and the rate terms of its source
// layer where that is hidden, then its bias row. Matrix 0's update is left
// owed where `Owe`: its rate terms stay in the scratch room for the next pass.
template <class V, bool Owe = false>
LANES_INLINE void step_body(const Plan& plan, const double* targets, double rate) {
    output_terms<V>(plan.output_terms, plan.output_rate_terms, rate, plan.output_units, targets, plan.outputs);
    for (int l = plan.layer_count - 2; l >= 1; --l) {
        const Back& back = plan.back[l];
        back_rows<V>(back, 0);
        update_bias_row<V>(back.weights + row_start(back.rows, back.next), back.rate_terms, back.next);
    }
    if constexpr (!Owe) {
        update_first<V>(plan);
    }
}

// Each step owes matrix 0's update to the next, whose first layer applies
// it; the last step's is applied on return.
template <class V>
LANES_INLINE void train_body(Network& net, const double* patterns, std::size_t count, double rate) {
    if (count == 0) {
        return;
    }
    const Plan plan(net, rate);
    const auto width = static_cast<std::size_t>(plan.inputs) + static_cast<std::size_t>(plan.outputs);
    const double* const end = patterns + count * width;
    forward_body<V>(plan, patterns);
    step_body<V, true>(plan, patterns + plan.inputs, rate);
    for (const double* pattern = patterns + width; pattern != end; pattern += width) {
        forward_owing<V>(plan, pattern);
        step_body<V, true>(plan, pattern + plan.inputs, rate);
    }
    update_first<V>(plan);
}

// The small-net path, for a net whose every layer fits one vector (up to
// four units in the quad lanes, two in the pair lanes) and that has at most
// four layers: the whole net held in registers across the steps of a call.
// Matrix l is kept twice, as rows (lane i of row j is W[j][i], for the net
// inputs) and as columns (lane j of column k is W[j][k], for the back sums),
// both updated by the same products, s[j] * rate_term[k] being rate_term[k] * s[j].
// Each layer's activations, terms and rate terms are one vector; its net inputs
// take sources j < size in order, then the bias, and its exponentials go
// through the fast kernel at once (the fused one in the quad lanes), the
// exact sigmoid() taking the block where a real lane is undecided. A layer
// of one unit after a hidden layer takes its net input from its column:
// the products side by side, added across in order. Where the output is one
// unit and the inputs at most four, their counts are fixed when compiled,
// which frees the registers of the lanes and rows they do not use. Lanes past a layer's size are padding:
// no real lane reads them (sources and terms are taken by lane index below
// the size), they do not count as undecided, and they are never written
// back. The columns' padding is updated with the source masked to 0 and
// the output layer's rate terms are masked to 0 there, so with finite inputs the
// padded weights stay 0 and the padded lanes finite. Matrix 0's update is
// made at the start of the next step, in the registers its net inputs read;
// the weights, the activations and the terms go back to the net on return.

// f(integral_constant<int, 0>) to f(integral_constant<int, N - 1>): indices
// known when compiled, so that the vectors indexed by them stay in registers.
template <class F, int... I>
LANES_INLINE void unrolled_by(const F& f, std::integer_sequence<int, I...> /*indices*/) {
    (f(std::integral_constant<int, I>{}), ...);
}
template <int N, class F>
LANES_INLINE void unrolled(const F& f) {
    unrolled_by(f, std::make_integer_sequence<int, N>{});
}

// The lanes of v where `keep` is set, +0.0 in the others.
template <class V, class Mask>
LANES_INLINE V masked(const V& v, const Mask& keep) {
    Mask bits;
    std::memcpy(&bits, &v, sizeof bits);
    bits = bits & keep;
    V result;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

// The sigmoids of a layer's units, through the fast kernel in the narrowest
// vector that holds them (a lone double for one unit), or by sigmoid() for
// the layer where a unit is undecided. A layer of one or two units in a
// wider vector has its units repeated in the padding.
template <class V, class Mask>
LANES_INLINE V small_sigmoid(V net, int size, const Mask& real) {
    if (size == 1) {
        double d = 0.0;
        const double a = Lane<double>::all(Kernel<V>::one_plus(-net[0], d)) ? 1.0 / d : sigmoid(net[0]);
        return Kernel<V>::every_lane(a);
    }
    if constexpr (Vector<V>::width == 4) {
        if (size == 2) {
            const Pair two = {net[0], net[1]};
            Pair d{};
            Pair a{};
            if (Lane<Pair>::all(Kernel<V>::one_plus(-two, d))) {
                a = 1.0 / d;
            } else {
                a = Pair{sigmoid(two[0]), sigmoid(two[1])};
            }
            return __builtin_shufflevector(a, a, 0, 1, 0, 1);
        }
    }
    V d{};
    if (Lane<V>::all(Kernel<V>::one_plus(-net, d) | ~real)) {
        return 1.0 / d;
    }
    for (int i = 0; i < size; ++i) {
        net[i] = sigmoid(net[i]);
    }
    return net;
}

template <class V>
bool fits_small(const Shape& shape) {
    if (shape.layer_count > 4) {
        return false;
    }
    for (int l = 0; l < shape.layer_count; ++l) {
        if (shape.sizes[l] > Vector<V>::width) {
            return false;
        }
    }
    return true;
}

template <class V, int L, int Outputs = 0, int Inputs = 0>
LANES_INLINE void train_small(Network& net, const double* patterns, std::size_t count, std::size_t passes,
                             double rate) {
    constexpr int W = Vector<V>::width;
    using Mask = decltype(V{} == V{});
    int size[L];
    Mask real[L];  // all ones in the lanes below the layer's size
    V lane_index{};
    for (int i = 0; i < W; ++i) {
        lane_index[i] = i;
    }
    for (int l = 0; l < L; ++l) {
        size[l] = Outputs != 0 && l == L - 1 ? Outputs : Inputs != 0 && l == 0 ? Inputs : net.shape.sizes[l];
        real[l] = lane_index < static_cast<double>(size[l]);
    }
    // With one output known when compiled, the last matrix after a hidden
    // layer is kept only as its one column, which serves both its net input
    // and the back sums.
    const auto by_column = [](auto l) { return Outputs == 1 && l >= 1 && l == L - 2; };
    V row[L - 1][W] = {};
    V column[L - 1][W] = {};
    V bias[L - 1] = {};
    unrolled<L - 1>([&](auto l) EACH_INLINE {
        const double* const matrix = net.weights.data() + matrix_start(net.shape, l);
        const int next = size[l + 1];
        // Row j of the matrix, the bias row at j = size[l]; 0 in the padding.
        const auto row_of = [&](int j) EACH_INLINE {
            V r{};
            unrolled<W>([&](auto k) EACH_INLINE {
                if (k < next) {
                    r[int{k}] = matrix[row_start(j, next) + static_cast<std::size_t>(k)];
                }
            });
            return r;
        };
        unrolled<W>([&](auto j) EACH_INLINE { row[l][j] = j < size[l] ? row_of(j) : V{}; });
        bias[l] = row_of(size[l]);
        unrolled<W>([&](auto k) EACH_INLINE {
            unrolled<W>([&](auto j) EACH_INLINE { column[l][k][int{j}] = row[l][j][int{k}]; });
        });
    });
    V unit[L] = {};
    V term[L] = {};
    const auto width = static_cast<std::size_t>(size[0]) + static_cast<std::size_t>(size[L - 1]);
    const double* const end = patterns + count * width;
    const double* pattern = patterns;
    // Matrix 0's update is made where the next step reads it, so that the
    // updated weights go straight into its net inputs.
    V owed_rate_term{};
    const double* owed_source = nullptr;
    const auto pay = [&]() EACH_INLINE {
        unrolled<W>([&](auto j) EACH_INLINE {
            if (j < size[0]) {
                row[0][j] = row[0][j] + owed_rate_term * owed_source[j];
                in_register<V>(row[0][j]);
            }
        });
        bias[0] = bias[0] + owed_rate_term;
        in_register<V>(bias[0]);
    };
    for (std::size_t pass = 0; pass < passes; ++pass) {
      for (pattern = patterns; pattern != end; pattern += width) {
        if (owed_source != nullptr) {
            pay();
        }
        const double* const targets = pattern + size[0];
        // The source j of matrix l: an input, or lane j of layer l.
        const auto source = [&](auto l, auto j) EACH_INLINE { return l == 0 ? pattern[j] : unit[l][int{j}]; };
        unrolled<L - 1>([&](auto l) EACH_INLINE {
            if constexpr (decltype(l)::value >= 1) {
                if (size[l + 1] == 1) {
                    // One unit: its products side by side, W[j][0] * unit j
                    // in lane j, then added across in order.
                    const V product = column[l][0] * unit[l];
                    V sum{};
                    sum[0] = product[0];
                    unrolled<W - 1>([&](auto m) EACH_INLINE {
                        constexpr int j = decltype(m)::value + 1;
                        if (j < size[l]) {
                            sum[0] = sum[0] + product[j];
                        }
                    });
                    sum[0] = sum[0] + bias[l][0];
                    unit[l + 1] = small_sigmoid(sum, 1, real[l + 1]);
                    return;
                }
            }
            V sum = row[l][0] * source(l, std::integral_constant<int, 0>{});
            unrolled<W - 1>([&](auto m) EACH_INLINE {
                constexpr int j = decltype(m)::value + 1;
                if (j < size[l]) {
                    sum = sum + row[l][j] * source(l, std::integral_constant<int, j>{});
                }
            });
            sum = sum + bias[l];
            unit[l + 1] = small_sigmoid(sum, size[l + 1], real[l + 1]);
        });
        // The terms, through the old weights, output side first.
        // A lone output's target in every lane, so that its term is the
        // same in every lane and the back sums take it as it is.
        V target{};
        for (int k = 0; k < W; ++k) {
            target[k] = k < size[L - 1] ? targets[k] : size[L - 1] == 1 ? targets[0] : 0.5;
        }
        const V o = unit[L - 1];
        term[L - 1] = o * (1.0 - o) * (target - o);
        for (int l = L - 2; l >= 1; --l) {
            V sum{};  // +0.0 in every lane
            if (l == L - 2 && size[l + 1] == 1) {
                // 0 + p is p but where p is a zero (-0 turns +0): the
                // addition is made only where a real lane holds one, off
                // the path the step waits on.
                const V product = column[l][0] * term[l + 1];
                sum = product;
                if (__builtin_expect(!Lane<V>::all((product != 0.0) | ~real[l]), 0)) {
                    sum = V{} + product;
                }
            } else {
                unrolled<W>([&](auto k) EACH_INLINE {
                    if (k < size[l + 1]) {
                        sum = sum + column[l][k] * term[l + 1][int{k}];
                    }
                });
            }
            const V h = unit[l];
            term[l] = h * (1.0 - h) * sum;
        }
        // Then every weight.
        unrolled<L - 1>([&](auto l) EACH_INLINE {
            // The output layer's padding is kept out of its rate terms: its
            // targets are not its units.
            const V rate_term = l + 2 == L ? masked(rate * term[l + 1], real[l + 1]) : rate * term[l + 1];
            if constexpr (decltype(l)::value == 0) {
                owed_rate_term = rate_term;
                owed_source = pattern;
                return;
            }
            if constexpr (!by_column(decltype(l)::value)) {
                unrolled<W>([&](auto j) EACH_INLINE {
                    if (j < size[l]) {
                        row[l][j] = row[l][j] + rate_term * source(l, j);
                    }
                });
            }
            bias[l] = bias[l] + rate_term;
            if constexpr (decltype(l)::value >= 1) {
                const V s = masked(unit[l], real[l]);
                unrolled<W>([&](auto k) EACH_INLINE {
                    if (k < size[l + 1]) {
                        column[l][k] = column[l][k] + s * rate_term[int{k}];
                    }
                });
            }
        });
      }
    }
    if (owed_source != nullptr) {
        pay();
    }
    // Back to the net: the real lanes only.
    pattern -= width;
    const auto put = [](double* to, const V& v, int n) EACH_INLINE {
        unrolled<W>([&](auto k) EACH_INLINE {
            if (k < n) {
                to[int{k}] = v[int{k}];
            }
        });
    };
    unrolled<W>([&](auto j) EACH_INLINE {
        if (j < size[0]) {
            net.units[j] = pattern[j];
        }
    });
    unrolled<L - 1>([&](auto l) EACH_INLINE {
        double* const matrix = net.weights.data() + matrix_start(net.shape, l);
        const int next = size[l + 1];
        unrolled<W>([&](auto j) EACH_INLINE {
            if (j < size[l]) {
                if constexpr (by_column(std::remove_reference_t<decltype(l)>::value)) {
                    matrix[row_start(j, next)] = column[l][0][int{j}];
                } else {
                    put(matrix + row_start(j, next), row[l][j], next);
                }
            }
        });
        put(matrix + row_start(size[l], next), bias[l], next);
        const std::size_t start = layer_start(net.shape, l + 1);
        put(net.units.data() + start, unit[l + 1], next);
        put(net.terms.data() + start, term[l + 1], next);
    });
}

// The small-net path where the shape fits it; false where it does not.
template <class V>
LANES_INLINE bool train_if_small(Network& net, const double* patterns, std::size_t count, std::size_t passes,
                                 double rate) {
    if (count == 0 || passes == 0 || !fits_small<V>(net.shape)) {
        return false;
    }
    switch (net.shape.layer_count) {
        case 2:
            train_small<V, 2>(net, patterns, count, passes, rate);
            return true;
        case 3:
            if (net.shape.sizes[2] == 1) {
                switch (net.shape.sizes[0]) {
                    case 1:
                        train_small<V, 3, 1, 1>(net, patterns, count, passes, rate);
                        break;
                    case 2:
                        train_small<V, 3, 1, 2>(net, patterns, count, passes, rate);
                        break;
                    case 3:
                        train_small<V, 3, 1, 3>(net, patterns, count, passes, rate);
                        break;
                    default:
                        train_small<V, 3, 1, 4>(net, patterns, count, passes, rate);
                        break;
                }
            } else {
                train_small<V, 3>(net, patterns, count, passes, rate);
            }
            return true;
        default:
            if (net.shape.sizes[3] == 1) {
                train_small<V, 4, 1>(net, patterns, count, passes, rate);
            } else {
                train_small<V, 4>(net, patterns, count, passes, rate);
            }
            return true;
    }
}

// The measurement of a set with the patterns in the lanes: no weight
// changes between its patterns, so each lane can take one pattern, the
// lanes' vectors running over the units one unit at a time. Each lane makes
// its pattern's forward pass in the order of every other path (the first
// product, each source after the one before, the bias, the sigmoid), and
// the errors are added to the sum pattern by pattern, output 0 first. For
// nets of up to ACROSS_INPUTS inputs and ACROSS_UNITS units in every other
// layer: there the lanes over the units are mostly padding and the step's
// chain of latencies binds, where the patterns fill every lane and overlap
// (2-3-1 in 0.6 of the time, 6-10-11-2 in 0.7); wider layers fill the
// units' lanes, and the matrix read across its rows here costs more (64-32-10
// took twice as long).
constexpr int ACROSS_INPUTS = 16;
constexpr int ACROSS_UNITS = 16;

bool fits_across(const Shape& shape) {
    if (shape.sizes[0] > ACROSS_INPUTS) {
        return false;
    }
    for (int l = 1; l < shape.layer_count; ++l) {
        if (shape.sizes[l] > ACROSS_UNITS) {
            return false;
        }
    }
    return true;
}

// The sigmoid in every lane: the fast kernel for all of them, or sigmoid()
// lane by lane where one is undecided.
template <class V>
LANES_INLINE V sigmoid_across(V net) {
    V d{};
    if (Lane<V>::all(Kernel<V>::one_plus(-net, d))) {
        return 1.0 / d;
    }
    for (int k = 0; k < Vector<V>::width; ++k) {
        net[k] = sigmoid(net[k]);
    }
    return net;
}

template <class V>
LANES_INLINE double measure_across(Network& net, const double* patterns, std::size_t count, double sum) {
    constexpr int W = Vector<V>::width;
    const Shape& shape = net.shape;
    const int last = shape.layer_count - 1;
    const int inputs = shape.sizes[0];
    const int outputs = shape.sizes[last];
    const auto width = static_cast<std::size_t>(inputs) + static_cast<std::size_t>(outputs);
    V input[ACROSS_INPUTS];
    V layer[2][ACROSS_UNITS] = {};  // every read one written before, which the analyser cannot follow
    const double* lane_pattern[W] = {};
    for (std::size_t first = 0; first < count; first += W) {
        // The block's patterns, one a lane; past the end of the set, the
        // last pattern again, whose errors are not added.
        for (int k = 0; k < W; ++k) {
            const std::size_t p = std::min(first + static_cast<std::size_t>(k), count - 1);
            lane_pattern[k] = patterns + p * width;
        }
        for (int j = 0; j < inputs; ++j) {
            for (int k = 0; k < W; ++k) {
                input[j][k] = lane_pattern[k][j];
            }
        }
        const int real = count - first < static_cast<std::size_t>(W) ? static_cast<int>(count - first) : W;
        // The last block leaves the units as its last pattern's forward pass does.
        const int kept = first + static_cast<std::size_t>(W) >= count ? real - 1 : -1;
        if (kept >= 0) {
            for (int j = 0; j < inputs; ++j) {
                net.units[static_cast<std::size_t>(j)] = lane_pattern[kept][j];
            }
        }
        const V* source = input;
        const double* matrix = net.weights.data();
        for (int l = 0; l < last; ++l) {
            const int rows = shape.sizes[l];
            const int next = shape.sizes[l + 1];
            V* const destination = layer[l % 2];
            for (int i = 0; i < next; ++i) {
                V net_input = matrix[i] * source[0];
                for (int j = 1; j < rows; ++j) {
                    net_input = net_input + matrix[row_start(j, next) + static_cast<std::size_t>(i)] * source[j];
                }
                net_input = net_input + matrix[row_start(rows, next) + static_cast<std::size_t>(i)];
                destination[i] = sigmoid_across(net_input);
            }
            if (kept >= 0) {
                double* const to = net.units.data() + layer_start(shape, l + 1);
                for (int i = 0; i < next; ++i) {
                    to[i] = destination[i][kept];
                }
            }
            source = destination;
            matrix += row_start(rows + 1, next);
        }
        const V* const output = layer[(last - 1) % 2];  // the last layer's, as `source` is now
        for (int k = 0; k < real; ++k) {
            for (int i = 0; i < outputs; ++i) {
                const double error = lane_pattern[k][inputs + i] - output[i][k];
                sum = sum + error * error;
            }
        }
    }
    return sum;
}

// The squared errors of the patterns, each after its forward pass, added
// to `sum` in order: the measurement of a set, its plan found once.
template <class V>
LANES_INLINE double squared_errors_body(Network& net, const double* patterns, std::size_t count, double sum) {
    if (fits_across(net.shape)) {
        return measure_across<V>(net, patterns, count, sum);
    }
    const Plan plan(net, 0.0);
    const auto width = static_cast<std::size_t>(plan.inputs) + static_cast<std::size_t>(plan.outputs);
    for (const double* pattern = patterns; pattern != patterns + count * width; pattern += width) {
        forward_body<V>(plan, pattern);
        for (int i = 0; i < plan.outputs; ++i) {
            const double error = pattern[plan.inputs + i] - plan.output_units[i];
            sum = sum + error * error;
        }
    }
    return sum;
}

namespace pair_lanes {
void forward_pass(Network& net, const double* inputs) { forward_body<Pair>(Plan(net, 0.0), inputs); }
void backpropagate(Network& net, const double* targets, double rate) {
    step_body<Pair>(Plan(net, rate), targets, rate);
}
void train_patterns(Network& net, const double* patterns, std::size_t count, double rate, std::size_t passes) {
    if (!train_if_small<Pair>(net, patterns, count, passes, rate)) {
        for (std::size_t pass = 0; pass < passes; ++pass) {
            train_body<Pair>(net, patterns, count, rate);
        }
    }
}
double add_squared_errors(Network& net, const double* patterns, std::size_t count, double sum) {
    return squared_errors_body<Pair>(net, patterns, count, sum);
}
}  // namespace pair_lanes

#if FIGURENET_AVX2
namespace quad_lanes {
__attribute__((target("avx2,fma"))) void forward_pass(Network& net, const double* inputs) {
    forward_body<Quad>(Plan(net, 0.0), inputs);
}
__attribute__((target("avx2,fma"))) void backpropagate(Network& net, const double* targets, double rate) {
    step_body<Quad>(Plan(net, rate), targets, rate);
}
__attribute__((target("avx2,fma"), flatten)) void train_patterns(Network& net, const double* patterns, std::size_t count,
                                                    double rate, std::size_t passes) {
    if (!train_if_small<Quad>(net, patterns, count, passes, rate)) {
        for (std::size_t pass = 0; pass < passes; ++pass) {
            train_body<Quad>(net, patterns, count, rate);
        }
    }
}
__attribute__((target("avx2,fma"))) double add_squared_errors(Network& net, const double* patterns, std::size_t count,
                                                             double sum) {
    return squared_errors_body<Quad>(net, patterns, count, sum);
}
}  // namespace quad_lanes
#else
// Never picked: propagation_in_use() gives quad_lanes only where they are built.
namespace quad_lanes {
void forward_pass(Network& net, const double* inputs) { pair_lanes::forward_pass(net, inputs); }
void backpropagate(Network& net, const double* targets, double rate) { pair_lanes::backpropagate(net, targets, rate); }
void train_patterns(Network& net, const double* patterns, std::size_t count, double rate, std::size_t passes) {
    pair_lanes::train_patterns(net, patterns, count, rate, passes);
}
double add_squared_errors(Network& net, const double* patterns, std::size_t count, double sum) {
    return pair_lanes::add_squared_errors(net, patterns, count, sum);
}
}  // namespace quad_lanes
#endif

}  // namespace

namespace general_lanes {

void forward_pass(Network& net, const double* inputs, Propagation build) {
    build == Propagation::quad_lanes ? quad_lanes::forward_pass(net, inputs) : pair_lanes::forward_pass(net, inputs);
}

void backpropagate(Network& net, const double* targets, double rate, Propagation build) {
    build == Propagation::quad_lanes ? quad_lanes::backpropagate(net, targets, rate)
                                     : pair_lanes::backpropagate(net, targets, rate);
}

void train_patterns(Network& net, const double* patterns, std::size_t count, double rate, std::size_t passes,
                    Propagation build) {
    build == Propagation::quad_lanes ? quad_lanes::train_patterns(net, patterns, count, rate, passes)
                                     : pair_lanes::train_patterns(net, patterns, count, rate, passes);
}

double add_squared_errors(Network& net, const double* patterns, std::size_t count, double sum, Propagation build) {
    return build == Propagation::quad_lanes ? quad_lanes::add_squared_errors(net, patterns, count, sum)
                                            : pair_lanes::add_squared_errors(net, patterns, count, sum);
}

}  // namespace general_lanes
