#pragma once

#include "audit/configuration_view.hpp"
#include "base/failure.hpp"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

// The listener table and the Slave To Master table as CSV for spreadsheets: one header row
// naming the file's attributes in the editor's order, then every row of the table as its file
// holds it.

enum class Csv_Table { NMEA, EtherCAT };

// The table of the configuration in `folder` as CSV text. Fails as Read_Configuration.
Result<std::string> Export_Table_Csv(const std::filesystem::path& folder, Csv_Table table);

// Replaces the table's file in `folder` with the rows of `csv` (comma- or semicolon-separated),
// checked as the editor's OK checks them (and each cell against what the editor can hold),
// EtherCAT positions recomputed with Calc_Position_Bit, written atomically as the editor writes
// it. Every text is kept as the CSV gives it, so that export then import leaves an editor's file
// byte for byte as it was; `decimal_separator` is the user's, for the check of real Init Values.
// Returns the warnings to show: Msg_Csv_Table_Emptied + path for a CSV of the header alone, and
// Msg_Csv_Master_To_Slave_Dropped + count when the EtherCAT file held Master To Slave rows,
// which the editor and the import save empty. Fails, writing nothing, with the first refused
// cell (its CSV record and field, Csv_Refusal), or Msg_File_Not_Writable.
Result<std::vector<Failure>> Import_Table_Csv(const std::filesystem::path& folder, Csv_Table table,
                                              std::string_view csv, char decimal_separator);

// A cell that an import of a table's own export would refuse: the row's place in the view's
// table (from 0), the cell's attribute (as the CSV header names it) and the reason, worded as
// the import words it after the cell.
struct Import_Refusal {
    std::size_t Index = 0;
    std::string_view Attribute;
    Failure Reason;
};

// For the listeners (Csv_Table::NMEA) or the Slave To Master variables of `view`, the first cell
// of each row that Import_Table_Csv would refuse in their export, in row order: what the editor
// cannot hold and what its OK refuses (rows past the table's rows are told once, at the first of
// them). `decimal_separator` as for Import_Table_Csv. Time linear in the rows times the refused
// rows, which the table's rows bound. Cannot fail.
std::vector<Import_Refusal> Import_Refusals(const Configuration_View& view, Csv_Table table,
                                            char decimal_separator);

} // namespace vellicor
