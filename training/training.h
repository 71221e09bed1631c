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

// The mean of (target - output)^2 over the OUTPUT_COUNT outputs of every
// row, summed in table order, output 0 before output 1, then divided by
// PATTERN_COUNT * OUTPUT_COUNT. Leaves every array of the network as it was.
double mean_squared_error();
