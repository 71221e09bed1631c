// A line on a terminal that shows how far unattended training runs have come:
// the runs done of all, the time taken and the time left, redrawn in place a
// few times a second and cleared at the end.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

// The milliseconds of the steady clock since some fixed moment.
long long steady_milliseconds();

class ProgressLine {
public:
    // Draws nothing unless `shown`, and nothing in the first second by
    // `now_ms` (a test gives a clock of its own).
    ProgressLine(std::ostream& err, long long total, bool shown, long long (*now_ms)() = steady_milliseconds);
    // `done` of the runs are finished.
    void update(long long done);
    // Removes the line, if one was drawn.
    void clear();

private:
    std::ostream& err_;
    long long total_;
    bool shown_;
    long long (*now_ms_)();
    long long start_;
    long long next_;
    std::size_t drawn_ = 0;  // the length of the line on the screen
};

// "42 s", "3 min 05 s", "2 h 07 min".
std::string duration_text(long long seconds);

// "training: D of N runs, T elapsed, about L left": the time taken in whole
// seconds, cut; the time left, the time per run so far times the runs to go,
// rounded to the nearest second; no time left before the first run is done.
std::string progress_text(long long done, long long total, long long elapsed_ms);

// What draws `text` over a line `drawn` characters long: a carriage return,
// the text, and blanks over whatever a longer line before left.
std::string progress_redraw(const std::string& text, std::size_t drawn);

// What removes a line `drawn` characters long and leaves the cursor at its
// start; nothing when no line was drawn.
std::string progress_clearing(std::size_t drawn);
