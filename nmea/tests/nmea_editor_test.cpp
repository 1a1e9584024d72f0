#include "base/message_ids.hpp"
#include "base/tests/temp_folder.hpp"
#include "base/xml_io.hpp"
#include "nmea/nmea_editor.hpp"
#include "tables/row_operations.hpp"

#include <functional>
#include <gtest/gtest.h>

namespace vellicor {
namespace {

// These must equal the catalogue texts exactly. The azimuth is a GSV field with an Index from 1 to
// 36, the latitude minutes take 4 bytes, and the hours are GGA's first field and take 1 byte.
const std::string GSV_Azimuth = "Azimuth, degrees True, 000 to 359 [decimal]";
const std::string GGA_Latitude_Minutes = "Latitude, Minutes [floating point]";
const std::string GGA_Hours = "UTC of position, Hours [decimal]";

// An enabled row that passes every check unless the case spoils it.
void Valid_Row(Grid& grid, int row, std::string sentence, std::string field, std::string position,
               std::string index = {}) {
    grid.Set_Checked(Col_Enable, row, true);
    grid.Set_Text(Col_Sentence, row, std::move(sentence));
    grid.Set_Text(Col_DataField, row, std::move(field));
    grid.Set_Text(Col_PostOpe, row, "None");
    grid.Set_Text(Col_Position, row, std::move(position));
    // The default empty Index passes only where the sentence and field take none; other rows must
    // give one.
    grid.Set_Text(Col_Index, row, std::move(index));
}

// What a refused case must report: the row, and the string number of the message that follows the
// row number.
struct Expected_Failure {
    int row;
    int message;
    bool limit; // followed by "2000"
};

TEST(NmeaEditorCheck, FirstFailingRowAndCheckGiveTheComposedMessage) {
    struct Case {
        std::string what;
        std::function<void(Grid&)> fill;
        std::optional<Expected_Failure> failure;
    };
    // Limits are tested from both sides: Index 36 passes and 37 is refused, and a 4-byte field at
    // 1996 ends exactly at 2000 while one at 1997 would reach 2001. Cases with two faults in a
    // row, such as XDR with Index 0 and no Data Field, fix the order of the checks.
    const std::vector<Case> cases{
        {"empty table", [](Grid&) {}, std::nullopt},
        {"GSV satellite field, Index 40",
         [](Grid& g) { Valid_Row(g, 3, "GSV", GSV_Azimuth, "2", "40"); },
         {{3, Msg_Index_1_To_36, false}}},
        {"GSV satellite field, Index 37",
         [](Grid& g) { Valid_Row(g, 1, "GSV", GSV_Azimuth, "2", "37"); },
         {{1, Msg_Index_1_To_36, false}}},
        {"GSV satellite field, Index 36",
         [](Grid& g) { Valid_Row(g, 1, "GSV", GSV_Azimuth, "2", "36"); }, std::nullopt},
        {"GSV satellites in view takes any Index",
         [](Grid& g) {
             // The Index is not even a number, yet the row passes because this GSV field takes no
             // Index.
             Valid_Row(g, 1, "GSV", "Total number of satellites in view [decimal]", "1", "x");
         },
         std::nullopt},
        {"GSV sentence number, Index 10",
         [](Grid& g) { Valid_Row(g, 2, "GSV", "Sentence number [decimal]", "1", "10"); },
         {{2, Msg_Index_1_To_9, false}}},
        {"VDM fill bits, Index 0",
         [](Grid& g) { Valid_Row(g, 1, "VDM", "Number of fill-bits [decimal]", "1", "0"); },
         {{1, Msg_Index_1_To_9, false}}},
        {"XDR Index 11",
         [](Grid& g) { Valid_Row(g, 1, "XDR", "Transducer type [character]", "1", "11"); },
         {{1, Msg_Index_1_To_10, false}}},
        {"XDR Index checked before the missing Data Field",
         [](Grid& g) { Valid_Row(g, 1, "XDR", "", "1", "0"); },
         {{1, Msg_Index_1_To_10, false}}},
        {"XDR valid Index, missing Data Field",
         [](Grid& g) { Valid_Row(g, 1, "XDR", "", "1", "10"); },
         {{1, Msg_Listener_Data_Field_Missing, false}}},
        {"$PJELA Index 51",
         [](Grid& g) { Valid_Row(g, 1, "$PJELA", "Alarm [character]", "1", "51"); },
         {{1, Msg_Index_1_To_50, false}}},
        {"$VTHA3 empty Index",
         [](Grid& g) { Valid_Row(g, 1, "$VTHA3", "Alarm, Value [decimal]", "1"); },
         {{1, Msg_Index_1_To_32, false}}},
        {"$VTHS0 Index ' 32'",
         [](Grid& g) { Valid_Row(g, 1, "$VTHS0", "Alarm, Value [decimal]", "1", " 32"); },
         std::nullopt},
        {"GGA ignores its Index", [](Grid& g) { Valid_Row(g, 1, "GGA", GGA_Hours, "1", "999"); },
         std::nullopt},
        {"missing Data Field",
         [](Grid& g) { Valid_Row(g, 4, "GGA", " ", "1"); },
         {{4, Msg_Listener_Data_Field_Missing, false}}},
        {"blank Post Ope",
         [](Grid& g) {
             Valid_Row(g, 1, "GGA", GGA_Hours, "1");
             // Blanks count as no Post Ope, because the check trims the text before it looks for
             // an empty one.
             g.Set_Text(Col_PostOpe, 1, "  ");
         },
         {{1, Msg_Listener_Post_Ope_Missing, false}}},
        {"Position 2000",
         [](Grid& g) { Valid_Row(g, 12, "GGA", GGA_Hours, "2000"); },
         {{12, Msg_Listener_Position_Range, true}}},
        {"Position -1",
         [](Grid& g) { Valid_Row(g, 1, "GGA", GGA_Hours, "-1"); },
         {{1, Msg_Listener_Position_Range, true}}},
        {"Position not a number",
         [](Grid& g) { Valid_Row(g, 1, "GGA", GGA_Hours, "1a"); },
         {{1, Msg_Listener_Position_Range, true}}},
        {"Position 0 and 1999 of a 1-byte field",
         [](Grid& g) {
             Valid_Row(g, 1, "GGA", GGA_Hours, "0");
             // The last byte of the array is usable: 1999 + 1 = 2000.
             Valid_Row(g, 2, "GGA", GGA_Hours, "1999");
         },
         std::nullopt},
        // The whole field must fit the data array.
        {"4-byte field at 1997",
         [](Grid& g) { Valid_Row(g, 1, "GGA", GGA_Latitude_Minutes, "1997"); },
         {{1, Msg_Nmea_Field_Past_Array, true}}},
        {"4-byte field at 1996",
         [](Grid& g) { Valid_Row(g, 1, "GGA", GGA_Latitude_Minutes, "1996"); }, std::nullopt},
        {"62-byte field at 1939",
         [](Grid& g) {
             // 1939 + 62 = 2001, one byte past the end of the array.
             Valid_Row(g, 1, "VDM", "Encapsulated ITU-R M.1371 radio message [char]", "1939", "1");
         },
         {{1, Msg_Nmea_Field_Past_Array, true}}},
        // Rows passed over.
        {"disabled row with nothing valid",
         [](Grid& g) {
             // The missing Data Field, the missing Post Ope and the Position of 2500 would each
             // refuse an enabled row.
             Valid_Row(g, 1, "GGA", "", "2500");
             g.Set_Checked(Col_Enable, 1, false);
             g.Set_Text(Col_PostOpe, 1, "");
         },
         std::nullopt},
        {"enabled row with a blank Sentence", [](Grid& g) { Valid_Row(g, 1, " \t", "", "x"); },
         std::nullopt},
        {"an empty row does not end the check",
         [](Grid& g) {
             Valid_Row(g, 1, "GGA", GGA_Hours, "1");
             Valid_Row(g, 2, "GGA", GGA_Hours, "3");
             // Row 3 stays blank, so a check that stopped at the first empty row would never reach
             // the bad Position here.
             Valid_Row(g, 4, "GGA", GGA_Hours, "5000");
         },
         {{4, Msg_Listener_Position_Range, true}}},
        {"only the first failing row",
         [](Grid& g) {
             Valid_Row(g, 2, "GGA", "", "1");
             // This row has a fault of its own, but row 2 is visited first and only one refusal is
             // returned.
             Valid_Row(g, 5, "XDR", "", "1", "0");
         },
         {{2, Msg_Listener_Data_Field_Missing, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Grid grid = Make_NMEA_Listener_Grid();
        c.fill(grid);
        const std::optional<Cell_Refusal> refused = Controllo_dati(grid);
        // This has to be an assertion that ends the test, since the code below reads both
        // optionals once one of them is known to be set.
        ASSERT_EQ(refused.has_value(), c.failure.has_value());
        if (!refused) {
            continue;
        }
        // The refused cell is the one the failing check reads.
        const int column = c.failure->message == Msg_Listener_Data_Field_Missing ? Col_DataField
                           : c.failure->message == Msg_Listener_Post_Ope_Missing ? Col_PostOpe
                           : c.failure->limit                                    ? Col_Position
                                                                                 : Col_Index;
        EXPECT_EQ(refused->Row, c.failure->row);
        EXPECT_EQ(refused->Column, column);
        const std::vector<Message_Piece>& pieces = refused->Message.pieces;
        // The count is asserted before the pieces are indexed. For Position 2000 in row 12 they
        // are the error-row text, "12", the range message and "2000".
        ASSERT_EQ(pieces.size(), c.failure->limit ? 4u : 3u);
        EXPECT_EQ(pieces[0].text_index, Msg_Listener_Error_Row);
        EXPECT_EQ(pieces[1].literal, std::to_string(c.failure->row));
        EXPECT_EQ(pieces[2].text_index, c.failure->message);
        if (c.failure->limit) {
            EXPECT_EQ(pieces[3].literal, "2000");
        }
    }
}

TEST(NmeaEditorPick, SentenceAndDataFieldSetPositionAndTheIndexRule) {
    Grid grid = Make_NMEA_Listener_Grid();
    grid.Set_Text(Col_Sentence, 1, "GGA");
    // A leftover Position, set to show that picking a sentence overwrites it. Row 1 has base 0 and
    // a 1-byte field adds 1, so 77 becomes 1.
    ASSERT_TRUE(grid.Set_Text(Col_Position, 1, "77"));
    ASGComboChange(grid, Col_Sentence, 1);
    EXPECT_EQ(grid.Text(Col_DataField, 1), GGA_Hours); // the first field, 1 byte
    EXPECT_EQ(grid.Text(Col_Position, 1), "1");
    EXPECT_TRUE(grid.Read_Only(Col_Index, 1));

    // Only fields of 1 or 3 bytes add 1 to the base, so the change to a 4-byte field takes
    // Position from 1 back to 0.
    grid.Set_Text(Col_DataField, 1, GGA_Latitude_Minutes);
    ASGComboChange(grid, Col_DataField, 1);
    EXPECT_EQ(grid.Text(Col_Position, 1), "0");

    // XDR makes the Index editable; its first field is 1 byte, after the 4 bytes of row 1.
    grid.Set_Text(Col_Sentence, 2, "XDR");
    ASGComboChange(grid, Col_Sentence, 2);
    EXPECT_FALSE(grid.Read_Only(Col_Index, 2));
    EXPECT_EQ(grid.Text(Col_DataField, 2), "Transducer type [character]");
    // Row 1 holds Position 0 and a 4-byte field, so the base is 0 + 4 = 4, and the 1-byte field
    // adds 1.
    EXPECT_EQ(grid.Text(Col_Position, 2), "5");
    grid.Set_Text(Col_Index, 2, "3");

    // GGA afterwards: read-only again, the Index text kept.
    grid.Set_Text(Col_Sentence, 2, "GGA");
    ASGComboChange(grid, Col_Sentence, 2);
    EXPECT_TRUE(grid.Read_Only(Col_Index, 2));
    EXPECT_EQ(grid.Text(Col_Index, 2), "3");

    // Other pick lists change nothing else.
    const Grid before = grid;
    grid.Set_Text(Col_PostOpe, 2, ": 10");
    ASGComboChange(grid, Col_PostOpe, 2);
    // Comparing whole grids catches a side effect in any cell, not only in Position or Index.
    Grid expected = before;
    expected.Set_Text(Col_PostOpe, 2, ": 10");
    EXPECT_EQ(grid, expected);
}

TEST(NmeaEditorPick, PickListsOfEachColumn) {
    Grid grid = Make_NMEA_Listener_Grid();
    grid.Set_Text(Col_Sentence, 1, "GGA");
    // The file format knows three channel names, but the list holds only the one this model
    // offers.
    EXPECT_EQ(NMEA_Pick_List(grid, Col_Serial_Channel, 1), std::vector<std::string>{"RS232"});
    const std::vector<std::string> sentences = NMEA_Pick_List(grid, Col_Sentence, 1);
    ASSERT_EQ(sentences.size(), 59u);
    EXPECT_EQ(sentences.front(), "ZDA");
    EXPECT_EQ(sentences.back(), "$PASHR");
    // The Data Field list depends on the Sentence cell of the same row, so it holds GGA's 19
    // fields here and is empty for row 2.
    const std::vector<std::string> fields = NMEA_Pick_List(grid, Col_DataField, 1);
    ASSERT_EQ(fields.size(), 19u);
    EXPECT_EQ(fields[6], GGA_Latitude_Minutes);
    EXPECT_TRUE(NMEA_Pick_List(grid, Col_DataField, 2).empty()); // no sentence in row 2
    EXPECT_EQ(NMEA_Pick_List(grid, Col_PostOpe, 1).size(), 9u);
    // These cells are check boxes or typed text, so they have no list to pick from.
    for (const int column : {Col_Enable, Col_Index, Col_SwapAll, Col_Position, Col_Mnemonic}) {
        EXPECT_TRUE(NMEA_Pick_List(grid, column, 1).empty()) << column;
    }
}

TEST(NmeaEditorRows, IndexRuleFollowsTheRowsThatMoved) {
    Grid grid = Make_NMEA_Listener_Grid();
    Valid_Row(grid, 1, "GGA", GGA_Hours, "1");
    Valid_Row(grid, 2, "XDR", "Transducer type [character]", "3", "4");
    Apply_Index_Rule_All(grid);
    // XDR moves from row 2 to row 1. The rule is applied again after the move, because the
    // editable Index must go with the sentence and row 2 must become read-only.
    ASSERT_TRUE(Delete_Row(grid, 1, true));
    Apply_Index_Rule_All(grid);
    EXPECT_FALSE(grid.Read_Only(Col_Index, 1)); // XDR moved up
    EXPECT_TRUE(grid.Read_Only(Col_Index, 2));
    // The new blank row pushes XDR back down to row 2, and its Index text "4" must travel with it.
    ASSERT_TRUE(Insert_Row(grid, 1, true));
    Apply_Index_Rule_All(grid);
    EXPECT_TRUE(grid.Read_Only(Col_Index, 1)); // the blank row
    EXPECT_FALSE(grid.Read_Only(Col_Index, 2));
    EXPECT_EQ(grid.Text(Col_Index, 2), "4");
}

// Wraps the rows in the root and NMEA_Listener elements that the row lookup goes through. The text
// is inserted unescaped, so `rows` must already be valid XML.
std::string Listener_File(const std::string& rows) {
    return "<NMEA_0183><NMEA_Listener>" + rows + "</NMEA_Listener></NMEA_0183>";
}

// Loading empties a text that matches no known name. The check on OK skips disabled rows and rows
// without a Sentence, so a loss there would go unnoticed and the row has to be named. An enabled
// row that lost its Data Field is refused by the check, so it needs no warning.
TEST(NmeaEditorOpen, RowsNotShownAreTheOnesOkWouldSilentlyLose) {
    struct Case {
        const char* what;
        std::string row; // attributes of the one row of the file
        bool named;
    };
    const std::vector<Case> cases{
        {"a row as the editor writes it",
         "Enable=\"N\" Sentence=\"GGA\" DataField=\"" + GGA_Hours + "\" PortOperation=\"None\"",
         false},
        {"disabled, Data Field in another letter case",
         "Enable=\"N\" Sentence=\"GGA\" DataField=\"utc of position, hours [decimal]\" "
         "PortOperation=\"None\"",
         true},
        {"disabled, Post Ope without its blank",
         "Enable=\"N\" Sentence=\"GGA\" DataField=\"" + GGA_Hours + "\" PortOperation=\":10\"",
         true},
        {"enabled, Data Field lost: the check on OK refuses it",
         "Enable=\"Y\" Sentence=\"GGA\" DataField=\"x\" PortOperation=\"None\"", false},
        {"enabled, unsupported sentence: OK would drop the row", "Sentence=\"BWC\"", true},
        {"disabled, sentence in lower case", "Enable=\"N\" Sentence=\"gga\"", true},
        {"blank texts hold nothing to lose",
         "Enable=\"N\" Sentence=\"GGA\" DataField=\" \" PortOperation=\"\"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = Listener_File("<row " + c.row + "/>");
        Grid loaded = Make_NMEA_Listener_Grid();
        // The same text is read twice: here into the grid, where unmatched texts become empty, and
        // below as plain XML. Comparing the two shows what the grid has lost.
        ASSERT_TRUE(Load_NMEA_Listener_Text(text, "f.xml", loaded));
        pugi::xml_document file;
        ASSERT_TRUE(Load_Xml_Text(text, "f.xml", file));
        EXPECT_EQ(Rows_Not_Shown(file, loaded), c.named ? std::vector<int>{1} : std::vector<int>{});
    }
}

TEST(NmeaEditorOpen, OpenFileWarnsOfTheRowsByNumberAndMissingFilesOpenEmpty) {
    const testing::Temp_Folder folder;
    const std::filesystem::path path = folder.path() / "NMEA_0183_Set_Access.xml";
    const Lang_Strings strings;
    NMEA_Editor editor(strings);
    Result<std::vector<Failure>> opened = editor.Open_File(path);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened.value().empty());

    std::string rows;
    for (int row = 1; row <= 101; ++row) {
        rows += row == 2 || row == 5 || row == 100
                    ? "<row Enable=\"N\" Sentence=\"GGA\" PortOperation=\"x10\"/>"
                : row == 101 ? "<row Sentence=\"BWC\"/>" // past the table: not named
                             : "<row Sentence=\"GGA\"/>";
    }
    testing::Write_Text(path, Listener_File(rows));
    opened = editor.Open_File(path);
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened.value().size(), 2u);
    EXPECT_EQ(opened.value()[0].pieces[0].text_index, Msg_Nmea_Rows_Dropped);
    EXPECT_EQ(Compose_Message(opened.value()[1], strings),
              strings[Msg_Listener_Rows_Not_Shown] + "2, 5, 100")
        << "the last row of the table is named too";
    EXPECT_FALSE(editor.Changed());
    EXPECT_TRUE(editor.Table().Hidden(Col_Serial_Channel));

    testing::Write_Text(path, "<NMEA_0183>");
    const Grid before = editor.Table();
    EXPECT_FALSE(editor.Open_File(path));
    EXPECT_EQ(editor.Table(), before);
}

TEST(NmeaEditorPick, RepickingTheShownFieldRefreshesAStalePosition) {
    const Lang_Strings strings;
    NMEA_Editor editor(strings);
    ASSERT_TRUE(editor.Pick(Col_Sentence, 1, "GGA"));
    ASSERT_TRUE(editor.Pick(Col_DataField, 1, GGA_Latitude_Minutes));
    ASSERT_TRUE(editor.Pick(Col_Sentence, 2, "GGA"));
    EXPECT_EQ(editor.Table().Text(Col_Position, 2), "5"); // 0 + 4, then + 1
    ASSERT_TRUE(editor.Type_Text(Col_Position, 1, "10"));
    EXPECT_EQ(editor.Table().Text(Col_Position, 2), "5") << "typing recomputes nothing";
    // The picked text equals the one in the cell, so skipping unchanged picks would leave the
    // stale 5. Recomputed from row 1, Position is 10 + 4 + 1 = 15.
    ASSERT_TRUE(editor.Pick(Col_DataField, 2, GGA_Hours)); // the item the cell shows
    EXPECT_EQ(editor.Table().Text(Col_Position, 2), "15");
    // A Data Field comes only from its pick list, so typed text is refused.
    EXPECT_FALSE(editor.Type_Text(Col_DataField, 3, "free text"));
    EXPECT_FALSE(editor.Editable(Col_DataField, 3)) << "no sentence: nothing to pick";
}

TEST(NmeaEditorRows, DeleteAsksWithTheRowNumberAndTheIndexRuleFollows) {
    const Lang_Strings strings;
    NMEA_Editor editor(strings);
    ASSERT_TRUE(editor.Pick(Col_Sentence, 2, "XDR"));
    // Answers yes to every question and keeps the last one, so that the test can check its
    // wording.
    struct Yes : Editor_Prompts {
        std::string asked;
        bool Confirm(const std::string& question) override {
            asked = question;
            return true;
        }
        void Error(const std::string&) override {}
    } prompts;
    editor.Delete_Row(1, prompts);
    EXPECT_EQ(prompts.asked, "Are you sure to delete the Row number 1");
    EXPECT_FALSE(editor.Table().Read_Only(Col_Index, 1)); // XDR moved up
    // The insertion moves XDR down to row 2 again. The editor applies the Index rule itself here,
    // whereas the bare-grid test above has to call it after each move.
    editor.Insert_Row(1, prompts);
    EXPECT_TRUE(editor.Table().Read_Only(Col_Index, 1));
    EXPECT_FALSE(editor.Table().Read_Only(Col_Index, 2));
}

} // namespace
} // namespace vellicor
