#pragma once

#include <string>
#include <vector>

namespace vellicor {

// A table of the editors without any widget: one fixed header row (row 0) and one fixed first
// column (column 0) that the view draws, data rows 1 to Row_Count() - 1 and data columns 1 to
// Column_Count(). A data column holds either text cells or check-box cells; any cell may be
// read-only. Row operations, position computations and file readers work on this model; the Qt
// grid only shows it and forwards edits.
class Grid {
public:
    // `check_columns[c - 1]` tells whether data column c holds check boxes.
    Grid(int data_rows, std::vector<bool> check_columns);

    int Row_Count() const { return data_rows_ + 1; } // header row included
    int Data_Rows() const { return data_rows_; }
    int Column_Count() const { return static_cast<int>(check_columns_.size()); }
    bool Is_Check_Column(int column) const;

    // Cells are addressed (column, row) with column in 1..Column_Count() and row in
    // 1..Data_Rows(); other addresses are a programming error (checked in debug builds).
    const std::string& Text(int column, int row) const;
    void Set_Text(int column, int row, std::string text);
    bool Checked(int column, int row) const;
    void Set_Checked(int column, int row, bool checked);
    bool Read_Only(int column, int row) const;
    void Set_Read_Only(int column, int row, bool read_only);

    // Every text emptied, every box `checked_column_1` in column 1 and unchecked elsewhere,
    // every cell editable.
    void Clear(bool checked_column_1);

private:
    struct Cell {
        std::string text;
        bool checked = false;
        bool read_only = false;
    };
    Cell& At(int column, int row);
    const Cell& At(int column, int row) const;

    int data_rows_;
    std::vector<bool> check_columns_;
    std::vector<Cell> cells_;
};

} // namespace vellicor
