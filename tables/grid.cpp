#include "tables/grid.hpp"

#include <cassert>

namespace vellicor {

Grid::Grid(int data_rows, std::vector<bool> check_columns)
    : data_rows_(data_rows), check_columns_(std::move(check_columns)),
      cells_(static_cast<std::size_t>(data_rows) * check_columns_.size()) {}

bool Grid::Is_Check_Column(int column) const {
    assert(column >= 1 && column <= Column_Count());
    return check_columns_[static_cast<std::size_t>(column - 1)];
}

Grid::Cell& Grid::At(int column, int row) {
    assert(column >= 1 && column <= Column_Count() && row >= 1 && row <= data_rows_);
    return cells_[static_cast<std::size_t>(row - 1) * check_columns_.size() +
                  static_cast<std::size_t>(column - 1)];
}

const Grid::Cell& Grid::At(int column, int row) const {
    return const_cast<Grid*>(this)->At(column, row);
}

const std::string& Grid::Text(int column, int row) const {
    return At(column, row).text;
}
void Grid::Set_Text(int column, int row, std::string text) {
    At(column, row).text = std::move(text);
}
bool Grid::Checked(int column, int row) const {
    return At(column, row).checked;
}
void Grid::Set_Checked(int column, int row, bool checked) {
    At(column, row).checked = checked;
}
bool Grid::Read_Only(int column, int row) const {
    return At(column, row).read_only;
}
void Grid::Set_Read_Only(int column, int row, bool read_only) {
    At(column, row).read_only = read_only;
}

void Grid::Clear(bool checked_column_1) {
    for (int row = 1; row <= data_rows_; ++row) {
        for (int column = 1; column <= Column_Count(); ++column) {
            Cell& cell = At(column, row);
            cell = Cell{};
            cell.checked = checked_column_1 && column == 1 && Is_Check_Column(column);
        }
    }
}

} // namespace vellicor
