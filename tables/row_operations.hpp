#pragma once

#include "base/failure.hpp"
#include "tables/grid.hpp"
#include "tables/row_clip.hpp"

#include <functional>
#include <optional>

namespace vellicor {

// The row operations of the table editors' Delete, Insert, Copy and Paste buttons, and the two
// table conveniences of the software options. The row count never changes: rows move and the
// freed row becomes blank (texts empty, boxes unchecked except column 1 when
// `check_column_1`).

// True when any data cell of `row` without a check box holds a text (blanks count as text).
bool Row_In_Use(const Grid& table, int row);

// Moves rows r + 1 .. last up by one and blanks the last row. A row outside the data rows
// changes nothing and returns false.
bool Delete_Row(Grid& table, int row, bool check_column_1);

// Moves rows r .. last - 1 down by one and blanks row r. Refuses with
// Msg_Insert_Row_Table_Full, changing nothing, when the last row is in use, since the move
// would lose it; a row outside the data rows fails with an empty message and changes nothing.
Status Insert_Row(Grid& table, int row, bool check_column_1);

// Replaces `clip` with the cells of `row` ("Y"/"N" for boxes). A row outside the data rows
// leaves `clip` as it was and returns false.
bool Copy_Row(const Grid& table, int row, Row_Clip& clip);

enum class Paste_Outcome { Pasted, Declined };

// Pastes `clip` into `row`. Fails with Msg_Copy_Before_Paste when nothing was copied from this
// table (`copied` false), with Msg_Copy_Values_Wrong when the clip's cell count differs from the
// table's columns (or `row` is outside the data rows). A row in use is overwritten only when
// `confirm_overwrite(Msg_Row_Already_Used)` answers true; otherwise Declined, nothing changed.
Result<Paste_Outcome> Paste_Row(Grid& table, int row, bool copied, const Row_Clip& clip,
                                const std::function<bool(int message)>& confirm_overwrite);

// A cell of a table, column then row.
struct Grid_Position {
    int column = 0;
    int row = 0;
    friend bool operator==(const Grid_Position&, const Grid_Position&) = default;
};

// What the Enter key does at `current`: nothing (the key is handled as usual) unless
// `enable_jump_table` and `enter_key`; then the key is consumed and, on a data cell, the new
// current cell is the next visible column, or the first visible column of the next row (row 1
// after the last). Returns the new current cell, or nothing when the key is not consumed.
std::optional<Grid_Position> Enter_Key_Jump(const Grid& table, bool enable_jump_table,
                                            bool enter_key, Grid_Position current);

// The width that fits `column` to its widest content, header row included, without margin,
// when `double_click_auto_size` and the double click was on the header row (row 0); nothing
// otherwise. `content_width(row)` measures the content of row 0..Data_Rows() of that column.
std::optional<int> Header_Auto_Size(const Grid& table, bool double_click_auto_size,
                                    Grid_Position clicked,
                                    const std::function<int(int row)>& content_width);

} // namespace vellicor
