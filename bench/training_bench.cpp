// How fast a training run is, against the exponentials it cannot avoid and
// against a widely used neural-network library doing the same work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "lanes_probe.h"
#include "network/exponential.h"
#include "network/net.h"
#include "plain_network.h"
#include "training/training.h"

#ifdef FIGURENET_HAVE_FANN
#include <doublefann.h>
#endif

namespace {

// Alongside the median: on a shared machine the fastest repetition is the
// one least disturbed by other work.
double fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

// The starting weights of every case: those of the seed 1.
WeightSnapshot starting_weights() {
    DefaultNet n;
    seed_random(1U);
    n.init_weights();
    return n.take_weights();
}

const WeightSnapshot START = starting_weights();

// The core clock, in cycles per second, from a chain of dependent integer
// adds (one cycle each on every processor of interest): no hardware counters
// are needed, and turbo or a throttled core shows up in it as it does in the
// run timed beside it. The empty asm keeps each add from being folded.
constexpr std::uint64_t CLOCK_ADDS = std::uint64_t{1} << 22;

inline void add_one(std::uint64_t& x) {
    x += 1;
    asm volatile("" : "+r"(x));
}

double core_clock() {
    std::uint64_t x = 0;
    const auto start = std::chrono::steady_clock::now();
    for (std::uint64_t n = 0; n < CLOCK_ADDS; n += 8) {
        for (int k = 0; k < 8; ++k) {
            add_one(x);
        }
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(x);
    return static_cast<double>(CLOCK_ADDS) / seconds.count();
}

// The latency in cycles of one double operation, from a chain of `count`
// dependent ones, each taking the result of the one before.
template <class Operation>
double latency(Operation operation) {
    constexpr int COUNT = 1 << 22;
    double x = 1.0;
    const double hertz = core_clock();
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < COUNT; ++n) {
        x = operation(x);
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(x);
    return seconds.count() * hertz / COUNT;
}

// The dependency bound of one training step: the longest chain through it,
// from one step's delta_hidden1 to the next's, every operation in its fixed
// order (bench/BOUND.md says how it was found). The chain's add, multiply
// and divide latencies are measured here at every run; the links between
// lanes, registers and the table were measured once on the build machine
// (AMD EPYC, AVX2 build) by chains of each instruction alone.
struct Segment {
    const char* name;
    int adds;
    int multiplies;
    int divides;
    double other;  // cycles of moves, shuffles and loads on the chain
};

constexpr double SIGN = 1.0;      // -net: one bitwise operation
constexpr double INDEX = 10.0;    // table index to an integer register, and the entry loaded
constexpr double INSERT = 2.5;    // two pairs into one 32-byte vector
constexpr double UNPACK = 1.9;    // lanes within 16-byte halves
constexpr double PERMUTE = 5.8;   // a lane across the halves of a 32-byte vector

const Segment STEP_CHAIN[] = {
    {"layer 1 with the owed weights1 update", 7, 3, 0, 0.0},
    {"sigmoid of layer 1", 8, 3, 1, SIGN + INDEX + INSERT + UNPACK},
    {"layer 2 (source lane 1 permuted)", 10, 1, 0, PERMUTE},
    {"sigmoid of layer 2", 8, 3, 1, SIGN + INDEX + INSERT + UNPACK},
    {"layer 3 (source lane 1 permuted)", 10, 1, 0, PERMUTE},
    {"sigmoid of the outputs", 8, 3, 1, SIGN + INDEX + UNPACK},
    {"delta_out", 1, 2, 0, 0.0},
    {"delta_hidden2", 2, 2, 0, UNPACK + INSERT},
    {"delta_hidden1", 10, 2, 0, UNPACK + INSERT},
};

void print_bound() {
    const double add = latency([](double x) { return x + 0x1p-30; });
    const double multiply = latency([](double x) { return x * 1.0000001; });
    const double divide = latency([](double x) { return x / 1.0000001; });
    std::printf("\nbound of a step: add %.1f, multiply %.1f, divide %.1f cycles here\n", add, multiply, divide);
    std::printf("  %-38s %5s %5s %5s %6s %7s\n", "segment of the chain", "adds", "muls", "divs", "other", "cycles");
    double total = 0.0;
    for (const Segment& s : STEP_CHAIN) {
        const double cycles = s.adds * add + s.multiplies * multiply + s.divides * divide + s.other;
        std::printf("  %-38s %5d %5d %5d %6.1f %7.1f\n", s.name, s.adds, s.multiplies, s.divides, s.other, cycles);
        total += cycles;
    }
    std::printf("  %-38s %31.1f\n", "a step", total);
}

// The fixed net's starting weights as a network value.
Network starting_network() {
    DefaultNet n;
    n.put_weights(START);
    return n.net;
}

// Times each run of `run` with the core clock measured just before it, so
// that the cycles a step takes are counted at the clock the run saw; `reset`
// sets the start up again, untimed.
template <class Reset, class Run>
void time_in_cycles(benchmark::State& state, long long steps, const Reset& reset, const Run& run) {
    double cycles = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        reset();
        const double hertz = core_clock();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        run();
        benchmark::ClobberMemory();
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        cycles += seconds.count() * hertz;
    }
    state.counters["cycles_per_step"] = cycles / static_cast<double>(state.iterations()) / static_cast<double>(steps);
}

void BM_run_training(benchmark::State& state) {
    const PatternSet patterns = builtin_patterns();
    const Network start = starting_network();
    Network net = start;
    time_in_cycles(
        state, TRAINING_STEPS, [&] { net.weights = start.weights; },
        [&] { run_training(net, patterns, TrainingSettings{}); });
}
BENCHMARK(BM_run_training)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);

