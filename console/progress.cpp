/*
 * Draws a progress line that overwrites itself on a stream, at a limited rate. The constructor
 * reads the clock once; each update compares the clock with the next permitted draw time, builds
 * the text and pads it over the previous one, and clear wipes it. The drawn length carries over
 * between calls and must match what the screen shows.
 */
#include "console/progress.h"

#include <chrono>
#include <cmath>

namespace {

// A second in: no line at all for runs that are over by then.
constexpr long long FIRST_DRAW_MS = 1000;
// Four redraws a second: smooth to the eye, nothing to a terminal.
constexpr long long REDRAW_MS = 250;

std::string two_digits(long long value) { return (value < 10 ? "0" : "") + std::to_string(value); }

}  // namespace

std::string duration_text(long long seconds) {
    if (seconds < 60) {
        return std::to_string(seconds) + " s";
    }
    if (seconds < 3600) {
        return std::to_string(seconds / 60) + " min " + two_digits(seconds % 60) + " s";
    }
    // Leftover seconds are dropped: 7625 s gives 2 h and 127 % 60 = 7, so "2 h 07 min".
    return std::to_string(seconds / 3600) + " h " + two_digits(seconds / 60 % 60) + " min";
}

std::string progress_text(long long done, long long total, long long elapsed_ms) {
    std::string text = "training: " + std::to_string(done) + " of " + std::to_string(total) + " runs, " +
                       duration_text(elapsed_ms / 1000) + " elapsed";
    // Guards the division by done. With 10 of 40 runs in 5000 ms, 500 ms times 30 gives "about 15
    // s left".
    if (done > 0) {
        // The runs take alike long: the time left is the time per run so far.
        const double left_ms = static_cast<double>(elapsed_ms) / static_cast<double>(done) *
                               static_cast<double>(total - done);
        text += ", about " + duration_text(std::llround(left_ms / 1000.0)) + " left";
    }
    return text;
}

std::string progress_redraw(const std::string& text, std::size_t drawn) {
    // The sizes are unsigned, so a bare subtraction would wrap when the text grows.
    const std::size_t blanks = drawn > text.size() ? drawn - text.size() : 0;
    return '\r' + text + std::string(blanks, ' ');
}

std::string progress_clearing(std::size_t drawn) {
    return drawn == 0 ? std::string() : '\r' + std::string(drawn, ' ') + '\r';
}

long long steady_milliseconds() {
    return static_cast<long long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// next_ is computed from start_, so start_ must stay declared before it.
ProgressLine::ProgressLine(std::ostream& err, long long total, bool shown, long long (*now_ms)())
    : err_(err), total_(total), shown_(shown), now_ms_(now_ms), start_(now_ms()), next_(start_ + FIRST_DRAW_MS) {}

void ProgressLine::update(long long done) {
    if (!shown_) {
        return;
    }
    const long long now = now_ms_();
    if (now < next_) {
        return;
    }
    // Counted from now, so a late call causes no burst of catch-up draws.
    next_ = now + REDRAW_MS;
    const std::string text = progress_text(done, total_, now - start_);
    err_ << progress_redraw(text, drawn_) << std::flush;
    // Without the padding, which has already blanked the older tail.
    drawn_ = text.size();
}

void ProgressLine::clear() {
    if (drawn_ > 0) {
        err_ << progress_clearing(drawn_) << std::flush;
        drawn_ = 0;
    }
}
