// The training runs that the console and the page share: the stop check
// they are handed ends a run, a run's start is the last run's end measured
// once, and the trace's writer sees the net as the first run found it.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "network/net.h"
#include "network/shape.h"
#include "training/training.h"
#include "training/training_runs.h"

namespace {

const double XOR[] = {0, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1, 0};

Network xor_net() {
    Shape shape;
    std::string problem;
    EXPECT_TRUE(parse_shape("2-3-1", shape, problem)) << problem;
    Network net = make_network(shape);
    seed_random(1);
    init_weights(net);
    return net;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

int asked = 0;
bool stop_at_once() {
    ++asked;
    return true;
}

TEST(TrainingRuns, TheStopCheckHandedInEndsALongRun) {
    const PatternSet patterns = make_patterns(2, 1, XOR, 12);
    for (const bool stopping : {false, true}) {
        Network net = xor_net();
        const Network before = net;
        TrainingRuns runs{net, patterns, TrainingSettings{}};
        // Long enough that the run asks: some thirteen million weight updates.
        runs.settings.steps = 1000000;
        runs.settings.stop = stopping ? stop_at_once : nullptr;
        asked = 0;
        EXPECT_EQ(train_one_run(runs), !stopping);
        EXPECT_EQ(runs.done, stopping ? 0 : 1);
        EXPECT_EQ(asked, stopping ? 1 : 0);
        // Stopped, the run keeps what it did up to there.
        EXPECT_NE(net.weights, before.weights);
    }
}

TEST(TrainingRuns, EachRunStartsFromTheErrorTheLastOneEndedWithAndTheTraceSeesTheFirstStart) {
    const PatternSet patterns = make_patterns(2, 1, XOR, 12);
    Network net = xor_net();
    Network reference = net;
    static Network traced = make_network(Shape{});
    static int traces = 0;
    traces = 0;
    std::string trace;
    TrainingRuns runs{net, patterns, TrainingSettings{}};
    runs.report = true;
    runs.settings.steps = 40;
    runs.trace = &trace;
    runs.trace_step = [](Network& copy, const PatternSet&, std::size_t, double rate) {
        ++traces;
        traced = copy;
        return "step at " + std::to_string(rate);
    };
    for (int run = 1; run <= 3; ++run) {
        const double before = mean_squared_error(reference, patterns);
        ASSERT_TRUE(train_one_run(runs));
        ASSERT_TRUE(run_training(reference, patterns, runs.settings));
        EXPECT_EQ(runs.done, run);
        EXPECT_TRUE(same_bits(runs.start.error, before)) << run;
        EXPECT_TRUE(same_bits(runs.end.error, mean_squared_error(reference, patterns))) << run;
        EXPECT_EQ(net.weights, reference.weights) << "the measurements change no weight";
    }
    EXPECT_EQ(traces, 1);
    EXPECT_EQ(trace, "step at " + std::to_string(runs.settings.rate));
    EXPECT_EQ(traced.weights, xor_net().weights);
}

}  // namespace

namespace {

// Held-out patterns that XOR's training takes the net away from: its
// error falls, then rises.
const double AWAY[] = {0.2, 0.1, 1, 0.9, 0.9, 1};

}  // namespace

// The best net is the one after the run of the lowest held-out error: each
// run's error measured here apart, the best chosen here and compared.
TEST(TrainingRuns, TheBestNetIsTheOneAfterTheRunOfTheLowestHeldOutError) {
    const PatternSet patterns = make_patterns(2, 1, XOR, 12);
    const PatternSet test = make_patterns(2, 1, AWAY, 6);
    Network net = xor_net();
    Network reference = net;
    TrainingRuns runs{net, patterns, TrainingSettings{2.0, 200}};
    runs.test = &test;
    runs.keep_best = true;
    long long best_run = 0;
    double best_error = 0.0;
    Network best = reference;
    for (int run = 1; run <= 12; ++run) {
        ASSERT_TRUE(train_one_run(runs));
        ASSERT_TRUE(run_training(reference, patterns, runs.settings));
        const double error = mean_squared_error(reference, test);
        if (run == 1 || error < best_error) {
            best_run = run;
            best_error = error;
            best = reference;
        }
        EXPECT_EQ(runs.best_run, best_run) << "after run " << run;
        EXPECT_TRUE(same_bits(runs.best_error, best_error)) << "after run " << run;
        EXPECT_EQ(runs.best.weights, best.weights) << "after run " << run;
    }
    EXPECT_GT(best_run, 1) << "the error fell at first";
    EXPECT_LT(best_run, 12) << "and then rose: the best is not the last";
}

// On a tie the first run's net stays: a rate so small that no weight moves
// gives every run the same error.
TEST(TrainingRuns, OnATieTheFirstBestRunStays) {
    const PatternSet patterns = make_patterns(2, 1, XOR, 12);
    const PatternSet test = make_patterns(2, 1, AWAY, 6);
    Network net = xor_net();
    TrainingRuns runs{net, patterns, TrainingSettings{1e-300, 4}};
    runs.test = &test;
    runs.keep_best = true;
    for (int run = 1; run <= 3; ++run) {
        ASSERT_TRUE(train_one_run(runs));
    }
    EXPECT_EQ(runs.best_run, 1);
}
