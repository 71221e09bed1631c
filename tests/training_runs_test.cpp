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
