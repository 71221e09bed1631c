#pragma once
#include <functional>
#include <string>
#include "training/training.h"
bool network_picture_text(Network& net, const PatternSet* patterns, const std::string& title,
                          const std::function<bool()>& stop, std::string& svg);