void BM_forward_pass(benchmark::State& state) {
    Network net = starting_network();
    const double figure[INPUT_COUNT] = {0.6, 0.6, 0.6, 0.6, 0.25, 0.28};
    for (auto _ : state) {
        forward_pass(net, figure);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_forward_pass)->Unit(benchmark::kNanosecond)->ComputeStatistics("min", fastest);

// The arguments of the 22 exponentials of every step of one training run
// from the starting weights, in the order the run makes them.
template <int N, int M>
void record_layer(const double (&source)[N], const double (&weights)[N + 1][M], std::vector<double>& arguments) {
    for (int i = 0; i < M; ++i) {
        arguments.push_back(-plain_net_input(source, weights, i));
    }
}

std::vector<double> record_exp_arguments() {
    DefaultNet n;
    n.put_weights(START);
    std::vector<double> arguments;
    arguments.reserve(22 * TRAINING_STEPS);
    for (int step = 0; step < TRAINING_STEPS; ++step) {
        const double(&pattern)[PATTERN_WIDTH] = training_set[step % PATTERN_COUNT];
        forward_pass(n.net, pattern);
        record_layer(n.inputs, n.weights1, arguments);
        record_layer(n.hidden1, n.weights2, arguments);
        record_layer(n.hidden2, n.weights3, arguments);
        backpropagate(n.net, pattern + INPUT_COUNT, LEARNING_RATE);
    }
    return arguments;
}

void BM_exp_floor(benchmark::State& state) {
    static const std::vector<double> arguments = record_exp_arguments();
    for (auto _ : state) {
        double sum = 0.0;
        for (const double argument : arguments) {
            sum += std::exp(argument);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["calls"] = static_cast<double>(arguments.size());
}
BENCHMARK(BM_exp_floor)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);

// The same arguments through our exponential, one call at a time.
void BM_exponential(benchmark::State& state) {
    static const std::vector<double> arguments = record_exp_arguments();
    for (auto _ : state) {
        double sum = 0.0;
        for (const double argument : arguments) {
            sum += exponential(argument);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_exponential)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);

// The same arguments ten at a time through the lanes that the training run
// uses on this processor.
void BM_exponential_lanes(benchmark::State& state) {
    static const std::vector<double> arguments = record_exp_arguments();
    const bool quads = lanes_have_quads();
    const std::size_t whole = arguments.size() / HIDDEN_COUNT * HIDDEN_COUNT;
    for (auto _ : state) {
        double sum = 0.0;
        double results[HIDDEN_COUNT];
        for (std::size_t at = 0; at < whole; at += HIDDEN_COUNT) {
            if (quads) {
                exponential_in_quads(&arguments[at], results);
            } else {
                exponential_in_pairs(&arguments[at], results);
            }
            sum += results[0];
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_exponential_lanes)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);


// The races of the general path, which trains every shape but the fixed
// net's, each shape on patterns of its own made the same way at every run:
// XOR for 2-3-1, and for the others inputs spread over (-0.5, 0.5) by a
// stride prime to 1000 and targets over (0.1, 0.9). Inputs about 0 keep
// every unit well inside (0.01, 0.99), outside which FANN clips the slope. Each starts from the weights
// of the seed 1 drawn in storage order and trains `steps` steps at the rate
// 0.2, by run_training and by FANN alike: TRAINING_STEPS where a run is
// short, fewer for the big nets, whose runs would otherwise take seconds
// (their weights are beyond L2 from the first step, so a short run sees the
// same memory as a long one). Their weights are scaled down, as their
// fan-in is large, so that their units too stay inside (0.01, 0.99).
struct Race {
    const char* shape;
    int pattern_count;
    long long steps;
    double scale = 1.0;
};
const Race RACES[] = {
    {"2-3-1", 4, TRAINING_STEPS},        {"2-20-1", 16, TRAINING_STEPS},     {"4-8-3", 16, TRAINING_STEPS},
    {"6-10-11-2", 20, TRAINING_STEPS},   {"64-32-10", 16, TRAINING_STEPS},   {"64-64-64-10", 16, TRAINING_STEPS},
    {"784-100-10", 16, 400, 0.1},        {"6-1000-1000-2", 16, 40, 0.05},
};

// The lower bound in core cycles of one on-line step of a shape on a Zen 3
// core with AVX2 and no fused operations in the network's arithmetic: the
// largest of its arithmetic on the floating-point pipes, the chain of
// dependent latencies that an on-line step cannot break, and its memory
// traffic beyond L2 (bench/BOUND.md gives the method and where each figure
// was measured). A step's measured cycles over this is how close the shape
// is to the machine's limit.
double step_bound(const Shape& shape) {
    const int L = shape.layer_count;
    const int* n = shape.sizes;
    double matrix = 0.0;  // products of the net inputs and of the updates
    double back = 0.0;    // products of the back sums, matrices 1 onwards
    double units = 0.0;   // every unit past the inputs
    for (int l = 0; l + 1 < L; ++l) {
        matrix += static_cast<double>(n[l]) * n[l + 1];
        back += l >= 1 ? static_cast<double>(n[l]) * n[l + 1] : 0.0;
        units += n[l + 1];
    }
    const double outputs = n[L - 1];
    const double hidden = units - outputs;
    // Per step: two multiplies and two adds for each weight, one more of each
    // for each back product, and a unit's own few; its exponential in the
    // fused kernel is 14 operations on the multiply pipes and 20 on the add
    // pipes (network/exponential_fused.h), its divide 4.46 cycles a 4-wide
    // vdivpd (1.115 a double). 2 multiply and 2 add pipes of 4 doubles each.
    constexpr double EXP_MULTIPLY = 14.0;
    constexpr double EXP_ADD = 20.0;
    constexpr double DIVIDE = 4.46 / 4.0;
    const double multiplies = 2.0 * matrix + back + 2.0 * outputs + 2.0 * hidden + units;
    const double adds = 2.0 * matrix + back + 2.0 * units + 2.0 * outputs + hidden;
    const double arithmetic =
        std::max({(multiplies + EXP_MULTIPLY * units) / 8.0, (adds + EXP_ADD * units) / 8.0, DIVIDE * units});
    // The chain: each layer's sum of n + 1 dependent adds (3 cycles each)
    // and its sigmoid (about 62 cycles); 15 for the output terms and the
    // joins of one step to the next; each hidden layer's back sum of its
    // next layer's terms, and 9 for its own term.
    constexpr double LATENCY = 3.0;
    constexpr double SIGMOID = 62.0;
    double chain = 6.0 + 9.0;
    for (int l = 0; l + 1 < L; ++l) {
        chain += LATENCY * (n[l] + 1) + SIGMOID;
        chain += l >= 1 ? LATENCY * n[l + 1] + 9.0 : 0.0;
    }
    // Weights that live beyond L2 (512 KiB) stream from L3 (up to 24 MiB) or
    // memory at the cycles a double measured on one core here: every weight
    // is read, changed and written once, and all but matrix 0 read once more
    // by the back sums.
    const double weights = matrix + units;
    const double bytes = 8.0 * weights;
    double read = 0.0;
    double change = 0.0;
    if (bytes > 24.0 * 1024 * 1024) {
        read = 0.87;
        change = 1.18;
    } else if (bytes > 512.0 * 1024) {
        read = 0.44;
        change = 0.46;
    }
    const double first = (static_cast<double>(n[0]) + 1.0) * n[1];
    const double memory = weights * change + (weights - first) * read;
    return std::max({arithmetic, chain, memory});
}

Shape race_shape(const Race& race) {
    Shape shape;
    std::string problem;
    if (!parse_shape(race.shape, shape, problem)) {
        std::fprintf(stderr, "bad shape %s: %s\n", race.shape, problem.c_str());
        std::abort();
    }
    return shape;
}

PatternSet race_patterns(const Race& race) {
    const Shape shape = race_shape(race);
    PatternSet patterns;
    patterns.input_count = input_count(shape);
    patterns.output_count = output_count(shape);
    if (std::string(race.shape) == "2-3-1") {
        patterns.values = {0, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1, 0};
        return patterns;
    }
    unsigned n = 0;
    const auto next_value = [&n] { return static_cast<double>((n++ * 7919U) % 1000U) / 1000.0 + 0.0005; };
    for (int p = 0; p < race.pattern_count; ++p) {
        for (int i = 0; i < patterns.input_count; ++i) {
            patterns.values.push_back(next_value() - 0.5);
        }
        for (int i = 0; i < patterns.output_count; ++i) {
            patterns.values.push_back(0.1 + 0.8 * next_value());
        }
    }
    return patterns;
}

Network race_network(const Race& race) {
    Network net = make_network(race_shape(race));
    seed_random(1U);
    init_weights(net);
    for (double& weight : net.weights) {
        weight *= race.scale;
    }
    return net;
}

void BM_general_training(benchmark::State& state, const Race& race) {
    const PatternSet patterns = race_patterns(race);
    const Network start = race_network(race);
    Network net = start;
    const TrainingSettings settings{LEARNING_RATE, race.steps};
    time_in_cycles(
        state, settings.steps, [&] { net.weights = start.weights; },
        [&] { run_training(net, patterns, settings); });
}

// The training choices beside the plain sigmoid step of each shape: tanh,
// relu and linear units on every layer, and momentum on sigmoid units.
// Each runs the same steps from the same weights as BM_general_training,
// and the fixed net's shape too (its plain step is the fixed lanes'), so
// that each choice's step is measured against its shape's sigmoid step.
struct Choice {
    const char* name;
    Activation activation;
    double momentum;
};
const Choice CHOICES[] = {
    {"tanh", Activation::tanh, 0.0},
    {"relu", Activation::relu, 0.0},
    {"linear", Activation::linear, 0.0},
    {"momentum", Activation::sigmoid, 0.9},
};
const Race FIXED_RACE = {"6-10-10-2", 20, TRAINING_STEPS};

// The race's net with the choice, from the same weights.
Network choice_network(const Race& race, const Choice& choice) {
    const Network plain = race_network(race);
    Choices choices;
    choices.hidden = choice.activation;
    choices.output = choice.activation;
    choices.momentum = choice.momentum;
    Network start = make_network(plain.shape, choices);
    start.weights = plain.weights;
    return start;
}

void BM_choice_training(benchmark::State& state, const Race& race, const Choice& choice) {
    const PatternSet patterns = race_patterns(race);
    const Network start = choice_network(race, choice);
    Network net = start;
    const TrainingSettings settings{LEARNING_RATE, race.steps};
    time_in_cycles(
        state, settings.steps,
        [&] {
            net.weights = start.weights;
            net.last_changes = start.last_changes;
        },
        [&] { run_training(net, patterns, settings); });
}

#ifdef FIGURENET_HAVE_FANN
// The same network in FANN: logistic units (FANN's sigmoid with steepness
// 0.5 is 1 / (1 + exp(-x)) and its slope y (1 - y)), a linear error
// function, rate 0.2, no momentum, one fann_train per step. With the
// choices: FANN's symmetric sigmoid takes steepness * x into 2 / (1 +
// exp(-2 (steepness x))) - 1, tanh at steepness 1, its slope steepness (1 -
// y y); its linear unit is steepness * x, slope steepness; its momentum is
// ours, c = (rate term) source + M c_prev. FANN halves the error of a
// symmetric output before its slope, which halves every term, as our rate
// halved does (each halving exact). FANN has no relu to race.

// Where the weight of FANN's connection lies in our storage order. FANN
// numbers the neurons layer by layer, each layer's bias neuron last.
std::size_t weight_index(const Shape& shape, const fann_connection& c) {
    unsigned first = 0;  // the destination layer's first neuron
    int l = 0;
    while (c.to_neuron >= first + static_cast<unsigned>(shape.sizes[l]) + 1) {
        first += static_cast<unsigned>(shape.sizes[l]) + 1;
        ++l;
    }
    const unsigned source_first = first - (static_cast<unsigned>(shape.sizes[l - 1]) + 1);
    return matrix_start(shape, l - 1) +
           static_cast<std::size_t>(c.from_neuron - source_first) * static_cast<std::size_t>(shape.sizes[l]) +
           (c.to_neuron - first);
}

std::vector<fann_connection> connections_of(struct fann* ann) {
    std::vector<fann_connection> connections(fann_get_total_connections(ann));
    fann_get_connection_array(ann, connections.data());
    return connections;
}

// FANN's activation function and steepness for ours.
void set_fann_activation(struct fann* ann, Activation activation, bool output) {
    fann_activationfunc_enum function = FANN_SIGMOID;
    fann_type steepness = 0.5;
    if (activation == Activation::tanh) {
        function = FANN_SIGMOID_SYMMETRIC;
        steepness = 1.0;
    } else if (activation == Activation::linear) {
        function = FANN_LINEAR;
        steepness = 1.0;
    }
    if (output) {
        fann_set_activation_function_output(ann, function);
        fann_set_activation_steepness_output(ann, steepness);
    } else {
        fann_set_activation_function_hidden(ann, function);
        fann_set_activation_steepness_hidden(ann, steepness);
    }
}

struct fann* make_fann(const Network& net) {
    unsigned layers[LAYER_LIMIT];
    for (int l = 0; l < net.shape.layer_count; ++l) {
        layers[l] = static_cast<unsigned>(net.shape.sizes[l]);
    }
    struct fann* ann = fann_create_standard_array(static_cast<unsigned>(net.shape.layer_count), layers);
    set_fann_activation(ann, net.choices.hidden, false);
    set_fann_activation(ann, net.choices.output, true);
    fann_set_train_error_function(ann, FANN_ERRORFUNC_LINEAR);
    fann_set_training_algorithm(ann, FANN_TRAIN_INCREMENTAL);
    fann_set_learning_rate(ann, static_cast<float>(LEARNING_RATE));
    fann_set_learning_momentum(ann, static_cast<float>(net.choices.momentum));
    // fann_get_connection_array lists the connections in the order of FANN's
    // own weights array, so each weight goes straight to its place:
    // fann_set_weight_array searches for every connection, which takes hours
    // for a million of them. Were the order other, the check of the weights
    // after a run (fann_disagreement) would fail.
    const std::vector<fann_connection> connections = connections_of(ann);
    for (std::size_t k = 0; k < connections.size(); ++k) {
        ann->weights[k] = net.weights[weight_index(net.shape, connections[k])];
    }
    return ann;
}

void train_fann(struct fann* ann, const PatternSet& patterns, long long steps) {
    const std::size_t width = static_cast<std::size_t>(patterns.input_count + patterns.output_count);
    const std::size_t count = pattern_count(patterns);
    for (long long step = 0; step < steps; ++step) {
        const double* pattern = patterns.values.data() + static_cast<std::size_t>(step) % count * width;
        fann_train(ann, const_cast<fann_type*>(pattern), const_cast<fann_type*>(pattern + patterns.input_count));
    }
}

// The largest difference between FANN's weights after one run and ours
// after one at FANN's rate, which it holds as a float: a few units in the
// last place, from the orders of its sums, show that the two did the same
// work.
double fann_disagreement(const Network& start, const PatternSet& patterns, long long steps) {
    struct fann* ann = make_fann(start);
    train_fann(ann, patterns, steps);
    // FANN holds its rate and momentum as floats: ours take the same values.
    Choices choices = start.choices;
    choices.momentum = static_cast<double>(fann_get_learning_momentum(ann));
    Network net = make_network(start.shape, choices);
    net.weights = start.weights;
    const double halved = start.choices.output == Activation::tanh ? 0.5 : 1.0;
    const TrainingSettings settings{static_cast<double>(fann_get_learning_rate(ann)) * halved, steps};
    run_training(net, patterns, settings);
    double largest = 0.0;
    for (const fann_connection& c : connections_of(ann)) {
        largest = std::fmax(largest, std::fabs(net.weights[weight_index(net.shape, c)] - c.weight));
    }
    fann_destroy(ann);
    return largest;
}

// FANN's run from `start`, once its weights are seen to agree with ours
// after a run: both then did the same work.
void time_fann(benchmark::State& state, const Network& start, const PatternSet& patterns,
               long long steps = TRAINING_STEPS) {
    const double disagreement = fann_disagreement(start, patterns, steps);
    if (!(disagreement <= 1e-12)) {
        char message[120];
        std::snprintf(message, sizeof message,
                      "FANN's weights do not agree with ours (by %.3g at most): not the same work", disagreement);
        state.SkipWithError(message);
        return;
    }
    struct fann* ann = make_fann(start);
    time_in_cycles(
        state, steps,
        [&] {
            fann_destroy(ann);
            ann = make_fann(start);
        },
        [&] { train_fann(ann, patterns, steps); });
    fann_destroy(ann);
    state.counters["max_weight_diff"] = disagreement;
}

void BM_fann_training(benchmark::State& state) { time_fann(state, starting_network(), builtin_patterns()); }
BENCHMARK(BM_fann_training)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);

void BM_fann_general(benchmark::State& state, const Race& race) {
    time_fann(state, race_network(race), race_patterns(race), race.steps);
}

void BM_fann_choice(benchmark::State& state, const Race& race, const Choice& choice) {
    time_fann(state, choice_network(race, choice), race_patterns(race), race.steps);
}
#endif

// Prints the table as usual and remembers each case's median and fastest
// repetition (or its only run, without repetitions), and its median cycles
// a step, for the ratios printed after it.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            const std::string name = run.run_name.function_name;
            const auto cycles = run.counters.find("cycles_per_step");
            if (run.run_type != Run::RT_Aggregate) {
                if (medians_.count(name) == 0) {
                    medians_[name] = run.GetAdjustedRealTime();
                    fastest_[name] = run.GetAdjustedRealTime();
                    if (cycles != run.counters.end()) {
                        cycles_[name] = cycles->second.value;
                    }
                }
                if (cycles != run.counters.end()) {
                    const auto least = fewest_cycles_.find(name);
                    if (least == fewest_cycles_.end() || cycles->second.value < least->second) {
                        fewest_cycles_[name] = cycles->second.value;
                    }
                }
            } else if (run.aggregate_name == "median") {
                medians_[name] = run.GetAdjustedRealTime();
                if (cycles != run.counters.end()) {
                    cycles_[name] = cycles->second.value;
                }
            } else if (run.aggregate_name == "min") {
                fastest_[name] = run.GetAdjustedRealTime();
                // The fewest cycles of the repetitions, where only the
                // aggregates are reported.
                if (cycles != run.counters.end()) {
                    const auto least = fewest_cycles_.find(name);
                    if (least == fewest_cycles_.end() || cycles->second.value < least->second) {
                        fewest_cycles_[name] = cycles->second.value;
                    }
                }
            }
        }
    }
    void print_ratio(const std::string& label, const std::string& numerator, const std::string& denominator) const {
        // A case that failed (FANN's weights not ours, say) has no figures
        // of some kinds: its ratio is left out.
        const auto a = medians_.find(numerator);
        const auto b = medians_.find(denominator);
        const auto fast_a = fastest_.find(numerator);
        const auto fast_b = fastest_.find(denominator);
        if (a != medians_.end() && b != medians_.end() && fast_a != fastest_.end() && fast_b != fastest_.end()) {
            std::printf("%-30s %6.2f %10.2f\n", label.c_str(), a->second / b->second,
                        fast_a->second / fast_b->second);
        }
    }
    // The cycles a step of ours (the fastest repetition's, the one least
    // disturbed, and the median's), their multiple of the step's bound where
    // one is given, and FANN's median and its ratio to ours.
    void print_cycles(const std::string& label, const std::string& ours, const std::string& theirs,
                      double bound = 0.0) const {
        const auto a = cycles_.find(ours);
        const auto b = cycles_.find(theirs);
        const auto fewest = fewest_cycles_.find(ours);
        if (a == cycles_.end() || fewest == fewest_cycles_.end()) {
            return;
        }
        const double least = fewest->second;
        std::printf("  %-16s %9.0f %9.0f", label.c_str(), least, a->second);
        if (bound > 0.0) {
            std::printf(" %9.0f %6.2f", bound, least / bound);
        } else {
            std::printf(" %9s %6s", "", "");
        }
        if (b != cycles_.end()) {
            std::printf(" %9.0f %6.2f", b->second, b->second / a->second);
        }
        std::printf("\n");
    }

private:
    std::map<std::string, double> medians_;
    std::map<std::string, double> fastest_;
    std::map<std::string, double> cycles_;
    std::map<std::string, double> fewest_cycles_;
};

