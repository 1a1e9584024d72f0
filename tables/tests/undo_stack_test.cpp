/*
 * Checks that undo and redo restore whole tables exactly. A long run of random edits keeps a copy
 * of the table after each recorded step, then walks back through the copies and forward again. A
 * second, small test covers the bookkeeping: empty steps, dropped redo steps, a table of another
 * size and clearing.
 */
#include "tables/row_operations.hpp"
#include "tables/undo_stack.hpp"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace vellicor {
namespace {

// A full 256-row table of 9 columns (box, 7 texts, box), every row in use except the last, so
// that inserts are allowed once a delete has freed it.
Grid Opened_Table() {
    Grid grid(256, {true, false, false, false, false, false, false, false, true});
    grid.Clear(true);
    for (int row = 1; row < grid.Data_Rows(); ++row) {
        for (int column = 2; column <= 8; ++column) {
            // The values differ from cell to cell (row 1, column 2 holds 12; row 2, column 2 holds
            // 22), so a misplaced row shows.
            grid.Set_Text(column, row, std::to_string(row * 10 + column));
        }
        grid.Set_Read_Only(3, row, row % 3 == 0);
    }
    return grid;
}

// What an editor recomputes after each change: column 8 of every row counts the enabled rows
// above it, so that every step also moves cells the user never touched.
void Recompute(Grid& grid) {
    int enabled = 0;
    for (int row = 1; row <= grid.Data_Rows(); ++row) {
        // Written before the row's own box is counted: boxes on, off, on give 0, 1, 1.
        grid.Set_Text(8, row, std::to_string(enabled));
        enabled += grid.Checked(1, row) ? 1 : 0;
    }
}

TEST(UndoStack, RandomEditsUndoneStepByStepGiveBackTheOpenedTable) {
    Grid grid = Opened_Table();
    Recompute(grid);
    // Copied after the first Recompute; taken earlier, it would hold other texts in column 8 than
    // the table the undos lead back to.
    const Grid opened = grid;
    Undo_Stack undo;
    Row_Clip clip;
    // A fixed seed, so a failing run can be repeated.
    std::mt19937 random(4512);
    std::vector<Grid> after_each_step;

    for (int i = 0; i < 300; ++i) {
        const int row = std::uniform_int_distribution<int>(1, grid.Data_Rows())(random);
        const int column = std::uniform_int_distribution<int>(2, 7)(random);
        undo.Begin_Step(grid);
        switch (std::uniform_int_distribution<int>(0, 5)(random)) {
        case 0:
            grid.Set_Text(column, row, "edit " + std::to_string(i));
            break;
        case 1:
            grid.Set_Checked(1, row, !grid.Checked(1, row));
            break;
        case 2:
            grid.Set_Read_Only(3, row, !grid.Read_Only(3, row));
            break;
        case 3:
            Delete_Row(grid, row, true);
            break;
        case 4:
            (void)Insert_Row(grid, row, true);
            break;
        default:
            Copy_Row(grid, std::uniform_int_distribution<int>(1, 256)(random), clip);
            (void)Paste_Row(grid, row, true, clip, [](int) { return true; });
            break;
        }
        // Must come before End_Step, or the recomputed cells would fall outside the step.
        Recompute(grid);
        // An edit may change nothing, such as a refused insert; only recorded steps get a copy,
        // which keeps copies and steps paired.
        if (undo.End_Step(grid)) {
            after_each_step.push_back(grid);
        }
    }
    // Guards against a run in which too few edits were recorded to prove much.
    ASSERT_GT(after_each_step.size(), 200u);

    // The index is unsigned, so it is tested before it is lowered: with 3 copies it runs 2, 1, 0.
    for (std::size_t k = after_each_step.size(); k-- > 0;) {
        ASSERT_EQ(grid, after_each_step[k]) << "before undoing step " << k;
        ASSERT_TRUE(undo.Undo(grid));
    }
    EXPECT_FALSE(undo.Undo(grid));
    EXPECT_EQ(grid, opened);

    for (const Grid& expected : after_each_step) {
        ASSERT_TRUE(undo.Redo(grid));
        ASSERT_EQ(grid, expected);
    }
    EXPECT_FALSE(undo.Redo(grid));
}

TEST(UndoStack, StepsWithoutChangeAreNotRecordedAndANewStepDropsRedo) {
    Grid grid(2, {true, false});
    Undo_Stack undo;
    EXPECT_FALSE(undo.End_Step(grid)) << "no step begun";
    undo.Begin_Step(grid);
    EXPECT_FALSE(undo.End_Step(grid)) << "nothing changed";
    EXPECT_FALSE(undo.Can_Undo());

    undo.Begin_Step(grid);
    grid.Set_Text(2, 1, "a");
    ASSERT_TRUE(undo.End_Step(grid));
    ASSERT_TRUE(undo.Undo(grid));
    EXPECT_TRUE(undo.Can_Redo());
    undo.Begin_Step(grid);
    grid.Set_Text(2, 2, "b");
    ASSERT_TRUE(undo.End_Step(grid));
    // The new step replaced the undone "a", which can no longer be redone.
    EXPECT_FALSE(undo.Can_Redo());

    undo.Begin_Step(grid);
    // The step began on two rows and ends on three, so nothing is recorded.
    EXPECT_FALSE(undo.End_Step(Grid(3, {true, false}))) << "a table of another size";
    undo.Clear();
    EXPECT_FALSE(undo.Can_Undo());
}

} // namespace
} // namespace vellicor
