#include "process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support.h"

namespace {

std::string reachable_copy;

void remove_reachable_copy() {
    ::unlink(reachable_copy.c_str());
    ::rmdir(reachable_copy.substr(0, reachable_copy.rfind('/')).c_str());
}

// The binary as a user without rights can start it: the build tree may lie
// in a directory only its owner may enter, so a copy goes to a directory of
// its own that everyone may enter. Made once, removed at exit.
std::string binary_for_anyone(const std::string& binary) {
    if (reachable_copy.empty()) {
        char directory[] = "/tmp/figurenet-bin-XXXXXX";
        if (::mkdtemp(directory) == nullptr || ::chmod(directory, 0755) != 0) {
            std::abort();
        }
        const std::string copy = std::string(directory) + "/figurenet";
        const int from = ::open(binary.c_str(), O_RDONLY | O_CLOEXEC);
        const int to = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
        if (from < 0 || to < 0) {
            std::abort();
        }
        char buffer[65536];
        for (ssize_t n = ::read(from, buffer, sizeof buffer); n > 0; n = ::read(from, buffer, sizeof buffer)) {
            if (::write(to, buffer, static_cast<std::size_t>(n)) != n) {
                std::abort();
            }
        }
        ::close(from);
        if (::close(to) != 0) {
            std::abort();
        }
        reachable_copy = copy;
        std::atexit(remove_reachable_copy);
    }
    return reachable_copy;
}

// The words that start the program: FIGURENET_UNDER_TEST where it is set
// (an emulator and the binary it runs, say), else the binary built.
std::vector<std::string> program_words() {
    const char* const under_test = std::getenv("FIGURENET_UNDER_TEST");
    std::vector<std::string> words;
    std::istringstream in(under_test != nullptr ? under_test : "");
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    if (words.empty()) {
        words.push_back(FIGURENET_BINARY);
    }
    return words;
}

// Puts the file `name` (opened with `flags`) on `stream`, or the pipe end
// `pipe` where no file is named.
void connect(int stream, const std::string& name, int flags, int pipe) {
    if (name.empty()) {
        ::dup2(pipe, stream);
        return;
    }
    const int file = ::open(name.c_str(), flags);
    if (file < 0 || ::dup2(file, stream) < 0) {
        ::_exit(124);
    }
}

[[noreturn]] void start_child(const ProcessOptions& options, char* const* arguments, int in, int out, int err) {
    if (options.no_input) {
        ::close(in);
        ::close(STDIN_FILENO);
    } else {
        connect(STDIN_FILENO, options.input_file, O_RDONLY, in);
    }
    connect(STDOUT_FILENO, options.output_file, O_WRONLY | (options.append_output ? O_APPEND : 0), out);
    connect(STDERR_FILENO, options.error_file, O_WRONLY, err);
    if (::chdir(options.directory.c_str()) != 0) {
        ::_exit(126);
    }
    std::signal(SIGPIPE, options.ignore_sigpipe ? SIG_IGN : SIG_DFL);
    // The signals the program catches start as the test says, whatever the
    // tests themselves were started with (under nohup, say).
    for (const int number : {SIGHUP, SIGINT, SIGTERM}) {
        std::signal(number, SIG_DFL);
    }
    for (const int ignored : options.ignored_signals) {
        std::signal(ignored, SIG_IGN);
    }
    // The mask outlives exec: the program starts with these blocked and no
    // others.
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int number : options.blocked_signals) {
        sigaddset(&blocked, number);
    }
    if (::sigprocmask(SIG_SETMASK, &blocked, nullptr) != 0) {
        ::_exit(123);
    }
    if (options.file_size_limit >= 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(options.file_size_limit), static_cast<rlim_t>(options.file_size_limit)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.umask >= 0) {
        ::umask(static_cast<mode_t>(options.umask));
    }
    if (options.unprivileged && ::geteuid() == 0) {
        const gid_t extra = static_cast<gid_t>(options.extra_group);
        if (::setgroups(options.extra_group >= 0 ? 1 : 0, &extra) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(125);
        }
    }
    for (const std::string& setting : options.environment) {
        const std::size_t equals = setting.find('=');
        ::setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
    }
    ::execvp(arguments[0], arguments);
    ::_exit(127);
}

}  // namespace

