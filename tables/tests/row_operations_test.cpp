/*
 * Runs the row operations on small tables written as text and compares the outcome as text again.
 * Table builds a grid from row strings, the operation changes it, and Rows turns it back, so
 * expected tables can be read at a glance. The tables of cases cover deleting, inserting, pasting
 * and the Enter key, refusals included, and the whole table or the target row is compared even
 * when an operation refuses.
 */
#include "base/message_ids.hpp"
#include "tables/row_operations.hpp"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace vellicor {
namespace {

// A table of 5 data rows: column 1 Enable box, columns 2 and 3 texts, column 4 a second box.
// Rows are written "Y|text|text|N".
Grid Table(const std::vector<std::string>& rows) {
    Grid grid(5, {true, false, false, true});
    // Clearing with false leaves the boxes of column 1 unchecked, so a row that is not listed
    // reads "N|||N".
    grid.Clear(false);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::istringstream in(rows[i]);
        std::string cell;
        // An empty row string yields no cells at all and leaves its row blank; "Y|||Y" yields two
        // empty texts between its boxes.
        for (int column = 1; std::getline(in, cell, '|'); ++column) {
            const int row = static_cast<int>(i) + 1;
            if (grid.Is_Check_Column(column)) {
                grid.Set_Checked(column, row, cell == "Y");
            } else {
                grid.Set_Text(column, row, cell);
            }
        }
    }
    return grid;
}

// The reverse of Table, but for all data rows: a table built from one string comes back as five,
// and a row given as "" comes back as "N|||N".
std::vector<std::string> Rows(const Grid& grid) {
    std::vector<std::string> rows;
    for (int row = 1; row <= grid.Data_Rows(); ++row) {
        std::string text;
        for (int column = 1; column <= grid.Column_Count(); ++column) {
            text += column > 1 ? "|" : "";
            text += grid.Is_Check_Column(column) ? (grid.Checked(column, row) ? "Y" : "N")
                                                 : grid.Text(column, row);
        }
        rows.push_back(text);
    }
    return rows;
}

// Five has text in each row, so an insert finds no room; Four leaves the last row without text, so
// an insert can push that row off the end.
const std::vector<std::string> Five = {"Y|a1|b1|Y", "N|a2|b2|N", "Y|a3|b3|Y", "Y|a4|b4|N",
                                       "Y|a5|b5|Y"};
const std::vector<std::string> Four = {"Y|a1|b1|Y", "N|a2|b2|N", "Y|a3|b3|Y", "Y|a4|b4|N", "N|||N"};

enum class Op { Delete, Insert };

struct Move_Case {
    const char* what;
    Op op;
    int row;
    std::vector<std::string> before;
    std::vector<std::string> after;
    int message; // 0: done; -1: refused without a message; else the refusal's message
};

