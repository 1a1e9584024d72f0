#include "base/message_ids.hpp"
#include "base/tests/temp_folder.hpp"
#include "ethercat/ethercat_editor.hpp"
#include "ethercat/ethercat_tables.hpp"
#include "lang/lang_strings.hpp"

#include <gtest/gtest.h>
#include <string>

namespace vellicor {
namespace {

TEST(EtherCATEditor, InitValueFitsItsType) {
    struct Case {
        const char* type;
        const char* text;
        char separator;
        bool fits;
    };
    // Decimal text is held to the type's range, but hexadecimal text to its width in bits: Int8
    // refuses 128 yet takes 0xFF, and refuses 0x100, which needs nine bits. A point is accepted in
    // real numbers whatever the separator is, while a comma needs to be the separator. 1e39 is
    // beyond the largest 32-bit float, about 3.4e38. String and Word take any text here, since no
    // length is passed in.
    const Case cases[] = {
        {"Int8", "", '.', true},
        {"Int8", "-128", '.', true},
        {"Int8", "128", '.', false},
        {"Int8", "0xFF", '.', true},
        {"Int8", "0x100", '.', false},
        {"Int8", "abc", '.', false},
        {"Int8", "5 ", '.', false},
        {"UInt8", "255", '.', true},
        {"UInt8", "-1", '.', false},
        {"UInt8", "$FF", '.', true},
        {"Bool", "1", '.', true},
        {"Bool", "2", '.', false},
        {"Int16", "-32768", '.', true},
        {"Int16", "-32769", '.', false},
        {"UInt16", "65535", '.', true},
        {"UInt16", "65536", '.', false},
        {"Int32", "2147483648", '.', false},
        {"Int32", "12abc", '.', false},
        {"Int32", "$FFFFFFFF", '.', true},
        {"UInt32", "4294967295", '.', true},
        {"UInt32", "4294967296", '.', false},
        {"Float32", "1.5", ',', true},
        {"Float32", "1,5", ',', true},
        {"Float32", "1,5", '.', false},
        {"Float32", "1e39", '.', false},
        {"Float32", "-3.4e38", '.', true},
        {"Float32", "x", '.', false},
        {"String", "anything", '.', true},
        {"Word", "anything", '.', true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " '" + c.text + "' separator " + c.separator);
        EXPECT_EQ(Init_Value_Fits(c.type, c.text, c.separator), c.fits);
    }
}

TEST(EtherCATEditor, CheckReportsTheFirstBrokenEnabledRow) {
    const Lang_Strings strings;
    struct Case {
        const char* what;
        const char* type;
        const char* length;
        const char* init;
        bool enabled;
        const char* message; // "" when the table passes
        int column = 5;      // of the refused cell
    };
    const Case cases[] = {
        {"a good String", "String", "255", "x", true, ""},
        {"String Length 0", "String", "0", "", true,
         "Error EtherCAT Slave row 2!! String Length must be between 1 and 255.", 3},
        {"String Length 256", "String", "256", "", true,
         "Error EtherCAT Slave row 2!! String Length must be between 1 and 255.", 3},
        {"String Length not a number", "String", "ten", "", true,
         "Error EtherCAT Slave row 2!! String Length must be between 1 and 255.", 3},
        {"a disabled bad row", "Int8", "1", "999", false, ""},
        {"Init Value too large", "Int8", "1", "999", true,
         "Error EtherCAT Slave row 2!! Init Value is not a number of its Type or does not fit it "
         "(real numbers take \".\" or the decimal separator of the system)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EtherCAT_Tables tables;
        Variable_Grid& t = tables.Slave_To_Master;
        t.Set_Text(2, 1, "Int16");
        t.Set_Text(5, 1, "-5");
        t.Set_Checked(1, 2, c.enabled);
        t.Set_Text(2, 2, c.type);
        t.Set_Text(3, 2, c.length);
        t.Set_Text(5, 2, c.init);
        t.Set_Text(2, 4, "Int8"); // below a blank row: still checked
        t.Set_Text(5, 4, "300");
        const std::optional<Cell_Refusal> refused = Controllo_dati(t, '.');
        const std::string expected =
            *c.message != '\0' ? c.message
                               : "Error EtherCAT Slave row 4!! Init Value is not a number "
                                 "of its Type or does not fit it (real numbers take \".\" "
                                 "or the decimal separator of the system).";
        ASSERT_TRUE(refused.has_value());
        EXPECT_EQ(refused->Row, *c.message != '\0' ? 2 : 4);
        EXPECT_EQ(refused->Column, c.column);
        EXPECT_EQ(Compose_Message(refused->Message, strings), expected);
    }
}

TEST(EtherCATEditor, LockFollowsTheTypeOfEachRow) {
    EtherCAT_Tables tables;
    Variable_Grid& t = tables.Master_To_Slave;
    t.Set_Text(2, 1, "String");
    t.Set_Text(2, 2, "Int8");
    Lock_Editor_Cells(t, false);
    EXPECT_FALSE(t.Read_Only(3, 1));
    EXPECT_TRUE(t.Read_Only(3, 2));
    EXPECT_TRUE(t.Read_Only(3, 3)) << "a blank row";
    EXPECT_TRUE(t.Read_Only(5, 1));
    EXPECT_TRUE(t.Read_Only(6, 3));
    EXPECT_FALSE(t.Read_Only(7, 1)) << "Mnemonic";
}

// Answers every question with `answer`; keeps what was asked and shown.
struct Answering : Editor_Prompts {
    explicit Answering(bool yes) : answer(yes) {}
    bool answer;
    // Holds the last question only; an empty string means that none was asked.
    std::string asked;
    std::string error;
    bool Confirm(const std::string& question) override {
        asked = question;
        return answer;
    }
    void Error(const std::string& message) override { error = message; }
};

// Positions and Start Bits of rows 1 to `rows`, "position.bit" joined by blanks.
std::string Places(const Grid& t, int rows) {
    std::string places;
    for (int row = 1; row <= rows; ++row) {
        // A blank row has neither number and so yields a lone ".", as in "0.0 . 0.0".
        places += (row > 1 ? " " : "") + t.Text(6, row) + "." + t.Text(7, row);
    }
    return places;
}

TEST(EtherCATEditor, EditsThatMoveVariablesRecomputeAndOthersDoNot) {
    const Lang_Strings strings;
    EtherCAT_Table_Editor editor(true, strings);
    const char* const types[] = {"Bool", "Bool", "Int16"};
    for (int row = 1; row <= 3; ++row) {
        ASSERT_TRUE(editor.Pick(2, row, types[row - 1]));
    }
    // Consecutive Bools share a byte, bit by bit, and the Int16 starts at the next whole byte:
    // 0.0, 0.1, then 1.0.
    EXPECT_EQ(Places(editor.Table(), 3), "0.0 0.1 1.0");
    EXPECT_FALSE(editor.Type_Text(3, 3, "5")) << "a fixed Length is read-only";
    ASSERT_TRUE(editor.Pick(2, 3, "String"));
    // Picking String fills in a Length of 10, so the Int8 added below it lands at byte 1 + 10 =
    // 11; typing 20 moves it to 21.
    EXPECT_EQ(editor.Table().Text(3, 3), "10");
    ASSERT_TRUE(editor.Pick(2, 4, "Int8"));
    EXPECT_EQ(Places(editor.Table(), 4), "0.0 0.1 1.0 11.0");
    ASSERT_TRUE(editor.Type_Text(3, 3, "20"));
    EXPECT_EQ(Places(editor.Table(), 4), "0.0 0.1 1.0 21.0");
    // Disabling row 1 frees its bit, so the second Bool moves from 0.1 to 0.0.
    ASSERT_TRUE(editor.Toggle(1, 1));
    EXPECT_EQ(Places(editor.Table(), 2), "0.0 0.0");

    // Re-picking the shown type applies the length rule again.
    ASSERT_TRUE(editor.Pick(2, 3, "String"));
    EXPECT_EQ(editor.Table().Text(3, 3), "10");
    EXPECT_EQ(Places(editor.Table(), 4), "0.0 0.0 1.0 11.0");

    Answering yes(true);
    // The old rows 2 to 4 become 3 to 5. The blank row takes no space, so their positions stay the
    // same.
    editor.Insert_Row(2, yes);
    EXPECT_EQ(editor.Table().Text(2, 2), "");
    EXPECT_TRUE(editor.Table().Read_Only(3, 2));
    EXPECT_FALSE(editor.Table().Read_Only(3, 4)) << "the lock moved with the String";
    EXPECT_EQ(Places(editor.Table(), 5), "0.0 . 0.0 1.0 11.0");
}

TEST(EtherCATEditor, DeleteAsksItsQuestionAndADeclinedOneRecomputesWithoutAStep) {
    const Lang_Strings strings;
    EtherCAT_Table_Editor editor(false, strings);
    ASSERT_TRUE(editor.Pick(2, 1, "Int32"));
    ASSERT_TRUE(editor.Pick(2, 2, "Int8"));
    // Puts a wrong Position in row 2 as an undo step of its own, so that a recomputation can be
    // seen.
    editor.Edit_Step([](Grid& t) { t.Set_Text(5, 2, "stale"); });
    Answering no(false);
    // Declining keeps the row but still recomputes: the Int32 in row 1 fills bytes 0 to 3, so
    // "stale" becomes 4.
    editor.Delete_Row(2, no);
    EXPECT_EQ(no.asked, "Are you sure to delete the Row number 2");
    EXPECT_EQ(editor.Table().Text(5, 2), "4") << "Master To Slave: Position in column 5";
    ASSERT_TRUE(editor.Undo());
    ASSERT_TRUE(editor.Undo());
    ASSERT_TRUE(editor.Undo());
    EXPECT_FALSE(editor.Undo()) << "two picks and the stale text; the declined deletion none";

    // Brings back the first pick only, so row 1 is filled again and row 2 is blank; deleting row 1
    // then leaves a blank row in its place.
    ASSERT_TRUE(editor.Redo());
    Answering yes(true);
    editor.Delete_Row(1, yes);
    EXPECT_EQ(editor.Table().Text(2, 1), "");
}

TEST(EtherCATEditor, ACopyLetsOnlyItsTableAndOpeningNeitherPaste) {
    const Lang_Strings strings;
    EtherCAT_Editor editor(strings);
    Row_Clip clip;
    Answering yes(true);
    ASSERT_TRUE(editor.Slave_To_Master.Pick(2, 1, "Float32"));
    // The flag true selects Slave To Master. Both tables share this one clip, so the refusal below
    // depends on which table was copied from, not on the clip being empty.
    editor.Copy_Row(true, 1, clip);
    editor.Master_To_Slave.Paste_Row(1, clip, yes);
    EXPECT_EQ(yes.error, strings[Msg_Copy_Before_Paste]);
    // Copying from the other table takes the right to paste away from the first.
    editor.Copy_Row(false, 1, clip);
    EXPECT_FALSE(editor.Slave_To_Master.Copied());
    EXPECT_TRUE(editor.Master_To_Slave.Copied());
    EXPECT_TRUE(editor.Changed());

    const testing::Temp_Folder folder;
    // The test writes no such file into the folder, and opening still succeeds. It clears the copy
    // state and the changed mark left by the pick above, and the cell locks are in place
    // afterwards.
    ASSERT_TRUE(editor.Open_File(folder.path() / "EtherCAT_Slave.xml"));
    EXPECT_FALSE(editor.Master_To_Slave.Copied());
    EXPECT_FALSE(editor.Changed());
    EXPECT_TRUE(editor.Slave_To_Master.Table().Read_Only(6, 1));
}

} // namespace
} // namespace vellicor
