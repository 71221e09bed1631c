// The page has no signals: nothing ends it early but closing it, which ends
// its module too.
#include "platform/signals.h"

void catch_signals() {}

void note_signals() {}

Caught let_in_signal() { return Caught::nothing; }

Caught settle_signals() { return Caught::nothing; }

int status_after(Caught) { return 128; }

void end_by_signal_if_caught() {}
