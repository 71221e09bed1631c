// The exponential's vector lanes, reached from the tests.
#pragma once

// Ten values at a time through the 16-byte lanes.
void exponential_in_pairs(const double* x, double* result);
// The same through the 32-byte lanes of the AVX2 build, if this processor
// has them (lanes_have_quads()).
bool lanes_have_quads();
void exponential_in_quads(const double* x, double* result);

// The fused kernel of the quad lanes' build, where it is built and the
// processor has AVX2 with fused multiply-adds (lanes_have_fused()), on four
// values at a time:
// as a lone double (width 1), in pairs (2) or in quads (4). Sets e^x and
// 1 + e^x rounded once, and whether each lane was decided.
struct FusedLanes {
    double exponential[4];
    double one_plus[4];
    bool decided[4];
};
bool lanes_have_fused();
FusedLanes fused_exponential_in(const double* x, int width);
