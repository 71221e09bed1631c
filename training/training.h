// The training set and the training run over it: the built-in table, or
// patterns of the person's own, each a value passed in with the network.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "network/net.h"

constexpr int PATTERN_COUNT = 20;
constexpr int PATTERN_WIDTH = INPUT_COUNT + OUTPUT_COUNT;
constexpr int TRAINING_STEPS = 10000;
// A patterns file may hold this many patterns, and at most 512 MB of
// values in all (2^26), so that no file of wide patterns can take the
// machine's memory.
constexpr std::size_t PATTERN_LIMIT = 1000000;
constexpr std::size_t PATTERN_VALUE_LIMIT = std::size_t{1} << 26;

// The most patterns of `width` values each that a file may hold.
constexpr std::size_t pattern_limit(std::size_t width) {
    return PATTERN_VALUE_LIMIT / width < PATTERN_LIMIT ? PATTERN_VALUE_LIMIT / width : PATTERN_LIMIT;
}

// Each row: six inputs, then the two desired outputs.
extern const double training_set[PATTERN_COUNT][PATTERN_WIDTH];

// Patterns of one width: on each row input_count inputs, then
// output_count targets, row after row in the order trained on.
struct PatternSet {
    int input_count = INPUT_COUNT;
    int output_count = OUTPUT_COUNT;
    std::vector<double> values;
    // Of patterns of classes: the class of each output, in order; the
    // targets are then 1 for the pattern's class and 0 for the others.
    std::vector<std::string> labels;
};

// The built-in table, for a 6-10-10-2 net.
PatternSet builtin_patterns();

// Patterns of `input_count` inputs and `output_count` targets from `count`
// values, row after row.
PatternSet make_patterns(int input_count, int output_count, const double* values, std::size_t count);

std::size_t pattern_count(const PatternSet& patterns);
// Whether each row holds the inputs and the targets of a net of this shape.
bool patterns_fit(const PatternSet& patterns, const Shape& shape);

// Moves `count` of the patterns (fewer than all) into `held`: the first
// `count` places of a Fisher-Yates shuffle (shuffle_order) of the places 0
// to n - 1 by the generator seeded with `seed`, which is left as it was;
// both sets keep the patterns in file order.
void hold_out(PatternSet& patterns, std::size_t count, std::uint32_t seed, PatternSet& held);

// The scaling of the patterns' columns, inputs then targets: each one's
// least and greatest value over the patterns (1 or more).
Scaling scaling_of(const PatternSet& patterns);

// Every value of the patterns on the scale of its column (scaling.h).
void scale_patterns(PatternSet& patterns, const Scaling& scaling);

// The mean squared error over the patterns in use, measured along the
// training runs: before any training (step 0), after every step that ends a
// pass over the patterns and after the last step of every run. Steps count
// across all runs, from 1. With a held-out set (`test`), its error is
// measured at every point too, by the same function right after the
// training set's. Past POINT_LIMIT points, every second point is dropped
// and from then on only every second one taken, so that a curve of any
// length fits in a few tens of megabytes.
struct LearningCurve {
    static constexpr std::size_t POINT_LIMIT = 1000000;
    long long run_steps = TRAINING_STEPS;  // the steps of each run, where the picture marks their ends
    std::vector<long long> steps;
    std::vector<double> errors;
    const PatternSet* test = nullptr;  // the held-out set, never trained on, or none
    std::vector<double> test_errors;   // its error at each point; empty without one
    // Of labelled patterns, the accuracy (ClassCounts) at each point, measured
    // in the pass that measures the error; empty for others.
    std::vector<double> accuracies;
    std::vector<double> test_accuracies;
    long long steps_done = 0;
    long long candidates = 0;  // points met so far, kept or not
    long long stride = 1;      // every stride-th point is kept
};

// The order of a shuffled training's patterns, kept from pass to pass: the
// indices in the order of the last pass (file order before the first), and
// the patterns' values gathered in that order for the pass at hand.
struct PassOrder {
    std::vector<std::size_t> order;
    std::vector<double> rows;
};

// A draw from 0 to m - 1 (m from 1 to 2^30) by the generator that drew the
// starting weights, continuing its sequence: the next value r, and r % m
// where m <= 32768; else ((r * 32768) + r2) % m, r2 the value after r.
std::size_t draw(std::size_t m);

// Shuffles `order` in place, by Fisher-Yates from the last place down:
// for i from n - 1 down to 1, j = draw(i + 1), then order[i] and order[j]
// change places.
void shuffle_order(std::vector<std::size_t>& order);

// The pattern (from 0) that the next shuffled pass over `count` patterns
// takes first, from `order`; the generator is left as it was.
std::size_t next_first_pattern(const PassOrder& order, std::size_t count);

// How each training run goes: its learning rate and its number of steps;
// and, for a long run, what may end it early: `stop`, if given, is asked
// after a pass, or between the patterns the curve measures, now and then:
// about every four million weight updates or weights times patterns
// measured (a few milliseconds), and true ends the run there.
// With `order`, each pass over the patterns (a run starts one) takes them
// in a newly shuffled order, from the one `order` holds.
struct TrainingSettings {
    double rate = LEARNING_RATE;
    long long steps = TRAINING_STEPS;
    bool (*stop)() = nullptr;
    PassOrder* order = nullptr;
};

// Starts the curve at step 0 with the network as it is now, for runs of
// `run_steps` steps; with `test` (of the net's input and output counts,
// kept by pointer for the curve's life), the held-out set's error is
// measured at every point as well.
void start_curve(LearningCurve& curve, Network& net, const PatternSet& patterns,
                 long long run_steps = TRAINING_STEPS, const PatternSet* test = nullptr);

// `settings.steps` on-line steps at `settings.rate`, taking the patterns
// (1 or more, fitting the net's shape) strictly in order from the first
// one and starting over after the last (or, with `settings.order`, in the
// order of each pass's shuffle); each step is the forward pass on a
// pattern's inputs, then backpropagate towards its targets. With a curve,
// its points are measured along the way. False when `settings.stop` ended
// the run early.
bool run_training(Network& net, const PatternSet& patterns, const TrainingSettings& settings = {},
                  LearningCurve* curve = nullptr);

// The mean of (target - output)^2 over the outputs of every pattern, summed
// in their order, output 0 first, then divided by the number of outputs
// summed. Changes no weight; the activations are the last pattern's.
double mean_squared_error(Network& net, const PatternSet& patterns);

// mean_squared_error, asking `stop` (if given) between patterns as often as
// a run asks it, so that a set of any size gives way to a signal: false,
// `error` untouched, where it said stop.
bool measure_error(Network& net, const PatternSet& patterns, bool (*stop)(), double& error);

// The index of the greatest of `count` outputs (1 or more), the first on
// ties; one that is not a number is the greatest only where all are not.
int predicted_class(const double* outputs, int count);

// How a net sorts patterns of classes (one-hot targets): for each true
// class, a row, and each predicted class, a column, the patterns so sorted.
struct ClassCounts {
    int classes = 0;
    std::vector<long long> matrix;  // classes * classes, row after row
    long long right = 0;            // on the diagonal
    long long total = 0;
};

// The share of patterns sorted into their own class.
double accuracy(const ClassCounts& counts);

// measure_error, and in the same pass over the patterns their classes
// counted: each pattern's true class is its greatest target, its predicted
// class its greatest output (predicted_class). The error is the same to
// the bit. False, both untouched, where `stop` said stop.
bool measure_classes(Network& net, const PatternSet& patterns, bool (*stop)(), double& error, ClassCounts& counts);
