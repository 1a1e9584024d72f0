#pragma once

#include "ethercat/ethercat_tables.hpp"
#include "tables/cell_refusal.hpp"
#include "tables/grid.hpp"
#include "tables/table_editor.hpp"

#include <array>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace vellicor {

// What the EtherCAT editor decides about its grids without a widget: its window's texts and
// columns, what a pick, a typed text, a box and a row operation recompute, the check on OK.

// Texts of the editor's window (string-table indices).
inline constexpr int Txt_EtherCAT_Title = 1500;
inline constexpr int Txt_EtherCAT_Desc = 1501;
inline constexpr int Txt_EtherCAT_OK = 1502;
inline constexpr int Txt_EtherCAT_Cancel = 1503;
inline constexpr int Txt_EtherCAT_DelRow = 1504;
inline constexpr int Txt_EtherCAT_InsRow = 1505;
inline constexpr int Txt_EtherCAT_CopyRow = 1506;
inline constexpr int Txt_EtherCAT_PasteRow = 1507;
inline constexpr int Txt_EtherCAT_DelRow_Hint = 1510;
inline constexpr int Txt_EtherCAT_InsRow_Hint = 1511;
inline constexpr int Txt_EtherCAT_CopyRow_Hint = 1512;
inline constexpr int Txt_EtherCAT_PasteRow_Hint = 1513;
inline constexpr int Txt_EtherCAT_Header_N = 1514;
inline constexpr int Txt_EtherCAT_Header_Enable = 1515;
inline constexpr int Txt_EtherCAT_Header_Type = 1516;
inline constexpr int Txt_EtherCAT_Header_Length = 1517;
inline constexpr int Txt_EtherCAT_Header_Name = 1519;
inline constexpr int Txt_EtherCAT_Header_Init_Value = 1520;
inline constexpr int Txt_EtherCAT_Header_Position = 1521;
inline constexpr int Txt_EtherCAT_Header_Start_Bit = 1522;
inline constexpr int Txt_EtherCAT_Header_Mnemonic = 1523;
inline constexpr int Txt_EtherCAT_Hint_Enable = 1524;
inline constexpr int Txt_EtherCAT_Hint_Type = 1525;
inline constexpr int Txt_EtherCAT_Hint_Length = 1526;
inline constexpr int Txt_EtherCAT_Hint_Name = 1528;
inline constexpr int Txt_EtherCAT_Hint_Init_Value = 1529;
inline constexpr int Txt_EtherCAT_Hint_Position = 1530;
inline constexpr int Txt_EtherCAT_Hint_Start_Bit = 1531;
inline constexpr int Txt_EtherCAT_Hint_Mnemonic = 1532;
inline constexpr int Txt_EtherCAT_Tab_Slave_To_Master = 1534;
inline constexpr int Txt_EtherCAT_Tab_Master_To_Slave = 1535;
// The Master To Slave headers after a change of language (N to Mnemonic, 1536 to 1543) and its
// hints (Enable to Mnemonic, 1544 to 1550).
inline constexpr int Txt_EtherCAT_MtS_Header_N = 1536;
inline constexpr int Txt_EtherCAT_MtS_Header_Enable = 1537;
inline constexpr int Txt_EtherCAT_MtS_Header_Type = 1538;
inline constexpr int Txt_EtherCAT_MtS_Header_Length = 1539;
inline constexpr int Txt_EtherCAT_MtS_Header_Name = 1540;
inline constexpr int Txt_EtherCAT_MtS_Header_Position = 1541;
inline constexpr int Txt_EtherCAT_MtS_Header_Start_Bit = 1542;
inline constexpr int Txt_EtherCAT_MtS_Header_Mnemonic = 1543;
inline constexpr int Txt_EtherCAT_MtS_Hint_Enable = 1544;
inline constexpr int Txt_EtherCAT_MtS_Hint_Type = 1545;
inline constexpr int Txt_EtherCAT_MtS_Hint_Length = 1546;
inline constexpr int Txt_EtherCAT_MtS_Hint_Name = 1547;
inline constexpr int Txt_EtherCAT_MtS_Hint_Position = 1548;
inline constexpr int Txt_EtherCAT_MtS_Hint_Start_Bit = 1549;
inline constexpr int Txt_EtherCAT_MtS_Hint_Mnemonic = 1550;

