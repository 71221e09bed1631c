#include "platform/tick_count.h"

#include <time.h>

std::uint32_t tick_count() {
    // The monotonic clock of macOS counts from boot and goes on while the
    // machine sleeps.
    const std::uint64_t milliseconds = clock_gettime_nsec_np(CLOCK_MONOTONIC) / 1000000U;
    return static_cast<std::uint32_t>(milliseconds);
}
