/*
 * Tells whether error output goes to a terminal, not a file or pipe.
 */
#include "platform/terminal.h"

#include <unistd.h>

bool standard_error_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }
