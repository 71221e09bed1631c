// Saving on the real binary where POSIX files bring their own troubles: a
// close or a flush that fails, names that are taken, leftovers of other
// runs and other users, a directory where only a file's owner may replace
// it, flags that refuse every change, extended attributes, users and umasks.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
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
    static mode_t mode_of(const std::string& name) {
        struct stat status {};
        EXPECT_EQ(::stat(name.c_str(), &status), 0) << name;
        return status.st_mode & 07777;
    }
    static std::pair<uid_t, gid_t> owner_of(const std::string& name) {
        struct stat status {};
        EXPECT_EQ(::lstat(name.c_str(), &status), 0) << name;
        return {status.st_uid, status.st_gid};
    }
};

// The calls a run made, as failing_calls.cpp wrote them down, each run of
// one call in a row counted once (the new file may take more than one write,
// its name more than one try).
std::vector<std::string> calls_made(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> calls;
    for (std::string line; std::getline(in, line);) {
        if (calls.empty() || calls.back() != line) {
            calls.push_back(line);
        }
    }
    return calls;
}

// A flag of chattr's (FS_APPEND_FL, FS_IMMUTABLE_FL) set on a file or a
// directory for as long as it lives, taken off again whatever the test
// does, so that the scratch directory can be removed. `set` is false where
// the process or the file system cannot set it; `why` says so.
class ChangeFlag {
public:
    ChangeFlag(const std::string& path, int flag) : path_(path), flag_(flag) { set = change(true); }
    ~ChangeFlag() {
        if (set) {
            change(false);
        }
    }
    ChangeFlag(const ChangeFlag&) = delete;
    ChangeFlag& operator=(const ChangeFlag&) = delete;
    bool set = false;
    std::string why;

private:
    bool change(bool on) {
        const int descriptor = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        int flags = 0;
        bool changed = descriptor >= 0 && ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
        if (changed) {
            flags = on ? flags | flag_ : flags & ~flag_;
            changed = ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (!changed) {
            why = path_ + ": " + std::strerror(errno);
        }
        if (descriptor >= 0) {
            ::close(descriptor);
        }
        return changed;
    }
    std::string path_;
    int flag_;
};

// An extended attribute of a file, "" if it has none of that name.
std::string attribute_of(const std::string& path, const char* name) {
    char value[1024];
    const ssize_t size = ::getxattr(path.c_str(), name, value, sizeof value);
    return size < 0 ? "" : std::string(value, static_cast<std::size_t>(size));
}

// An access list in the kernel's own form (linux/posix_acl_xattr.h): version
// 2, then each entry as its tag, its rights and its id, little-endian, in
// the order of the tags. Written out here so that the test does not read it
// through the code it checks.
std::string access_list(unsigned named_user, unsigned rights_of_named_user, unsigned mask) {
    std::string bytes;
    const auto put = [&](unsigned value, int size) {
        for (int k = 0; k < size; ++k) {
            bytes.push_back(static_cast<char>((value >> (8 * k)) & 0xFFU));
        }
    };
    const auto entry = [&](unsigned tag, unsigned rights, unsigned id) {
        put(tag, 2);
        put(rights, 2);
        put(id, 4);
    };
    put(2, 4);
    entry(0x01, 6, 0xFFFFFFFFU);  // the owner: rw
    entry(0x02, rights_of_named_user, named_user);
    entry(0x04, 0, 0xFFFFFFFFU);  // the owning group: nothing
    entry(0x10, mask, 0xFFFFFFFFU);
    entry(0x20, 0, 0xFFFFFFFFU);  // others: nothing
    return bytes;
}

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

TEST_F(ProgramSaving, UnattendedRunsAreRefusedAtOnceWhenNoTemporaryNameIsFree) {
    // Every temporary name the program would try is taken (it is told its
    // process id): a file without a name could still be made, but never
    // given one. Known at the start, on either path, so refused there.
    const std::string prefix = "result.txt.tmp-" + host() + "-" + std::to_string(::getpid()) + "-";
    for (int k = 0; k < 100; ++k) {
        write_file(prefix + std::to_string(k), "planted\n");
    }
    write_file("result.txt", EARLIER);
    // As anyone too: without root, a file without a name takes its name
    // through /proc, not straight from its descriptor. The preloaded
    // library is copied where anyone may read it: the build's folder may be
    // private.
    ASSERT_EQ(::chmod(directory_.c_str(), 01777), 0);
    std::vector<std::string> anyones = failing_calls("nothing", ::getpid());
    for (std::string& setting : anyones) {
        const std::size_t at = setting.find("LD_PRELOAD=");
        if (at != std::string::npos) {
            const std::string copy = directory_ + "/failing_calls.so";
            write_file(copy, read_file(setting.substr(at + 11)));
            ASSERT_EQ(::chmod(copy.c_str(), 0644), 0);
            setting = setting.substr(0, at + 11) + copy;
        }
    }
    const std::vector<std::string> before = list_directory(".");
    for (const char* fail : {"nothing", "unnamed", "nothing, unprivileged"}) {
        ProcessOptions options;
        options.unprivileged = std::string(fail).find("unprivileged") != std::string::npos;
        options.environment = options.unprivileged ? anyones : failing_calls(fail, ::getpid());
        options.arguments = {"--train", "1", "--report"};
        const ProcessResult r = run("", options);
        EXPECT_EQ(r.status, 2) << fail;
        EXPECT_EQ(r.err, "figurenet: the weights cannot be saved to result.txt: cannot create a file in the working "
                         "directory: File exists\n")
            << fail;
        EXPECT_EQ(list_directory("."), before) << fail;
        EXPECT_EQ(read_file("result.txt"), EARLIER) << fail;
    }
    // With one name free, the unattended run goes on and saves.
    ASSERT_EQ(::unlink((prefix + "57").c_str()), 0);
    ProcessOptions options;
    options.environment = failing_calls("nothing", ::getpid());
    options.arguments = {"--train", "0"};
    const ProcessResult r = run("", options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file("result.txt"), seed_one_file());
    EXPECT_EQ(list_directory(".").size(), before.size() - 1);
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

TEST_F(ProgramSaving, AFailedFlushOfTheDirectoryIsReported) {
    // The new file has taken the place of the earlier one by then: it stays,
    // but the run says that the replacing may not last a crash.
    write_file("result.txt", EARLIER);
    ProcessOptions options;
    options.environment = failing_calls("fsync_directory");
    const ProcessResult r = run("1\n", options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "figurenet: the weights were saved to result.txt, but the working directory could not be flushed "
              "to disk, so a crash could bring the earlier file back: Input/output error\n");
    EXPECT_EQ(read_file("result.txt"), seed_one_file());
    EXPECT_EQ(list_directory("."), std::vector<std::string>{"result.txt"});
    // In another directory, that one.
    ASSERT_EQ(::mkdir("runs", 0755), 0);
    options.arguments = {"--save", "runs/a.txt"};
    const ProcessResult there = run("1\n", options);
    EXPECT_EQ(there.status, 1);
    EXPECT_EQ(there.err,
              "figurenet: the weights were saved to runs/a.txt, but its directory could not be flushed to disk, "
              "so a crash could bring the earlier file back: Input/output error\n");
    EXPECT_EQ(read_file("runs/a.txt"), seed_one_file());
}

TEST_F(ProgramSaving, TheStepsComeInTheirOrderWithAnUnnamedFileAndWithout) {
    // Written, given its mode, flushed, closed, named (where it had no name
    // yet), put in place and the directory flushed. The start-up check
    // first names its probe, as the save names its file, and closes it.
    struct Case {
        const char* fail;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"nothing",
         {"link", "close file", "write", "fchmod", "fsync file", "link", "close file", "rename", "fsync directory"}},
        // No unnamed files: named from the start, which takes no link.
        {"unnamed", {"close file", "write", "fchmod", "fsync file", "close file", "rename", "fsync directory"}},
        {"unnamed_eisdir",
         {"close file", "write", "fchmod", "fsync file", "close file", "rename", "fsync directory"}},
    };
    for (const Case& c : cases) {
        write_file("result.txt", EARLIER);
        const std::string record = directory_ + "/../" + std::string(c.fail) + "-calls-" + std::to_string(::getpid());
        ::unlink(record.c_str());
        ProcessOptions options;
        options.environment = failing_calls(c.fail);
        options.environment.push_back("FIGURENET_CALLS=" + record);
        const ProcessResult r = run("1\n", options);
        EXPECT_EQ(r.status, 0) << c.fail;
        EXPECT_EQ(r.err, "") << c.fail;
        EXPECT_EQ(calls_made(record), c.calls) << c.fail;
        EXPECT_EQ(read_file("result.txt"), seed_one_file()) << c.fail;
        EXPECT_EQ(list_directory("."), std::vector<std::string>{"result.txt"}) << c.fail;
        ::unlink(record.c_str());
    }
}

TEST_F(ProgramSaving, FlagsThatRefuseEveryChangeAreSeenAtTheStartAndLeaveNothingBehind) {
    // Root too is refused a rename or a removal there, so a new file once
    // named could never be removed again: none is made. Said at the start
    // and at the end in the same words, with an unnamed file and without.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root may set the append-only and immutable flags";
    }
    struct Case {
        const char* flagged;  // "." for the directory
        int flag;
        bool earlier;  // whether a result.txt stands there
        std::string reason;
    };
    const std::string append = "the working directory is append-only: it takes new files but lets none be "
                               "renamed or removed";
    const Case cases[] = {
        {".", FS_APPEND_FL, true, append},
        {".", FS_APPEND_FL, false, append},
        {".", FS_IMMUTABLE_FL, true, "the working directory is immutable"},
        {"result.txt", FS_IMMUTABLE_FL, true, "it is immutable"},
        {"result.txt", FS_APPEND_FL, true, "it is append-only"},
    };
    for (const Case& c : cases) {
        for (const char* fail : {"nothing", "unnamed"}) {
            ::unlink("result.txt");
            if (c.earlier) {
                write_file("result.txt", EARLIER);
            }
            const ChangeFlag flag(c.flagged, c.flag);
            if (!flag.set) {
                GTEST_SKIP() << "this file system takes no such flag: " << flag.why;
            }
            ProcessOptions options;
            options.environment = failing_calls(fail);
            const ProcessResult r = run("1\n", options);
            EXPECT_EQ(r.status, 1) << c.reason << ", " << fail;
            EXPECT_EQ(r.err, "figurenet: warning: the weights will not be saved to result.txt unless this is mended: " + c.reason +
                                 "\nfigurenet: the weights were not saved to result.txt: " + c.reason + "\n")
                << fail;
            EXPECT_EQ(list_directory("."),
                      c.earlier ? std::vector<std::string>{"result.txt"} : std::vector<std::string>{})
                << c.reason << ", " << fail;
            if (c.earlier) {
                EXPECT_EQ(read_file("result.txt"), EARLIER) << c.reason << ", " << fail;
            }
        }
    }
    // Once the flags are gone, the next run saves.
    const ProcessResult r = run("1\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file("result.txt"), seed_one_file());
}

TEST_F(ProgramSaving, ANewFileTakesTheUmaskOfItsRunAsAnyUser) {
    // 0666 less the umask, whoever runs it, and the runner's own owner.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs another user to run as";
    }
    ASSERT_EQ(::chmod(directory_.c_str(), 0777), 0);
    for (const bool unprivileged : {false, true}) {
        for (const int mask : {0, 022, 027, 077}) {
            ::unlink("result.txt");
            ProcessOptions options;
            options.unprivileged = unprivileged;
            options.umask = mask;
            const ProcessResult r = run("1\n", options);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(mode_of("result.txt"), static_cast<mode_t>(0666 & ~mask)) << std::oct << mask;
            const uid_t user = unprivileged ? 65534 : 0;
            EXPECT_EQ(owner_of("result.txt"), std::make_pair(user, static_cast<gid_t>(user))) << std::oct << mask;
            EXPECT_EQ(read_file("result.txt"), seed_one_file());
        }
    }
}

