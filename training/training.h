// The built-in training set and the training run over it.
#pragma once

#include "network/network.h"

constexpr int PATTERN_COUNT = 20;
constexpr int PATTERN_WIDTH = INPUT_COUNT + OUTPUT_COUNT;
constexpr int TRAINING_STEPS = 10000;

// Each row: six inputs, then the two desired outputs.
extern const double training_set[PATTERN_COUNT][PATTERN_WIDTH];

// TRAINING_STEPS on-line steps, taking the rows strictly in table order from
// row 0; each step loads a row into inputs and targets, then calls
// forward_pass and backpropagate.
void run_training();
