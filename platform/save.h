// Saving a file whole or not at all. The flow is platform/save.cpp, the same
// on every system; the few steps each system does its own way sit behind
// platform/save_primitives.h. A name may have a directory part: all that
// follows happens in that directory, the working directory otherwise.
#pragma once

#include <string>

// Whether a file of that name could be saved now: a new file can be made
// beside it, and one that stands there may be replaced (by this user, and
// with no flag on it or on the directory that refuses it). On false, `reason`
// says why. Touches no file of that name; removes the temporary files beside
// it that a process of this host left when it was killed (on POSIX; Windows
// leaves them).
bool file_can_be_saved(const char* name, std::string& reason);

// Puts a file holding `text` at `name`, whole or not at all: the text goes
// to a new file beside it (with no name at all until it is complete, where
// the system allows), which is flushed to disk and then takes the name in
// one step; the directory is flushed last. A temporary name that is taken,
// by a file or a link, is never written through. `text` has '\n' line ends;
// the file gets the system's own. A file replaced (through a link, the file
// linked to) passes on its permissions and, where the process may give
// them, its owner and group, and its extended attributes. On false, `reason`
// says what failed; the new file is removed and whatever stood at `name` is
// left as it was, unless only the last flush of the directory failed (the
// new file stands there then, but a crash could bring the earlier back).
// Where the system refuses the replacing to everyone (an append-only or
// immutable file or directory), nothing is created.
bool save_file_whole(const char* name, const std::string& text, std::string& reason);
