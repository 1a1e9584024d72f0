#pragma once

#include "nmea/nmea_listener.hpp"
#include "tables/cell_refusal.hpp"
#include "tables/grid.hpp"
#include "tables/table_editor.hpp"

#include <array>
#include <filesystem>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace vellicor {

// What the NMEA listener editor decides without a widget: its window's texts and columns, the
// pick lists of its cells, what a pick and a row operation change, the check on OK, and what
// opening the file warns of. The dialog shows the editor's grid and wires its widgets to it.

// Texts of the editor's window (string-table indices).
inline constexpr int Txt_Listener_Title = 1000;
inline constexpr int Txt_Listener_Desc = 1001;
inline constexpr int Txt_Listener_OK = 1002;
inline constexpr int Txt_Listener_Cancel = 1003;
inline constexpr int Txt_Listener_DelRow = 1004;
inline constexpr int Txt_Listener_InsRow = 1005;
inline constexpr int Txt_Listener_CopyRow = 1006;
inline constexpr int Txt_Listener_PasteRow = 1007;
inline constexpr int Txt_Listener_DelRow_Hint = 1010;
inline constexpr int Txt_Listener_InsRow_Hint = 1011;
inline constexpr int Txt_Listener_CopyRow_Hint = 1012;
inline constexpr int Txt_Listener_PasteRow_Hint = 1013;
inline constexpr int Txt_Listener_Header_N = 1014;
inline constexpr int Txt_Listener_Header_Enable = 1015;
inline constexpr int Txt_Listener_Header_Serial_Channel = 1016;
inline constexpr int Txt_Listener_Header_Sentence = 1017;
inline constexpr int Txt_Listener_Header_DataField = 1018;
inline constexpr int Txt_Listener_Header_PostOpe = 1019;
inline constexpr int Txt_Listener_Header_SwapAll = 1020;
inline constexpr int Txt_Listener_Header_Swap16 = 1021;
inline constexpr int Txt_Listener_Header_Position = 1022;
inline constexpr int Txt_Listener_Header_Mnemonic = 1023;
inline constexpr int Txt_Listener_Hint_Enable = 1024;
inline constexpr int Txt_Listener_Hint_Serial_Channel = 1025;
inline constexpr int Txt_Listener_Hint_Sentence = 1026;
inline constexpr int Txt_Listener_Hint_DataField = 1027;
inline constexpr int Txt_Listener_Hint_PostOpe = 1028;
inline constexpr int Txt_Listener_Hint_SwapAll = 1029;
inline constexpr int Txt_Listener_Hint_Swap16 = 1030;
inline constexpr int Txt_Listener_Hint_Position = 1031;
inline constexpr int Txt_Listener_Hint_Mnemonic = 1032;
inline constexpr int Txt_Listener_Header_Index = 1040;
inline constexpr int Txt_Listener_Hint_Index = 1041;

inline constexpr Editor_Texts NMEA_Editor_Texts{
    Txt_Listener_Title,
    Txt_Listener_Desc,
    {{{Txt_Listener_OK, -1},
      {Txt_Listener_Cancel, -1},
      {Txt_Listener_DelRow, Txt_Listener_DelRow_Hint},
      {Txt_Listener_InsRow, Txt_Listener_InsRow_Hint},
      {Txt_Listener_CopyRow, Txt_Listener_CopyRow_Hint},
      {Txt_Listener_PasteRow, Txt_Listener_PasteRow_Hint}}}};

