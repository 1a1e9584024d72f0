#pragma once

#include "base/failure.hpp"

#include <filesystem>
#include <string>
#include <string_view>

namespace vellicor {

// The listener table and the Slave To Master table as CSV for spreadsheets: one header row
// naming the file's attributes in the editor's order, then every row of the table as its file
// holds it.

enum class Csv_Table { NMEA, EtherCAT };

// The table of the configuration in `folder` as CSV text. Fails as Read_Configuration.
Result<std::string> Export_Table_Csv(const std::filesystem::path& folder, Csv_Table table);

// Replaces the table's file in `folder` with the rows of `csv`, checked as the editor's OK
// checks them (and each cell against what the editor can hold), EtherCAT positions recomputed
// with Calc_Position_Bit, written atomically as the editor writes it; a Float32 initial value
// written with "." is stored with `decimal_separator`, which the build reads. Fails, writing
// nothing, with the first refused cell (CSV record and field, Csv_Refusal), or
// Msg_File_Not_Writable.
Status Import_Table_Csv(const std::filesystem::path& folder, Csv_Table table, std::string_view csv,
                        char decimal_separator);

} // namespace vellicor
