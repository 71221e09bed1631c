// The words Windows has for one of its error codes.
#pragma once

#include <string>

// Without the closing period and line end; "error N" if Windows has none.
std::string windows_error_text(unsigned long error);
