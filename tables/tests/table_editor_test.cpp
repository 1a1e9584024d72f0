#include "base/message_ids.hpp"
#include "tables/table_editor.hpp"

#include <deque>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vellicor {
namespace {

// Three rows: 1 a box, 2 a pick list of "A" and "B", 3 text. A pick writes what it ran into
// column 3 ("picked A"); a declined deletion writes "declined" into row 3's text.
constexpr Column_Form Test_Forms[] = {
    {0, -1, 40, {}, Cell_Kind::Text},
    {0, -1, 50, {}, Cell_Kind::Check},
    {0, -1, 50, {}, Cell_Kind::Pick},
    {0, -1, 50, {}, Cell_Kind::Text},
};

class Test_Editor : public Table_Editor {
public:
    // The grid has three data columns and the forms four entries, because the forms also count
    // column 0.
    explicit Test_Editor(const Lang_Strings& strings)
        : Table_Editor(Grid(3, {true, false, false}), Test_Forms, strings) {}
    std::vector<std::string> Pick_List(int column, int) const override {
        return column == 2 ? std::vector<std::string>{"A", "B"} : std::vector<std::string>{};
    }
    // Counts the runs of the hook, also those that leave the table as it was.
    int picks = 0;

protected:
    void Item_Picked(Grid& table, int column, int row) override {
        ++picks;
        // Relies on the cell already holding the picked item when the hook is called.
        table.Set_Text(3, row, "picked " + table.Text(column, row));
    }
    void Deletion_Declined(Grid& table) override { table.Set_Text(3, 3, "declined"); }
    std::string Delete_Question(int row) const override { return "delete " + std::to_string(row); }
};

// Answers given in advance; records what was asked and shown.
struct Test_Prompts : Editor_Prompts {
    std::deque<bool> answers;
    std::vector<std::string> asked;
    std::vector<std::string> errors;
    bool Confirm(const std::string& question) override {
        asked.push_back(question);
        // An empty queue answers No, so a question a test did not expect is declined.
        const bool answer = !answers.empty() && answers.front();
        if (!answers.empty()) {
            answers.pop_front();
        }
        return answer;
    }
    void Error(const std::string& message) override { errors.push_back(message); }
};

class TableEditor : public ::testing::Test {
protected:
    // Must be declared before the editor, which keeps a reference to it.
    Lang_Strings strings;
    Test_Editor editor{strings};
    Test_Prompts prompts;

