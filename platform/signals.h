// The signals (on Windows, the console's events) that end the program early:
// a hang-up, a termination and an interrupt.
//
// Their life has two phases. From catch_signals() at the top of main until
// note_signals(), the start-up, such a signal ends the program at once by
// that signal: nothing more is written and no file is touched. From
// note_signals() on, the dialogue's phase, a signal is only noted; it is
// blocked except while the program waits (for input, or for an output that
// cannot take more), and the program looks for it at each such wait, at
// each re-asked figure and at the end of each training run. The program then
// saves (hang-up, termination) or leaves the earlier file (interrupt), and
// end_by_signal_if_caught() ends it by the very signal.
#pragma once

enum class Caught { nothing, hang_up, termination, interrupt };

// The first thing main does. Also makes a broken output pipe fail writes
// instead of ending the program. A signal that was ignored when the program
// started (nohup, a background job of a script) stays ignored.
void catch_signals();

// From here on a signal is only noted (see above). Does nothing unless
// catch_signals() came first.
void note_signals();

// Lets in a signal that waits, blocked: on POSIX the caught signals are
// unblocked for a moment, so that one is seen even while input is always
// ready. Then returns the signal the program acts on, or nothing; once one
// is returned, always that one. Signals noted together are ranked: an
// interrupt first (the earlier file is kept), then a hang-up, then a
// termination.
Caught let_in_signal();

// The last look, once everything but the closing line is written: lets in
// a signal that waits, as let_in_signal() does, and from then on none
// changes what let_in_signal() returns, so that the closing line and the
// status say the same whatever comes after. (A signal that comes later
// still cuts a write short that would wait.)
Caught settle_signals();

// Whether the signal acted on is an interrupt, which keeps what is not yet
// saved as it was.
inline bool interrupt_caught() { return let_in_signal() == Caught::interrupt; }

// The exit status a shell reports for a program ended by that signal: 128
// plus its number.
int status_after(Caught signal);

// If let_in_signal() returns a signal, ends the program by it (without
// letting in another): its default
// action restored, and the signal raised again, so that whoever started the
// program sees it killed by that signal. Returns where the system cannot end
// a process so (Windows); the caller then returns status_after(signal).
void end_by_signal_if_caught();
