// The files the options name for the program to start from (--load,
// --patterns, --test, --query): read and checked in one place, in one
// order and with one set of messages, for the console and the page alike.
#pragma once

#include <cstdint>
#include <functional>
#include <streambuf>
#include <string>
#include <vector>

#include "console/options.h"
#include "formats/pattern_file.h"
#include "network/net.h"
#include "training/training.h"

// What the program starts from besides its options.
struct StartFiles {
    Network network = make_network(Shape{});   // its shape, and its weights if loaded
    PatternSet patterns = builtin_patterns();  // what training runs take
    PatternSet test_patterns;                  // held out: measured, never trained on
    QuerySet queries;                          // figures to answer instead of the dialogue
    std::size_t held_out = 0;                  // with --hold-out, the patterns set aside of the file's
    // The class of each output, where the net sorts patterns into classes:
    // the loaded net's, or the labelled patterns'; none otherwise.
    std::vector<std::string> labels;
};

// The kind of file an option names.
enum class StartFile { weights, patterns, test, queries };

// A reader of one kind of file: takes the text from `file`; false, with
// `problem` saying why, where the text is not good.
using ReadFile = std::function<bool(std::streambuf& file, std::string& problem)>;

// Where the texts come from: hands the text of the file `name` (of that
// kind) to `read` and returns what it returns; false too, with `problem`,
// where there is no text to hand. The console opens the file of that name
// (read_named_file); the page hands over the texts it holds.
using FileSource =
    std::function<bool(StartFile kind, const std::string& name, const ReadFile& read, std::string& problem)>;

// Reads the files that `options` names from `source` into `files`, each
// checked whole before the next: the weights first, since they give the net
// its shape (else --shape, or 6-10-10-2), and they must be of the --shape
// given; then the patterns, then the held-out patterns, then the figures of
// --query, all for that shape. A net too large for --trace, and built-in
// patterns that --print-patterns cannot write for the net, are refused too.
// Returns "" or the message, to be shown after "figurenet: " as a usage
// error; `warnings` gets a line for each file taken despite a fault.
// With --hold-out, `seed` chooses the patterns held out.
std::string load_start_files(const Options& options, const FileSource& source, StartFiles& files,
                             std::vector<std::string>& warnings, std::uint32_t seed = 1);