TEST(RowOperations, DeleteAndInsertMoveRowsAsDefined) {
    // The calls below pass true, so a row that becomes blank has its column 1 box checked and
    // reads "Y|||N". Deleting row 2 of Five moves rows 3 to 5 up by one and blanks row 5. For an
    // insert, only texts make the last row count as used: a single space refuses it, while "Y|||Y"
    // is pushed out and its checked boxes are lost.
    const Move_Case cases[] = {
        {"delete row 2 of 5",
         Op::Delete,
         2,
         Five,
         {"Y|a1|b1|Y", "Y|a3|b3|Y", "Y|a4|b4|N", "Y|a5|b5|Y", "Y|||N"},
         0},
        {"delete the last row only blanks it",
         Op::Delete,
         5,
         Five,
         {"Y|a1|b1|Y", "N|a2|b2|N", "Y|a3|b3|Y", "Y|a4|b4|N", "Y|||N"},
         0},
        {"delete row 1",
         Op::Delete,
         1,
         Four,
         {"N|a2|b2|N", "Y|a3|b3|Y", "Y|a4|b4|N", "N|||N", "Y|||N"},
         0},
        {"delete outside the rows", Op::Delete, 6, Five, Five, -1},
        {"insert at row 2",
         Op::Insert,
         2,
         Four,
         {"Y|a1|b1|Y", "Y|||N", "N|a2|b2|N", "Y|a3|b3|Y", "Y|a4|b4|N"},
         0},
        {"insert at the last row only blanks it",
         Op::Insert,
         5,
         Four,
         {"Y|a1|b1|Y", "N|a2|b2|N", "Y|a3|b3|Y", "Y|a4|b4|N", "Y|||N"},
         0},
        {"insert on a full table refuses", Op::Insert, 2, Five, Five, Msg_Insert_Row_Table_Full},
        {"insert when the last row holds blanks refuses",
         Op::Insert,
         1,
         {"Y|a1|b1|Y", "", "", "", "Y| ||Y"},
         {"Y|a1|b1|Y", "N|||N", "N|||N", "N|||N", "Y| ||Y"},
         Msg_Insert_Row_Table_Full},
        {"insert when the last row holds only boxes",
         Op::Insert,
         1,
         {"Y|a1|b1|Y", "", "", "", "Y|||Y"},
         {"Y|||N", "Y|a1|b1|Y", "N|||N", "N|||N", "N|||N"},
         0},
        {"insert at row 0", Op::Insert, 0, Four, Four, -1},
    };
    for (const Move_Case& c : cases) {
        SCOPED_TRACE(c.what);
        Grid grid = Table(c.before);
        int message = 0;
        if (c.op == Op::Delete) {
            message = Delete_Row(grid, c.row, true) ? 0 : -1;
        } else if (const Status status = Insert_Row(grid, c.row, true); !status) {
            // An error without pieces carries no message, which is how a row outside the table is
            // told apart from a full table.
            message = status.error().pieces.empty() ? -1 : status.error().pieces[0].text_index;
        }
        EXPECT_EQ(message, c.message);
        // Compared for refusals too: a refused operation must leave the table as it was.
        EXPECT_EQ(Rows(grid), c.after);
    }
}

TEST(RowOperations, BlankRowChecksColumnOneOnlyWhenAsked) {
    Grid grid = Table(Five);
    ASSERT_TRUE(Delete_Row(grid, 1, false));
    // The same blanked last row as above, but with false its column 1 box stays unchecked.
    EXPECT_EQ(Rows(grid).back(), "N|||N");
}

TEST(RowOperations, CopyFillsTheClipAndPasteGivesItBack) {
    const Grid source = Table(Five);
    Row_Clip clip;
    ASSERT_TRUE(Copy_Row(source, 2, clip));
    EXPECT_EQ(clip.Row_Clipboard, (std::vector<std::string>{"N", "a2", "b2", "N"}));
    EXPECT_EQ(clip.Row_Clip_Is_Check, (std::vector<bool>{true, false, false, true}));
    // Row 6 of a 5-row table: the copy fails and must not empty the clip filled from row 2.
    EXPECT_FALSE(Copy_Row(source, 6, clip));
    EXPECT_EQ(clip.Row_Clipboard.size(), 4u) << "a failed copy keeps the clip";

    // Into a row whose only non-empty cells are boxes: no question, and the unchecked
    // Enable box of the copy unchecks the target's.
    Grid target = Table({"Y|||Y"});
    // Counts the questions; the answer is Yes, so the count is what shows that none was asked.
    int asked = 0;
    const auto ask = [&](int) {
        ++asked;
        return true;
    };
    const Result<Paste_Outcome> pasted = Paste_Row(target, 1, true, clip, ask);
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted.value(), Paste_Outcome::Pasted);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(Rows(target)[0], "N|a2|b2|N");
}

