// Saving a file whole or not at all: the part of saving the weights that
// each system does its own way.
#pragma once

#include <string>

// Whether a file of that name could be saved in the working directory now.
// On false, `reason` says why. Touches no existing file.
bool file_can_be_saved(const char* name, std::string& reason);

// Puts a file holding `text` at `name` in the working directory, whole or
// not at all: the text goes to a new file beside it, which is flushed to
// disk and then takes the name in one step. `text` has '\n' line ends; the
// file gets the system's own. A file replaced passes on its permissions
// (and, where the process may give them, its owner and group). On false,
// `reason` says what failed; the new file is removed and whatever stood at
// `name` is left as it was.
bool save_file_whole(const char* name, const std::string& text, std::string& reason);