    // Goes back to the oldest recorded step and returns how many there were; the steps can still
    // be redone.
    int Undo_All() {
        int steps = 0;
        while (editor.Undo()) {
            ++steps;
        }
        return steps;
    }
};

TEST_F(TableEditor, EditsAreRefusedOnCellsOfAnotherKindOrReadOnly) {
    EXPECT_FALSE(editor.Type_Text(2, 1, "A")) << "a pick list takes no typed text";
    EXPECT_FALSE(editor.Pick(2, 1, "C")) << "not an item";
    EXPECT_FALSE(editor.Pick(3, 1, "A")) << "a text cell";
    EXPECT_FALSE(editor.Toggle(3, 1));
    EXPECT_FALSE(editor.Type_Text(3, 4, "x")) << "outside the rows";
    // Table() gives only a const grid, so the flag is set through an edit step.
    editor.Edit_Step([](Grid& g) { g.Set_Read_Only(3, 1, true); });
    EXPECT_FALSE(editor.Type_Text(3, 1, "x"));
    EXPECT_FALSE(editor.Editable(3, 1));
    EXPECT_TRUE(editor.Editable(2, 1));
    EXPECT_FALSE(editor.Editable(1, 1)) << "a box opens no editor";
}

TEST_F(TableEditor, APickOfTheShownItemRunsAgainAndOnlyChangesMakeSteps) {
    ASSERT_TRUE(editor.Pick(2, 1, "A"));
    editor.Edit_Step([](Grid& g) { g.Set_Text(3, 1, "stale"); });
    ASSERT_TRUE(editor.Pick(2, 1, "A"));
    EXPECT_EQ(editor.picks, 2);
    EXPECT_EQ(editor.Table().Text(3, 1), "picked A");
    ASSERT_TRUE(editor.Pick(2, 1, "A")); // runs, changes nothing
    EXPECT_EQ(editor.picks, 3);
    // Three picks and one text edit make four edits, but the last pick writes the same values
    // again and records nothing.
    EXPECT_EQ(Undo_All(), 3) << "the first pick, the stale text, the refresh";
    EXPECT_FALSE(editor.Changed());
}

TEST_F(TableEditor, ChangedComparesWithTheTableAsOpened) {
    EXPECT_FALSE(editor.Changed());
    ASSERT_TRUE(editor.Type_Text(3, 2, "x"));
    EXPECT_TRUE(editor.Changed());
    ASSERT_TRUE(editor.Undo());
    EXPECT_FALSE(editor.Changed());
    // Puts the step back, so that Open has one to forget.
    ASSERT_TRUE(editor.Redo());
    Grid reopened(3, {true, false, false});
    reopened.Set_Text(3, 2, "x");
    editor.Open(reopened);
    // The text "x" is now part of the opened table and no longer counts as a change.
    EXPECT_FALSE(editor.Changed());
    EXPECT_FALSE(editor.Undo()) << "opening forgets the steps";
}

TEST_F(TableEditor, RowButtonsAskAndReportThroughThePrompts) {
    ASSERT_TRUE(editor.Type_Text(3, 1, "one"));
    ASSERT_TRUE(editor.Type_Text(3, 2, "two"));
    Undo_All();
    // Open takes its table by value, so it works on a copy even when given the editor's own table.
    editor.Open(editor.Table()); // as opened: rows empty

    // Both texts go into one step, so a single undo below removes them.
    editor.Edit_Step([](Grid& g) {
        g.Set_Text(3, 1, "one");
        g.Set_Text(3, 2, "two");
    });
    prompts.answers = {false};
    editor.Delete_Row(1, prompts);
    EXPECT_EQ(prompts.asked, std::vector<std::string>{"delete 1"});
    EXPECT_EQ(editor.Table().Text(3, 1), "one");
    EXPECT_EQ(editor.Table().Text(3, 3), "declined");
    ASSERT_TRUE(editor.Undo()) << "the set-up step";
    EXPECT_FALSE(editor.Undo()) << "a declined deletion records no step";
    // The undo put back only what its step had changed; this text was written outside any step and
    // survives.
    EXPECT_EQ(editor.Table().Text(3, 3), "declined");

    editor.Edit_Step([](Grid& g) { g.Set_Text(3, 1, "one"); });
    prompts.answers = {true};
    editor.Delete_Row(1, prompts);
    // The undo had emptied row 2, and that empty row moves up to row 1. The text "declined" moves
    // from row 3 to row 2.
    EXPECT_EQ(editor.Table().Text(3, 1), "");
    EXPECT_TRUE(editor.Table().Checked(1, 3)) << "the blank last row has its box checked";

    editor.Paste_Row(1, Row_Clip{}, prompts);
    EXPECT_EQ(prompts.errors.back(), strings[Msg_Copy_Before_Paste]);
    Row_Clip clip;
    // Sets the copy flag whose absence caused the error above.
    ASSERT_TRUE(editor.Copy_Row(2, clip));
    EXPECT_TRUE(editor.Copied());
    editor.Edit_Step([](Grid& g) { g.Set_Text(3, 1, "used"); });
    prompts.answers = {false};
    editor.Paste_Row(1, clip, prompts);
    EXPECT_EQ(prompts.asked.back(), strings[Msg_Row_Already_Used]);
    EXPECT_EQ(editor.Table().Text(3, 1), "used");

    // Text in the last row makes the table full for an insert, although row 1 is not the last.
    editor.Edit_Step([](Grid& g) { g.Set_Text(3, 3, "last"); });
    const Grid full = editor.Table();
    editor.Insert_Row(1, prompts);
    EXPECT_EQ(prompts.errors.back(), strings[Msg_Insert_Row_Table_Full]);
    EXPECT_EQ(editor.Table(), full);
    // Rows 0 and 4 lie just outside the three rows.
    const std::size_t errors = prompts.errors.size();
    editor.Insert_Row(0, prompts);
    editor.Delete_Row(4, prompts);
    EXPECT_EQ(prompts.errors.size(), errors) << "rows outside the table do nothing";
}

// The last row is a row like the others for Delete and Insert.
TEST_F(TableEditor, DeleteAndInsertWorkOnTheLastRow) {
    editor.Edit_Step([](Grid& g) {
        g.Set_Text(3, 2, "two");
        g.Set_Text(3, 3, "three");
    });
    prompts.answers = {true};
    editor.Delete_Row(3, prompts);
    EXPECT_EQ(prompts.asked, std::vector<std::string>{"delete 3"});
    EXPECT_EQ(editor.Table().Text(3, 3), "");
    EXPECT_EQ(editor.Table().Text(3, 2), "two");

    editor.Edit_Step([](Grid& g) { g.Set_Checked(1, 3, false); });
    editor.Insert_Row(3, prompts);
    EXPECT_TRUE(prompts.errors.empty());
    EXPECT_TRUE(editor.Table().Checked(1, 3)) << "the inserted row is blank, its box checked";
    EXPECT_EQ(editor.Table().Text(3, 2), "two");
}

// Opening a table forgets the redo steps of the one before, so Redo cannot replay them into it.
TEST_F(TableEditor, RedoAfterOpeningReplaysNothingOfTheEarlierTable) {
    ASSERT_TRUE(editor.Type_Text(3, 1, "earlier"));
    ASSERT_TRUE(editor.Undo());
    Grid other = editor.Table();
    other.Set_Text(3, 2, "other");
    editor.Open(other);
    EXPECT_FALSE(editor.Redo());
    EXPECT_EQ(editor.Table(), other);
}

} // namespace
} // namespace vellicor
