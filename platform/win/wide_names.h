// File names between the program's UTF-8 and Windows' UTF-16.
#pragma once

#include <string>

// UTF-8 to UTF-16; bytes that are not UTF-8 become U+FFFD.
std::wstring wide_name(const std::string& name);

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string narrow_name(const std::wstring& name);