TEST(RowOperations, PasteRefusesAndAsksAsDefined) {
    Row_Clip clip;
    ASSERT_TRUE(Copy_Row(Table(Five), 1, clip));
    Row_Clip narrow;
    // Three columns against the four of the target table, so this copy succeeds but its clip does
    // not fit.
    ASSERT_TRUE(Copy_Row(Grid(1, {true, false, false}), 1, narrow));

    struct Paste_Case {
        const char* what;
        bool copied;
        const Row_Clip* clip;
        int row;
        bool answer;
        int message;  // refusal, or 0
        int asked;    // times message 900 was asked
        bool changed; // row 2 now holds the copy
    };
    // The first case has a fitting clip and a valid row, so the missing copy flag alone refuses
    // it. A row outside gives the same message as a clip of the wrong width. In these three cases
    // no question may be asked.
    const Paste_Case cases[] = {
        {"nothing copied from this table, even with a full clip", false, &clip, 2, true,
         Msg_Copy_Before_Paste, 0, false},
        {"a clip of another width", true, &narrow, 2, true, Msg_Copy_Values_Wrong, 0, false},
        {"a row outside", true, &clip, 9, true, Msg_Copy_Values_Wrong, 0, false},
        {"a used row, answered No", true, &clip, 2, false, 0, 1, false},
        {"a used row, answered Yes", true, &clip, 2, true, 0, 1, true},
    };
    for (const Paste_Case& c : cases) {
        SCOPED_TRACE(c.what);
        Grid grid = Table(Five);
        int asked = 0;
        const Result<Paste_Outcome> outcome =
            Paste_Row(grid, c.row, c.copied, *c.clip, [&](int message) {
                EXPECT_EQ(message, Msg_Row_Already_Used);
                ++asked;
                return c.answer;
            });
        // A declined paste is a successful result with its own outcome, not an error, so answering
        // No gives 0 here as well.
        EXPECT_EQ(outcome ? 0 : outcome.error().pieces.at(0).text_index, c.message);
        EXPECT_EQ(asked, c.asked);
        // Index 1 is row 2. The case with row 9 looks there too, and expects it unchanged.
        EXPECT_EQ(Rows(grid)[1], c.changed ? Five[0] : Five[1]);
    }
}

TEST(RowOperations, EnterKeyJumpsOverHiddenColumns) {
    Grid grid(3, {true, false, false, false});
    // With column 4 hidden, column 3 is the last visible one, so Enter at column 3 of row 2 goes
    // to column 1 of row 3.
    grid.Set_Hidden(4, true);
    struct Jump_Case {
        const char* what;
        bool enabled;
        bool enter;
        Grid_Position from;
        std::optional<Grid_Position> to;
    };
    // No value means the key is not consumed. A header cell instead returns its own position: the
    // key is consumed but the cell stays.
    const Jump_Case cases[] = {
        {"off: not consumed", false, true, {1, 1}, std::nullopt},
        {"another key: not consumed", true, false, {1, 1}, std::nullopt},
        {"next column", true, true, {1, 2}, Grid_Position{2, 2}},
        {"last visible column: next row", true, true, {3, 2}, Grid_Position{1, 3}},
        {"last column of the last row: row 1", true, true, {3, 3}, Grid_Position{1, 1}},
        {"header cell: consumed, stays", true, true, {0, 0}, Grid_Position{0, 0}},
    };
    for (const Jump_Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Enter_Key_Jump(grid, c.enabled, c.enter, c.from), c.to);
    }
    grid.Set_Hidden(1, true);
    // From column 3 of row 1, hidden column 4 is passed over, the jump wraps to row 2, and hidden
    // column 1 is passed over as well, which leaves column 2.
    EXPECT_EQ(Enter_Key_Jump(grid, true, true, {3, 1}), (Grid_Position{2, 2}))
        << "a hidden first column is skipped too";
}

TEST(RowOperations, HeaderAutoSizeFitsTheWidestRowOnHeaderOnly) {
    const Grid grid(3, {true, false});
    // Rows 1 to 3 measure 11, 57 and 13, so the widest is neither the first nor the last row.
    const auto widths = [](int row) { return row == 2 ? 57 : 10 + row; };
    EXPECT_EQ(Header_Auto_Size(grid, true, {2, 0}, widths), 57);
    EXPECT_EQ(Header_Auto_Size(grid, true, {2, 1}, widths), std::nullopt);
    EXPECT_EQ(Header_Auto_Size(grid, false, {2, 0}, widths), std::nullopt);
    // Column 3 does not exist in this grid of two columns, so there is no width to give.
    EXPECT_EQ(Header_Auto_Size(grid, true, {3, 0}, widths), std::nullopt);
}

} // namespace
} // namespace vellicor
