// The scaling of a net trained on scaled values: each input column k and
// each target column of its training patterns mapped to 0..1 by
//   x' = (x - low_k) / (high_k - low_k)
// (0 where the column's high equals its low), low_k and high_k the column's
// least and greatest value over the training patterns; an output o comes
// back in its target's own units as low + o * (high - low). Each operation
// is rounded on its own in that order.
#pragma once

#include <cstddef>
#include <vector>

struct Scaling {
    // Column by column, the inputs first, then the targets; empty for a net
    // that is not scaled.
    std::vector<double> low;
    std::vector<double> high;
};

inline bool is_scaled(const Scaling& scaling) { return !scaling.low.empty(); }

// x on the scale of column k.
inline double scaled_value(const Scaling& scaling, std::size_t k, double x) {
    const double low = scaling.low[k];
    const double high = scaling.high[k];
    if (high == low) {
        return 0.0;
    }
    const double offset = x - low;
    const double range = high - low;
    return offset / range;
}

// A scaled value y of column k in the column's own units.
inline double unscaled_value(const Scaling& scaling, std::size_t k, double y) {
    const double low = scaling.low[k];
    const double range = scaling.high[k] - low;
    const double part = y * range;
    return low + part;
}