// The accuracy beside the error: a labelled set, its targets one-hot,
// measured with its classes counted (one pattern a call of the kernel, to
// see each one's outputs) against its error alone (the kernel's batches).
// Shapes of the learners' first sets: the iris flowers' 150 patterns of 4
// inputs and 3 classes, and the digits' 1797 of 64 inputs and 10 classes.
struct LabelledCase {
    int inputs;
    int hidden;
    int classes;
    std::size_t count;
};

PatternSet labelled_set(const LabelledCase& c) {
    PatternSet set;
    set.input_count = c.inputs;
    set.output_count = c.classes;
    for (int k = 0; k < c.classes; ++k) {
        set.labels.push_back("class " + std::to_string(k));
    }
    for (std::size_t p = 0; p < c.count; ++p) {
        for (int k = 0; k < c.inputs; ++k) {
            set.values.push_back(static_cast<double>((p * 7 + static_cast<std::size_t>(k) * 13) % 17) / 16.0);
        }
        for (int k = 0; k < c.classes; ++k) {
            set.values.push_back(static_cast<std::size_t>(k) == p % static_cast<std::size_t>(c.classes) ? 1.0 : 0.0);
        }
    }
    return set;
}

Network labelled_net(const LabelledCase& c) {
    Shape shape;
    shape.layer_count = 3;
    shape.sizes[0] = c.inputs;
    shape.sizes[1] = c.hidden;
    shape.sizes[2] = c.classes;
    Network net = make_network(shape);
    seed_random(1);
    init_weights(net);
    return net;
}

