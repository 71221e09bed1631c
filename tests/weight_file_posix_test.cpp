// Saving where POSIX files have links, permission bits and owners.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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
              "figurenet: warning: the weights will not be saved unless this is mended: result.txt is a directory\n"
              "figurenet: the weights were not saved to result.txt: cannot replace result.txt: Is a directory\n");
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
    const Case cases[] = {{0600, 0600}, {0640, 0640}, {0604, 0604}, {0, 0644}};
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
