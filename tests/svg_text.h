// Reading the pictures' SVG text in the tests: an element's attributes and
// the plain tests on text that go with them.
#pragma once

#include <string>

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
