// The files the program saves at its end, as a person names them: two names
// of one file, devices, pipes and what can never be a file, unattended runs that
// could not save, and signals that come while the files are saved.
#include <algorithm>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <fcntl.h>
#include <unistd.h>

#include "dialogue_text.h"
#include "process.h"
#include "saving.h"
#include "support.h"

namespace {

class ProgramOutputs : public ScratchDirectory {
protected:
    ProcessResult run(std::vector<std::string> arguments, const std::string& input = "",
                      ProcessOptions options = {}) {
        options.directory = directory_;
        options.arguments = std::move(arguments);
        return run_figurenet(input, options);
    }
    static bool is_character_device(const char* name) {
        struct stat status {};
        return ::stat(name, &status) == 0 && S_ISCHR(status.st_mode);
    }
};

std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

TEST_F(ProgramOutputs, OneFileNamedTwiceIsRefusedBeforeAnythingHappens) {
    write_file("result.txt", EARLIER);
    ASSERT_EQ(::mkdir("sub", 0755), 0);
    ASSERT_EQ(::link("result.txt", "hard.txt"), 0);
    ASSERT_EQ(::symlink("result.txt", "soft.txt"), 0);
    const std::vector<std::string> before = list_directory(".");
    struct Case {
        std::vector<std::string> arguments;
        std::string first, second;  // as the message names them
        bool posix_only;
    };
    const Case cases[] = {
        {{"--curve", "./result.txt"}, "result.txt", "./result.txt", false},
        {{"--curve", "sub/../result.txt"}, "result.txt", "sub/../result.txt", false},
        {{"--curve", directory_ + "/result.txt"}, "result.txt", directory_ + "/result.txt", true},
        {{"--curve", "hard.txt"}, "result.txt", "hard.txt", true},
        {{"--curve", "soft.txt"}, "result.txt", "soft.txt", true},
        // Not there yet: the same name in the same directory.
        {{"--save", "new.txt", "--curve", "sub/../new.txt"}, "new.txt", "sub/../new.txt", false},
    };
    for (const Case& c : cases) {
        if (c.posix_only && under_wine()) {
            continue;
        }
        const std::string expected = "figurenet: the weights and the learning curve would be saved to one file: \"" +
                                     c.first + "\" and \"" + c.second +
                                     "\"\nTry 'figurenet --help' for the options.\n";
        // Unattended and in the dialogue alike, before the first step or
        // question.
        for (const bool unattended : {true, false}) {
            const ProcessResult r =
                run(joined(unattended ? std::vector<std::string>{"--train", "1"} : std::vector<std::string>{},
                           c.arguments),
                    "1\n");
            EXPECT_EQ(r.status, 2) << c.second;
            EXPECT_EQ(r.err, expected);
            EXPECT_EQ(r.out, "") << c.second;
            EXPECT_EQ(read_file("result.txt"), EARLIER) << c.second;
            EXPECT_EQ(list_directory("."), before) << c.second;
        }
    }

    // Two files are two files, whatever their names share; Windows compares
    // names without regard to case.
    const ProcessResult other = run({"--seed", "1", "--train", "0", "--save", "sub/result.txt", "--curve",
                                     "result.txt.csv"});
    EXPECT_EQ(other.status, 0) << other.err;
    EXPECT_EQ(read_file("sub/result.txt"), seed_one_file());
    const ProcessResult cased = run({"--seed", "1", "--train", "0", "--curve", "RESULT.TXT"});
    EXPECT_EQ(cased.status, under_wine() ? 2 : 0) << cased.err;
}

TEST_F(ProgramOutputs, DevicesAndPipesAreWrittenStraightThrough) {
    if (under_wine()) {
        GTEST_SKIP() << "POSIX devices and FIFOs";
    }
    // The devices are the test's own, so that a program that replaces them
    // harms nothing of the system's: a null device, and links as
    // /dev/stdout is one.
    if (::mknod("null", S_IFCHR | 0666, makedev(1, 3)) != 0) {
        GTEST_SKIP() << "cannot make a device node here";
    }
    ASSERT_EQ(::chmod("null", 0666), 0);
    ASSERT_EQ(::symlink("/proc/self/fd/1", "stdout"), 0);
    ASSERT_EQ(::symlink("stdout", "out"), 0);
    // As root, who could replace the device, and as anyone, who could not
    // even make a file beside it.
    ASSERT_EQ(::chmod(directory_.c_str(), 0755), 0);
    for (const bool unprivileged : {false, true}) {
        ProcessOptions options;
        options.unprivileged = unprivileged;
        const ProcessResult r = run({"--seed", "1", "--train", "0", "--save", "null"}, "", options);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(is_character_device("null"));
    }
    ASSERT_TRUE(is_character_device("null")) << "the tests below need the null device";
    // One that only root may write: unattended runs of anyone else are refused at once.
    if (::geteuid() == 0) {
        ASSERT_EQ(::mknod("private", S_IFCHR | 0600, makedev(1, 3)), 0);
        ProcessOptions anyone;
        anyone.unprivileged = true;
        const ProcessResult refused = run({"--train", "0", "--save", "private"}, "", anyone);
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.err, "figurenet: the weights cannot be saved to private: cannot write to it: Permission "
                               "denied\n");
        ASSERT_EQ(::unlink("private"), 0);
    }

