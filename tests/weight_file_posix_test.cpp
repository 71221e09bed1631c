// Saving where POSIX files have links, permission bits and owners.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/save.h"
#include "saving.h"
#include "support.h"

namespace {

TEST_F(Saving, ALinkIsReplacedAndItsTargetNeverWritten) {
    write_file("target.txt", "kept\n");
    ASSERT_EQ(::symlink("target.txt", "result.txt"), 0);
    std::string err;
    EXPECT_EQ(run("1\n", err), 0);
    EXPECT_EQ(read_file("target.txt"), "kept\n");
    struct stat status {};
    ASSERT_EQ(::lstat("result.txt", &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(read_file("result.txt"), seed_one_file());
}

TEST_F(Saving, ADanglingLinkIsReplacedAndNothingCreatedThroughIt) {
    ASSERT_EQ(::symlink("nowhere.txt", "result.txt"), 0);
    std::string err;
    EXPECT_EQ(run("1\n", err), 0);
    EXPECT_EQ(list_directory("."), std::vector<std::string>{"result.txt"});
    EXPECT_EQ(read_file("result.txt"), seed_one_file());
}

TEST_F(Saving, ADirectoryInTheWayIsReportedAndKept) {
    ASSERT_EQ(::mkdir("result.txt", 0755), 0);
    write_file("result.txt/inside", "kept\n");
    std::string err;
    EXPECT_EQ(run("1\n", err), 1);
    EXPECT_EQ(err,
              "figurenet: warning: the weights will not be saved to result.txt unless this is mended: it is a directory\n"
              "figurenet: the weights were not saved to result.txt: it is a directory\n");
    EXPECT_EQ(read_file("result.txt/inside"), "kept\n");
    EXPECT_EQ(list_directory("."), std::vector<std::string>{"result.txt"});
    EXPECT_EQ(list_directory("result.txt"), std::vector<std::string>{"inside"});
}

TEST_F(Saving, TheNewFileKeepsThePermissionsAndOwnerOfTheOldOne) {
    struct Case {
        mode_t mode;  // of the earlier file, or 0 for none
        mode_t expected;
    };
    const mode_t mask = ::umask(022);
    // The set-group-id and sticky bits too, which a write or a change of
    // owner could clear.
    const Case cases[] = {{0600, 0600}, {0640, 0640}, {0604, 0604}, {02640, 02640}, {01600, 01600}, {0, 0644}};
    for (const Case& c : cases) {
        ::unlink("result.txt");
        if (c.mode != 0) {
            write_file("result.txt", "the earlier weights\n");
            ASSERT_EQ(::chmod("result.txt", c.mode), 0);
        }
        std::string err;
        EXPECT_EQ(run("1\n", err), 0);
        struct stat status {};
        ASSERT_EQ(::stat("result.txt", &status), 0);
        EXPECT_EQ(status.st_mode & 07777, c.expected) << std::oct << c.mode;
        EXPECT_EQ(read_file("result.txt"), seed_one_file());
    }
    ::umask(mask);
    if (::geteuid() == 0) {
        // Another user's file stays that user's.
        ASSERT_EQ(::chown("result.txt", 65534, 65534), 0);
        std::string err;
        EXPECT_EQ(run("1\n", err), 0);
        struct stat status {};
        ASSERT_EQ(::stat("result.txt", &status), 0);
        EXPECT_EQ(status.st_uid, 65534U);
        EXPECT_EQ(status.st_gid, 65534U);
    }
}

TEST_F(Saving, ALinkToAPrivateFileIsReplacedByAPrivateFile) {
    // The link gives way to a file, which takes the permissions of the file
    // linked to: what was private stays so.
    const mode_t mask = ::umask(022);
    write_file("target.txt", "kept\n");
    ASSERT_EQ(::chmod("target.txt", 0600), 0);
    ASSERT_EQ(::symlink("target.txt", "result.txt"), 0);
    std::string err;
    EXPECT_EQ(run("1\n", err), 0);
    EXPECT_EQ(err, "");
    ::umask(mask);
    struct stat status {};
    ASSERT_EQ(::lstat("result.txt", &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_mode & 07777, 0600U);
    EXPECT_EQ(read_file("result.txt"), seed_one_file());
    EXPECT_EQ(read_file("target.txt"), "kept\n");
    ASSERT_EQ(::stat("target.txt", &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600U);
}

TEST_F(Saving, ANameInAnotherDirectory) {
    // Everything happens beside the file named: the check, the removal of
    // leftovers and the new file.
    ASSERT_EQ(::mkdir("runs", 0755), 0);
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    // A process id above the highest the system gives: no process has it.
    // (No child is forked: qemu for 32-bit x86 can hang in one.)
    long highest = 0;
    std::ifstream("/proc/sys/kernel/pid_max") >> highest;
    ASSERT_GT(highest, 0);
    const long ended = highest + 1;
    const std::string leftover = std::string("a.txt.tmp-") + host + "-" + std::to_string(ended) + "-0";
    write_file("runs/" + leftover, "a killed run's\n");
    write_file(leftover, "not beside runs/a.txt\n");
    std::string reason;
    EXPECT_TRUE(file_can_be_saved("runs/a.txt", reason)) << reason;
    EXPECT_EQ(list_directory("runs"), std::vector<std::string>{});
    ASSERT_TRUE(save_file_whole("runs/a.txt", "weights\n", reason)) << reason;
    EXPECT_EQ(read_file("runs/a.txt"), "weights\n");
    EXPECT_EQ(list_directory("runs"), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(list_directory("."), (std::vector<std::string>{leftover, "runs"}));

    EXPECT_FALSE(file_can_be_saved("missing/a.txt", reason));
    EXPECT_EQ(reason, "cannot create a file in its directory: No such file or directory");
    EXPECT_FALSE(save_file_whole("missing/a.txt", "weights\n", reason));
    EXPECT_EQ(reason, "cannot create a file in its directory: No such file or directory");
    EXPECT_FALSE(file_can_be_saved("runs", reason));
    EXPECT_EQ(reason, "it is a directory");
}

TEST_F(Saving, AHardLinkIsSplitAndItsOtherNameKeepsTheEarlierText) {
    // The new file is a new inode: the name saved to points at it, every
    // other name at the earlier file, unchanged.
    write_file("result.txt", "the earlier weights\n");
    ASSERT_EQ(::link("result.txt", "other.txt"), 0);
    struct stat before {};
    ASSERT_EQ(::stat("other.txt", &before), 0);
    std::string err;
    EXPECT_EQ(run("1\n", err), 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(read_file("result.txt"), seed_one_file());
    EXPECT_EQ(read_file("other.txt"), "the earlier weights\n");
    struct stat saved {};
    struct stat other {};
    ASSERT_EQ(::stat("result.txt", &saved), 0);
    ASSERT_EQ(::stat("other.txt", &other), 0);
    EXPECT_NE(saved.st_ino, other.st_ino);
    EXPECT_EQ(other.st_ino, before.st_ino);
    EXPECT_EQ(other.st_nlink, 1U);
    EXPECT_EQ(saved.st_nlink, 1U);
}

TEST_F(Saving, ALinkToADirectoryIsReplacedWithoutAWarning) {
    ASSERT_EQ(::mkdir("elsewhere", 0755), 0);
    ASSERT_EQ(::symlink("elsewhere", "result.txt"), 0);
    std::string err;
    EXPECT_EQ(run("1\n", err), 0);
    EXPECT_EQ(err, "");
    struct stat status {};
    ASSERT_EQ(::lstat("result.txt", &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(read_file("result.txt"), seed_one_file());
    EXPECT_EQ(list_directory("elsewhere"), std::vector<std::string>{});
}

}  // namespace