inline constexpr Editor_Texts EtherCAT_Editor_Texts{
    Txt_EtherCAT_Title,
    Txt_EtherCAT_Desc,
    {{{Txt_EtherCAT_OK, -1},
      {Txt_EtherCAT_Cancel, -1},
      {Txt_EtherCAT_DelRow, Txt_EtherCAT_DelRow_Hint},
      {Txt_EtherCAT_InsRow, Txt_EtherCAT_InsRow_Hint},
      {Txt_EtherCAT_CopyRow, Txt_EtherCAT_CopyRow_Hint},
      {Txt_EtherCAT_PasteRow, Txt_EtherCAT_PasteRow_Hint}}}};

inline constexpr Cell_Colour EtherCAT_Enable_Colour{0xFF, 0xD8, 0xB0};
inline constexpr Cell_Colour EtherCAT_Variable_Colour{0xE0, 0xFA, 0xFE};
inline constexpr Cell_Colour EtherCAT_Init_Value_Colour{0xA8, 0xFF, 0xA8};
inline constexpr Cell_Colour EtherCAT_Place_Colour{0xFC, 0xD6, 0xF4};
inline constexpr Cell_Colour EtherCAT_Mnemonic_Colour{0xFF, 0xFF, 0xFF};

// The columns of the Slave To Master grid, indexed by column (Slave_To_Master_Columns).
inline constexpr std::array<Column_Form, Slave_To_Master_Columns.Count + 1> Slave_To_Master_Forms{{
    {Txt_EtherCAT_Header_N, -1, 40, {}, Cell_Kind::Text},
    {Txt_EtherCAT_Header_Enable, Txt_EtherCAT_Hint_Enable, 50, EtherCAT_Enable_Colour,
     Cell_Kind::Check},
    {Txt_EtherCAT_Header_Type, Txt_EtherCAT_Hint_Type, 120, EtherCAT_Variable_Colour,
     Cell_Kind::Pick},
    {Txt_EtherCAT_Header_Length, Txt_EtherCAT_Hint_Length, 100, EtherCAT_Variable_Colour,
     Cell_Kind::Text},
    {Txt_EtherCAT_Header_Name, Txt_EtherCAT_Hint_Name, 280, EtherCAT_Variable_Colour,
     Cell_Kind::Text},
    {Txt_EtherCAT_Header_Init_Value, Txt_EtherCAT_Hint_Init_Value, 100, EtherCAT_Init_Value_Colour,
     Cell_Kind::Text},
    {Txt_EtherCAT_Header_Position, Txt_EtherCAT_Hint_Position, 100, EtherCAT_Place_Colour,
     Cell_Kind::Text},
    {Txt_EtherCAT_Header_Start_Bit, Txt_EtherCAT_Hint_Start_Bit, 100, EtherCAT_Place_Colour,
     Cell_Kind::Text},
    {Txt_EtherCAT_Header_Mnemonic, Txt_EtherCAT_Hint_Mnemonic, 100, EtherCAT_Mnemonic_Colour,
     Cell_Kind::Text},
}};

// The columns of the Master To Slave grid (Master_To_Slave_Columns): those of Slave To Master
// without Init Value, with the headers of the columns of the same name and hints of their own.
inline constexpr std::array<Column_Form, Master_To_Slave_Columns.Count + 1> Master_To_Slave_Forms{{
    {Txt_EtherCAT_Header_N, -1, 40, {}, Cell_Kind::Text},
    {Txt_EtherCAT_Header_Enable, Txt_EtherCAT_MtS_Hint_Enable, 50, EtherCAT_Enable_Colour,
     Cell_Kind::Check},
    {Txt_EtherCAT_Header_Type, Txt_EtherCAT_MtS_Hint_Type, 120, EtherCAT_Variable_Colour,
     Cell_Kind::Pick},
    {Txt_EtherCAT_Header_Length, Txt_EtherCAT_MtS_Hint_Length, 100, EtherCAT_Variable_Colour,
     Cell_Kind::Text},
    {Txt_EtherCAT_Header_Name, Txt_EtherCAT_MtS_Hint_Name, 280, EtherCAT_Variable_Colour,
     Cell_Kind::Text},
    {Txt_EtherCAT_Header_Position, Txt_EtherCAT_MtS_Hint_Position, 100, EtherCAT_Place_Colour,
     Cell_Kind::Text},
    {Txt_EtherCAT_Header_Start_Bit, Txt_EtherCAT_MtS_Hint_Start_Bit, 100, EtherCAT_Place_Colour,
     Cell_Kind::Text},
    {Txt_EtherCAT_Header_Mnemonic, Txt_EtherCAT_MtS_Hint_Mnemonic, 100, EtherCAT_Mnemonic_Colour,
     Cell_Kind::Text},
}};

