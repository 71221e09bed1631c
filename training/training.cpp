#include "training/training.h"

#include <algorithm>
#include <cstring>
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

// One more point met along the training, kept at the curve's stride: the
// training set's error by `measure(patterns)`, and the held-out set's, if
// any, by `measure(*curve.test)` after it.
template <class Measure>
void offer_point(LearningCurve& curve, const PatternSet& patterns, const Measure& measure) {
    if (curve.candidates++ % curve.stride != 0) {
        return;
    }
    if (curve.steps.size() == LearningCurve::POINT_LIMIT) {
        // Keep the points at even multiples of the stride: every second one.
        std::size_t kept = 0;
        for (std::size_t k = 0; k < curve.steps.size(); k += 2) {
            curve.steps[kept] = curve.steps[k];
            curve.errors[kept] = curve.errors[k];
            if (curve.test != nullptr) {
                curve.test_errors[kept] = curve.test_errors[k];
            }
            ++kept;
        }
        curve.steps.resize(kept);
        curve.errors.resize(kept);
        if (curve.test != nullptr) {
            curve.test_errors.resize(kept);
        }
        // The point at hand, the limit's multiple of the old stride, is a
        // multiple of the new one too.
        curve.stride *= 2;
    }
    curve.steps.push_back(curve.steps_done);
    curve.errors.push_back(measure(patterns));
    if (curve.test != nullptr) {
        curve.test_errors.push_back(measure(*curve.test));
    }
}

// The mean squared error of the fixed net in weights1, weights2 and
// weights3, as mean_squared_error measures a 6-10-10-2 network.
double fixed_mean_squared_error(const PatternSet& patterns) {
    const double* const rows = patterns.values.data();
    const std::size_t count = pattern_count(patterns);
    double sum = 0.0;
    for (const double* pattern = rows; pattern != rows + count * PATTERN_WIDTH; pattern += PATTERN_WIDTH) {
        std::memcpy(inputs, pattern, sizeof inputs);
        forward_pass();
        for (int i = 0; i < OUTPUT_COUNT; ++i) {
            const double error = pattern[INPUT_COUNT + i] - outputs[i];
            sum = sum + error * error;
        }
    }
    return sum / static_cast<double>(count * OUTPUT_COUNT);
}

// How often a long run asks whether to stop: after this many weight
// updates, a few milliseconds of work, so that a signal is obeyed at once
// while the question (a system call) costs nothing beside the training.
constexpr std::size_t UPDATES_BETWEEN_QUESTIONS = std::size_t{1} << 22;

// The run's steps from the first pattern by `train` (rows, count, passes):
// a pass at a time where a curve is offered a point at the end of every
// pass and of the run, measured by `measure` (of a pattern set: the
// training set's, then any held-out set's); otherwise every whole pass up
// to the next question in one call. False if `settings.stop` ended it.
template <class Train, class Measure>
bool train(const PatternSet& patterns, std::size_t weights, const TrainingSettings& settings, LearningCurve* curve,
           const Train& train_rows, const Measure& measure) {
    const double* const rows = patterns.values.data();
    const std::size_t count = pattern_count(patterns);
    const std::size_t pass_updates = count * weights;
    const std::size_t passes_between_questions =
        pass_updates >= UPDATES_BETWEEN_QUESTIONS ? 1 : UPDATES_BETWEEN_QUESTIONS / pass_updates;
    std::size_t passes = 0;
    auto left = static_cast<std::size_t>(settings.steps);
    while (left > 0) {
        if (curve == nullptr && count > 0 && left >= count) {
            // No point to offer after each pass: every whole pass up to the
            // next question in one call, which sets the net up once.
            const std::size_t whole = std::min(left / count, passes_between_questions - passes);
            train_rows(rows, count, whole);
            left -= whole * count;
            passes += whole;
            if (passes == passes_between_questions) {
                passes = 0;
                if (left > 0 && settings.stop != nullptr && settings.stop()) {
                    return false;
                }
            }
            continue;
        }
        const std::size_t steps = left < count ? left : count;
        train_rows(rows, steps, 1);
        left -= steps;
        if (curve != nullptr) {
            curve->steps_done += static_cast<long long>(steps);
            offer_point(*curve, patterns, measure);
        }
        if (++passes == passes_between_questions) {
            passes = 0;
            if (left > 0 && settings.stop != nullptr && settings.stop()) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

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
    return patterns.values.size() / static_cast<std::size_t>(patterns.input_count + patterns.output_count);
}

bool patterns_fit(const PatternSet& patterns, const Shape& shape) {
    return patterns.input_count == input_count(shape) && patterns.output_count == output_count(shape);
}

void start_curve(LearningCurve& curve, Network& net, const PatternSet& patterns, long long run_steps,
                 const PatternSet* test) {
    curve = LearningCurve{};
    curve.run_steps = run_steps;
    curve.test = test;
    offer_point(curve, patterns, [&](const PatternSet& set) { return mean_squared_error(net, set); });
}

bool run_training(Network& net, const PatternSet& patterns, const TrainingSettings& settings, LearningCurve* curve) {
    const std::size_t weights = net.weights.size();
    if (is_default_shape(net.shape)) {
        // The fixed net's fast path, its weights moved in for the whole run.
        put_into_fixed(net);
        const bool whole = train(
            patterns, weights, settings, curve,
            [&](const double* rows, std::size_t count, std::size_t passes) {
                for (std::size_t pass = 0; pass < passes; ++pass) {
                    train_patterns(rows, count, settings.rate);
                }
            },
            [](const PatternSet& set) { return fixed_mean_squared_error(set); });
        take_from_fixed(net);
        return whole;
    }
    return train(
        patterns, weights, settings, curve,
        [&](const double* rows, std::size_t count, std::size_t passes) {
            train_patterns(net, rows, count, settings.rate, passes);
        },
        [&](const PatternSet& set) { return mean_squared_error(net, set); });
}

double mean_squared_error(Network& net, const PatternSet& patterns) {
    const int in = patterns.input_count;
    const int out = patterns.output_count;
    const double* const rows = patterns.values.data();
    const std::size_t count = pattern_count(patterns);
    const std::size_t width = static_cast<std::size_t>(in) + static_cast<std::size_t>(out);
    double sum = 0.0;
    for (const double* pattern = rows; pattern != rows + count * width; pattern += width) {
        forward_pass(net, pattern);
        const double* const outputs_now = output_units(net);
        for (int i = 0; i < out; ++i) {
            const double error = pattern[in + i] - outputs_now[i];
            sum = sum + error * error;
        }
    }
    return sum / static_cast<double>(count * static_cast<std::size_t>(out));
}
