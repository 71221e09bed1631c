#include "exponential_mpfr.h"

#include <mpfr.h>

double mpfr_exponential(double x) {
    // The exponent range of doubles, subnormals included, so that MPFR
    // rounds as a double would: once, to the precision the result has.
    // MPFR keeps the range per thread.
    thread_local const bool ranged = mpfr_set_emin(-1073) == 0 && mpfr_set_emax(1024) == 0;
    static_cast<void>(ranged);
    mpfr_t y;
    mpfr_init2(y, 53);
    mpfr_set_d(y, x, MPFR_RNDN);
    const int inexact = mpfr_exp(y, y, MPFR_RNDN);
    mpfr_subnormalize(y, inexact, MPFR_RNDN);
    const double result = mpfr_get_d(y, MPFR_RNDN);
    mpfr_clear(y);
    return result;
}
