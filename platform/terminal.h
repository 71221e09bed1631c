// Whether the person watches the error stream on a terminal, where a line
// redrawn in place shows progress, rather than a file or a pipe, where it
// would only fill a log.
#pragma once

bool standard_error_is_terminal();
