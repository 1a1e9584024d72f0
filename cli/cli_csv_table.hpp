#pragma once

#include "inspect/table_csv.hpp"

#include <optional>
#include <string>

namespace vellicor {

// The table that export and import name on the command line: "nmea" or "ethercat".
inline std::optional<Csv_Table> Csv_Table_Named(const std::string& name) {
    if (name == "nmea") {
        return Csv_Table::NMEA;
    }
    if (name == "ethercat") {
        return Csv_Table::EtherCAT;
    }
    return std::nullopt;
}

} // namespace vellicor