    // The curve to standard output, through a link to its descriptor, or a
    // link to that link, is what the file of that curve holds.
    ASSERT_EQ(run({"--seed", "1", "--train", "1", "--curve", "curve.csv", "--save", "null"}).status, 0);
    const std::string curve = read_file("curve.csv");
    ASSERT_GT(curve.size(), 1000U);
    const ProcessResult printed = run({"--seed", "1", "--train", "1", "--curve", "stdout", "--save", "null"});
    EXPECT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(printed.out, curve);
    // Standard output a file: appended to, as through the descriptor itself.
    write_file("stdout.txt", "");
    ProcessOptions to_file;
    to_file.output_file = directory_ + "/stdout.txt";
    const ProcessResult linked = run({"--seed", "1", "--train", "1", "--curve", "out", "--save", "null"}, "", to_file);
    EXPECT_EQ(linked.status, 0) << linked.err;
    EXPECT_EQ(read_file("stdout.txt"), curve);
    struct stat status {};
    for (const char* link : {"stdout", "out"}) {
        ASSERT_EQ(::lstat(link, &status), 0);
        EXPECT_TRUE(S_ISLNK(status.st_mode)) << link;
    }

    // A named pipe with a reader gets the weights; without one, the program
    // waits for it only until a signal comes.
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    std::string read_back;
    std::thread reader([&] {
        const int end = ::open("pipe", O_RDONLY);
        char buffer[4096];
        for (ssize_t n; end >= 0 && (n = ::read(end, buffer, sizeof buffer)) > 0;) {
            read_back.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(end);
    });
    const ProcessResult piped = run({"--seed", "1", "--train", "0", "--save", "pipe"});
    reader.join();
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(read_back, seed_one_file());
    ProcessOptions waiting;
    waiting.signals = {SignalAt{300000, {SIGTERM}, ""}};
    waiting.give_up_after_ms = 2000;
    const ProcessResult unread = run({"--seed", "1", "--train", "0", "--save", "pipe"}, "", waiting);
    EXPECT_EQ(unread.signal, SIGTERM);
    EXPECT_EQ(unread.err, "figurenet: terminated; nothing was saved, pipe is as it was\n");
    ASSERT_EQ(::lstat("pipe", &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_EQ(list_directory("."),
              (std::vector<std::string>{"curve.csv", "null", "out", "pipe", "stdout", "stdout.txt"}));
}

TEST_F(ProgramOutputs, AnOutputToStandardOutputOrErrorComesInOrderWithAllElseWrittenThere) {
    if (under_wine()) {
        GTEST_SKIP() << "POSIX names of the standard streams";
    }
    write_file("xor.txt", "0 0 0\n0 1 1\n1 0 1\n1 1 0\n");
    // The picture's name must end in .svg: links to the streams.
    ASSERT_EQ(::symlink("/dev/stdout", "stdout.svg"), 0);
    ASSERT_EQ(::symlink("/dev/stderr", "stderr.svg"), 0);
    const std::vector<std::string> common = {"--shape", "2-3-1", "--patterns", "xor.txt", "--seed", "1", "--train",
                                             "2", "--steps", "8", "--report", "--query", "xor.txt"};
    struct Output {
        const char* option;
        const char* file;    // where it is saved when it is not a stream
        const char* stdout_name;
        const char* stderr_name;
    };
    const Output outputs[] = {{"--save", "w.txt", "/dev/stdout", "/dev/stderr"},
                              {"--curve", "c.csv", "/dev/stdout", "/dev/stderr"},
                              {"--trace", "t.txt", "/dev/fd/1", "/proc/self/fd/2"},
                              {"--draw", "d.svg", "stdout.svg", "stderr.svg"}};
    std::vector<std::string> to_files = common;
    for (const Output& output : outputs) {
        to_files.insert(to_files.end(), {output.option, output.file});
    }
    const ProcessResult alone = run(to_files);
    ASSERT_EQ(alone.status, 0) << alone.err;
    ASSERT_NE(alone.out, "");
    ASSERT_NE(alone.err, "");
    for (const Output& output : outputs) {
        const std::string text = read_file(output.file);
        ASSERT_GT(text.size(), 50U) << output.file;
        for (const bool to_error : {false, true}) {
            // Pipes, and files, where the stream's own offset would be
            // overwritten by a write that opened the file anew.
            for (const bool files : {false, true}) {
                std::vector<std::string> arguments = common;
                for (const Output& other : outputs) {
                    const std::string name = &other != &output ? std::string("other-") + other.file
                                             : to_error        ? other.stderr_name
                                                               : other.stdout_name;
                    arguments.insert(arguments.end(), {other.option, name});
                }
                ProcessOptions options;
                if (files) {
                    write_file("out.txt", "");
                    write_file("err.txt", "");
                    options.output_file = directory_ + "/out.txt";
                    options.error_file = directory_ + "/err.txt";
                }
                const ProcessResult r = run(arguments, "", options);
                const std::string out = files ? read_file("out.txt") : r.out;
                const std::string err = files ? read_file("err.txt") : r.err;
                const std::string where = std::string(output.option) + (to_error ? " to error" : " to output") +
                                          (files ? ", a file" : ", a pipe");
                EXPECT_EQ(r.status, 0) << where << ": " << err;
                EXPECT_EQ(out, to_error ? alone.out : text + alone.out) << where;
                EXPECT_EQ(err, to_error ? alone.err + text : alone.err) << where;
            }
        }
    }
    EXPECT_EQ(read_file("w.txt"), read_file("other-w.txt"));

    // A file that a standard stream writes to, by its own name, would lose
    // what the program writes there once it was replaced: refused.
    for (const bool to_error : {false, true}) {
        write_file("log.txt", "");
        ProcessOptions options;
        (to_error ? options.error_file : options.output_file) = directory_ + "/log.txt";
        const ProcessResult r = run({"--seed", "1", "--train", "1", "--save", "log.txt"}, "", options);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(to_error ? read_file("log.txt") : r.err,
                  std::string("figurenet: the weights and ") +
                      (to_error ? "the standard error" : "the standard output") +
                      " would be one file: \"log.txt\"\nTry 'figurenet --help' for the options.\n");
        EXPECT_EQ(to_error ? r.out : read_file("log.txt"), "");
    }
}

TEST_F(ProgramOutputs, TheClosingLineComesAfterWeightsSavedToStandardError) {
    if (under_wine()) {
        GTEST_SKIP() << "POSIX signals and names of the standard streams";
    }
    write_file("xor.txt", "0 0 0\n0 1 1\n1 0 1\n1 1 0\n");
    // Runs too short to be cut by a signal: 161 weights times 20000 steps
    // is less than a run's work between two looks for one.
    const std::vector<std::string> common = {"--shape", "2-40-1", "--patterns", "xor.txt", "--seed", "3",
                                             "--steps", "20000", "--report"};
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        ProcessOptions options;
        write_file("log.txt", "");
        options.error_file = directory_ + "/log.txt";
        options.signals = {SignalAt{300000, {signal}, ""}};
        std::vector<std::string> arguments = common;
        arguments.insert(arguments.end(), {"--train", "100000", "--save", "/dev/stderr"});
        const ProcessResult r = run(arguments, "", options);
        EXPECT_EQ(r.signal, signal);
        const std::string log = read_file("log.txt");
        // The runs reported, then the weights after the last of them, then
        // the closing line.
        std::size_t runs = 0;
        std::size_t at = log.find('\n') + 1;
        while (log.compare(at, 13, "training run ") == 0) {
            ++runs;
            at = log.find('\n', at) + 1;
        }
        ASSERT_GT(runs, 0U) << log.substr(0, 200);
        const std::string closing = signal == SIGINT
                                        ? "figurenet: interrupted; nothing was saved, /dev/stderr is as it was\n"
                                        : std::string("figurenet: ") +
                                              (signal == SIGTERM ? "terminated" : "hung up") +
                                              "; the weights were saved to /dev/stderr\n";
        std::vector<std::string> again = common;
        again.insert(again.end(), {"--train", std::to_string(runs), "--save", "w.txt"});
        ASSERT_EQ(run(again).status, 0);
        EXPECT_EQ(log.substr(at), (signal == SIGINT ? "" : read_file("w.txt")) + closing) << signal;
    }
}

TEST_F(ProgramOutputs, AStreamSaysWhatBecameOfItsText) {
    if (under_wine()) {
        GTEST_SKIP() << "POSIX devices, FIFOs and signals";
    }
    write_file("xor.txt", "0 0 0\n0 1 1\n1 0 1\n1 1 0\n");
    const std::vector<std::string> xor_net = {"--shape", "2-3-1", "--patterns", "xor.txt", "--seed", "1"};
    ASSERT_EQ(run(joined(xor_net, {"--train", "1", "--save", "w.txt"})).status, 0);
    const std::string weights = read_file("w.txt");

    // Standard output opened for appending: what the file held stays, and
    // the weights and then the answers come after it.
    write_file("out.txt", "earlier\n");
    ProcessOptions appending;
    appending.output_file = directory_ + "/out.txt";
    appending.append_output = true;
    const ProcessResult appended =
        run(joined(xor_net, {"--train", "1", "--save", "/dev/stdout", "--query", "xor.txt"}), "", appending);
    EXPECT_EQ(appended.status, 0) << appended.err;
    const std::string answers = read_file("out.txt").substr(std::string("earlier\n").size() + weights.size());
    EXPECT_EQ(read_file("out.txt"), "earlier\n" + weights + answers);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), '\n'), 4);

    // A FIFO nobody reads, the weights' file, is waited for only until a
    // signal comes; one that came before the wait began ends it at once.
    // The curve, saved after it, is named first.
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    ProcessOptions terminated;
    terminated.signals = {SignalAt{300000, {SIGTERM}, ""}};
    terminated.give_up_after_ms = 5000;
    const ProcessResult unread =
        run(joined(xor_net, {"--train", "100000000", "--save", "pipe", "--curve", "c.csv"}), "", terminated);
    EXPECT_EQ(unread.signal, SIGTERM);
    EXPECT_EQ(unread.err, "figurenet: terminated; the learning curve was saved to c.csv; the weights were not, pipe "
                          "is as it was\n");
    EXPECT_GT(read_file("c.csv").size(), 100U);

    // A device whose close fails: the text may not have reached it.
    ProcessOptions failing;
    failing.environment = failing_calls("close");
    const ProcessResult unclosed = run(joined(xor_net, {"--train", "1", "--save", "/dev/null"}), "", failing);
    EXPECT_EQ(unclosed.status, 1);
    EXPECT_EQ(unclosed.err, "figurenet: the weights were not saved to /dev/null: cannot close it: Input/output error\n");
}

