#include "training/training.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

const double training_set[PATTERN_COUNT][PATTERN_WIDTH] = {
    {0.6, 0.6, 0.6, 0.6, 0.25, 0.28, 0.6, 0.6},
    {0.35, 0.1, 0.4, 0.5, 0.07, 0.08, 0.3, 0.1},
    {0.3, 0.1, 0.3, 0, 0.08, 0.07, 0.35, 0.1},
    {0.4, 0.4, 0.45, 0.45, 0.12, 0.14, 0.4, 0.2},
    {0.35, 0.2, 0.35, 0.15, 0.25, 0.09, 0.5, 0.5},
    {0.3, 0.1, 0.35, 0.1, 0.06, 0.07, 0.25, 0},
    {0.5, 0.5, 0.5, 0.5, 0.17, 0.19, 0.45, 0.45},
    {0.4, 0.25, 0.4, 0.2, 0.1, 0.09, 0.4, 0.3},
    {0.4, 0.6, 0.6, 0.6, 0.1, 0.11, 0.35, 0.1},
    {0.45, 0.45, 0.5, 0.5, 0.15, 0.17, 0.4, 0.4},
    {0.4, 0.3, 0.4, 0.25, 0.25, 0.1, 0.55, 0.55},
    {0.4, 0.2, 0.35, 0.1, 0.09, 0.08, 0.4, 0.25},
    {0.3, 0, 0.3, 0.1, 0.07, 0.06, 0.3, 0},
    {0.5, 0.5, 0.6, 0.6, 0.2, 0.22, 0.5, 0.5},
    {0.25, 0, 0.3, 0, 0.05, 0.06, 0.25, 0},
    {0.45, 0.3, 0.4, 0.2, 0.3, 0.11, 0.6, 0.6},
    {0.55, 0.55, 0.6, 0.6, 0.22, 0.24, 0.55, 0.55},
    {0.3, 0.1, 0.35, 0.1, 0.07, 0.08, 0.3, 0},
    {0.4, 0.4, 0.45, 0.45, 0.14, 0.16, 0.4, 0.3},
    {0.35, 0.3, 0.45, 0.4, 0.12, 0.14, 0.3, 0.25},
};

namespace {

// How often a long run asks whether to stop: after this many weight
// updates, or weights times patterns measured, a few milliseconds of work,
// so that a signal is obeyed at once while the question (a system call)
// costs nothing beside the training.
constexpr std::size_t UPDATES_BETWEEN_QUESTIONS = std::size_t{1} << 22;

// The work done since the last question whether to stop, counted across
// the passes of a run and the measurements along it.
struct StopQuestions {
    bool (*stop)() = nullptr;
    std::size_t work = 0;

