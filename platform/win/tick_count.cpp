/*
 * Gives the system's uptime in milliseconds, wrapping after about 49.7 days.
 */
#include "platform/tick_count.h"

#include <windows.h>

std::uint32_t tick_count() { return static_cast<std::uint32_t>(GetTickCount()); }