TEST_F(ProgramOutputs, WhatCanNeverBeAFileIsRefusedBeforeAnythingHappens) {
    write_file("result.txt", EARLIER);
    ASSERT_EQ(::mkdir("dir", 0755), 0);
    struct Case {
        std::string option, name, what, reason;
    };
    std::vector<Case> cases = {{"--save", "dir", "the weights", "it is a directory"},
                               {"--curve", "dir", "the learning curve", "it is a directory"}};
    if (!under_wine()) {
        const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string socket_path = directory_ + "/sock";
        ASSERT_LT(socket_path.size(), sizeof address.sun_path);
        socket_path.copy(address.sun_path, socket_path.size());
        ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(listening);
        const std::string not_a_file = "it is neither a regular file nor a device or pipe to write into";
        cases.push_back({"--save", "sock", "the weights", not_a_file});
        // Only root makes device nodes, and not in every container.
        if (::mknod("disk", S_IFBLK | 0600, makedev(7, 250)) == 0) {
            cases.push_back({"--curve", "disk", "the learning curve", not_a_file});
        }
    }
    const std::vector<std::string> before = list_directory(".");
    for (const Case& c : cases) {
        for (const bool unattended : {true, false}) {
            const ProcessResult r = run(unattended ? std::vector<std::string>{"--train", "1", c.option, c.name}
                                              : std::vector<std::string>{c.option, c.name},
                                        "1\n");
            EXPECT_EQ(r.status, 2) << c.name;
            EXPECT_EQ(r.err, "figurenet: " + c.what + " cannot be saved to " + c.name + ": " + c.reason + "\n");
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(read_file("result.txt"), EARLIER);
            EXPECT_EQ(list_directory("."), before);
        }
    }
    // The default name a directory: the dialogue still answers, and warns
    // (see the program's tests); unattended runs cannot save and are refused.
    ASSERT_EQ(::rename("result.txt", "earlier.txt"), 0);
    ASSERT_EQ(::mkdir("result.txt", 0755), 0);
    ProcessOptions quick;
    quick.give_up_after_ms = 10000;  // refused at once, or training for hours
    const ProcessResult unattended = run({"--train", "1000000"}, "", quick);
    EXPECT_EQ(unattended.status, 2);
    EXPECT_EQ(unattended.err, "figurenet: the weights cannot be saved to result.txt: it is a directory\n");
}

