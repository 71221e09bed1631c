// The dialogue's prompts as the program writes them, a query the tests ask,
// and a stand-in for an earlier weight file.
#pragma once

#include <string>

const std::string EXIT = "Do you want to exit 1-yes, any-no\n";
const std::string FIGURE = "\nInput figure\n";
const std::string LEARN = "Do you want to continue learning 1-yes, any-no\n";
const std::string QUERY = "0.6 0.6 0.6 0.6 0.25 0.28\n";
const std::string EARLIER = "the earlier weights\n";
