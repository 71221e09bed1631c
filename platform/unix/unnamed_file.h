// A new file that has no name until it is complete, where the system has
// such files: a run killed while it writes leaves nothing behind.
#pragma once

// A new file without a name in the directory open as `directory`, open for
// writing, mode 0600; -1 with errno where the system or its file system has
// none.
int create_unnamed_file(int directory);

// Gives the file of create_unnamed_file() the name `name` in `directory`,
// never over a name that exists (errno EEXIST then). False with errno.
bool name_unnamed_file(int descriptor, int directory, const char* name);
