#pragma once

#include <string>
#include <vector>

namespace vellicor {

// One data cell of a Grid: its text, its box's state (check-box columns) and whether the user
// may edit it.
struct Grid_Cell {
    std::string text;
    bool checked = false;
    bool read_only = false;

    friend bool operator==(const Grid_Cell&, const Grid_Cell&) = default;
};

// A table of the editors without any widget: one fixed header row (row 0) and one fixed first
// column (column 0) that the view draws, data rows 1 to Row_Count() - 1 and data columns 1 to
// Column_Count(). A data column holds either text cells or check-box cells and may be hidden;
// any cell may be read-only. Row operations, position computations and file readers work on
// this model; the Qt grid only shows it and forwards edits.
//
// Bounds are checked in every build: reading a cell outside the grid yields a blank cell (empty
// text, unchecked, editable) and writing one changes nothing and returns false.
//
// The tables of the editors are types of their own over the grid (the listener table, the
// process-data tables), so that what reads or checks one table takes no other.
class Grid {
public:
    // `check_columns[c - 1]` tells whether data column c holds check boxes; a negative row
    // count gives a grid without data rows.
    Grid(int data_rows, std::vector<bool> check_columns);
    virtual ~Grid() = default;
    Grid(const Grid&) = default;
    Grid(Grid&&) = default;
    Grid& operator=(const Grid&) = default;
    Grid& operator=(Grid&&) = default;

    int Row_Count() const { return data_rows_ + 1; } // header row included
    int Data_Rows() const { return data_rows_; }
    int Column_Count() const { return static_cast<int>(check_columns_.size()); }

    // True when (column, row) is a data cell: column 1..Column_Count(), row 1..Data_Rows().
    bool Has_Cell(int column, int row) const;

    // False for a column outside 1..Column_Count().
    bool Is_Check_Column(int column) const;

    // Hidden columns are shown by no view and skipped by the Enter key. Hiding a column outside
    // the grid changes nothing and returns false; such a column reads as not hidden.
    bool Hidden(int column) const;
    bool Set_Hidden(int column, bool hidden);

    // The cell accessors; see the bounds rule above.
    const Grid_Cell& Cell(int column, int row) const;
    bool Set_Cell(int column, int row, Grid_Cell cell);
    const std::string& Text(int column, int row) const;
    bool Set_Text(int column, int row, std::string text);
    bool Checked(int column, int row) const;
    bool Set_Checked(int column, int row, bool checked);
    bool Read_Only(int column, int row) const;
    bool Set_Read_Only(int column, int row, bool read_only);

    // Every text emptied, every box `checked_column_1` in column 1 and unchecked elsewhere,
    // every cell editable. Hidden columns stay hidden.
    void Clear(bool checked_column_1);

    // Same size, column kinds and cells; hidden columns are a matter of the view.
    friend bool operator==(const Grid& a, const Grid& b) {
        return a.data_rows_ == b.data_rows_ && a.check_columns_ == b.check_columns_ &&
               a.cells_ == b.cells_;
    }

private:
    Grid_Cell* Find(int column, int row);
    // Runs `change` on the cell when it exists; false otherwise.
    template <class Change>
    bool Change_Cell(int column, int row, Change change);

    int data_rows_;
    std::vector<bool> check_columns_;
    std::vector<bool> hidden_columns_;
    std::vector<Grid_Cell> cells_;
};

} // namespace vellicor