TEST_F(ProgramSaving, AReplacedFileKeepsItsModeUnderAnyUmaskAndItsOwnerWhereThatMayBeGiven) {
    // The umask plays no part once a file stands there. Root gives the new
    // file the earlier owner and group; another user keeps its own owner,
    // gives the group where it is a member (users, 100, here) and keeps its
    // own otherwise. The sticky bit comes along; a set-id bit only with the
    // user or group it stands for.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs another user to run as";
    }
    ASSERT_EQ(::chmod(directory_.c_str(), 0777), 0);
    struct Case {
        bool unprivileged;
        uid_t user;  // of the earlier file
        gid_t group;
        mode_t mode;
        uid_t new_user;
        gid_t new_group;
        mode_t new_mode;
    };
    const Case cases[] = {
        {false, 65534, 65534, 0600, 65534, 65534, 0600},
        {false, 65534, 100, 04755, 65534, 100, 04755},
        {false, 0, 100, 02640, 0, 100, 02640},
        {true, 65534, 65534, 0640, 65534, 65534, 0640},
        {true, 65534, 65534, 06750, 65534, 65534, 06750},
        {true, 0, 100, 0640, 65534, 100, 0640},      // the group given, not the owner
        {true, 0, 100, 02750, 65534, 100, 02750},    // set-group-id with the group given
        {true, 0, 100, 05750, 65534, 100, 01750},    // set-user-id without its user
        {true, 0, 0, 0604, 65534, 65534, 0604},      // not even the group
        {true, 0, 0, 06755, 65534, 65534, 0755},     // neither set-id bit
    };
    for (const Case& c : cases) {
        for (const int mask : {0, 077}) {
            write_file("result.txt", EARLIER);
            ASSERT_EQ(::chown("result.txt", c.user, c.group), 0);
            ASSERT_EQ(::chmod("result.txt", c.mode), 0);
            ProcessOptions options;
            options.unprivileged = c.unprivileged;
            options.extra_group = 100;
            options.umask = mask;
            const ProcessResult r = run("1\n", options);
            const std::string which = std::to_string(c.user) + ":" + std::to_string(c.group) + " " +
                                      (std::ostringstream() << std::oct << c.mode).str() +
                                      (c.unprivileged ? " as 65534" : " as root") + ", umask " +
                                      std::to_string(mask);
            EXPECT_EQ(r.status, 0) << which;
            EXPECT_EQ(r.err, "") << which;
            EXPECT_EQ(owner_of("result.txt"), std::make_pair(c.new_user, c.new_group)) << which;
            EXPECT_EQ(mode_of("result.txt"), c.new_mode) << which << ": " << std::oct << mode_of("result.txt");
            EXPECT_EQ(read_file("result.txt"), seed_one_file()) << which;
            EXPECT_EQ(list_directory("."), std::vector<std::string>{"result.txt"}) << which;
        }
    }
}

