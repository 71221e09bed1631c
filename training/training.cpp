#include "training/training.h"

#include <cstring>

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

void run_training() {
    static_assert(TRAINING_STEPS % PATTERN_COUNT == 0, "every run ends after the last row");
    // Step s takes row s mod PATTERN_COUNT: whole passes over the table.
    for (int pass = 0; pass < TRAINING_STEPS / PATTERN_COUNT; ++pass) {
        train_patterns(training_set[0], PATTERN_COUNT);
    }
}

double mean_squared_error() {
    // The network's arrays as they were, so that the measure leaves no trace.
    double saved_inputs[INPUT_COUNT];
    double saved_targets[OUTPUT_COUNT];
    double saved_hidden1[HIDDEN_COUNT];
    double saved_hidden2[HIDDEN_COUNT];
    double saved_outputs[OUTPUT_COUNT];
    std::memcpy(saved_inputs, inputs, sizeof inputs);
    std::memcpy(saved_targets, targets, sizeof targets);
    std::memcpy(saved_hidden1, hidden1, sizeof hidden1);
    std::memcpy(saved_hidden2, hidden2, sizeof hidden2);
    std::memcpy(saved_outputs, outputs, sizeof outputs);

    double sum = 0.0;
    for (const auto& pattern : training_set) {
        std::memcpy(inputs, pattern, sizeof inputs);
        forward_pass();
        for (int i = 0; i < OUTPUT_COUNT; ++i) {
            const double error = pattern[INPUT_COUNT + i] - outputs[i];
            sum = sum + error * error;
        }
    }

    std::memcpy(inputs, saved_inputs, sizeof inputs);
    std::memcpy(targets, saved_targets, sizeof targets);
    std::memcpy(hidden1, saved_hidden1, sizeof hidden1);
    std::memcpy(hidden2, saved_hidden2, sizeof hidden2);
    std::memcpy(outputs, saved_outputs, sizeof outputs);
    return sum / (PATTERN_COUNT * OUTPUT_COUNT);
}
