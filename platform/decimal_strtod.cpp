#include "platform/decimal.h"

#include <cmath>
#include <cstdlib>

Decimal nearest_double(const std::string& text, double& value) {
    // The text has no decimal point, the one part of strtod's grammar that
    // depends on the locale.
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) {
        return Decimal::malformed;
    }
    // The digits are not all 0, so 0 is an underflow; strtod's errno is not
    // used, since C libraries differ on when they set it.
    if (parsed == 0.0 || std::isinf(parsed)) {
        return Decimal::out_of_range;
    }
    value = parsed;
    return Decimal::value;
}
