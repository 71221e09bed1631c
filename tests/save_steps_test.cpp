// The rules by which a run tells a temporary file of its own kind, left by
// a killed run, from any other name: the flow's own, the same on every
// system.
#include <string>

#include <gtest/gtest.h>

#include "platform/save_primitives.h"

namespace {

TEST(SaveSteps, OnlyANameOfThisFileThisHostAndAProcessIdIsALeftover) {
    struct Case {
        const char* entry;
        const char* host;
        long owner;  // the process id read from it; 0 if it is not a leftover
    };
    const Case cases[] = {
        {"result.txt.tmp-box-123-0", "box", 123},
        {"result.txt.tmp-box-123-45", "box", 123},
        {"result.txt.tmp-box-999999999-0", "box", 999999999},  // nine digits, the most a process id has
        {"result.txt.tmp-build-01-77-3", "build-01", 77},        // a host with a dash
        {"result.txt.tmp-box-1234567890-0", "box", 0},           // ten digits: no process id
        {"result.txt.tmp-box-12a-0", "box", 0},                  // not a number
        {"result.txt.tmp-box-+12-0", "box", 0},
        {"result.txt.tmp-box- 12-0", "box", 0},
        {"result.txt.tmp-box--0", "box", 0},     // no process id
        {"result.txt.tmp-box-12-", "box", 0},    // no attempt
        {"result.txt.tmp-box-12-x", "box", 0},   // an attempt that is not a number
        {"result.txt.tmp-box-12", "box", 0},     // only one number
        {"result.txt.tmp-box-0-0", "box", 0},    // process 0 is none of ours
        {"result.txt.tmp-other-12-0", "box", 0},  // another host's
        {"result.txt.tmp-fox-12-0", "box", 0},    // another host's, of the same length
        {"result.txt.tmp-boxer-12-0", "box", 0},  // a host whose name begins so
        {"result.txt.tmp-xbox-12-0", "box", 0},   // a host whose name ends so
        {"result.txt.tmp-build-12-0", "build-01", 0},
        {"result.txt.tmp-12-0", "box", 0},        // no host
        {"other.txt.tmp-box-12-0", "box", 0},     // another file's
        {"xresult.txt.tmp-box-12-0", "box", 0},
        {"result.txt.tmp", "box", 0},
        {"result.txt", "box", 0},
        {"", "box", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(save_steps::leftover_owner(c.entry, "result.txt", c.host), c.owner) << c.entry << " on " << c.host;
    }
    // Every name of the file's own temporary files begins with its prefix.
    EXPECT_EQ(save_steps::temporary_prefix("result.txt"), "result.txt.tmp-");
}

}  // namespace
