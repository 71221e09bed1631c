// The few steps of saving that each system does its own way. The flow in
// platform/save.cpp alone puts them together, names the temporary files and
// words every message; platform/unix/save.cpp and platform/win/save.cpp each
// supply these steps and nothing else. A step that fails gives the system's
// own words for the failure in `error`, which the flow puts after its own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/output.h"

namespace save_steps {

// A file or a directory open for the steps: a descriptor on POSIX, a handle
// on Windows. -1 is none on both.
using Handle = std::intptr_t;
constexpr Handle NONE = -1;

// The directory a name is saved in.
struct Directory {
    std::string path;    // "." for a name without a directory part
    std::string prefix;  // the name up to and with its last separator; empty without one
    std::string base;    // the name within the directory
    Handle open = NONE;  // the directory itself, where the system works through it
};

// Whether `c` ends a directory part of a name.
bool is_separator(char c);

// What a name stands for: nothing, a regular file or a link (replaced as a
// file would be), what is written straight through (a character device, a
// FIFO, a link to one, or on POSIX a descriptor named through /proc or
// /dev/fd, whatever it is open on), a directory, or anything else (a socket,
// a block device).
enum class Kind { none, regular, stream, directory, other };
Kind kind_of(const char* name);

// A file's identity on this machine, links followed; `known` is false where
// nothing stands at the name.
struct Identity {
    bool known = false;
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
};
Identity identity_of(const char* name);

// Whether both are known and one file.
inline bool same_file(const Identity& first, const Identity& second) {
    return first.known && second.known && first.volume == second.volume && first.file == second.file;
}

// Whether two names in one directory name one entry, as the system compares
// them (Windows: without regard to case).
bool same_name(const std::string& first, const std::string& second);

// Whether this process may open the stream `name` for writing; where the
// system cannot tell before it opens, true.
bool may_write(const char* name, std::string& error);

// What came of opening or writing a stream.
enum class Streamed { written, failed, stopped };

// Opens the stream `name` for writing; what is reached through a descriptor
// is appended to, as the descriptor itself would write it. Waits while a
// FIFO has no reader yet, letting signals in as the standard streams do:
// `stopped` as soon as one has been caught.
Streamed open_stream(const char* name, Handle& stream, std::string& error);

// Writes all of `text` into a stream of open_stream(), its '\n' line ends
// turned into the system's own. Waits while it takes no more, letting
// signals in: `stopped` as soon as one has been caught and the write would
// wait.
Streamed write_stream(Handle stream, const std::string& text, std::string& error);

bool close_stream(Handle stream, std::string& error);

// The standard stream, output or error, whose very file `name` stands for
// (links followed), if any: /dev/stdout, or the file a redirection opened,
// by its own name. Sets `stream` and returns true then.
bool standard_stream_at(const char* name, StandardStream& stream);

// Opens the directory for the steps below; the steps of a system that works
// by names need nothing open and never fail here.
bool open_directory(Directory& directory, std::string& error);
void close_directory(Directory& directory);

// This machine's name and this process's id, for the temporary names.
std::string host_name();
long process_id();

// Removes the temporary files of `directory.base` that a process of this
// host left when it was killed, where the system can tell; the flow's
// leftover_owner() reads their names.
void remove_leftovers(const Directory& directory);

// Runs `step` with the signals that end the program held back, so that a
// file it creates is removed again whatever comes.
void without_signals(const std::function<void()>& step);

// A new file without a name, open for writing, where the system has such
// files; false otherwise.
bool create_unnamed(const Directory& directory, Handle& file, std::string& error);

// What came of giving a new file a name.
enum class Named { done, taken, failed };

// Gives a file of create_unnamed() the name `name`, never over one that
// exists.
Named name_unnamed(Handle file, const Directory& directory, const std::string& name, std::string& error);

// Creates a file of the name `name`, open for writing, never over a name
// that exists and never through a link.
Named create_exclusive(const Directory& directory, const std::string& name, Handle& file, std::string& error);

// Writes all of `text`, its '\n' line ends turned into the system's own.
bool write_all(Handle file, const std::string& text, std::string& error);

// Gives the new file the permissions (and where the process may, the owner
// and the extended attributes) of the file that `directory.base` stands
// for, a set-id bit only with the user or group it stands for, or the
// default ones for a new file; on a system whose replace() carries them
// over, nothing. Must come after the writes, which could clear the set-id
// bits.
bool copy_permissions(Handle file, const Directory& directory, std::string& error);

bool flush_to_disk(Handle file, std::string& error);
bool close_file(Handle file, std::string& error);

// Puts the file named `temporary` in the place of `directory.base`, in one
// step; a file replaced through a link is the link.
bool replace(const Directory& directory, const std::string& temporary, std::string& error);

void remove_file(const Directory& directory, const std::string& name);

// Makes a replace() durable, where the system needs telling (true where it
// does not).
bool flush_directory(const Directory& directory, std::string& error);

// Why the system would refuse this process the replacing of
// `directory.base`, or none. The flags set on a file or a directory (Linux's
// append-only and immutable) refuse everyone, root too, so that the flow can
// give up before it creates anything; the others are the system's rules of
// who may, which the flow only warns of.
enum class Refusal {
    none,
    others_file,            // another user's file where only its owner may replace it
    read_only,              // a file marked read-only (Windows)
    directory_append_only,  // the directory takes new names but lets none go
    directory_immutable,    // the directory takes no change at all
    file_append_only,       // the file may grow but not be replaced
    file_immutable,         // the file takes no change at all
};
Refusal replacing_is_refused(const Directory& directory);

// Defined by the flow for remove_leftovers(): every temporary name of `base`
// begins so.
std::string temporary_prefix(const std::string& base);

// Defined by the flow for remove_leftovers(): the process id in `entry`, a
// temporary name of `base` made by a process of the host `host`; 0 if it is
// not one.
long leftover_owner(const std::string& entry, const std::string& base, const std::string& host);

}  // namespace save_steps
