// Saving a file whole or not at all. The flow is platform/save.cpp, the same
// on every system; the few steps each system does its own way sit behind
// platform/save_primitives.h. A name may have a directory part: all that
// follows happens in that directory, the working directory otherwise.
//
// What stands at the name decides how it is saved: nothing, or a regular
// file, is replaced whole in one step; a character device or a FIFO
// (/dev/null, a named pipe, a terminal, a descriptor named through /dev/fd)
// is written straight through, since replacing it would put a regular file
// where a device stood; a directory, a socket or a block device is never
// saved to. A link is itself replaced, as a file of that name would be,
// whatever it links to, unless it leads to a stream.
//
// Reasons never name the file: the caller's message does, shown as it may be.
#pragma once

#include <functional>
#include <string>

#include "platform/output.h"

// What a name to save to stands for.
enum class SaveTarget {
    file,     // nothing yet, or a regular file: replaced whole
    stream,   // a character device or a FIFO: written straight through
    refused,  // a directory, a socket, a block device: never saved to
};

// What `name` stands for; for `refused`, `reason` says what it is.
SaveTarget save_target(const char* name, std::string& reason);

// Whether two names to save to are one file: the same name in the same
// directory (as the system compares names), or one file that exists under
// both (a link, a hard link, another spelling of its path).
bool names_one_file(const char* first, const char* second);

// Whether a file of that name could be saved now: a new file can be made
// beside it, and one that stands there may be replaced (by this user, and
// with no flag on it or on the directory that refuses it), or the stream it
// names may be written. On false, `reason` says why. Touches no file of that
// name; removes the temporary files beside it that a process of this host
// left when it was killed (on POSIX; Windows leaves them).
bool file_can_be_saved(const char* name, std::string& reason);

// Whether `name` stands for the very file that standard output or standard
// error writes to: /dev/stdout, or the file a redirection opened, by its own
// name. A stream of that kind is written through the standard stream's own
// descriptor, in order with everything else the program writes there.
bool names_standard_stream(const char* name, StandardStream& stream);

// The text of a file a slice at a time, so that a big one is never whole in
// memory: each call puts the next slice in `slice`, in place of the last,
// and returns false once there is none left.
using TextSlices = std::function<bool(std::string& slice)>;

// Gives the text's slices from its start, each time it is called: a save
// may have to begin its file afresh.
using TextSource = std::function<TextSlices()>;

// A text whole, in one slice; `text` must outlive the source.
TextSource in_one_slice(const std::string& text);

enum class Saved {
    yes,
    failed,
    stopped,
    not_durable,  // in place, but the directory could not be flushed: `reason` says so
};

// Puts a file holding the text of `source` at `name`, whole or not at all:
// the text goes to a new file beside it (with no name at all until it is
// complete, where the system allows), which is flushed to disk and then
// takes the name in one step; the directory is flushed last. A temporary
// name that is taken, by a file or a link, is never written through. The
// text has '\n' line ends; the file gets the system's own. A file replaced
// (through a link, the file linked to) passes on its permissions and, where
// the process may give them, its owner and group, and its extended
// attributes. Where the system refuses the replacing to everyone (an
// append-only or immutable file or directory), nothing is created. A stream
// is written straight through instead, and standard output or standard
// error (see names_standard_stream) through its own descriptor.
//
// `stopped` when an interrupt was caught before the new file took the name
// (it is looked for between slices), or any signal while a stream made the
// save wait (what went into the stream stays there); `failed` with
// `reason`. Either way the new file is removed and whatever stood at `name`
// is left as it was. `not_durable` when only the last flush of the
// directory failed: the new file stands there then, but a crash could bring
// the earlier one back.
Saved save_file(const char* name, const TextSource& source, std::string& reason);

// save_file() of a text in one slice.
Saved save_file(const char* name, const std::string& text, std::string& reason);

// save_file() for a caller that takes a stop for a failure.
bool save_file_whole(const char* name, const std::string& text, std::string& reason);
