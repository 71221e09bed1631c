// What this system's reads, writes and saving need to know of the signals
// caught in signals.cpp.
#pragma once

#include <signal.h>

// Opens the mask a moment to let in a signal that waits, blocked; then
// whether one has been noted since note_signals().
bool let_in_noted_signal();

// The mask to wait with, the caught signals let in; null before
// note_signals(), while such a signal ends the program at once anyway.
const sigset_t* waiting_mask();

// Holds the caught signals back for one step that must not be cut in two
// (a file created and removed again), in either phase.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_;
};
