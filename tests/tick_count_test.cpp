/*
 * Checks tick_count against the system's uptime, where /proc/uptime can be read, and against a
 * short sleep.
 */
#include <chrono>
#include <cstdint>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/tick_count.h"

namespace {

TEST(TickCount, IsTheMillisecondsSinceBootInThirtyTwoBits) {
    std::ifstream uptime_file("/proc/uptime");
    double uptime_seconds = 0.0;
    if (!(uptime_file >> uptime_seconds)) {
        GTEST_SKIP() << "no /proc/uptime here";
    }
    const std::uint32_t ticks = tick_count();
    // Going through 64 bits makes the narrowing wrap; converting an oversized double straight to
    // 32 bits is undefined.
    const auto expected = static_cast<std::uint32_t>(static_cast<std::uint64_t>(uptime_seconds * 1000.0));
    // Both wrap at 2^32; their distance is taken the same way.
    const std::uint32_t distance = ticks - expected;
    // Ticks 5 against expected 10 give distance 4294967291, whose negation is 5.
    const std::uint32_t smaller = distance < 0x80000000U ? distance : 0U - distance;
    EXPECT_LT(smaller, 2000U) << "ticks " << ticks << ", uptime " << uptime_seconds << " s";
}

TEST(TickCount, CountsMilliseconds) {
    const std::uint32_t before = tick_count();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Unsigned subtraction stays right if the counter wraps during the sleep.
    const std::uint32_t elapsed = tick_count() - before;
    EXPECT_GE(elapsed, 50U);
    EXPECT_LT(elapsed, 5000U);
}

}  // namespace
