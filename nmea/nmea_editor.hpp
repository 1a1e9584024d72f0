#pragma once

#include "nmea/nmea_listener.hpp"
#include "tables/cell_refusal.hpp"
#include "tables/grid.hpp"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace vellicor {

// What the NMEA listener editor decides without a widget: its columns, the pick lists of its
// cells, what a pick changes, the check on OK and the Index rule after row operations. The
// dialog shows the listener grid of nmea_listener.hpp and calls these.

struct NMEA_Column_Look {
    int Header; // string-table index of the header text
    int Width;  // pixels
    int Red, Green, Blue;
    int Hint; // string-table index of the header hint; -1: none
};

// The eleven columns of the editor's table: column 0 (N, the row numbers) and the data columns
// 1 to 10 in the order of nmea_listener.hpp. Column 0 has no colour of its own.
inline constexpr std::array<NMEA_Column_Look, NMEA_Listener_Columns + 1> NMEA_Column_Looks{{
    {1014, 40, 0, 0, 0, -1},
    {1015, 50, 255, 216, 176, 1024},
    {1016, 120, 168, 255, 168, 1025},
    {1017, 120, 224, 250, 254, 1026},
    {1040, 50, 224, 250, 254, 1041},
    {1018, 280, 224, 250, 254, 1027},
    {1019, 120, 255, 255, 168, 1028},
    {1020, 60, 255, 255, 168, 1029},
    {1021, 60, 255, 255, 168, 1030},
    {1022, 60, 252, 214, 244, 1031},
    {1023, 160, 255, 255, 255, 1032},
}};

// The items a cell of the listener grid offers: the offered serial channels, the supported
// sentences in table order, the field texts of the row's current Sentence (none when it names
// no catalogue sentence), the nine post-operations; empty for every other cell, which is edited
// as text.
std::vector<std::string> NMEA_Pick_List(const Grid& grid, int column, int row);

// What a pick in a pick list changes (ASGComboChange), the picked text already in its cell.
// Sentence: the Data Field takes the sentence's first field, the Index rule follows the
// sentence, then Set_Position; Data Field: Set_Position; other columns: nothing. Cannot fail.
void ASGComboChange(Grid& grid, int column, int row);

// The Index rule for every row, after row operations moved the rows' sentences. Cannot fail.
void Apply_Index_Rule_All(Grid& grid);

// The check before the listener table is saved, by the editor's OK and by an import: rows 1 to
// 100 in order, passing over rows that are disabled or have a blank Sentence: the Index where
// the row's sentence and field take one, a Data Field and a Post Ope that are not blank, a
// Position from 0 to 1999, and a field that ends within the data array (Position + its size at
// most 2000). Nothing when the table may be saved, else the first refused cell with
// Msg_Listener_Error_Row, the row number and the check's message (Msg_Listener_Position_Range and
// Msg_Nmea_Field_Past_Array followed by "2000").
std::optional<Cell_Refusal> Controllo_dati(const Grid& grid);

} // namespace vellicor