// The eleven columns of the editor's table, indexed by column: 0 (N, the row numbers) and the
// data columns 1 to 10 of nmea_listener.hpp.
inline constexpr std::array<Column_Form, NMEA_Listener_Columns + 1> NMEA_Column_Forms{{
    {Txt_Listener_Header_N, -1, 40, {}, Cell_Kind::Text},
    {Txt_Listener_Header_Enable, Txt_Listener_Hint_Enable, 50, {255, 216, 176}, Cell_Kind::Check},
    {Txt_Listener_Header_Serial_Channel,
     Txt_Listener_Hint_Serial_Channel,
     120,
     {168, 255, 168},
     Cell_Kind::Pick},
    {Txt_Listener_Header_Sentence,
     Txt_Listener_Hint_Sentence,
     120,
     {224, 250, 254},
     Cell_Kind::Pick},
    {Txt_Listener_Header_Index, Txt_Listener_Hint_Index, 50, {224, 250, 254}, Cell_Kind::Text},
    {Txt_Listener_Header_DataField,
     Txt_Listener_Hint_DataField,
     280,
     {224, 250, 254},
     Cell_Kind::Pick},
    {Txt_Listener_Header_PostOpe, Txt_Listener_Hint_PostOpe, 120, {255, 255, 168}, Cell_Kind::Pick},
    {Txt_Listener_Header_SwapAll, Txt_Listener_Hint_SwapAll, 60, {255, 255, 168}, Cell_Kind::Check},
    {Txt_Listener_Header_Swap16, Txt_Listener_Hint_Swap16, 60, {255, 255, 168}, Cell_Kind::Check},
    {Txt_Listener_Header_Position,
     Txt_Listener_Hint_Position,
     60,
     {252, 214, 244},
     Cell_Kind::Text},
    {Txt_Listener_Header_Mnemonic,
     Txt_Listener_Hint_Mnemonic,
     160,
     {255, 255, 255},
     Cell_Kind::Text},
}};

// The items a cell of the listener grid offers: the offered serial channels, the supported
// sentences in table order, the field texts of the row's current Sentence (none when it names
// no catalogue sentence), the nine post-operations; empty for every other cell, which is edited
// as text.
std::vector<std::string> NMEA_Pick_List(const Listener_Grid& grid, int column, int row);

// What a pick in a pick list changes (ASGComboChange), the picked text already in its cell.
// Sentence: the Data Field takes the sentence's first field, the Index rule follows the
// sentence, then Set_Position; Data Field: Set_Position; other columns: nothing. Cannot fail.
void ASGComboChange(Listener_Grid& grid, int column, int row);

// The Index rule for every row, after row operations moved the rows' sentences. Cannot fail.
void Apply_Index_Rule_All(Listener_Grid& grid);

// The check before the listener table is saved, by the editor's OK and by an import: rows 1 to
// 100 in order, passing over rows that are disabled or have a blank Sentence: the Index where
// the row's sentence and field take one, a Data Field and a Post Ope that are not blank, a
// Position from 0 to 1999, and a field that ends within the data array (Position + its size at
// most 2000). Nothing when the table may be saved, else the first refused cell with
// Msg_Listener_Error_Row, the row number and the check's message (Msg_Listener_Position_Range and
// Msg_Nmea_Field_Past_Array followed by "2000").
std::optional<Cell_Refusal> Controllo_dati(const Listener_Grid& grid);

// The rows of the listener file `file` whose content the editor loaded into `loaded` cannot
// show, so that OK would silently lose it: any row whose Sentence the load emptied (OK leaves
// such a row out), and disabled rows whose Data Field or Post Ope it emptied (the check on OK
// passes over them). Only texts that are not blank count. Row numbers from 1, in order; rows
// past the grid are not looked at. Never fails.
std::vector<int> Rows_Not_Shown(const pugi::xml_document& file, const Listener_Grid& loaded);

// The listener editor's table: its pick lists, the pick's recomputation (ASGComboChange), the
// Index rule after row operations, and its question before a deletion (message 1039 and the
// row number).
class NMEA_Editor : public Table_Editor {
public:
    explicit NMEA_Editor(const Lang_Strings& strings);

    // Loads the listener file at `path` into the table as just opened, and returns the warnings
    // to show before the user edits: rows past the table's 100 (Msg_Nmea_Rows_Dropped + path)
    // and the rows of Rows_Not_Shown (Msg_Listener_Rows_Not_Shown + the row numbers). A
    // missing file opens an empty table. A file that is not well-formed XML or cannot be read
    // fails with the loader's message; the table is then unchanged.
    Result<std::vector<Failure>> Open_File(const std::filesystem::path& path);

    // The table as the listener table it is.
    const Listener_Grid& Listeners() const { return static_cast<const Listener_Grid&>(Table()); }

    // The check before saving (Controllo_dati of the table).
    std::optional<Cell_Refusal> Check() const;

    // Saves the table as Save_NMEA_Listener does.
    Status Save_File(const std::filesystem::path& path) const;

    std::vector<std::string> Pick_List(int column, int row) const override;

protected:
    void Item_Picked(Grid& table, int column, int row) override;
    void Rows_Moved(Grid& table, Row_Operation operation, int row) override;
    std::string Delete_Question(int row) const override;
};

} // namespace vellicor
