/*
 * Moves, clears and pastes whole rows of a Grid through its bounds-checked setters, and works out
 * cell jumps and column widths without changing the table. Delete_Row and Insert_Row share the
 * same two steps: copy rows one place over, then blank the row left free. Copy_Row fills a clip
 * that Paste_Row later writes back. Each changing operation makes its checks before its first
 * write, so a refusal leaves the table as it was.
 */
#include "tables/row_operations.hpp"

#include "base/message_ids.hpp"

namespace vellicor {
namespace {

// The cell copy rule: a box takes the source's state, a text cell its text; the target keeps
// its read-only state, which the owning editor decides.
void Copy_Cell(Grid& table, int column, int from_row, int to_row) {
    if (table.Is_Check_Column(column)) {
        table.Set_Checked(column, to_row, table.Checked(column, from_row));
    } else {
        table.Set_Text(column, to_row, table.Text(column, from_row));
    }
}

// Hidden columns are copied too, so a row stays whole when it moves.
void Copy_Row_Cells(Grid& table, int from_row, int to_row) {
    for (int column = 1; column <= table.Column_Count(); ++column) {
        Copy_Cell(table, column, from_row, to_row);
    }
}

// Read-only marks stay as they are, unlike in Grid::Clear.
void Blank_Row(Grid& table, int row, bool check_column_1) {
    for (int column = 1; column <= table.Column_Count(); ++column) {
        if (table.Is_Check_Column(column)) {
            table.Set_Checked(column, row, check_column_1 && column == 1);
        } else {
            table.Set_Text(column, row, std::string());
        }
    }
}

bool Is_Data_Row(const Grid& table, int row) {
    return row >= 1 && row <= table.Data_Rows();
}

// The visible data columns from `after` on, the first one; 0 when there is none.
int Next_Visible_Column(const Grid& table, int after) {
    // The search starts one past `after`, so passing 0 covers every data column; 0 can mean "none"
    // because data columns start at 1.
    for (int column = after + 1; column <= table.Column_Count(); ++column) {
        if (!table.Hidden(column)) {
            return column;
        }
    }
    return 0;
}

} // namespace

bool Row_In_Use(const Grid& table, int row) {
    for (int column = 1; column <= table.Column_Count(); ++column) {
        // Boxes don't count: a row with only ticked boxes is free, so Insert_Row may push it out
        // and Paste_Row overwrites it without asking.
        if (!table.Is_Check_Column(column) && !table.Text(column, row).empty()) {
            return true;
        }
    }
    return false;
}

bool Delete_Row(Grid& table, int row, bool check_column_1) {
    if (!Is_Data_Row(table, row)) {
        return false;
    }
    // Going upwards reads each row before it is overwritten. Deleting row 2 of 5 copies 3 to 2, 4
    // to 3 and 5 to 4, then blanks 5.
    for (int i = row; i <= table.Data_Rows() - 1; ++i) {
        Copy_Row_Cells(table, i + 1, i);
    }
    Blank_Row(table, table.Data_Rows(), check_column_1);
    return true;
}

Status Insert_Row(Grid& table, int row, bool check_column_1) {
    if (!Is_Data_Row(table, row)) {
        return Failure{};
    }
    if (Row_In_Use(table, table.Data_Rows())) {
        return Failure::Text(Msg_Insert_Row_Table_Full);
    }
    // Going downwards keeps each source intact until it is copied. Inserting at row 2 of 5 copies
    // 4 to 5, 3 to 4 and 2 to 3; the other direction would repeat row 2 all the way down.
    for (int i = table.Data_Rows() - 1; i >= row; --i) {
        Copy_Row_Cells(table, i, i + 1);
    }
    Blank_Row(table, row, check_column_1);
    return {};
}

bool Copy_Row(const Grid& table, int row, Row_Clip& clip) {
    if (!Is_Data_Row(table, row)) {
        return false;
    }
    clip.clear();
    clip.Row_Clip_Is_Check.resize(static_cast<std::size_t>(table.Column_Count()));
    for (int column = 1; column <= table.Column_Count(); ++column) {
        const bool check = table.Is_Check_Column(column);
        clip.Row_Clip_Is_Check[static_cast<std::size_t>(column - 1)] = check;
        clip.Row_Clipboard.push_back(check ? (table.Checked(column, row) ? "Y" : "N")
                                           : table.Text(column, row));
    }
    return true;
}

Result<Paste_Outcome> Paste_Row(Grid& table, int row, bool copied, const Row_Clip& clip,
                                const std::function<bool(int message)>& confirm_overwrite) {
    if (!copied) {
        return Failure::Text(Msg_Copy_Before_Paste);
    }
    const auto columns = static_cast<std::size_t>(table.Column_Count());
    // These sizes must match before the loop below, which indexes both vectors by the table's
    // columns.
    if (clip.Row_Clipboard.size() != columns || clip.Row_Clip_Is_Check.size() != columns ||
        !Is_Data_Row(table, row)) {
        return Failure::Text(Msg_Copy_Values_Wrong);
    }
    // The question is asked last, so the user never confirms a paste that would then fail.
    if (Row_In_Use(table, row) && !confirm_overwrite(Msg_Row_Already_Used)) {
        return Paste_Outcome::Declined;
    }
    for (int column = 1; column <= table.Column_Count(); ++column) {
        const auto k = static_cast<std::size_t>(column - 1);
        if (clip.Row_Clip_Is_Check[k]) {
            table.Set_Checked(column, row, clip.Row_Clipboard[k] == "Y");
        } else {
            table.Set_Text(column, row, clip.Row_Clipboard[k]);
        }
    }
    return Paste_Outcome::Pasted;
}

std::optional<Grid_Position> Enter_Key_Jump(const Grid& table, bool enable_jump_table,
                                            bool enter_key, Grid_Position current) {
    if (!enable_jump_table || !enter_key) {
        return std::nullopt;
    }
    if (!table.Has_Cell(current.column, current.row)) {
        return current; // consumed, and the current cell stays
    }
    if (const int next = Next_Visible_Column(table, current.column); next != 0) {
        return Grid_Position{next, current.row};
    }
    // With every column hidden the jump keeps its column and still changes row. From the last
    // visible column of row 5 of 5 it goes to row 1.
    const int first = Next_Visible_Column(table, 0);
    const int row = current.row < table.Data_Rows() ? current.row + 1 : 1;
    return Grid_Position{first != 0 ? first : current.column, row};
}

std::optional<int> Header_Auto_Size(const Grid& table, bool double_click_auto_size,
                                    Grid_Position clicked,
                                    const std::function<int(int row)>& content_width) {
    // Column 0, the fixed first column, can be sized too.
    if (!double_click_auto_size || clicked.row != 0 || clicked.column < 0 ||
        clicked.column > table.Column_Count()) {
        return std::nullopt;
    }
    int widest = 0;
    for (int row = 0; row <= table.Data_Rows(); ++row) {
        const int width = content_width(row);
        widest = width > widest ? width : widest;
    }
    return widest;
}

} // namespace vellicor