TEST_F(ProgramSaving, LeftoversOfOtherUsersGoOnlyWhereTheDirectoryLetsThemGo) {
    // An ended process's leftover is removed whoever made it, where the
    // directory lets this user remove it; in a directory where only a
    // file's owner may, another user's stays. One of a process that still
    // runs stays although this user may not signal it.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs another user to run as";
    }
    const std::string here = host();
    const std::string ended = "result.txt.tmp-" + here + "-" + std::to_string(ended_process()) + "-0";
    const std::string alive = "result.txt.tmp-" + here + "-" + std::to_string(::getpid()) + "-0";
    struct Case {
        mode_t directory_mode;
        bool unprivileged;
        uid_t leftover_user;
        bool removed;
    };
    const Case cases[] = {
        {0777, false, 65534, true},   // root removes another user's
        {0777, true, 0, true},        // anyone who may write in the directory
        {01777, true, 0, false},      // not another user's where only its owner may
        {01777, true, 65534, true},   // its own
    };
    for (const Case& c : cases) {
        ASSERT_EQ(::chmod(directory_.c_str(), c.directory_mode), 0);
        for (const std::string& name : list_directory(".")) {
            ::unlink(name.c_str());
        }
        write_file(ended, "a killed run's\n");
        write_file(alive, "a running process's\n");
        ASSERT_EQ(::chown(ended.c_str(), c.leftover_user, c.leftover_user), 0);
        ASSERT_EQ(::chown(alive.c_str(), 0, 0), 0);
        ProcessOptions options;
        options.unprivileged = c.unprivileged;
        const ProcessResult r = run("1\n", options);
        const std::string which = std::to_string(c.leftover_user) + "'s in " +
                                  (std::ostringstream() << std::oct << c.directory_mode).str() +
                                  (c.unprivileged ? " as 65534" : " as root");
        EXPECT_EQ(r.status, 0) << which;
        EXPECT_EQ(r.err, "") << which;
        std::vector<std::string> expected = {alive, "result.txt"};
        if (!c.removed) {
            expected.push_back(ended);
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(list_directory("."), expected) << which;
        EXPECT_EQ(read_file(alive), "a running process's\n") << which;
        EXPECT_EQ(read_file("result.txt"), seed_one_file()) << which;
    }
}

