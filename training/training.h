// The training set and the training run over it: the built-in table, or
// patterns of the person's own put in its place.
#pragma once

#include <cstddef>
#include <vector>

#include "network/network.h"

constexpr int PATTERN_COUNT = 20;
constexpr int PATTERN_WIDTH = INPUT_COUNT + OUTPUT_COUNT;
constexpr int TRAINING_STEPS = 10000;
// A patterns file may hold this many patterns: 64 MB of values.
constexpr std::size_t PATTERN_LIMIT = 1000000;

// Each row: six inputs, then the two desired outputs.
extern const double training_set[PATTERN_COUNT][PATTERN_WIDTH];

// The patterns that training runs take, PATTERN_WIDTH values each, row
// after row: the built-in table until use_patterns() names others.
const double* patterns_in_use();
std::size_t pattern_count();

// Trains on these patterns (1 to PATTERN_LIMIT of them, PATTERN_WIDTH values
// each) from now on, in their order.
void use_patterns(std::vector<double> rows);

// The mean squared error over the patterns in use, measured along the
// training runs: before any training (step 0), after every step that ends a
// pass over the patterns and after the last step of every run. Steps count
// across all runs, from 1. Past POINT_LIMIT points, every second point is
// dropped and from then on only every second one taken, so that a curve of
// any length fits in a few tens of megabytes.
struct LearningCurve {
    static constexpr std::size_t POINT_LIMIT = 1000000;
    long long run_steps = TRAINING_STEPS;  // the steps of each run, where the picture marks their ends
    std::vector<long long> steps;
    std::vector<double> errors;
    long long steps_done = 0;
    long long candidates = 0;  // points met so far, kept or not
    long long stride = 1;      // every stride-th point is kept
};

// How each training run goes: its learning rate and its number of steps.
struct TrainingSettings {
    double rate = LEARNING_RATE;
    long long steps = TRAINING_STEPS;
};

// Starts the curve at step 0 with the weights as they are now, for runs of
// `run_steps` steps.
void start_curve(LearningCurve& curve, long long run_steps = TRAINING_STEPS);

// TRAINING_STEPS on-line steps, taking the patterns in use strictly in
// order from the first one and starting over after the last; each step
// loads a pattern into inputs and targets, then calls forward_pass and
// backpropagate. With a curve, its points are measured along the way.
void run_training();
void run_training(LearningCurve& curve);
// The same with other settings: `settings.steps` steps at `settings.rate`.
void run_training(const TrainingSettings& settings);
void run_training(const TrainingSettings& settings, LearningCurve& curve);

// The mean of (target - output)^2 over the OUTPUT_COUNT outputs of every
// pattern in use, summed in their order, output 0 before output 1, then
// divided by the number of outputs summed. Leaves every array of the
// network as it was.
double mean_squared_error();
