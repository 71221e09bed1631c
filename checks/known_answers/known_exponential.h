// An argument of the exponential with MPFR's correctly rounded e^x.
#pragma once

struct KnownExponential {
    double x;
    double expected;
};
