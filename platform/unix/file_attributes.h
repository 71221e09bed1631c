// What Linux keeps of a file beyond its mode and owner: the flags that
// refuse every change (chattr's append-only and immutable) and the extended
// attributes, access control lists among them. Elsewhere none of it is
// read and nothing is copied.
#pragma once

#include <string>

// The flags set on `name` in the directory open as `directory`, not followed
// through a link; on the directory itself for an empty `name`. None where
// the file system keeps no such flags.
struct ChangeFlags {
    bool append_only = false;
    bool immutable = false;
};
ChangeFlags change_flags(int directory, const char* name);

// Gives `to` the extended attributes of the file `name` in `directory`
// (followed through a link), which `path` names from the working directory.
// Those of the security and trusted spaces that the process may not set are
// left out; any other that cannot be set is a failure, with the system's
// words in `error`. A file system without extended attributes has none to
// copy. Must come before the mode is set: the access list sets mode bits.
bool copy_extended_attributes(int directory, const std::string& name, const std::string& path, int to,
                              std::string& error);
