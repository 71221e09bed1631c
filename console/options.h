// The command line: every option the program takes, read in one place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "network/shape.h"
#include "training/training.h"

struct Options {
    bool help = false;
    bool version = false;
    bool self_test = false;       // --self-test: the known-answer checks, then exit
    bool seeded = false;          // --seed N: the seed instead of the tick count
    std::uint32_t seed = 0;
    bool report = false;          // --report: the seed, then a line per training run
    std::string load_name;        // --load FILE: start from the weights in FILE
    bool unattended = false;      // --train N: N training runs, no dialogue
    long long training_runs = 0;
    bool shaped = false;          // --shape I-H-O: the layer sizes
    Shape shape;
    bool stepped = false;         // --steps N: the steps of a training run
    long long steps = TRAINING_STEPS;
    bool steps_per_pass = false;  // --steps pass: a run is one pass; `steps` the count, once the patterns are read
    bool rated = false;           // --rate R: the learning rate
    double rate = LEARNING_RATE;
    std::string save_name;        // --save FILE: save there, not to result.txt
    bool exact = false;           // --exact: 17 significant digits in the files
    std::string patterns_name;    // --patterns FILE: train on the patterns in FILE
    bool print_patterns = false;  // --print-patterns: write the training set
    bool classes = false;         // --classes: the last column names each pattern's class, numbers too
    std::string curve_name;       // --curve FILE: the learning curve, CSV or SVG
    std::string test_name;        // --test FILE: held-out patterns, measured beside the training ones
    bool until_given = false;     // --until E: the runs stop after one that ends at most E
    double until = 0.0;
    bool until_test_given = false;  // --until-test E: the same of the held-out error
    double until_test = 0.0;
    bool keep_best = false;       // --keep-best: the net of the lowest held-out error is kept
    bool scale = false;           // --scale: every column of the patterns scaled to 0..1
    bool hold_out_given = false;  // --hold-out P: a share P of the patterns held out
    double hold_out = 0.0;
    std::string query_name;       // --query FILE: answer each line of FILE, no dialogue
    std::string trace_name;       // --trace FILE: the first training step written out
    std::string draw_name;        // --draw FILE: the network drawn, an SVG picture
    // The training choices, as far as given: --hidden-activation NAME,
    // --output-activation NAME, --momentum M, --shuffle.
    Choices choices;
    bool hidden_given = false;
    bool output_given = false;
    bool momentum_given = false;
    bool shuffle_given = false;
};

// The most training runs --train takes, and the most steps a run.
constexpr long long TRAINING_RUN_LIMIT = 1000000000;
constexpr long long TRAINING_STEP_LIMIT = 1000000000;

// Reads the arguments that follow the program's name. On a usage error
// (an unknown option, a missing or bad value, an option given twice, a
// pair that makes no sense together, any argument that is not an option)
// returns false, and `problem` says what is wrong, naming the argument.
bool parse_options(const std::vector<std::string>& arguments, Options& options, std::string& problem);

// The text of --help: the options, the exit statuses and the files.
std::string usage_text();

// "figurenet X.Y.Z".
std::string version_text();
