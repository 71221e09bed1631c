/*
 * Declares a training step for one pattern that returns text.
 */
#pragma once
#include <cstddef>
#include <string>
#include "network/net.h"
std::string traced_step(Network& net, const double* pattern, std::size_t pattern_number, std::size_t pattern_count,
                        double rate);