TEST_F(ProgramOutputs, UnattendedRunsThatCouldNotSaveAreRefusedAsAnyoneRunsThem) {
    if (under_wine() || ::geteuid() != 0) {
        GTEST_SKIP() << "needs another user to run as, whom the directory refuses";
    }
    // A directory that refuses new files: root may write in it, anyone else
    // is refused before the first step.
    write_file("result.txt", EARLIER);
    ASSERT_EQ(::chmod(directory_.c_str(), 0555), 0);
    for (const bool unprivileged : {false, true}) {
        ProcessOptions options;
        options.unprivileged = unprivileged;
        options.give_up_after_ms = 10000;  // refused at once, or training for hours
        const ProcessResult r = run({"--seed", "1", "--train", unprivileged ? "1000000" : "0"}, "", options);
        EXPECT_EQ(r.status, unprivileged ? 2 : 0) << r.err;
        EXPECT_EQ(r.err, unprivileged ? "figurenet: the weights cannot be saved to result.txt: cannot create a file "
                                        "in the working directory: Permission denied\n"
                                      : "");
    }
    ASSERT_EQ(::chmod(directory_.c_str(), 0700), 0);
    EXPECT_EQ(read_file("result.txt"), seed_one_file());
}

TEST_F(ProgramOutputs, AFailedWriteToTheErrorStreamIsAFailure) {
    if (under_wine()) {
        GTEST_SKIP() << "needs /dev/full";
    }
    ProcessOptions full;
    full.error_file = "/dev/full";
    EXPECT_EQ(run({"--seed", "1", "--train", "1", "--report"}, "", full).status, 1);
    // Nothing to say, nothing that failed; and the weights were saved.
    EXPECT_EQ(run({"--seed", "1", "--train", "0"}, "", full).status, 0);
    EXPECT_EQ(read_file("result.txt"), seed_one_file());
}

