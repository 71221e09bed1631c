// The exponential's vector lanes, reached from the tests.
#pragma once

// Ten values at a time through the 16-byte lanes.
void exponential_in_pairs(const double* x, double* result);
// The same through the 32-byte lanes of the AVX2 build, if this processor
// has them (lanes_have_quads()).
bool lanes_have_quads();
void exponential_in_quads(const double* x, double* result);
