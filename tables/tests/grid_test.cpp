/*
 * Checks the grid at its borders and when it is cleared: cells outside read as blank and refuse
 * writes, and clearing keeps the hidden columns.
 */
#include "tables/grid.hpp"

#include <gtest/gtest.h>

namespace vellicor {
namespace {

TEST(Grid, CellsOutsideAreBlankAndRefuseWrites) {
    Grid grid(2, {true, false});
    grid.Set_Text(2, 2, "kept");
    // For 2 columns and 2 rows: column 0 and 3, row 0 and 3, then both negative.
    const std::pair<int, int> outside[] = {{0, 1}, {3, 1}, {1, 0}, {1, 3}, {-1, -1}};
    for (const auto& [column, row] : outside) {
        SCOPED_TRACE(testing::Message() << "cell " << column << "," << row);
        EXPECT_FALSE(grid.Has_Cell(column, row));
        EXPECT_FALSE(grid.Set_Text(column, row, "x"));
        EXPECT_FALSE(grid.Set_Checked(column, row, true));
        EXPECT_FALSE(grid.Set_Read_Only(column, row, true));
        EXPECT_FALSE(grid.Set_Cell(column, row, Grid_Cell{"x", true, true}));
        EXPECT_EQ(grid.Cell(column, row), Grid_Cell{});
    }
    EXPECT_FALSE(grid.Set_Hidden(3, true));
    EXPECT_FALSE(grid.Hidden(3));
    EXPECT_FALSE(grid.Is_Check_Column(0));
    EXPECT_EQ(grid.Text(2, 2), "kept");
    // A negative row count gives a grid without data rows.
    EXPECT_EQ(Grid(-4, {true}).Data_Rows(), 0);
}

TEST(Grid, ClearResetsCellsAndKeepsHiddenColumns) {
    Grid grid(2, {true, false, true});
    grid.Set_Hidden(2, true);
    grid.Set_Cell(2, 1, Grid_Cell{"text", false, true});
    grid.Set_Checked(3, 2, true);
    grid.Clear(true);
    EXPECT_EQ(grid.Cell(2, 1), Grid_Cell{});
    // Clear(true) checks the boxes of column 1 only; the box in column 3, checked before, ends
    // unchecked.
    EXPECT_TRUE(grid.Checked(1, 2));
    EXPECT_FALSE(grid.Checked(3, 2));
    EXPECT_TRUE(grid.Hidden(2));
}

} // namespace
} // namespace vellicor
