// Reading the program's texts in the tests (the pictures' SVG, a trace, a
// help text): their lines, an element's attributes, and the plain tests on
// text that go with them.
#pragma once

#include <sstream>
#include <string>
#include <vector>

// The lines of a text, each without its line end.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

inline bool starts(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }
inline bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The value of `name` in an element, or "" if it has none.
inline std::string attribute(const std::string& element, const std::string& name) {
    const std::string key = " " + name + "=\"";
    const std::size_t at = element.find(key);
    if (at == std::string::npos) {
        return "";
    }
    const std::size_t from = at + key.size();
    return element.substr(from, element.find('"', from) - from);
}