TEST_F(ProgramSaving, OnlyAPlainFileOfALeftoversNameIsRemoved) {
    // Names that look like an ended process's leftover, but are a link (to a
    // file or to nothing) or a directory, stay, and what a link points to
    // too; so do names with a process id that is no number or too long, and
    // those of another host whose name is as long as this one's.
    const std::string here = host();
    const std::string ended = std::to_string(ended_process());
    const std::string prefix = "result.txt.tmp-" + here + "-";
    std::string other_host = here;
    other_host[0] = other_host[0] == 'x' ? 'y' : 'x';
    write_file("outside.txt", "outside\n");
    ASSERT_EQ(::symlink("outside.txt", (prefix + ended + "-0").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere.txt", (prefix + ended + "-1").c_str()), 0);
    ASSERT_EQ(::mkdir((prefix + ended + "-2").c_str(), 0755), 0);
    write_file(prefix + ended + "-2/inside", "inside\n");
    const std::vector<std::string> kept_files = {prefix + ended + "x-0", prefix + "1" + ended + "0000000000-0",
                                                 prefix + ended + "-0x",
                                                 "result.txt.tmp-" + other_host + "-" + ended + "-0"};
    for (const std::string& name : kept_files) {
        write_file(name, "kept\n");
    }
    write_file(prefix + ended + "-3", "a killed run's\n");
    const ProcessResult r = run("1\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    std::vector<std::string> expected = kept_files;
    expected.insert(expected.end(), {"outside.txt", "result.txt", prefix + ended + "-0", prefix + ended + "-1",
                                     prefix + ended + "-2"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(list_directory("."), expected);
    EXPECT_EQ(read_file("outside.txt"), "outside\n");
    EXPECT_EQ(read_file(prefix + ended + "-2/inside"), "inside\n");
    for (const std::string& name : kept_files) {
        EXPECT_EQ(read_file(name), "kept\n") << name;
    }
}

TEST_F(ProgramSaving, TheExtendedAttributesAndTheAccessListAreKept) {
    // A user's attribute and an access list that lets one more user read a
    // file its group may not: lost, the list would let the group read it.
    write_file("result.txt", EARLIER);
    ASSERT_EQ(::chmod("result.txt", 0640), 0);
    const std::string note = "the run of Tuesday";
    if (::setxattr("result.txt", "user.note", note.data(), note.size(), 0) != 0) {
        GTEST_SKIP() << "this file system keeps no extended attributes: " << std::strerror(errno);
    }
    const std::string list = access_list(65534, 4, 4);
    ASSERT_EQ(::setxattr("result.txt", "system.posix_acl_access", list.data(), list.size(), 0), 0)
        << std::strerror(errno);
    EXPECT_EQ(mode_of("result.txt"), 0640U);  // the mask is the group's bits
    const ProcessResult r = run("1\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file("result.txt"), seed_one_file());
    EXPECT_EQ(attribute_of("result.txt", "user.note"), note);
    EXPECT_EQ(attribute_of("result.txt", "system.posix_acl_access"), list);
    EXPECT_EQ(mode_of("result.txt"), 0640U);
    EXPECT_EQ(list_directory("."), std::vector<std::string>{"result.txt"});
}

TEST_F(ProgramSaving, AReadOnlyFileOfAnotherUserKeepsItsAttributes) {
    // A user may set an attribute only on a file it may write: the new file
    // gets them while it is still writable, and its read-only mode after.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs another user to run as";
    }
    ASSERT_EQ(::chmod(directory_.c_str(), 0777), 0);
    write_file("result.txt", EARLIER);
    const std::string note = "the run of Tuesday";
    if (::setxattr("result.txt", "user.note", note.data(), note.size(), 0) != 0) {
        GTEST_SKIP() << "this file system keeps no extended attributes: " << std::strerror(errno);
    }
    ASSERT_EQ(::chown("result.txt", 65534, 65534), 0);
    ASSERT_EQ(::chmod("result.txt", 0440), 0);
    ProcessOptions options;
    options.unprivileged = true;
    const ProcessResult r = run("1\n", options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file("result.txt"), seed_one_file());
    EXPECT_EQ(attribute_of("result.txt", "user.note"), note);
    EXPECT_EQ(mode_of("result.txt"), 0440U);
    EXPECT_EQ(owner_of("result.txt"), std::make_pair(uid_t{65534}, gid_t{65534}));
}

TEST_F(ProgramSaving, AnAttributeThatCannotBeSetFailsTheSaveUnlessTheSystemKeepsItsOwn) {
    // Every setting of one refused (failing_calls.cpp): a user's attribute
    // lost fails the save and keeps the earlier file; an attribute only the
    // administrator may set (trusted) is left out.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root may set a trusted attribute";
    }
    write_file("result.txt", EARLIER);
    const std::string note = "kept";
    if (::setxattr("result.txt", "trusted.note", note.data(), note.size(), 0) != 0) {
        GTEST_SKIP() << "this file system keeps no extended attributes: " << std::strerror(errno);
    }
    ProcessOptions options;
    options.environment = failing_calls("setxattr");
    const ProcessResult trusted = run("1\n", options);
    EXPECT_EQ(trusted.status, 0);
    EXPECT_EQ(trusted.err, "");
    EXPECT_EQ(read_file("result.txt"), seed_one_file());
    EXPECT_EQ(attribute_of("result.txt", "trusted.note"), "");

    write_file("result.txt", EARLIER);
    ASSERT_EQ(::setxattr("result.txt", "user.note", note.data(), note.size(), 0), 0);
    const ProcessResult user = run("1\n", options);
    EXPECT_EQ(user.status, 1);
    EXPECT_EQ(user.err,
              "figurenet: the weights were not saved to result.txt: cannot give the new file the permissions of "
              "the earlier one: user.note: Operation not permitted\n");
    EXPECT_EQ(read_file("result.txt"), EARLIER);
    EXPECT_EQ(attribute_of("result.txt", "user.note"), note);
    EXPECT_EQ(list_directory("."), std::vector<std::string>{"result.txt"});
}

TEST_F(ProgramSaving, AFileSystemWithoutExtendedAttributesSavesAsUsual) {
    // As failing_calls.cpp answers for one: the list is not to be had.
    write_file("result.txt", EARLIER);
    ASSERT_EQ(::chmod("result.txt", 0604), 0);
    ProcessOptions options;
    options.environment = failing_calls("xattr_unsupported");
    const ProcessResult r = run("1\n", options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file("result.txt"), seed_one_file());
    EXPECT_EQ(mode_of("result.txt"), 0604U);
}

}  // namespace
