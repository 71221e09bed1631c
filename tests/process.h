// Runs the built figurenet as a child process with pipes on its standard
// streams, for tests of the real binary.
#pragma once

#include <string>
#include <vector>

// Signals sent to the program at a moment: all of `numbers` at once (the
// program is stopped, sent each one and let go on), `after_us` microseconds
// after the start, after standard output first holds `on_output`, or, with
// `on_full_pipe`, after the stream nobody reads is full.
struct SignalAt {
    long after_us = 0;
    std::vector<int> numbers;
    std::string on_output;
    bool on_full_pipe = false;
};

struct ProcessOptions {
    std::string directory = ".";
    long file_size_limit = -1;     // RLIMIT_FSIZE in bytes, with SIGXFSZ ignored
    bool unprivileged = false;     // run as user and group 65534 when started as root
    int extra_group = -1;          // unprivileged, a member of this group too
    int umask = -1;                // the child's umask, or the test's own
    bool keep_input_open = false;  // do not close standard input after the input
    bool close_output = false;     // standard output is a pipe nobody reads
    int kill_after_ms = -1;        // send `signal` after this long
    int signal = 9;                // SIGKILL unless told
    bool no_input = false;         // standard input closed from the start
    std::string output_file;       // standard output to this file instead of a pipe
    bool append_output = false;    // that file opened for appending, as >> opens it
    std::string error_file;        // standard error to this file instead of a pipe
    std::string input_file;        // standard input from this file instead of a pipe
    bool ignore_sigpipe = false;   // start it with SIGPIPE ignored, as some shells do
    std::vector<int> ignored_signals;  // started with these ignored, as nohup does
    std::vector<int> blocked_signals;  // started with these blocked, as a parent's mask may leave them
    std::string repeat_input;          // after the input, this again and again, for as long as it reads
    bool nobody_reads_output = false;  // standard output a pipe kept open but never read: it fills
    bool nobody_reads_errors = false;  // the same for standard error
    std::vector<SignalAt> signals;
    // A program still running this long after the start, or after the last
    // signal when there are signals, is killed (SIGKILL).
    int give_up_after_ms = 120000;
    std::vector<std::string> arguments;    // after the program's name
    std::vector<std::string> environment;  // NAME=value, set in the child
};

struct ProcessResult {
    int status = -1;  // exit status, or -1 if ended by a signal
    int signal = 0;   // the signal that ended it, or 0
    std::string out;
    std::string err;
    long peak_kilobytes = 0;  // the most memory it held
    long first_output_us = -1;  // when standard output was first seen to hold anything
};

ProcessResult run_figurenet(const std::string& input, const ProcessOptions& options = {});

// Whether the program runs under an emulator (FIGURENET_UNDER_TEST), where
// its memory is the emulator's too and what it preloads reaches the emulator.
bool under_emulator();
// Whether it is a Windows build run under wine, which has no POSIX signals,
// users or limits of its own.
bool under_wine();

// The environment that preloads failing_calls.cpp's library into the
// program, with FIGURENET_FAIL set to `fail` (and FIGURENET_PID to `pid`
// unless it is 0).
std::vector<std::string> failing_calls(const std::string& fail, long pid = 0);