namespace {

// Sends all of `numbers` so that they wait together: the child is stopped
// first and let go on after the last.
void send_together(pid_t child, const std::vector<int>& numbers) {
    if (numbers.size() == 1) {
        ::kill(child, numbers[0]);
        return;
    }
    ::kill(child, SIGSTOP);
    // Stopped for sure before the signals go: they are then all waiting.
    for (int k = 0; k < 1000; ++k) {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(child), &info, WSTOPPED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == child) {
            break;
        }
        ::usleep(100);
    }
    for (const int number : numbers) {
        ::kill(child, number);
    }
    ::kill(child, SIGCONT);
}

}  // namespace

ProcessResult run_figurenet(const std::string& input, const ProcessOptions& options) {
    // A child that ends early must not take the test down with it.
    std::signal(SIGPIPE, SIG_IGN);
    int in[2];
    int out[2];
    int err[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        std::abort();
    }
    std::vector<std::string> words = program_words();
    if (options.unprivileged && ::geteuid() == 0) {
        words.back() = binary_for_anyone(words.back());
    }
    words.insert(words.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> arguments;
    for (std::string& word : words) {
        arguments.push_back(word.data());
    }
    arguments.push_back(nullptr);
    // A write end of the stream nobody reads, of the test's own, to fill
    // that pipe to the last byte: a pipe that looks full can still take a
    // short line into the room left in its last page.
    int top_up = -1;
    if (options.nobody_reads_output || options.nobody_reads_errors) {
        const int end = options.nobody_reads_output ? out[1] : err[1];
        top_up = ::open(("/proc/self/fd/" + std::to_string(end)).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    }
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    // Every signal blocked across the fork: one sent at once must not meet
    // a handler that a test installed in this process, which would take it
    // in the child and lose it at exec. The child sets its own mask after
    // its handlers are the default ones.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t child = ::fork();
    if (child == 0) {
        start_child(options, arguments.data(), in[0], out[1], err[1]);
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    if (options.close_output) {
        ::close(out[0]);
        out[0] = -1;
    }
    ::fcntl(in[1], F_SETFL, O_NONBLOCK);

    // When each signal is due: from the start, or once its output is seen.
    std::vector<Clock::time_point> due(options.signals.size(), Clock::time_point::max());
    std::vector<bool> sent(options.signals.size(), false);
    auto last_sent = start;
    auto send_due = [&]() {
        for (std::size_t k = 0; k < options.signals.size(); ++k) {
            const SignalAt& at = options.signals[k];
            if (!sent[k] && due[k] == Clock::time_point::max() && at.on_output.empty() && !at.on_full_pipe) {
                due[k] = start + std::chrono::microseconds(at.after_us);
            }
            // Due within two polls: waited for here, to the microsecond.
            if (sent[k] || due[k] == Clock::time_point::max() || due[k] - Clock::now() >= std::chrono::milliseconds(2)) {
                continue;
            }
            while (Clock::now() < due[k]) {
            }
            send_together(child, at.numbers);
            sent[k] = true;
            last_sent = Clock::now();
        }
    };
    send_due();

    ProcessResult result;
    std::string pending = input;  // still to be written to its input
    std::size_t written = 0;
    int input_fd = in[1];
    if (input.empty() && options.repeat_input.empty() && !options.keep_input_open) {
        ::close(input_fd);
        input_fd = -1;
    }
    const bool read_out = !options.nobody_reads_output;
    const bool read_err = !options.nobody_reads_errors;
    bool killed = false;
    int status = 0;
    rusage usage{};
    bool ended = false;
    while (!ended || (read_out && out[0] >= 0) || (read_err && err[0] >= 0)) {
        pollfd fds[3] = {{read_out ? out[0] : -1, POLLIN, 0}, {read_err ? err[0] : -1, POLLIN, 0},
                         {input_fd, POLLOUT, 0}};
        const int ready = ::poll(fds, 3, 1);
        // Once the program has ended and its output is drained, stop, even if
        // a process it started (a service of wine, say) holds the pipes open.
        if (ended && ready <= 0) {
            break;
        }
        ended = ended || ::wait4(child, &status, WNOHANG, &usage) == child;
        for (int k = 0; k < 2; ++k) {
            int& fd = k == 0 ? out[0] : err[0];
            if (fds[k].fd >= 0 && (fds[k].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                char buffer[4096];
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n > 0) {
                    if (k == 0 && result.first_output_us < 0) {
                        result.first_output_us = static_cast<long>(
                            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
                    }
                    (k == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
                } else if (n == 0 || errno != EINTR) {
                    ::close(fd);
                    fd = -1;
                }
            }
        }
        for (std::size_t k = 0; k < options.signals.size(); ++k) {
            const SignalAt& at = options.signals[k];
            if (!at.on_output.empty() && due[k] == Clock::time_point::max() &&
                result.out.find(at.on_output) != std::string::npos) {
                due[k] = Clock::now() + std::chrono::microseconds(at.after_us);
            }
            // Full: less room left than two pages (a write that does not fit
            // in the last page needs a page of its own).
            int unread = 0;
            const int unread_fd = options.nobody_reads_output ? out[0] : err[0];
            if (at.on_full_pipe && due[k] == Clock::time_point::max() &&
                ::ioctl(unread_fd, FIONREAD, &unread) == 0 && unread > ::fcntl(unread_fd, F_GETPIPE_SZ) - 8192) {
                ::usleep(10000);  // till the program waits
                const char byte = '#';
                while (::write(top_up, &byte, 1) == 1) {
                }
                due[k] = Clock::now() + std::chrono::microseconds(at.after_us);
            }
        }
        send_due();
        if (input_fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
            if (written == pending.size() && !options.repeat_input.empty()) {
                pending.clear();
                written = 0;
                while (pending.size() < 65536) {
                    pending += options.repeat_input;
                }
            }
            const ssize_t n = ::write(input_fd, pending.data() + written, pending.size() - written);
            if (n > 0) {
                written += static_cast<std::size_t>(n);
            }
            if ((n < 0 && errno != EAGAIN && errno != EINTR) ||
                (written == pending.size() && options.repeat_input.empty() && !options.keep_input_open)) {
                ::close(input_fd);
                input_fd = -1;
            }
        }
        const auto elapsed = Clock::now() - start;
        if (!killed && options.kill_after_ms >= 0 && elapsed >= std::chrono::milliseconds(options.kill_after_ms)) {
            ::kill(child, options.signal);
            killed = true;
        }
        // A program that never ends fails its test rather than hanging it.
        const bool all_sent = std::find(sent.begin(), sent.end(), false) == sent.end();
        if ((all_sent ? Clock::now() - last_sent : elapsed) >= std::chrono::milliseconds(options.give_up_after_ms) ||
            elapsed >= std::chrono::seconds(120)) {
            ::kill(child, SIGKILL);
        }
        if (options.close_output && err[0] < 0) {
            break;
        }
    }
    if (input_fd >= 0) {
        ::close(input_fd);
    }
    if (top_up >= 0) {
        ::close(top_up);
    }
    for (int& fd : {std::ref(out[0]), std::ref(err[0])}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    while (!ended && ::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.peak_kilobytes = usage.ru_maxrss;
    // All the program writes, so a line end that is not its own shows.
    result.out = program_text(result.out, true);
    result.err = program_text(result.err, true);
    if (WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

bool under_emulator() { return std::getenv("FIGURENET_UNDER_TEST") != nullptr; }

bool under_wine() { return program_writes_crlf(); }

std::vector<std::string> failing_calls(const std::string& fail, long pid) {
    // Under qemu, only the emulated program may load it, and it must be built
    // for that program's processor (FIGURENET_FAILING_CALLS names that build).
    const bool emulated = under_emulator() && !under_wine();
    const char* const other_build = std::getenv("FIGURENET_FAILING_CALLS");
    std::vector<std::string> environment = {
        std::string(emulated ? "QEMU_SET_ENV=" : "") + "LD_PRELOAD=" +
            (other_build != nullptr ? other_build : FAILING_CALLS),
        "ASAN_OPTIONS=verify_asan_link_order=0", "FIGURENET_FAIL=" + fail};
    if (pid != 0) {
        environment.push_back("FIGURENET_PID=" + std::to_string(pid));
    }
    return environment;
}