// The Master To Slave headers after a change of language, indexed by column.
inline constexpr std::array<int, Master_To_Slave_Columns.Count + 1>
    Master_To_Slave_Language_Headers{
        Txt_EtherCAT_MtS_Header_N,         Txt_EtherCAT_MtS_Header_Enable,
        Txt_EtherCAT_MtS_Header_Type,      Txt_EtherCAT_MtS_Header_Length,
        Txt_EtherCAT_MtS_Header_Name,      Txt_EtherCAT_MtS_Header_Position,
        Txt_EtherCAT_MtS_Header_Start_Bit, Txt_EtherCAT_MtS_Header_Mnemonic};

// The editor's read-only cells of every row: Position and Start Bit always, Length unless the
// Type is "String". Row operations move texts but not these states, so the editor applies them
// again after each. Never fails.
void Lock_Editor_Cells(Variable_Grid& table, bool slave_to_master);

// True when `text` is an Init Value a variable of `type` can start with: empty text (the device
// starts at zero), an integer text whose value fits the type (a hexadecimal text may give the
// type's bit pattern, so "0xFF" fits "Int8"), a "Bool" of 0 or 1, or a "Float32" real number
// (Parse_Init_Real) within single precision. "String" and unknown types take any text.
bool Init_Value_Fits(std::string_view type, std::string_view text, char decimal_separator);

// The check before the Slave To Master table is saved, by the editor's OK and by an import:
// every enabled row with a Type (rows below a blank Type too) has, for "String", a Length from
// 1 to 255 and an Init Value that fits its type. Returns the first refused cell in table order
// (Length or Init Value) with Msg_EtherCAT_Row + row + Msg_EtherCAT_Editor_Length or
// Msg_EtherCAT_Init_Value; nothing when every row passes.
std::optional<Cell_Refusal> Controllo_dati(const Variable_Grid& slave_to_master,
                                           char decimal_separator);

// One process-data table of the editor: the Type column picks from VarType, and whatever can
// move a variable recomputes the table's positions (Calc_Position_Bit): a picked Type (after the
// length rule), an edit of Enable, Type or Length, the Enable box, a deletion (also a declined
// one) and a paste. An inserted blank row moves nothing. The editor's read-only cells
// (Lock_Editor_Cells) follow every row operation; a pasted Length stays as copied. Its question
// before a deletion is message 1533 with the row number in place of "%d".
class EtherCAT_Table_Editor : public Table_Editor {
public:
    EtherCAT_Table_Editor(bool slave_to_master, const Lang_Strings& strings);

    bool Slave_To_Master() const { return slave_to_master_; }
    std::vector<std::string> Pick_List(int column, int row) const override;

    // Opens `table` as just loaded, with the editor's read-only cells.
    void Open_Table(Variable_Grid table);

    // The table as the process-data table it is.
    const Variable_Grid& Variables() const { return static_cast<const Variable_Grid&>(Table()); }

protected:
    void Text_Typed(Grid& table, int column, int row) override;
    void Item_Picked(Grid& table, int column, int row) override;
    void Box_Toggled(Grid& table, int column, int row) override;
    void Rows_Moved(Grid& table, Row_Operation operation, int row) override;
    void Deletion_Declined(Grid& table) override;
    std::string Delete_Question(int row) const override;

private:
    bool slave_to_master_;
};

// Both tables of the EtherCAT editor and its copy flags: a copy from one table makes only that
// one able to paste, and every opening forgets both.
class EtherCAT_Editor {
public:
    explicit EtherCAT_Editor(const Lang_Strings& strings);

    EtherCAT_Table_Editor Slave_To_Master;
    EtherCAT_Table_Editor Master_To_Slave;

    EtherCAT_Table_Editor& Table_Of(bool slave_to_master) {
        return slave_to_master ? Slave_To_Master : Master_To_Slave;
    }

    // Loads "EtherCAT_Slave.xml" at `path` into both tables as just opened and returns the
    // warnings to show before the user edits (rows past a table's 256). Fails as
    // Load_EtherCAT_Tables; the tables are then unchanged.
    Result<std::vector<Failure>> Open_File(const std::filesystem::path& path);

    // True when either table changed since it was opened.
    bool Changed() const { return Slave_To_Master.Changed() || Master_To_Slave.Changed(); }

    // Copy Row in one table: fills `clip`, and only that table may paste it.
    void Copy_Row(bool slave_to_master, int row, Row_Clip& clip);

    // The check before saving (Controllo_dati of the Slave To Master table).
    std::optional<Cell_Refusal> Check(char decimal_separator) const;

    // Saves both tables as Save_EtherCAT_Tables does.
    Status Save_File(const std::filesystem::path& path) const;
};

} // namespace vellicor
