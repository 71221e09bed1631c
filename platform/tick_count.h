// The seed of each run: milliseconds since the system started.
#pragma once

#include <cstdint>

// Milliseconds since boot (suspend included), truncated to 32 unsigned bits,
// so the value wraps about every 49.7 days.
std::uint32_t tick_count();
