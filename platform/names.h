// The names a person gives on the command line, in UTF-8 on every system, so
// that a message shows them as typed and a file opens by them.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// The arguments after the program's name: on POSIX as given, on Windows
// from the command line's UTF-16, turned into UTF-8.
std::vector<std::string> program_arguments(int argc, char** argv);

// Opens the file of that name, in UTF-8, to read its bytes; null with errno
// set when it cannot be opened.
std::FILE* open_for_reading(const std::string& name);
