/*
 * Passes arguments and file names on byte for byte, unconverted.
 */
#include "platform/names.h"

std::vector<std::string> program_arguments(int argc, char** argv) {
    // With argc 0, skipping the program's name would start past the end.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::FILE* open_for_reading(const std::string& name) { return std::fopen(name.c_str(), "rb"); }
