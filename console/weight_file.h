// The weight file "result.txt": 29 lines, weights1 then weights2 then
// weights3, one matrix row a line, every value followed by a comma.
#pragma once

#include <ostream>
#include <string>

// Writes the three matrices, flushing after every line.
void write_weight_file(std::ostream& weight_file);

// Whether "result.txt" could be saved in the working directory now. On false,
// `reason` says why. Touches no existing file.
bool weights_can_be_saved(std::string& reason);

// Writes the weights to a new file beside "result.txt", syncs it, and renames
// it over "result.txt", so the earlier file is replaced whole or not at all.
// On false, `reason` says what failed; the new file is removed and whatever
// stood at "result.txt" is left as it was.
bool save_weights(std::string& reason);
