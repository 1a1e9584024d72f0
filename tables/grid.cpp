/*
 * Stores a table's cells in one row-by-row vector and guards every access to it. Reads and writes
 * both go through Find, which turns a 1-based column and row into a vector position or gives a
 * null pointer. The getters then fall back on a shared blank cell and the setters report false.
 * The read-only mark is only stored here: no setter consults it, so callers must honour it.
 */
#include "tables/grid.hpp"

namespace vellicor {
namespace {

// Cell returns references to this object for positions outside the grid, so it has to outlive
// every call.
const Grid_Cell Blank_Cell{};

} // namespace

// The sizes come from the members because `check_columns` has already been moved from; this relies
// on the members' declaration order.
Grid::Grid(int data_rows, std::vector<bool> check_columns)
    : data_rows_(data_rows > 0 ? data_rows : 0), check_columns_(std::move(check_columns)),
      hidden_columns_(check_columns_.size(), false),
      cells_(static_cast<std::size_t>(data_rows_) * check_columns_.size()) {}

bool Grid::Has_Cell(int column, int row) const {
    return column >= 1 && column <= Column_Count() && row >= 1 && row <= data_rows_;
}

bool Grid::Is_Check_Column(int column) const {
    return column >= 1 && column <= Column_Count() &&
           check_columns_[static_cast<std::size_t>(column - 1)];
}

bool Grid::Hidden(int column) const {
    return column >= 1 && column <= Column_Count() &&
           hidden_columns_[static_cast<std::size_t>(column - 1)];
}

bool Grid::Set_Hidden(int column, bool hidden) {
    if (column < 1 || column > Column_Count()) {
        return false;
    }
    hidden_columns_[static_cast<std::size_t>(column - 1)] = hidden;
    return true;
}

Grid_Cell* Grid::Find(int column, int row) {
    if (!Has_Cell(column, row)) {
        return nullptr;
    }
    // With 3 columns, column 2 of row 4 is at 3 * 3 + 1 = 10.
    return &cells_[static_cast<std::size_t>(row - 1) * check_columns_.size() +
                   static_cast<std::size_t>(column - 1)];
}

const Grid_Cell& Grid::Cell(int column, int row) const {
    const Grid_Cell* cell = const_cast<Grid*>(this)->Find(column, row);
    return cell != nullptr ? *cell : Blank_Cell;
}

template <class Change>
bool Grid::Change_Cell(int column, int row, Change change) {
    Grid_Cell* cell = Find(column, row);
    if (cell == nullptr) {
        return false;
    }
    change(*cell);
    return true;
}

bool Grid::Set_Cell(int column, int row, Grid_Cell cell) {
    return Change_Cell(column, row, [&](Grid_Cell& c) { c = std::move(cell); });
}
const std::string& Grid::Text(int column, int row) const {
    return Cell(column, row).text;
}
bool Grid::Set_Text(int column, int row, std::string text) {
    return Change_Cell(column, row, [&](Grid_Cell& c) { c.text = std::move(text); });
}
bool Grid::Checked(int column, int row) const {
    return Cell(column, row).checked;
}
bool Grid::Set_Checked(int column, int row, bool checked) {
    return Change_Cell(column, row, [&](Grid_Cell& c) { c.checked = checked; });
}
bool Grid::Read_Only(int column, int row) const {
    return Cell(column, row).read_only;
}
bool Grid::Set_Read_Only(int column, int row, bool read_only) {
    return Change_Cell(column, row, [&](Grid_Cell& c) { c.read_only = read_only; });
}

void Grid::Clear(bool checked_column_1) {
    for (int row = 1; row <= data_rows_; ++row) {
        for (int column = 1; column <= Column_Count(); ++column) {
            Grid_Cell& cell = *Find(column, row);
            cell = Grid_Cell{};
            // A text column 1 keeps its unseen box state false, which matters because operator==
            // compares whole cells.
            cell.checked = checked_column_1 && column == 1 && Is_Check_Column(column);
        }
    }
}

} // namespace vellicor
