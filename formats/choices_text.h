// The training choices as the program's texts name them: in titles and
// reports, and in messages.
#pragma once

#include <string>

#include "network/choices.h"

// The choices that are not the default: "tanh hidden units, linear
// outputs, momentum 0.9, shuffled"; "" for none.
std::string choices_text(const Choices& choices);

// The same after a comma, to follow a title's shape: ", tanh hidden
// units"; "" for none.
std::string choices_part(const Choices& choices);

// A momentum with 17 significant digits, as the weight file keeps it.
std::string momentum_text(double momentum);
