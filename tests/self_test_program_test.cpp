// figurenet --self-test on the real binary: every check passes, in the
// words a user sees, and nothing is written.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "process.h"
#include "support.h"

namespace {

// Starts the binary through one helper and compares its exit status and streams with exact text.
// The scratch directory begins empty and the program runs inside it. An empty listing after the
// runs therefore shows that they left no file behind.
class SelfTestProgram : public ScratchDirectory {
protected:
    ProcessResult run(const std::vector<std::string>& arguments) {
        ProcessOptions options;
        options.directory = directory_;
        options.arguments = arguments;
        // The input 1 leaves the dialogue at its first question, so a run that started a dialogue
        // by mistake would end instead of waiting for an answer.
        return run_figurenet("1\n", options);
    }
};

TEST_F(SelfTestProgram, EveryCheckPassesAndNoFileIsWritten) {
    const ProcessResult r = run({"--self-test"});
    EXPECT_EQ(r.status, 0);
    // The text is compared whole: adding, renaming or moving a check changes it, and both numbers
    // in the last line follow the count.
    EXPECT_EQ(r.out,
              "exponential at the edges of its range: ok\n"
              "exponential at its hardest-to-round arguments: ok\n"
              "exponential over a million sample arguments: ok\n"
              "training run from the seed 1: ok\n"
              "training run of a 2-3-1 net from the seed 1: ok\n"
              "training run of a 2-3-1 net of tanh units: ok\n"
              "training run of a 2-4-1 net of relu hidden units and a linear output: ok\n"
              "training runs of a 2-3-1 net with momentum and shuffled passes: ok\n"
              "scaling of values and answers: ok\n"
              "number text form: ok\n"
              "10 of 10 checks passed\n");
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(list_directory(".").empty());
}

TEST_F(SelfTestProgram, ItTakesNoValueAndComesOnce) {
    const std::string hint = "\nTry 'figurenet --help' for the options.\n";
    const ProcessResult with_value = run({"--self-test=yes"});
    EXPECT_EQ(with_value.status, 2);
    EXPECT_EQ(with_value.err, "figurenet: option \"--self-test\" takes no value" + hint);
    // A repeat is refused even though the two are identical, and the empty output shows that no
    // check ran first.
    const ProcessResult twice = run({"--self-test", "--self-test"});
    EXPECT_EQ(twice.status, 2);
    EXPECT_EQ(twice.err, "figurenet: option \"--self-test\" is given twice" + hint);
    EXPECT_EQ(twice.out, "");
    EXPECT_TRUE(list_directory(".").empty());
}

}  // namespace
