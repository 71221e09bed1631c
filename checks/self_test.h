// figurenet --self-test: known answers that every build must compute to the
// bit, so that a person with a downloaded binary, or one built on a platform
// never tried, can see that it computes what every other build computes.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

#include "checks/known_answers/choices_runs.h"
#include "checks/known_answers/known_exponential.h"

// One known-answer check: its name, and a function that computes the known
// values again and returns "" when each one holds, otherwise the first
// difference with the expected and the computed value in hex.
struct SelfCheck {
    const char* name;
    std::string (*difference)();
};

// Runs the checks in order, writing "NAME: ok" or "NAME: FAILED" for each
// and last "K of N checks passed" to `out`, and each difference, naming its
// check, to `err`. Returns 0 when every check passed, otherwise 1.
int run_checks(const SelfCheck* checks, std::size_t count, std::ostream& out, std::ostream& err);

// The built-in checks: the exponential at the edges of its range, at its
// hardest-to-round arguments and over a fingerprinted sample; a training run
// from the seed 1, and one of a 2-3-1 net; runs with the training choices
// (CHOICES_RUNS); the number text form. Writes no
// file; of the program's state it changes the generator's alone.
int run_self_test(std::ostream& out, std::ostream& err);

// "" when exponential() gives each case's expected bits, otherwise the
// first argument where it does not, and how many do not.
std::string exponential_difference(const KnownExponential* cases, std::size_t count);

// "" when the run's weights after training hold its pins and its
// fingerprint, otherwise the first that does not, with both values.
std::string choices_run_difference(const ChoicesRun& run);

// A double in hex, the same on every platform: 0x1.8p-1, -0x1p+0,
// 0x0.0000000000001p-1022 for subnormals, 0x0p+0, -0x0p+0, inf, -inf, nan.
std::string hex_text(double value);