void BM_measure_error(benchmark::State& state, const LabelledCase& c) {
    Network net = labelled_net(c);
    const PatternSet set = labelled_set(c);
    double error = 0.0;
    for (auto _ : state) {
        measure_error(net, set, nullptr, error);
        benchmark::DoNotOptimize(error);
    }
}
void BM_measure_classes(benchmark::State& state, const LabelledCase& c) {
    Network net = labelled_net(c);
    const PatternSet set = labelled_set(c);
    double error = 0.0;
    ClassCounts counts;
    for (auto _ : state) {
        measure_classes(net, set, nullptr, error, counts);
        benchmark::DoNotOptimize(error);
    }
}
const LabelledCase IRIS{4, 10, 3, 150};
const LabelledCase DIGITS{64, 30, 10, 1797};
BENCHMARK_CAPTURE(BM_measure_error, iris, IRIS)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);
BENCHMARK_CAPTURE(BM_measure_classes, iris, IRIS)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);
BENCHMARK_CAPTURE(BM_measure_error, digits, DIGITS)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);
BENCHMARK_CAPTURE(BM_measure_classes, digits, DIGITS)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", fastest);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // Ours and FANN's run of each shape one after the other, so that both
    // see the same state of a shared machine.
    for (const Race& race : RACES) {
        const std::string shape = race.shape;
        benchmark::RegisterBenchmark(("BM_general_training/" + shape).c_str(), BM_general_training, race)
            ->Unit(benchmark::kMicrosecond)
            ->ComputeStatistics("min", fastest);
#ifdef FIGURENET_HAVE_FANN
        benchmark::RegisterBenchmark(("BM_fann_general/" + shape).c_str(), BM_fann_general, race)
            ->Unit(benchmark::kMicrosecond)
            ->ComputeStatistics("min", fastest);
#endif
    }
    // Each shape's sigmoid step, then its choices', one after the other.
    std::vector<Race> choice_races(std::begin(RACES), std::end(RACES));
    choice_races.insert(choice_races.begin(), FIXED_RACE);
    for (const Race& race : choice_races) {
        const std::string shape = race.shape;
        if (shape == FIXED_RACE.shape) {
            benchmark::RegisterBenchmark(("BM_general_training/" + shape).c_str(), BM_general_training, race)
                ->Unit(benchmark::kMicrosecond)
                ->ComputeStatistics("min", fastest);
        }
        for (const Choice& choice : CHOICES) {
            benchmark::RegisterBenchmark(("BM_choice_training/" + shape + "/" + choice.name).c_str(),
                                         BM_choice_training, race, choice)
                ->Unit(benchmark::kMicrosecond)
                ->ComputeStatistics("min", fastest);
#ifdef FIGURENET_HAVE_FANN
            if (choice.activation != Activation::relu) {
                benchmark::RegisterBenchmark(("BM_fann_choice/" + shape + "/" + choice.name).c_str(), BM_fann_choice,
                                             race, choice)
                    ->Unit(benchmark::kMicrosecond)
                    ->ComputeStatistics("min", fastest);
            }
#endif
        }
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nratios (real time)              medians    fastest\n");
    reporter.print_ratio("run_training / exp floor", "BM_run_training", "BM_exp_floor");
    reporter.print_ratio("exponential / std::exp", "BM_exponential", "BM_exp_floor");
    reporter.print_ratio("exponential lanes / std::exp", "BM_exponential_lanes", "BM_exp_floor");
    reporter.print_ratio("FANN / run_training", "BM_fann_training", "BM_run_training");
    for (const Race& race : RACES) {
        const std::string shape = race.shape;
        reporter.print_ratio("FANN / general " + shape, "BM_fann_general/" + shape, "BM_general_training/" + shape);
    }
    std::printf("\ncycles a step      %9s %9s %9s %6s %9s %6s\n", "fewest", "median", "bound", "times", "FANN", "/ ours");
    reporter.print_cycles("6-10-10-2 fixed", "BM_run_training", "BM_fann_training");
    for (const Race& race : RACES) {
        const std::string shape = race.shape;
        reporter.print_cycles(shape, "BM_general_training/" + shape, "BM_fann_general/" + shape,
                              step_bound(race_shape(race)));
    }
    std::printf("\nchoice / sigmoid step (real time) medians    fastest\n");
    for (const Race& race : choice_races) {
        const std::string shape = race.shape;
        for (const Choice& choice : CHOICES) {
            reporter.print_ratio(shape + " " + choice.name, "BM_choice_training/" + shape + "/" + choice.name,
                                 "BM_general_training/" + shape);
        }
    }
    std::printf("\nFANN / ours, a choice (real time) medians    fastest\n");
    for (const Race& race : choice_races) {
        const std::string shape = race.shape;
        for (const Choice& choice : CHOICES) {
            reporter.print_ratio(shape + " " + choice.name, "BM_fann_choice/" + shape + "/" + choice.name,
                                 "BM_choice_training/" + shape + "/" + choice.name);
        }
    }
    print_bound();
    benchmark::Shutdown();
    return 0;
}
