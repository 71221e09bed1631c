// Saving on the real binary where POSIX files bring their own troubles: a
// close that fails, names that are taken, leftovers of other runs, a
// directory where only a file's owner may replace it.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "dialogue_text.h"
#include "process.h"
#include "saving.h"
#include "support.h"

namespace {

class ProgramSaving : public ScratchDirectory {
protected:
    void SetUp() override {
        ScratchDirectory::SetUp();
        if (under_wine()) {
            GTEST_SKIP() << "Windows has no modes, owners, links or leftover cleanup of this kind";
        }
    }
    ProcessResult run(const std::string& input, ProcessOptions options = {}) {
        options.directory = directory_;
        options.arguments.insert(options.arguments.begin(), {"--seed", "1"});
        return run_figurenet(input, options);
    }
    static std::string host() {
        char name[256] = {};
        EXPECT_EQ(::gethostname(name, sizeof name - 1), 0);
        return name;
    }
    // A process id that no process has now: a child that has ended.
    static pid_t ended_process() {
        const pid_t child = ::fork();
        if (child == 0) {
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return child;
    }
};

TEST_F(ProgramSaving, ALeftoverOfAnEndedProcessIsRemovedByTheNextRun) {
    const std::string here = host();
    const std::string ended = std::to_string(ended_process());
    const std::string alive = std::to_string(::getpid());
    const std::string removed[] = {"result.txt.tmp-" + here + "-" + ended + "-0",
                                   "result.txt.tmp-" + here + "-" + ended + "-12"};
    const std::vector<std::string> kept = {
        "other.txt.tmp-" + here + "-" + ended + "-0",             // another file's
        "result.txt.tmp-" + ended + "-0",                          // no host named
        "result.txt.tmp-" + here + "-" + alive + "-0",             // a process that runs
        "result.txt.tmp-elsewhere.example-" + ended + "-0",        // another host's
        "result.txt.tmp-" + here + "x-" + ended + "-0",            // a host whose name begins so
    };
    for (const std::string& name : removed) {
        write_file(name, "a killed run's weights\n");
    }
    for (const std::string& name : kept) {
        write_file(name, "kept\n");
    }
    const ProcessResult r = run("1\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file("result.txt"), seed_one_file());
    std::vector<std::string> expected = kept;
    expected.push_back("result.txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(list_directory("."), expected);
    for (const std::string& name : kept) {
        EXPECT_EQ(read_file(name), "kept\n") << name;
    }
}

TEST_F(ProgramSaving, ATemporaryNameThatExistsIsNeverWrittenThrough) {
    // The program is told its process id, so its temporary names are known:
    // the first three are taken, by a link to a file, a file and a link to
    // nothing. With a file that has no name until it is complete, and
    // without.
    ASSERT_EQ(::chmod(directory_.c_str(), 01777), 0);
    const std::string prefix = "result.txt.tmp-" + host() + "-" + std::to_string(::getpid()) + "-";
    for (const char* fail : {"nothing", "unnamed"}) {
        for (const std::string& name : list_directory(".")) {
            ::unlink(name.c_str());
        }
        write_file("outside.txt", "outside\n");
        ASSERT_EQ(::symlink("outside.txt", (prefix + "0").c_str()), 0);
        write_file(prefix + "1", "planted\n");
        ASSERT_EQ(::symlink("nowhere.txt", (prefix + "2").c_str()), 0);
        write_file("result.txt", EARLIER);
        ProcessOptions options;
        options.environment = failing_calls(fail, ::getpid());
        const ProcessResult r = run("1\n", options);
        EXPECT_EQ(r.status, 0) << fail;
        EXPECT_EQ(r.err, "") << fail;
        EXPECT_EQ(read_file("result.txt"), seed_one_file()) << fail;
        EXPECT_EQ(read_file("outside.txt"), "outside\n") << fail;
        EXPECT_EQ(read_file(prefix + "1"), "planted\n") << fail;
        EXPECT_EQ(list_directory("."),
                  (std::vector<std::string>{"outside.txt", "result.txt", prefix + "0", prefix + "1", prefix + "2"}))
            << fail;
    }
}

TEST_F(ProgramSaving, ACloseThatFailsKeepsTheEarlierFile) {
    // As on a network file system that reports a failed write only then.
    write_file("result.txt", EARLIER);
    ProcessOptions options;
    options.environment = failing_calls("close");
    const ProcessResult r = run("1\n", options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "figurenet: the weights were not saved to result.txt: cannot close the new file: "
              "Input/output error\n");
    EXPECT_EQ(read_file("result.txt"), EARLIER);
    EXPECT_EQ(list_directory("."), std::vector<std::string>{"result.txt"});
}

TEST_F(ProgramSaving, AnotherUsersFileInAStickyDirectoryIsWarnedOfAtTheStart) {
    // Everyone may write in the directory, but only a file's owner (or the
    // directory's) may replace it: known at the start, so said at the start.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs another user to run as";
    }
    write_file("result.txt", EARLIER);
    ASSERT_EQ(::chmod(directory_.c_str(), 01777), 0);
    ProcessOptions options;
    options.unprivileged = true;
    const ProcessResult r = run("0\n" + QUERY + "0\n1\n", options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "figurenet: warning: the weights will not be saved to result.txt unless this is mended: it "
              "belongs to another user, in a directory where only its owner may replace it\n"
              "figurenet: the weights were not saved to result.txt: cannot replace it: Operation not "
              "permitted\n");
    EXPECT_EQ(read_file("result.txt"), EARLIER);
    EXPECT_EQ(list_directory("."), std::vector<std::string>{"result.txt"});
    // Its own file there it may replace, without a warning.
    ASSERT_EQ(::chown("result.txt", 65534, 65534), 0);
    const ProcessResult own = run("1\n", options);
    EXPECT_EQ(own.status, 0);
    EXPECT_EQ(own.err, "");
    EXPECT_EQ(read_file("result.txt"), seed_one_file());
}

}  // namespace
