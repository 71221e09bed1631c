#include "network/network.h"

#include <cstring>

#include "network/exponential.h"

double inputs[INPUT_COUNT];
double targets[OUTPUT_COUNT];
double hidden1[HIDDEN_COUNT];
double hidden2[HIDDEN_COUNT];
double outputs[OUTPUT_COUNT];
double weights1[INPUT_COUNT + 1][HIDDEN_COUNT];
double weights2[HIDDEN_COUNT + 1][HIDDEN_COUNT];
double weights3[HIDDEN_COUNT + 1][OUTPUT_COUNT];
double delta_out[OUTPUT_COUNT];
double delta_hidden2[HIDDEN_COUNT];
double delta_hidden1[HIDDEN_COUNT];

namespace {

std::uint32_t random_state = 1;

template <int Rows, int Cols>
void fill_random(double (&matrix)[Rows][Cols]) {
    for (auto& row : matrix) {
        for (double& weight : row) {
            weight = static_cast<double>(next_random()) / RANDOM_MAX - 0.5;
        }
    }
}

}  // namespace

WeightSnapshot take_weights() {
    WeightSnapshot snapshot{};
    std::memcpy(snapshot.w1, weights1, sizeof weights1);
    std::memcpy(snapshot.w2, weights2, sizeof weights2);
    std::memcpy(snapshot.w3, weights3, sizeof weights3);
    return snapshot;
}

void put_weights(const WeightSnapshot& snapshot) {
    std::memcpy(weights1, snapshot.w1, sizeof weights1);
    std::memcpy(weights2, snapshot.w2, sizeof weights2);
    std::memcpy(weights3, snapshot.w3, sizeof weights3);
}

void seed_random(std::uint32_t seed) { random_state = seed; }

int next_random() {
    random_state = random_state * 214013U + 2531011U;
    return static_cast<int>((random_state >> 16) & static_cast<std::uint32_t>(RANDOM_MAX));
}

void init_weights() {
    fill_random(weights1);
    fill_random(weights2);
    fill_random(weights3);
}

double sigmoid(double x) {
    const double e = exponential(-x);
    const double s = e + 1.0;
    return 1.0 / s;
}

double sigmoid_derivative(double y) { return y * (1.0 - y); }
