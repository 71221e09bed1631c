// Reading a whole file of the person's naming through a stream buffer.
#pragma once

#include <functional>
#include <streambuf>
#include <string>

// Opens the file of that name and hands it to `read`, which returns whether
// the file was good and otherwise says why in `problem`. False too, with
// `problem` saying so, when the file cannot be opened or a read fails.
bool read_named_file(const std::string& name, const std::function<bool(std::streambuf&, std::string&)>& read,
                     std::string& problem);
