// What this system's reads and writes of the standard streams need to know
// of the console events caught in signals.cpp.
#pragma once

// Whether an event that ends the program has been noted.
bool console_event_noted();
