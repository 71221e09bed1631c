// Reading a whole file of the person's naming through a stream buffer.
#pragma once

#include <functional>
#include <streambuf>
#include <string>

// Opens the file of that name and hands it to `read`, which returns whether
// the file was good and otherwise says why in `problem`; a UTF-8 byte-order
// mark at the start is skipped first. False too, with `problem` saying so,
// when the file cannot be opened, a read fails, or it starts with the mark
// of UTF-16 or UTF-32 text (as Windows tools write), which is not read.
bool read_named_file(const std::string& name, const std::function<bool(std::streambuf&, std::string&)>& read,
                     std::string& problem);
