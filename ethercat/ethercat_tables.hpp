#pragma once

#include "base/failure.hpp"
#include "tables/grid.hpp"

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

// Rows 1 to 256 of each process-data table.
inline constexpr int EtherCAT_Table_Rows = 256;

// The types offered in the Type column, in the editor's order.
inline constexpr std::array<std::string_view, 9> VarType{
    "Bool", "Int8", "Int16", "Int32", "UInt8", "UInt16", "UInt32", "Float32", "String"};

// Data columns of one table. The Master To Slave table has no Init Value column
// (`Init_Value` is 0 there), so its Position, Start Bit and Mnemonic sit one column further left.
struct EtherCAT_Columns {
    int Enable = 1; // check box
    int Type = 2;
    int Length = 3;
    int Name = 4;
    int Init_Value = 0;
    int Position = 0;
    int Start_Bit = 0;
    int Mnemonic = 0;
    int Count = 0;
};

inline constexpr EtherCAT_Columns Slave_To_Master_Columns{1, 2, 3, 4, 5, 6, 7, 8, 8};
inline constexpr EtherCAT_Columns Master_To_Slave_Columns{1, 2, 3, 4, 0, 5, 6, 7, 7};

// The columns of the Slave To Master table when `slave_to_master`, else of Master To Slave.
constexpr const EtherCAT_Columns& EtherCAT_Columns_Of(bool slave_to_master) {
    return slave_to_master ? Slave_To_Master_Columns : Master_To_Slave_Columns;
}

// Both process-data tables, 256 data rows each, every value held as the text the editor shows.
struct EtherCAT_Tables {
    EtherCAT_Tables();

    Grid Slave_To_Master;
    Grid Master_To_Slave;
};

// One row of "EtherCAT_Slave.xml" exactly as the file holds it; a missing attribute is empty.
struct EtherCAT_Variable {
    std::string Enable;
    std::string Type;
    std::string Length;
    std::string Name;
    std::string InitValue;
    std::string Position;
    std::string BitStart;
    std::string Mnemonic;
};

// The rows of both direction elements of "EtherCAT_Slave.xml", in document order, none dropped.
struct EtherCAT_File_Rows {
    std::vector<EtherCAT_Variable> Slave_To_Master;
    std::vector<EtherCAT_Variable> Master_To_Slave;
};

// One variable as the ESI file describes it.
struct TEtherCAT_Rule {
    std::string DataType; // ESI data type name
    int Length = 0;       // bits
    std::string Name;
};

// True when a row of this Type holds no variable: blank or empty once trimmed. Such rows are
// skipped, not taken as the table's end, so that a gap never drops the rows below it.
bool Is_Blank_Type(std::string_view type_text);

// The length rule for `row`: a fixed type writes its length and locks the Length cell, "String"
// writes "10" and unlocks it, any other text changes nothing. Never fails.
void VarSetLength(Grid& table, int row, std::string_view type_name);

// A real Init Value: written with `decimal_separator` or with "." (so that a file reads the same
// on every machine). Nothing when the text is neither.
std::optional<double> Parse_Init_Real(std::string_view text, char decimal_separator);

// Recomputes Position and Start Bit of every row; a row with a blank Type gets empty texts and
// takes no space. The flag says which table's columns `table` has. Never fails.
void Calc_Position_Bit(Grid& table, bool slave_to_master);

// Reads the rows of "EtherCAT_Slave.xml": a missing file gives no rows, a file without
// `EtherCAT_Slave_Variables` or a direction element gives no rows for it. Fails with the
// parser's message for a file that is not well-formed XML, or Msg_File_Not_Readable.
Result<EtherCAT_File_Rows> Read_EtherCAT_Slave_File(const std::filesystem::path& path);

// What loading the tables had to leave out: rows of the file beyond the 256 a table holds.
struct EtherCAT_Load_Report {
    int Slave_To_Master_Dropped = 0;
    int Master_To_Slave_Dropped = 0;
    bool Rows_Dropped() const { return Slave_To_Master_Dropped > 0 || Master_To_Slave_Dropped > 0; }
};

// Loads the file into `tables` as the editor shows it (enabled unless Enable is exactly "N",
// lengths by the length rule, positions recomputed). On failure (as Read_EtherCAT_Slave_File)
// `tables` is left as it was.
Result<EtherCAT_Load_Report> Load_EtherCAT_Tables(const std::filesystem::path& path,
                                                  EtherCAT_Tables& tables);

// The refusal of a file row (counted from 1) whose length the device's one-byte length field
// cannot hold: Msg_EtherCAT_Row + row + Msg_EtherCAT_String_Length.
Failure Length_Refused(std::size_t file_row);

// The warning the editor shows before a save when the load dropped rows.
Failure Rows_Dropped_Warning(const std::filesystem::path& path);

// Replaces the file atomically with the Slave To Master rows whose Type is not blank, in order;
// the Master To Slave table is saved empty, as this model uses none. Fails with
// Msg_File_Not_Writable, leaving the old file whole.
Status Save_EtherCAT_Tables(const EtherCAT_Tables& tables, const std::filesystem::path& path);

} // namespace vellicor
