#pragma once

#include "base/failure.hpp"
#include "tables/grid.hpp"
#include "tables/rows_dropped.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

// The file of the process-data tables in a configuration folder.
inline constexpr std::string_view EtherCAT_Slave_File_Name = "EtherCAT_Slave.xml";

// Rows 1 to 256 of each process-data table.
inline constexpr int EtherCAT_Table_Rows = 256;

// One type of a process-data variable: its name in the Type column and the file, the bytes it
// takes (0: the row's Length, for "String"), its code in the EtherCAT bank, its ESI data type
// with the entry's bit length (0: the row's Length times 8), and for an integer type the range
// of values a decimal Init Value may have.
struct EtherCAT_Type_Info {
    std::string_view Name;
    int Fixed_Length;
    std::uint8_t Bank_Code;
    std::string_view ESI_Type;
    int ESI_Bits;
    bool Integer = false;
    std::int64_t Low = 0;
    std::int64_t High = 0;

    // A one-bit variable: packed with its neighbours in the process data.
    constexpr bool Packs_Bits() const { return ESI_Bits == 1; }
};

// Every type, in the editor's order; the one table that the position computation, the length
// rule, the ESI file and the EtherCAT bank read.
inline constexpr std::array<EtherCAT_Type_Info, 9> EtherCAT_Types{{
    {"Bool", 1, 1, "BIT", 1, true, 0, 1},
    {"Int8", 1, 2, "SINT", 8, true, -128, 127},
    {"Int16", 2, 3, "INT", 16, true, -32768, 32767},
    {"Int32", 4, 4, "DINT", 32, true, -2147483648LL, 2147483647LL},
    {"UInt8", 1, 5, "USINT", 8, true, 0, 255},
    {"UInt16", 2, 6, "UINT", 16, true, 0, 65535},
    {"UInt32", 4, 7, "UDINT", 32, true, 0, 4294967295LL},
    {"Float32", 4, 8, "REAL", 32},
    {"String", 0, 9, "STRING(n)", 0},
}};

// The one-bit type; the ESI file also describes a variable of an unknown type as it.
inline constexpr const EtherCAT_Type_Info& Bool_Type = EtherCAT_Types[0];
// The one type whose length the row gives.
inline constexpr const EtherCAT_Type_Info& String_Type = EtherCAT_Types[8];
static_assert(Bool_Type.Name == "Bool" && String_Type.Name == "String");

// The type named exactly `name` (case-sensitive), or null for any other text.
const EtherCAT_Type_Info* Find_EtherCAT_Type(std::string_view name);

// The types offered in the Type column, in the editor's order.
inline constexpr std::array<std::string_view, EtherCAT_Types.size()> VarType = [] {
    std::array<std::string_view, EtherCAT_Types.size()> names{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        names[i] = EtherCAT_Types[i].Name;
    }
    return names;
}();

// Where variables lie in the device's process data: a run of one-bit variables shares bytes,
// eight to a byte, and any other variable starts at the next whole byte. Disabled variables are
// simply not added, so they do not break a run.
class Bit_Packer {
public:
    struct Place {
        std::int64_t Byte = 0;
        int Bit = 0;
    };
    // Places a one-bit variable after the previous one.
    Place Add_Bit();
    // Closes a begun byte and places a variable of `bytes` bytes (a negative size counts 0).
    Place Add_Bytes(std::int64_t bytes);
    // Bits used in the begun byte (0 when none is begun).
    int Open_Bits() const { return bit_; }
    // Bytes taken so far, a begun byte included.
    std::int64_t Size() const { return byte_ + (bit_ > 0 ? 1 : 0); }

private:
    std::int64_t byte_ = 0;
    int bit_ = 0;
};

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

// The attributes of a Slave To Master row in the order the editor writes them; the Master To
// Slave rows have the same without "InitValue".
inline constexpr std::array<std::string_view, 8> EtherCAT_Row_Attributes{
    "Enable", "Type", "Length", "Name", "InitValue", "Position", "BitStart", "Mnemonic"};

// The fields of a row, in the order of EtherCAT_Row_Attributes.
inline constexpr std::array<std::string EtherCAT_Variable::*, 8> EtherCAT_Variable_Fields{
    &EtherCAT_Variable::Enable,   &EtherCAT_Variable::Type,      &EtherCAT_Variable::Length,
    &EtherCAT_Variable::Name,     &EtherCAT_Variable::InitValue, &EtherCAT_Variable::Position,
    &EtherCAT_Variable::BitStart, &EtherCAT_Variable::Mnemonic};

// The rows of both direction elements of "EtherCAT_Slave.xml", in document order, none dropped.
struct EtherCAT_File_Rows {
    std::vector<EtherCAT_Variable> Slave_To_Master;
    std::vector<EtherCAT_Variable> Master_To_Slave;
    // Root_Not_First_Warning: the file's first node is not its root, so no row is read.
    std::optional<Failure> Unread_Warning;
};

