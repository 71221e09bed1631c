#include "training/training.h"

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

std::vector<double> own_patterns;  // empty while the built-in table is in use

// One more point met along the training; kept at the curve's stride.
void offer_point(LearningCurve& curve) {
    if (curve.candidates++ % curve.stride != 0) {
        return;
    }
    if (curve.steps.size() == LearningCurve::POINT_LIMIT) {
        // Keep the points at even multiples of the stride: every second one.
        std::size_t kept = 0;
        for (std::size_t k = 0; k < curve.steps.size(); k += 2) {
            curve.steps[kept] = curve.steps[k];
            curve.errors[kept] = curve.errors[k];
            ++kept;
        }
        curve.steps.resize(kept);
        curve.errors.resize(kept);
        // The point at hand, the limit's multiple of the old stride, is a
        // multiple of the new one too.
        curve.stride *= 2;
    }
    curve.steps.push_back(curve.steps_done);
    curve.errors.push_back(mean_squared_error());
}

// The run's steps from the first pattern, a pass at a time; a curve
// is offered a point at the end of every pass and of the run.
void train(const TrainingSettings& settings, LearningCurve* curve) {
    const double* const rows = patterns_in_use();
    const std::size_t count = pattern_count();
    auto left = static_cast<std::size_t>(settings.steps);
    while (left > 0) {
        const std::size_t steps = left < count ? left : count;
        train_patterns(rows, steps, settings.rate);
        left -= steps;
        if (curve != nullptr) {
            curve->steps_done += static_cast<long long>(steps);
            offer_point(*curve);
        }
    }
}

}  // namespace

const double* patterns_in_use() { return own_patterns.empty() ? training_set[0] : own_patterns.data(); }

std::size_t pattern_count() {
    return own_patterns.empty() ? PATTERN_COUNT : own_patterns.size() / PATTERN_WIDTH;
}

void use_patterns(std::vector<double> rows) { own_patterns = std::move(rows); }

void start_curve(LearningCurve& curve, long long run_steps) {
    curve = LearningCurve{};
    curve.run_steps = run_steps;
    offer_point(curve);
}

void run_training() { train(TrainingSettings{}, nullptr); }

void run_training(LearningCurve& curve) { train(TrainingSettings{}, &curve); }

void run_training(const TrainingSettings& settings) { train(settings, nullptr); }

void run_training(const TrainingSettings& settings, LearningCurve& curve) { train(settings, &curve); }

double mean_squared_error() {
    // The network's arrays as they were, so that the measure leaves no trace.
    const PassSnapshot saved = take_pass();
    const double* const rows = patterns_in_use();
    const std::size_t count = pattern_count();
    double sum = 0.0;
    for (const double* pattern = rows; pattern != rows + count * PATTERN_WIDTH; pattern += PATTERN_WIDTH) {
        std::memcpy(inputs, pattern, sizeof inputs);
        forward_pass();
        for (int i = 0; i < OUTPUT_COUNT; ++i) {
            // NOLINTNEXTLINE(clang-analyzer-core.UndefinedBinaryOperatorResult): every pattern is read in full
            const double error = pattern[INPUT_COUNT + i] - outputs[i];
            sum = sum + error * error;
        }
    }

    put_pass(saved);
    return sum / static_cast<double>(count * OUTPUT_COUNT);
}
