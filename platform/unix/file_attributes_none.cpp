#include "platform/unix/file_attributes.h"

// This system's flags and extended attributes are not read here.
ChangeFlags change_flags(int, const char*) { return {}; }

bool copy_extended_attributes(int, const std::string&, const std::string&, int, std::string&) { return true; }
