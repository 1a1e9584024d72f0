#pragma once

// The catalogue's raw data, for the catalogue's own builder only.

#include "nmea/nmea_catalogue.hpp"

#include <span>
#include <string_view>

namespace vellicor {

struct Catalogue_Field {
    int Sentence; // 1 to 67
    std::string_view Field;
    int Dimension;
};

// Every field of every supported sentence, by sentence number and then in field order.
std::span<const Catalogue_Field> Catalogue_Fields();

} // namespace vellicor
