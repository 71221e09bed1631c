// The progress line's text, worked out by hand at every place where a rule
// changes: the units of a duration, the cut of the time taken and the
// rounding of the time left, no run done and all done, very long unattended runs,
// and the blanks that cover a longer line before.
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "console/progress.h"

namespace {

TEST(Progress, ADurationInSecondsThenMinutesThenHours) {
    struct Case {
        long long seconds;
        const char* text;
    };
    const Case cases[] = {
        {0, "0 s"},
        {9, "9 s"},
        {59, "59 s"},
        {60, "1 min 00 s"},
        {61, "1 min 01 s"},
        {69, "1 min 09 s"},
        {70, "1 min 10 s"},
        {119, "1 min 59 s"},
        {120, "2 min 00 s"},
        {599, "9 min 59 s"},
        {600, "10 min 00 s"},
        {3599, "59 min 59 s"},
        {3600, "1 h 00 min"},
        // The seconds of an hour's duration are dropped, not rounded.
        {3659, "1 h 00 min"},
        {3660, "1 h 01 min"},
        {4199, "1 h 09 min"},
        {4200, "1 h 10 min"},
        {7199, "1 h 59 min"},
        {7200, "2 h 00 min"},
        {86399, "23 h 59 min"},
        {360000, "100 h 00 min"},
        {3599999999, "999999 h 59 min"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(duration_text(c.seconds), c.text) << c.seconds << " s";
    }
}

TEST(Progress, TheLineCutsTheTimeTakenAndRoundsTheTimeLeft) {
    struct Case {
        long long done;
        long long total;
        long long elapsed_ms;
        const char* text;
    };
    const Case cases[] = {
        // No run done yet: no time left to tell.
        {0, 10, 0, "training: 0 of 10 runs, 0 s elapsed"},
        {0, 10, 61000, "training: 0 of 10 runs, 1 min 01 s elapsed"},
        // 999 ms a run, 9 to go: 8.991 s.
        {1, 10, 999, "training: 1 of 10 runs, 0 s elapsed, about 9 s left"},
        {1, 10, 1000, "training: 1 of 10 runs, 1 s elapsed, about 9 s left"},
        // Half a second rounds up; the time taken is cut.
        {1, 2, 1499, "training: 1 of 2 runs, 1 s elapsed, about 1 s left"},
        {1, 2, 1500, "training: 1 of 2 runs, 1 s elapsed, about 2 s left"},
        {2, 3, 999, "training: 2 of 3 runs, 0 s elapsed, about 0 s left"},
        {2, 3, 1000, "training: 2 of 3 runs, 1 s elapsed, about 1 s left"},
        {1, 3, 2, "training: 1 of 3 runs, 0 s elapsed, about 0 s left"},
        // Into minutes and hours by the rounding alone.
        {1, 2, 59499, "training: 1 of 2 runs, 59 s elapsed, about 59 s left"},
        {1, 2, 59500, "training: 1 of 2 runs, 59 s elapsed, about 1 min 00 s left"},
        {1, 2, 3599499, "training: 1 of 2 runs, 59 min 59 s elapsed, about 59 min 59 s left"},
        {1, 2, 3599500, "training: 1 of 2 runs, 59 min 59 s elapsed, about 1 h 00 min left"},
        // 10000 s taken for 3 runs: 3333.33 s for the fourth.
        {3, 4, 10000000, "training: 3 of 4 runs, 2 h 46 min elapsed, about 55 min 33 s left"},
        // All done.
        {10, 10, 123456, "training: 10 of 10 runs, 2 min 03 s elapsed, about 0 s left"},
        {1000000000, 1000000000, 3600000000, "training: 1000000000 of 1000000000 runs, 1000 h 00 min elapsed, about 0 s left"},
        // An hour a run, and a billion runs.
        {7, 1000000000, 25200000, "training: 7 of 1000000000 runs, 7 h 00 min elapsed, about 999999993 h 00 min left"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(progress_text(c.done, c.total, c.elapsed_ms), c.text)
            << c.done << " of " << c.total << " in " << c.elapsed_ms << " ms";
    }
}

TEST(Progress, ARedrawCoversALongerLineAndTheClearingBlanksIt) {
    struct Redraw {
        const char* text;
        std::size_t drawn;
        const char* bytes;
    };
    const Redraw redraws[] = {
        {"abc", 0, "\rabc"},
        {"abc", 2, "\rabc"},
        {"abc", 3, "\rabc"},
        {"abc", 4, "\rabc "},
        {"abc", 6, "\rabc   "},
        {"", 2, "\r  "},
    };
    for (const Redraw& r : redraws) {
        EXPECT_EQ(progress_redraw(r.text, r.drawn), r.bytes) << r.text << " over " << r.drawn;
    }
    EXPECT_EQ(progress_clearing(0), "");
    EXPECT_EQ(progress_clearing(1), "\r \r");
    EXPECT_EQ(progress_clearing(4), "\r    \r");

    // The time left falls below a minute: the line shrinks by a character,
    // and a blank covers the last one of the line before (58 characters).
    const std::string before = progress_text(1, 2, 59500);
    const std::string after = progress_text(2, 2, 119000);
    ASSERT_EQ(before, "training: 1 of 2 runs, 59 s elapsed, about 1 min 00 s left");
    ASSERT_EQ(after, "training: 2 of 2 runs, 1 min 59 s elapsed, about 0 s left");
    EXPECT_EQ(progress_redraw(after, before.size()), "\r" + after + " ");
}

TEST(Progress, ALineNotShownWritesNothing) {
    std::ostringstream err;
    ProgressLine line(err, 10, false);
    for (long long done = 1; done <= 10; ++done) {
        line.update(done);
    }
    line.clear();
    EXPECT_EQ(err.str(), "");
}

long long fake_now = 0;
long long fake_clock() { return fake_now; }

TEST(Progress, TheLineIsDrawnAfterASecondRedrawnFourTimesASecondAndCleared) {
    fake_now = 0;
    std::ostringstream err;
    ProgressLine line(err, 3, true, fake_clock);
    std::string screen;
    const auto at = [&](long long ms, long long done) {
        fake_now = ms;
        line.update(done);
    };
    at(999, 1);
    EXPECT_EQ(err.str(), "") << "within the first second";
    at(1000, 1);
    screen += "\rtraining: 1 of 3 runs, 1 s elapsed, about 2 s left";
    EXPECT_EQ(err.str(), screen);
    at(1249, 2);
    EXPECT_EQ(err.str(), screen) << "a quarter of a second after the last";
    at(1250, 2);
    screen += "\rtraining: 2 of 3 runs, 1 s elapsed, about 1 s left";
    EXPECT_EQ(err.str(), screen);
    at(100000, 2);
    screen += "\rtraining: 2 of 3 runs, 1 min 40 s elapsed, about 50 s left";
    at(100100, 3);
    EXPECT_EQ(err.str(), screen);
    at(100250, 3);
    // One character shorter: a blank over the last one before.
    screen += "\rtraining: 3 of 3 runs, 1 min 40 s elapsed, about 0 s left ";
    EXPECT_EQ(err.str(), screen);
    line.clear();
    screen += "\r" + std::string(57, ' ') + "\r";
    EXPECT_EQ(err.str(), screen);
    line.clear();
    EXPECT_EQ(err.str(), screen) << "cleared twice";

    // Unattended runs over within their first second draws nothing, and clears nothing.
    std::ostringstream quick;
    fake_now = 5000;
    ProgressLine short_line(quick, 2, true, fake_clock);
    fake_now = 5999;
    short_line.update(2);
    short_line.clear();
    EXPECT_EQ(quick.str(), "");
}

}  // namespace
