#include "MarlDVD.h"

ColourTable::ColourTable() = default;

std::optional<MarlColour> ColourTable::colourAt(unsigned index) const {
    auto found = colours.find(index);
    if (found == colours.end()) return std::nullopt;
    return found->second;
}

void ColourTable::setColour(const std::optional<MarlColour>& colour, unsigned index) {
    if (colour)
        colours[index] = *colour;
    else
        colours.erase(index);
}