    // Counts `more`; whether the next question is due.
    bool due(std::size_t more) {
        work += more;
        if (work < UPDATES_BETWEEN_QUESTIONS) {
            return false;
        }
        work = 0;
        return true;
    }
    // How many passes of `pass_work` each fit before the next question: 1 at
    // least.
    std::size_t passes_left(std::size_t pass_work) const {
        const std::size_t room = UPDATES_BETWEEN_QUESTIONS - work;
        return pass_work >= room ? 1 : room / pass_work;
    }
    bool stopped() const { return stop != nullptr && stop(); }
    // The work that fits before the next question is due: 0 where it is due.
    std::size_t room() const { return work < UPDATES_BETWEEN_QUESTIONS ? UPDATES_BETWEEN_QUESTIONS - work : 0; }
    // Counts work that `room` said fits.
    void count_within_room(std::size_t more) { work += more; }
    // The question asked now, the count started again: whether to stop.
    bool ask_now() {
        work = 0;
        return stopped();
    }
};

// The mean squared error over the patterns as mean_squared_error measures
// it, the net run on the patterns by add_squared_errors as many at a time
// as come before the question whether to stop is due; that question is
// asked between patterns, where a pattern by pattern count of the work
// would ask it. False, `error` untouched, where it said stop.
bool counted(Network& net, const PatternSet& patterns, StopQuestions& questions, double& error,
             ClassCounts& counts);

bool measured(Network& net, const PatternSet& patterns, StopQuestions& questions, double& error,
              double* share = nullptr) {
    if (share != nullptr && !patterns.labels.empty()) {
        // Labelled patterns: their accuracy in the same pass.
        ClassCounts counts;
        if (!counted(net, patterns, questions, error, counts)) {
            return false;
        }
        *share = accuracy(counts);
        return true;
    }
    const std::size_t weights = net.weights.size();
    const std::size_t width =
        static_cast<std::size_t>(patterns.input_count) + static_cast<std::size_t>(patterns.output_count);
    const std::size_t count = pattern_count(patterns);
    const double* pattern = patterns.values.data();
    double sum = 0.0;
    for (std::size_t left = count; left > 0;) {
        // The patterns before the one whose work makes the question due.
        const std::size_t room = questions.room();
        const std::size_t quiet = std::min(room == 0 ? 0 : (room - 1) / weights, left);
        sum = add_squared_errors(net, pattern, quiet, sum);
        questions.count_within_room(quiet * weights);
        pattern += quiet * width;
        left -= quiet;
        if (left > 0) {
            if (questions.ask_now()) {
                return false;
            }
            sum = add_squared_errors(net, pattern, 1, sum);
            pattern += width;
            --left;
        }
    }
    error = sum / static_cast<double>(count * static_cast<std::size_t>(patterns.output_count));
    return true;
}

// One more point met along the training, kept at the curve's stride: the
// training set's error by `measure(patterns, error, share)`, and the held-out
// set's, if any, by `measure(*curve.test, error, share)` after it, `share`
// the accuracy of labelled patterns. False, with no
// point added, where a measurement was stopped.
template <class Measure>
bool offer_point(LearningCurve& curve, const PatternSet& patterns, const Measure& measure) {
    if (curve.candidates++ % curve.stride != 0) {
        return true;
    }
    double error = 0.0;
    double test_error = 0.0;
    double share = 0.0;
    double test_share = 0.0;
    if (!measure(patterns, error, share) || (curve.test != nullptr && !measure(*curve.test, test_error, test_share))) {
        return false;
    }
    const bool labelled = !patterns.labels.empty();
    const bool test_labelled = curve.test != nullptr && !curve.test->labels.empty();
    if (curve.steps.size() == LearningCurve::POINT_LIMIT) {
        // Keep the points at even multiples of the stride: every second one.
        std::size_t kept = 0;
        for (std::size_t k = 0; k < curve.steps.size(); k += 2) {
            curve.steps[kept] = curve.steps[k];
            curve.errors[kept] = curve.errors[k];
            if (curve.test != nullptr) {
                curve.test_errors[kept] = curve.test_errors[k];
            }
            if (labelled) {
                curve.accuracies[kept] = curve.accuracies[k];
            }
            if (test_labelled) {
                curve.test_accuracies[kept] = curve.test_accuracies[k];
            }
            ++kept;
        }
        curve.steps.resize(kept);
        curve.errors.resize(kept);
        if (curve.test != nullptr) {
            curve.test_errors.resize(kept);
        }
        curve.accuracies.resize(labelled ? kept : 0);
        curve.test_accuracies.resize(test_labelled ? kept : 0);
        // The point at hand, the limit's multiple of the old stride, is a
        // multiple of the new one too.
        curve.stride *= 2;
    }
    curve.steps.push_back(curve.steps_done);
    curve.errors.push_back(error);
    if (curve.test != nullptr) {
        curve.test_errors.push_back(test_error);
    }
    if (labelled) {
        curve.accuracies.push_back(share);
    }
    if (test_labelled) {
        curve.test_accuracies.push_back(test_share);
    }
    return true;
}

// The order before the first pass over `count` patterns: file order.
void start_order(PassOrder& order, std::size_t count) {
    if (order.order.size() != count) {
        order.order.resize(count);
        for (std::size_t k = 0; k < count; ++k) {
            order.order[k] = k;
        }
    }
}

// The most values gathered for shuffled passes at once (16 KiB, within
// L1): enough passes of a small set that a call of the kernel, which sets
// the net up, costs nothing beside them.
constexpr std::size_t SHUFFLED_VALUES = std::size_t{1} << 11;

// The patterns of the next `passes` passes, each shuffled from the order of
// the one before, gathered in `order.rows` one pass after the other; of the
// last pass only its first `steps` (all of them where `steps` is 0).
const double* shuffled_passes(const PatternSet& patterns, std::size_t passes, std::size_t steps, PassOrder& order) {
    const std::size_t width =
        static_cast<std::size_t>(patterns.input_count) + static_cast<std::size_t>(patterns.output_count);
    const std::size_t count = pattern_count(patterns);
    start_order(order, count);
    const std::size_t rows = (passes - 1) * count + (steps == 0 ? count : steps);
    order.rows.resize(rows * width);
    auto to = order.rows.begin();
    for (std::size_t pass = 0; pass < passes; ++pass) {
        shuffle_order(order.order);
        const std::size_t taken = pass + 1 < passes || steps == 0 ? count : steps;
        for (std::size_t k = 0; k < taken; ++k) {
            const double* const row = patterns.values.data() + order.order[k] * width;
            to = std::copy(row, row + width, to);
        }
    }
    return order.rows.data();
}

// The run's steps from the first pattern by `train_rows` (rows, count, passes):
// a pass at a time where a curve is offered a point at the end of every
// pass and of the run, measured by `measure` (of a pattern set, the error
// and the questions: the training set's, then any held-out set's);
// otherwise every whole pass up to the next question in one call. False if
// `settings.stop` ended it.
template <class Train, class Measure>
bool train(const PatternSet& patterns, std::size_t weights, const TrainingSettings& settings, LearningCurve* curve,
           const Train& train_rows, const Measure& measure) {
    const double* const rows = patterns.values.data();
    const std::size_t count = pattern_count(patterns);
    const std::size_t pass_updates = count * weights;
    StopQuestions questions{settings.stop};
    const auto measure_asking = [&](const PatternSet& set, double& error, double& share) {
        return measure(set, questions, error, share);
    };
    auto left = static_cast<std::size_t>(settings.steps);
    while (left > 0) {
        if (curve == nullptr && count > 0 && left >= count) {
            // No point to offer after each pass: every whole pass up to the
            // next question in one call, which sets the net up once; shuffled
            // passes as many at once as their gathered values allow.
            std::size_t whole = std::min(left / count, questions.passes_left(pass_updates));
            if (settings.order == nullptr) {
                train_rows(rows, count, whole);
            } else {
                const std::size_t width = static_cast<std::size_t>(patterns.input_count) +
                                          static_cast<std::size_t>(patterns.output_count);
                whole = std::min(whole, std::max<std::size_t>(1, SHUFFLED_VALUES / (count * width)));
                train_rows(shuffled_passes(patterns, whole, 0, *settings.order), whole * count, 1);
            }
            left -= whole * count;
            if (questions.due(whole * pass_updates) && left > 0 && questions.stopped()) {
                return false;
            }
            continue;
        }
        const std::size_t steps = left < count ? left : count;
        train_rows(settings.order == nullptr ? rows : shuffled_passes(patterns, 1, steps, *settings.order), steps, 1);
        left -= steps;
        if (curve != nullptr) {
            curve->steps_done += static_cast<long long>(steps);
            if (!offer_point(*curve, patterns, measure_asking)) {
                return false;
            }
        }
        if (questions.due(steps * weights) && left > 0 && questions.stopped()) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::size_t draw(std::size_t m) {
    const auto r = static_cast<std::uint64_t>(next_random());
    if (m <= 32768) {
        // In 32 bits, whose division is the faster.
        return static_cast<std::uint32_t>(r) % static_cast<std::uint32_t>(m);
    }
    const auto r2 = static_cast<std::uint64_t>(next_random());
    return static_cast<std::size_t>((r * 32768 + r2) % m);
}

void shuffle_order(std::vector<std::size_t>& order) {
    for (std::size_t i = order.size(); i-- > 1;) {
        const std::size_t j = draw(i + 1);
        std::swap(order[i], order[j]);
    }
}

std::size_t next_first_pattern(const PassOrder& order, std::size_t count) {
    const std::uint32_t state = random_state();
    PassOrder next{order.order, {}};
    start_order(next, count);
    shuffle_order(next.order);
    seed_random(state);
    return next.order[0];
}

PatternSet builtin_patterns() {
    PatternSet patterns;
    patterns.values.assign(&training_set[0][0], &training_set[PATTERN_COUNT - 1][PATTERN_WIDTH - 1] + 1);
    return patterns;
}

PatternSet make_patterns(int input_count, int output_count, const double* values, std::size_t count) {
    PatternSet patterns;
    patterns.input_count = input_count;
    patterns.output_count = output_count;
    patterns.values.assign(values, values + count);
    return patterns;
}

std::size_t pattern_count(const PatternSet& patterns) {
    const std::size_t width =
        static_cast<std::size_t>(patterns.input_count) + static_cast<std::size_t>(patterns.output_count);
    return patterns.values.size() / width;
}

bool patterns_fit(const PatternSet& patterns, const Shape& shape) {
    return patterns.input_count == input_count(shape) && patterns.output_count == output_count(shape);
}

void hold_out(PatternSet& patterns, std::size_t count, std::uint32_t seed, PatternSet& held) {
    const std::size_t n = pattern_count(patterns);
    const std::size_t width =
        static_cast<std::size_t>(patterns.input_count) + static_cast<std::size_t>(patterns.output_count);
    std::vector<std::size_t> order(n);
    for (std::size_t k = 0; k < n; ++k) {
        order[k] = k;
    }
    const std::uint32_t state = random_state();
    seed_random(seed);
    shuffle_order(order);
    seed_random(state);
    std::vector<char> is_held(n, 0);
    for (std::size_t k = 0; k < count; ++k) {
        is_held[order[k]] = 1;
    }
    held = PatternSet{};
    held.input_count = patterns.input_count;
    held.output_count = patterns.output_count;
    held.labels = patterns.labels;
    std::vector<double> kept;
    for (std::size_t p = 0; p < n; ++p) {
        const auto row = patterns.values.begin() + static_cast<std::ptrdiff_t>(p * width);
        std::vector<double>& to = is_held[p] != 0 ? held.values : kept;
        to.insert(to.end(), row, row + static_cast<std::ptrdiff_t>(width));
    }
    patterns.values = std::move(kept);
}

Scaling scaling_of(const PatternSet& patterns) {
    const std::size_t width =
        static_cast<std::size_t>(patterns.input_count) + static_cast<std::size_t>(patterns.output_count);
    Scaling scaling;
    scaling.low.assign(patterns.values.begin(), patterns.values.begin() + static_cast<std::ptrdiff_t>(width));
    scaling.high = scaling.low;
    for (std::size_t k = width; k < patterns.values.size(); ++k) {
        const double x = patterns.values[k];
        scaling.low[k % width] = std::min(scaling.low[k % width], x);
        scaling.high[k % width] = std::max(scaling.high[k % width], x);
    }
    return scaling;
}

void scale_patterns(PatternSet& patterns, const Scaling& scaling) {
    const std::size_t width =
        static_cast<std::size_t>(patterns.input_count) + static_cast<std::size_t>(patterns.output_count);
    for (std::size_t k = 0; k < patterns.values.size(); ++k) {
        patterns.values[k] = scaled_value(scaling, k % width, patterns.values[k]);
    }
}

void start_curve(LearningCurve& curve, Network& net, const PatternSet& patterns, long long run_steps,
                 const PatternSet* test) {
    curve = LearningCurve{};
    curve.run_steps = run_steps;
    curve.test = test;
    offer_point(curve, patterns, [&](const PatternSet& set, double& error, double& share) {
        StopQuestions questions;
        return measured(net, set, questions, error, &share);
    });
}

bool run_training(Network& net, const PatternSet& patterns, const TrainingSettings& settings, LearningCurve* curve) {
    const std::size_t weights = net.weights.size();
    return train(
        patterns, weights, settings, curve,
        [&](const double* rows, std::size_t count, std::size_t passes) {
            train_patterns(net, rows, count, settings.rate, passes);
        },
        [&](const PatternSet& set, StopQuestions& questions, double& error, double& share) {
            return measured(net, set, questions, error, &share);
        });
}

bool measure_error(Network& net, const PatternSet& patterns, bool (*stop)(), double& error) {
    StopQuestions questions{stop};
    return measured(net, patterns, questions, error);
}

double mean_squared_error(Network& net, const PatternSet& patterns) {
    double error = 0.0;
    measure_error(net, patterns, nullptr, error);
    return error;
}

int predicted_class(const double* outputs, int count) {
    int best = 0;
    for (int k = 1; k < count; ++k) {
        if (outputs[k] > outputs[best] || (std::isnan(outputs[best]) && !std::isnan(outputs[k]))) {
            best = k;
        }
    }
    return best;
}

double accuracy(const ClassCounts& counts) {
    return counts.total == 0 ? 0.0 : static_cast<double>(counts.right) / static_cast<double>(counts.total);
}

namespace {

// measure_classes, asking `questions` between patterns.
bool counted(Network& net, const PatternSet& patterns, StopQuestions& questions, double& error,
             ClassCounts& counts) {
    const std::size_t weights = net.weights.size();
    const int outputs = patterns.output_count;
    const std::size_t width = static_cast<std::size_t>(patterns.input_count) + static_cast<std::size_t>(outputs);
    const std::size_t count = pattern_count(patterns);
    ClassCounts found;
    found.classes = outputs;
    found.matrix.assign(static_cast<std::size_t>(outputs) * static_cast<std::size_t>(outputs), 0);
    const double* pattern = patterns.values.data();
    double sum = 0.0;
    // One pattern at a time, so that the outputs of each can be looked at:
    // the forward pass, then the squared errors summed as the kernels sum
    // them, output 0 first, onto the sum of the patterns before.
    for (std::size_t p = 0; p < count; ++p, pattern += width) {
        if (questions.due(weights) && questions.stopped()) {
            return false;
        }
        forward_pass(net, pattern);
        const double* const answer = output_units(net);
        const double* const targets = pattern + patterns.input_count;
        for (int k = 0; k < outputs; ++k) {
            // must stay in this order, each step rounded: the kernels' sum
            const double error = targets[k] - answer[k];
            sum = sum + error * error;
        }
        const int truth = predicted_class(targets, outputs);
        const int guess = predicted_class(answer, outputs);
        ++found.matrix[static_cast<std::size_t>(truth) * static_cast<std::size_t>(outputs) +
                       static_cast<std::size_t>(guess)];
        found.right += truth == guess ? 1 : 0;
    }
    found.total = static_cast<long long>(count);
    error = sum / static_cast<double>(count * static_cast<std::size_t>(outputs));
    counts = std::move(found);
    return true;
}

}  // namespace

bool measure_classes(Network& net, const PatternSet& patterns, bool (*stop)(), double& error, ClassCounts& counts) {
    StopQuestions questions{stop};
    return counted(net, patterns, questions, error, counts);
}