// A signal that comes while the files are saved: the weights go first, to
// standard output here, so that a signal sent when they are seen comes while
// the long curve (one point a step) is made and written.
class ProgramSavingSignals : public ProgramOutputs {
protected:
    void SetUp() override {
        ProgramOutputs::SetUp();
        if (under_wine()) {
            GTEST_SKIP() << "Windows has no POSIX signals";
        }
        write_file("one.txt", "0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8\n");
        ASSERT_EQ(::symlink("/proc/self/fd/1", "stdout"), 0);
    }
    ProcessResult run_with(std::vector<int> signals) {
        write_file("curve.csv", EARLIER);
        ProcessOptions options;
        if (!signals.empty()) {
            options.signals = {SignalAt{0, std::move(signals), "\n"}};
        }
        options.give_up_after_ms = 20000;
        return run({"--seed", "1", "--patterns", "one.txt", "--train", "10", "--save", "stdout", "--curve",
                    "curve.csv"},
                   "", options);
    }
};

TEST_F(ProgramSavingSignals, EachSignalIsObeyedAndTheClosingLineNamesWhatWasSaved) {
    const ProcessResult plain = run_with({});
    ASSERT_EQ(plain.status, 0) << plain.err;
    const std::string curve = read_file("curve.csv");
    ASSERT_GT(curve.size(), 100000U * 10);
    struct Case {
        int signal;
        std::string err;
        bool curve_saved;
    };
    const Case cases[] = {
        {SIGINT,
         "figurenet: interrupted; the weights were saved to stdout; the learning curve was not, curve.csv is as "
         "it was\n",
         false},
        {SIGTERM, "figurenet: terminated; the weights were saved to stdout and the learning curve to curve.csv\n",
         true},
        {SIGHUP, "figurenet: hung up; the weights were saved to stdout and the learning curve to curve.csv\n",
         true},
    };
    for (const Case& c : cases) {
        const ProcessResult r = run_with({c.signal});
        EXPECT_EQ(r.signal, c.signal);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, plain.out) << c.signal;
        EXPECT_EQ(read_file("curve.csv"), c.curve_saved ? curve : EARLIER) << c.signal;
        EXPECT_EQ(list_directory("."), (std::vector<std::string>{"curve.csv", "one.txt", "stdout"})) << c.signal;
    }
}

