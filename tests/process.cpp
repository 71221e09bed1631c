#include "process.h"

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

[[noreturn]] void start_child(const ProcessOptions& options, char* const* arguments, int in, int out, int err) {
    if (options.no_input) {
        ::close(in);
        ::close(STDIN_FILENO);
    } else if (!options.input_file.empty()) {
        const int file = ::open(options.input_file.c_str(), O_RDONLY);
        if (file < 0 || ::dup2(file, STDIN_FILENO) < 0) {
            ::_exit(124);
        }
    } else {
        ::dup2(in, STDIN_FILENO);
    }
    if (options.output_file.empty()) {
        ::dup2(out, STDOUT_FILENO);
    } else {
        const int file = ::open(options.output_file.c_str(), O_WRONLY);
        if (file < 0 || ::dup2(file, STDOUT_FILENO) < 0) {
            ::_exit(124);
        }
    }
    ::dup2(err, STDERR_FILENO);
    if (::chdir(options.directory.c_str()) != 0) {
        ::_exit(126);
    }
    std::signal(SIGPIPE, options.ignore_sigpipe ? SIG_IGN : SIG_DFL);
    if (options.file_size_limit >= 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(options.file_size_limit), static_cast<rlim_t>(options.file_size_limit)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.unprivileged && ::geteuid() == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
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
    const pid_t child = ::fork();
    if (child == 0) {
        start_child(options, arguments.data(), in[0], out[1], err[1]);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    if (options.close_output) {
        ::close(out[0]);
        out[0] = -1;
    }
    ::fcntl(in[1], F_SETFL, O_NONBLOCK);

    ProcessResult result;
    std::size_t written = 0;
    int input_fd = in[1];
    if (input.empty() && !options.keep_input_open) {
        ::close(input_fd);
        input_fd = -1;
    }
    const auto start = std::chrono::steady_clock::now();
    bool killed = false;
    int status = 0;
    rusage usage{};
    bool ended = false;
    while (out[0] >= 0 || err[0] >= 0) {
        pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {input_fd, POLLOUT, 0}};
        const int ready = ::poll(fds, 3, 10);
        // Once the program has ended and its output is drained, stop, even if
        // a process it started (a service of wine, say) holds the pipes open.
        if (ended && ready <= 0) {
            break;
        }
        ended = ended || ::wait4(child, &status, WNOHANG, &usage) == child;
        for (int k = 0; k < 2; ++k) {
            int& fd = k == 0 ? out[0] : err[0];
            if (fd >= 0 && (fds[k].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                char buffer[4096];
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n > 0) {
                    (k == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
                } else if (n == 0 || errno != EINTR) {
                    ::close(fd);
                    fd = -1;
                }
            }
        }
        if (input_fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
            const ssize_t n = ::write(input_fd, input.data() + written, input.size() - written);
            if (n > 0) {
                written += static_cast<std::size_t>(n);
            }
            if ((n < 0 && errno != EAGAIN && errno != EINTR) ||
                (written == input.size() && !options.keep_input_open)) {
                ::close(input_fd);
                input_fd = -1;
            }
        }
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (!killed && options.kill_after_ms >= 0 && elapsed >= std::chrono::milliseconds(options.kill_after_ms)) {
            ::kill(child, options.signal);
            killed = true;
        }
        // A program that never ends fails its test rather than hanging it.
        if (elapsed >= std::chrono::seconds(120)) {
            ::kill(child, SIGKILL);
        }
        if (options.close_output && err[0] < 0) {
            break;
        }
    }
    if (input_fd >= 0) {
        ::close(input_fd);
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
