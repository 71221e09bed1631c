// Forcing one build of the propagation in a test.
#pragma once

#include "network/net.h"

// Runs `build` while it lives and puts back the fastest build when it goes,
// also when an assertion ends the test early, so that no later test runs on
// the forced build.
class ForcedPropagation {
public:
    explicit ForcedPropagation(Propagation build) : present_(use_propagation(build)) {}
    ~ForcedPropagation() { use_propagation(Propagation::fastest); }
    ForcedPropagation(const ForcedPropagation&) = delete;
    ForcedPropagation& operator=(const ForcedPropagation&) = delete;

    // Whether this program and this processor have the build, and it runs.
    bool present() const { return present_; }

private:
    bool present_;
};

// Every build, for the tests that compare them; a test skips those that are
// not present() here.
constexpr Propagation EVERY_PROPAGATION[] = {Propagation::scalar, Propagation::pair_lanes, Propagation::quad_lanes};

// The build's name, for the messages of failed assertions.
inline const char* propagation_name(Propagation build) {
    switch (build) {
        case Propagation::fastest:
            return "fastest";
        case Propagation::scalar:
            return "scalar";
        case Propagation::pair_lanes:
            return "pair lanes";
        case Propagation::quad_lanes:
            return "quad lanes";
    }
    return "?";
}