TEST_F(ProgramSavingSignals, AnInterruptStopsTheCurveWhileItIsMade) {
    // The curve goes into a pipe, which has no earlier file to keep: only a
    // curve stopped while it is made leaves the pipe empty.
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    const int reader = ::open("pipe", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ProcessOptions options;
    options.signals = {SignalAt{0, {SIGINT}, "\n"}};
    options.give_up_after_ms = 20000;
    const ProcessResult r = run({"--seed", "1", "--patterns", "one.txt", "--train", "10", "--save", "stdout",
                                 "--curve", "pipe"},
                                "", options);
    char buffer[256];
    const ssize_t got = ::read(reader, buffer, sizeof buffer);
    ::close(reader);
    EXPECT_EQ(r.signal, SIGINT);
    EXPECT_EQ(r.err, "figurenet: interrupted; the weights were saved to stdout; the learning curve was not, pipe "
                     "is as it was\n");
    EXPECT_LE(got, 0) << "the curve was written into the pipe";
}

TEST_F(ProgramSavingSignals, AnInterruptBeforeTheNewFileTakesTheNameKeepsTheEarlierOne) {
    // The signal comes while the new weights are flushed to disk.
    write_file("result.txt", EARLIER);
    ProcessOptions options;
    options.environment = failing_calls("slow_fsync");
    options.signals = {SignalAt{500000, {SIGINT}, ""}};
    options.give_up_after_ms = 10000;
    const ProcessResult r = run({"--seed", "1", "--train", "0"}, "", options);
    EXPECT_EQ(r.signal, SIGINT);
    EXPECT_EQ(r.err, "figurenet: interrupted; nothing was saved, result.txt is as it was\n");
    EXPECT_EQ(read_file("result.txt"), EARLIER);
    EXPECT_EQ(list_directory("."), (std::vector<std::string>{"one.txt", "result.txt", "stdout"}));
}

TEST_F(ProgramSavingSignals, APipeNobodyReadsGivesWayToASignal) {
    // Its reader is there but never reads: the curve fills the pipe.
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    const int reader = ::open("pipe", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ProcessOptions options;
    options.signals = {SignalAt{300000, {SIGTERM}, ""}};
    options.give_up_after_ms = 5000;
    const ProcessResult r = run({"--seed", "1", "--patterns", "one.txt", "--train", "1", "--curve", "pipe"}, "",
                                options);
    ::close(reader);
    EXPECT_EQ(r.signal, SIGTERM);
    EXPECT_EQ(r.err, "figurenet: terminated; the weights were saved to result.txt; the learning curve was not, pipe "
                     "is as it was\n");
}

}  // namespace
