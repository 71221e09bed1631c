#include "formats/network_picture.h"
bool network_picture_text(Network&, const PatternSet*, const std::string& title, const std::function<bool()>&,
                          std::string& svg) {
    svg = "<svg>" + title + "</svg>\n";
    return true;
}
