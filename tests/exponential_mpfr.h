// MPFR's correctly rounded e^x, as the tests' known answer.
#pragma once

double mpfr_exponential(double x);