// One variable as the ESI file describes it.
struct TEtherCAT_Rule {
    std::string DataType; // ESI data type name
    int Length = 0;       // bits
    std::string Name;
};

// Room for the variable names in the EtherCAT bank: its 128 KiB buffer less the fixed part
// before the names (18473 bytes); each name takes its bytes and a terminating zero, an empty
// name nothing. The image build checks its own layout against this at compile time.
inline constexpr std::uint64_t EtherCAT_Bank_Name_Room = 0x20000 - 18473;

// The bytes of that room one name takes.
inline std::uint64_t Name_Room_Bytes(std::string_view name) {
    return name.empty() ? 0 : name.size() + 1;
}

// True when a row of this Type holds no variable: blank or empty once trimmed. Such rows are
// skipped, not taken as the table's end, so that a gap never drops the rows below it.
bool Is_Blank_Type(std::string_view type_text);

// The length rule for `row`: a fixed type writes its length and locks the Length cell, "String"
// writes "10" and unlocks it, any other text changes nothing. Never fails.
void VarSetLength(Grid& table, int row, std::string_view type_name);

// A real Init Value: written with `decimal_separator` or with "." (so that a file reads the same
// on every machine). Nothing when the text is neither.
std::optional<double> Parse_Init_Real(std::string_view text, char decimal_separator);

// The bytes a variable of this Type and Length takes in the internal data array: the type's
// fixed length, else the integer value of Length (0 when it is not one or is negative).
std::int64_t Variable_Bytes(std::string_view type_text, std::string_view length_text);

// Where an enabled variable of this Type and Length lies after the ones `packer` has placed, and
// adds it there: a one-bit type packs with its neighbours, any other takes Variable_Bytes.
Bit_Packer::Place Place_Variable(Bit_Packer& packer, std::string_view type_text,
                                 std::string_view length_text);

// Recomputes Position and Start Bit of every row by Place_Variable; a disabled row shows 0 and 0
// and is not placed, a row with a blank Type gets empty texts and takes no space. The flag says
// which table's columns `table` has. Never fails.
void Calc_Position_Bit(Grid& table, bool slave_to_master);

// Reads the rows of "EtherCAT_Slave.xml": a missing file gives no rows, a file without
// `EtherCAT_Slave_Variables` or a direction element gives no rows for it, and so does a file
// whose first node is not its root (with Unread_Warning). Fails with the parser's message for a
// file that is not well-formed XML, or Msg_File_Not_Readable.
Result<EtherCAT_File_Rows> Read_EtherCAT_Slave_File(const std::filesystem::path& path);

// What loading the tables had to leave out: rows of the file beyond the 256 a table holds, in
// all and per table, warned with Msg_EtherCAT_Rows_Dropped + path.
struct EtherCAT_Load_Report : Rows_Dropped_Report {
    int Slave_To_Master_Dropped = 0;
    int Master_To_Slave_Dropped = 0;
};

// Loads the file into `tables` as the editor shows it (enabled unless Enable is exactly "N",
// lengths by the length rule, positions recomputed); the report's Warning is the file's
// Unread_Warning when it has one. On failure (as Read_EtherCAT_Slave_File) `tables` is left as
// it was.
Result<EtherCAT_Load_Report> Load_EtherCAT_Tables(const std::filesystem::path& path,
                                                  EtherCAT_Tables& tables);

// True when the ESI file and the EtherCAT bank take a file row: its Enable is exactly "Y" (the
// editor, by contrast, shows every row enabled that is not "N").
bool Row_Taken(const EtherCAT_Variable& row);

// The largest length the device's one-byte length field holds.
inline constexpr std::int32_t Max_Variable_Length = 255;

// The refusal of a file row (counted from 1) whose length the device's one-byte length field
// cannot hold: Msg_EtherCAT_Row + row + Msg_EtherCAT_String_Length.
Failure Length_Refused(std::size_t file_row);

// The row that saving writes for row `row` of the Slave To Master table: Enable "Y" or "N" by
// its box, every other attribute the cell's text unchanged. Saving leaves out a row whose Type
// is blank (Is_Blank_Type). Cannot fail.
EtherCAT_Variable Saved_EtherCAT_Variable(const Grid& slave_to_master, int row);

// Replaces the file atomically with the Slave To Master rows whose Type is not blank, in order;
// the Master To Slave table is saved empty, as this model uses none. Fails with
// Msg_File_Not_Writable, leaving the old file whole.
Status Save_EtherCAT_Tables(const EtherCAT_Tables& tables, const std::filesystem::path& path);

} // namespace vellicor
