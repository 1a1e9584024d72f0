#include "base/file_io.hpp"
#include "base/message_ids.hpp"
#include "base/tests/temp_folder.hpp"
#include "nmea/nmea_listener.hpp"

#include <gtest/gtest.h>
#include <limits>

namespace vellicor {
namespace {

using testing::Temp_Folder;

namespace fs = std::filesystem;

// The rows go in unescaped, so a caller must pass well-formed XML with its own entities, such as
// &amp;amp; inside an attribute.
std::string Document(const std::string& rows) {
    return "<NMEA_0183><NMEA_Listener>" + rows + "</NMEA_Listener></NMEA_0183>";
}

Grid Loaded(const std::string& text) {
    Listener_Grid grid;
    const Result<NMEA_Load_Result> result = Load_NMEA_Listener_Text(text, "test.xml", grid);
    EXPECT_TRUE(result.ok());
    return grid;
}

// Fills a row as the editor would after picking.
void Put_Row(Grid& grid, int row, bool enabled, std::string sentence, std::string field,
             std::string position = {}) {
    grid.Set_Checked(Col_Enable, row, enabled);
    grid.Set_Text(Col_Sentence, row, std::move(sentence));
    grid.Set_Text(Col_DataField, row, std::move(field));
    // Without a position argument this clears the cell, so a later Set_Position starts from an
    // empty one. Index, Post Operation, the swap boxes and the other columns keep what they held.
    grid.Set_Text(Col_Position, row, std::move(position));
}

// GoogleTest builds a new fixture object for each test, so each one works with its own Temp_Folder
// and files of the same name do not meet.
class NmeaListenerFile : public ::testing::Test {
protected:
    // Must stay declared before dir_: members are initialised in declaration order, and dir_ reads
    // its path from temp_.
    Temp_Folder temp_;
    const fs::path dir_ = temp_.path();
};

TEST(NmeaListenerGrid, BlankGridHasTheEditorsColumns) {
    const Listener_Grid grid;
    EXPECT_EQ(grid.Data_Rows(), 100);
    ASSERT_EQ(grid.Column_Count(), 10);
    for (int column = 1; column <= 10; ++column) {
        const bool check = column == Col_Enable || column == Col_SwapAll || column == Col_Swap16;
        EXPECT_EQ(grid.Is_Check_Column(column), check) << column;
    }
    EXPECT_TRUE(grid.Checked(Col_Enable, 100));
    EXPECT_FALSE(grid.Checked(Col_SwapAll, 1));
    EXPECT_TRUE(grid.Read_Only(Col_Index, 1));
    EXPECT_FALSE(grid.Read_Only(Col_Position, 1));
}

// Matching is exact in case and blanks. GetIndexPostOperation gives 0 both for "None" and for an
// unknown text, so 0 alone does not tell them apart; Get_PostOperatin does, since it returns the
// text itself or an empty string.
TEST(NmeaListenerLookups, ValueListsAreExact) {
    EXPECT_EQ(GetIndexPostOperation("None"), 0);
    EXPECT_EQ(GetIndexPostOperation(": 10000"), 4);
    EXPECT_EQ(GetIndexPostOperation("x 1000"), 7);
    EXPECT_EQ(GetIndexPostOperation("x 10000"), 8);
    EXPECT_EQ(GetIndexPostOperation(":10"), 0);
    EXPECT_EQ(GetIndexPostOperation("X 10"), 0);
    EXPECT_EQ(Get_PostOperatin(": 100"), ": 100");
    EXPECT_EQ(Get_PostOperatin(":100"), "");
    EXPECT_EQ(Get_PostOperatin("none"), "");

    // The channel must be in the offered list: "RS485 2" is refused here because the list holds
    // "RS232" alone.
    const std::vector<std::string> offered{"RS232"};
    EXPECT_EQ(Get_Serial_Channel("RS232", offered), "RS232");
    EXPECT_EQ(Get_Serial_Channel("RS485 2", offered), "");
    EXPECT_EQ(Get_Serial_Channel("rs232", offered), "");

    EXPECT_EQ(Get_Sentence("GGA"), "GGA");
    EXPECT_EQ(Get_Sentence("BWC"), ""); // unsupported
    EXPECT_EQ(Get_Sentence("gga"), "");
    EXPECT_EQ(Get_Sentence("GGA "), "");

    EXPECT_EQ(Get_DataField("Latitude, Minutes [floating point]", "GGA"),
              "Latitude, Minutes [floating point]");
    EXPECT_EQ(Get_DataField("LATITUDE, MINUTES [FLOATING POINT]", "GGA"), "");
    EXPECT_EQ(Get_DataField("Latitude, Minutes [floating point] ", "GGA"), "");
    // A field is looked up within its sentence, so a valid GGA field is unknown under DBT.
    EXPECT_EQ(Get_DataField("Latitude, Minutes [floating point]", "DBT"), "");
    EXPECT_EQ(Get_DataField("", "GGA"), "");
}

TEST(NmeaListenerLookups, IndexRangesFollowSentenceAndField) {
    // Sentences 10 and 25 take an Index for some of their fields: 10 with field 1 allows 1 to 9,
    // with field 3 it allows 1 to 36, and with field 0 none. For them a missing field, -1, means
    // no range. Sentences 34, 35 and 44 give their range even at -1.
    const struct {
        int sentence;
        int field;
        int high;    // 0: takes no Index
        int message; // the validation message of the range
    } cases[] = {
        {10, 0, 0, 0},
        {10, 1, 9, 1045},
        {10, 2, 0, 0},
        {10, 3, 36, 1044},
        {10, 6, 36, 1044},
        {10, 7, 0, 0},
        {10, -1, 0, 0},
        {25, 0, 0, 0},
        {25, 1, 9, 1045},
        {25, 4, 9, 1045},
        {25, 5, 9, 1045},
        {25, 6, 0, 0},
        {25, -1, 0, 0},
        {34, 0, 10, 1042},
        {34, 3, 10, 1042},
        {35, 0, 50, 1043},
        {41, 0, 32, 1046},
        {47, 0, 32, 1046},
        {48, 0, 0, 0},
        {7, 0, 0, 0},
        {0, 0, 0, 0},
        {68, 0, 0, 0},
        // Validation checks these sentences' Index before their Data Field: a row without a
        // field still has the range.
        {34, -1, 10, 1042},
        {35, -1, 50, 1043},
        {44, -1, 32, 1046},
    };
    for (const auto& c : cases) {
        const std::optional<Index_Range> range = Index_Range_Of(c.sentence, c.field);
        if (c.high == 0) {
            EXPECT_FALSE(range) << c.sentence << "/" << c.field;
        } else {
            // ASSERT stops the test here, since reading Low through an empty optional would be
            // undefined behaviour.
            ASSERT_TRUE(range) << c.sentence << "/" << c.field;
            EXPECT_EQ(range->Low, 1);
            EXPECT_EQ(range->High, c.high) << c.sentence << "/" << c.field;
            EXPECT_EQ(range->Message, c.message) << c.sentence << "/" << c.field;
        }
    }
    // This answer depends on the sentence alone. Sentence 10 therefore counts as taking an Index,
    // although its field 0 has no range.
    for (int s = 0; s <= 68; ++s) {
        const bool takes = s == 10 || s == 25 || s == 34 || s == 35 || (s >= 41 && s <= 47);
        EXPECT_EQ(Sentence_Takes_Index(s), takes) << s;
    }
}

// Enable and the swap boxes fall back in opposite directions. Only an exact "N" clears Enable, so
// "n" or an empty value leaves it ticked; only an exact "Y" sets a swap box, so "y" or " Y" leaves
// it clear. Unknown list values become empty text, except Serial_Channel, which becomes "RS232".
// Index and Position are kept as written, even " 12 " or "abc", because loading does not judge
// them.
TEST(NmeaListenerLoad, AttributesAreNormalised) {
    const std::string gga_lat = "Latitude, Minutes [floating point]";
    const struct {
        std::string attributes;
        int column;
        std::string expected_text; // for text columns
        bool expected_check;       // for check-box columns
    } cases[] = {
        {R"(Sentence="GGA")", Col_Enable, "", true}, // absent: enabled
        {R"(Enable="N" Sentence="GGA")", Col_Enable, "", false},
        {R"(Enable="n" Sentence="GGA")", Col_Enable, "", true},
        {R"(Enable="" Sentence="GGA")", Col_Enable, "", true},
        {R"(Serial_Channel="RS485 2" Sentence="GGA")", Col_Serial_Channel, "RS232", false},
        {R"(Sentence="GGA")", Col_Serial_Channel, "RS232", false},
        {R"(Sentence="GGA")", Col_Sentence, "GGA", false},
        {R"(Sentence="gga")", Col_Sentence, "", false},
        {R"(Sentence=" GGA")", Col_Sentence, "", false},
        {R"(Sentence="BWC" DataField="x")", Col_Sentence, "", false},
        {R"(Sentence="BWC" DataField="x")", Col_DataField, "", false},
        {R"(Sentence="GGA" DataField=")" + gga_lat + "\"", Col_DataField, gga_lat, false},
        {R"(Sentence="GGA" DataField="LATITUDE, MINUTES [FLOATING POINT]")", Col_DataField, "",
         false},
        {R"(Sentence="DBT" DataField=")" + gga_lat + "\"", Col_DataField, "", false},
        {R"(DataField=")" + gga_lat + "\"", Col_DataField, "", false}, // no sentence
        {R"(Sentence="GGA" PortOperation=": 10")", Col_PostOpe, ": 10", false},
        {R"(Sentence="GGA" PortOperation=":10")", Col_PostOpe, "", false},
        {R"(Sentence="GGA")", Col_PostOpe, "", false},
        {R"(Sentence="GGA")", Col_SwapAll, "", false},
        {R"(Sentence="GGA" SwapAll="Y")", Col_SwapAll, "", true},
        {R"(Sentence="GGA" SwapAll="y")", Col_SwapAll, "", false},
        {R"(Sentence="GGA" Swap16="Y")", Col_Swap16, "", true},
        {R"(Sentence="GGA" Swap16=" Y")", Col_Swap16, "", false},
        {R"(Sentence="GGA" Index=" 12 ")", Col_Index, " 12 ", false},
        {R"(Sentence="GGA" Position="abc")", Col_Position, "abc", false},
        {R"(Sentence="GGA")", Col_Position, "", false},
        {R"(Sentence="GGA" Mnemonic="Lat &amp; &quot;min&quot;")", Col_Mnemonic, "Lat & \"min\"",
         false},
        {R"(Unknown="1" Sentence="GGA")", Col_Sentence, "GGA", false},
    };
    for (const auto& c : cases) {
        const Grid grid = Loaded(Document("<row " + c.attributes + "/>"));
        // The kind of column decides which expected value counts; the other one in the case is a
        // filler and is not compared.
        if (grid.Is_Check_Column(c.column)) {
            EXPECT_EQ(grid.Checked(c.column, 1), c.expected_check) << c.attributes;
        } else {
            EXPECT_EQ(grid.Text(c.column, 1), c.expected_text) << c.attributes;
        }
    }
}

// The lock follows the sentence that survives loading, not the Index text. $VTHA3 unlocks the cell
// without an Index attribute, while "gsv" fails the exact match and leaves it locked. Row 5 was
// not in the file and keeps the blank grid's lock.
TEST(NmeaListenerLoad, IndexEditabilityFollowsTheLoadedSentence) {
    const Grid grid = Loaded(Document(R"(<row Sentence="VDM" Index="3"/>)"
                                      R"(<row Sentence="GGA" Index="3"/>)"
                                      R"(<row Sentence="$VTHA3"/>)"
                                      R"(<row Sentence="gsv" Index="2"/>)"));
    EXPECT_FALSE(grid.Read_Only(Col_Index, 1));
    EXPECT_TRUE(grid.Read_Only(Col_Index, 2));
    EXPECT_EQ(grid.Text(Col_Index, 2), "3"); // kept although read-only
    EXPECT_FALSE(grid.Read_Only(Col_Index, 3));
    EXPECT_TRUE(grid.Read_Only(Col_Index, 4)); // loaded with an empty Sentence
    EXPECT_TRUE(grid.Read_Only(Col_Index, 5));
}

// Skipped elements leave no gap: of the four children, "other" and "ROW" are passed over, so the
// fourth lands in row 2.
TEST(NmeaListenerLoad, RootIsFoundBehindDeclarationAndComments) {
    const Grid grid = Loaded("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- note -->\n" +
                             Document(R"(<row Sentence="GGA"/><other Sentence="DBT"/>)"
                                      R"(<ROW Sentence="DBT"/><row Sentence="DPT"/>)"));
    EXPECT_EQ(grid.Text(Col_Sentence, 1), "GGA");
    EXPECT_EQ(grid.Text(Col_Sentence, 2), "DPT"); // only elements named "row"
    EXPECT_EQ(grid.Text(Col_Sentence, 3), "");
}

TEST(NmeaListenerLoad, FilesWithoutListenerRowsGiveAnEmptyTable) {
    for (const std::string text :
         {"<NMEA_0183/>", "<NMEA_0183><Other><row Sentence=\"GGA\"/></Other></NMEA_0183>",
          "<!-- only a comment --><NMEA_0183><NMEA_Listener/></NMEA_0183>"}) {
        Listener_Grid grid;
        grid.Set_Text(Col_Sentence, 1, "GGA"); // stale content is reset
        grid.Set_Checked(Col_Enable, 1, false);
        const Result<NMEA_Load_Result> result = Load_NMEA_Listener_Text(text, "t.xml", grid);
        ASSERT_TRUE(result.ok()) << text;
        EXPECT_EQ(result.value().Rows_Loaded, 0);
        EXPECT_EQ(grid.Text(Col_Sentence, 1), "") << text;
        EXPECT_TRUE(grid.Checked(Col_Enable, 1)) << text;
    }
}

TEST(NmeaListenerLoad, NotWellFormedFailsAndLeavesTheGrid) {
    Listener_Grid grid;
    grid.Set_Text(Col_Sentence, 1, "GGA");
    const Result<NMEA_Load_Result> result =
        Load_NMEA_Listener_Text("<NMEA_0183><NMEA_Listener><row ", "bad.xml", grid);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().pieces.at(0).text_index, Msg_Xml_Not_Well_Formed);
    EXPECT_EQ(grid.Text(Col_Sentence, 1), "GGA");
}

TEST(NmeaListenerLoad, MoreThanHundredRowsAreReportedAsDropped) {
    std::string rows;
    for (int i = 1; i <= 101; ++i) {
        rows += "<row Sentence=\"GGA\" Position=\"" + std::to_string(i) + "\"/>";
    }
    Listener_Grid grid;
    Result<NMEA_Load_Result> result = Load_NMEA_Listener_Text(Document(rows), "big.xml", grid);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value().Rows_Loaded, 100);
    EXPECT_EQ(result.value().Rows_Dropped, 1);
    ASSERT_TRUE(result.value().Warning);
    EXPECT_EQ(result.value().Warning->pieces.at(0).text_index, Msg_Nmea_Rows_Dropped);
    EXPECT_EQ(result.value().Warning->pieces.at(1).literal, "big.xml");
    EXPECT_EQ(grid.Text(Col_Position, 100), "100");

    rows.resize(rows.rfind("<row"));
    result = Load_NMEA_Listener_Text(Document(rows), "full.xml", grid);
    EXPECT_EQ(result.value().Rows_Loaded, 100);
    EXPECT_EQ(result.value().Rows_Dropped, 0);
    EXPECT_FALSE(result.value().Warning);
}

TEST_F(NmeaListenerFile, MissingFileGivesAnEmptyTable) {
    Listener_Grid grid;
    grid.Set_Text(Col_Sentence, 1, "GGA");
    grid.Set_Checked(Col_Enable, 1, false);
    const Result<NMEA_Load_Result> result = Load_NMEA_Listener(dir_ / "none.xml", grid);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value().Rows_Loaded, 0);
    EXPECT_EQ(grid.Text(Col_Sentence, 1), "");
    EXPECT_TRUE(grid.Checked(Col_Enable, 1));
}

TEST_F(NmeaListenerFile, SavesEveryRowWithASentenceSkippingEmptyOnes) {
    Listener_Grid grid;
    Put_Row(grid, 1, true, "GGA", "Latitude, Minutes [floating point]", "2");
    grid.Set_Text(Col_Serial_Channel, 1, "RS485 2");
    grid.Set_Text(Col_PostOpe, 1, "None");
    grid.Set_Checked(Col_SwapAll, 1, true);
    grid.Set_Text(Col_Mnemonic, 1, "lat < \"min\"");
    Put_Row(grid, 2, false, "XDR", "", "2500");
    grid.Set_Text(Col_Index, 2, " 7");
    grid.Set_Checked(Col_Swap16, 2, true);
    Put_Row(grid, 3, true, " \t", "x", "9"); // a blank Sentence: the row is left out
    Put_Row(grid, 5, true, "DBT", "Water depth, feet, Unit [character]", "9");

    const fs::path path = dir_ / "NMEA_0183_Set_Access.xml";
    ASSERT_TRUE(Save_NMEA_Listener(grid, path));
    EXPECT_EQ(Read_File(path).value(),
              "<NMEA_0183>\n"
              "  <NMEA_Listener>\n"
              "    <row Enable=\"Y\" Serial_Channel=\"RS232\" Sentence=\"GGA\" Index=\"\" "
              "DataField=\"Latitude, Minutes [floating point]\" PortOperation=\"None\" "
              "SwapAll=\"Y\" Swap16=\"N\" Position=\"2\" Mnemonic=\"lat &lt; &quot;min&quot;\" />\n"
              "    <row Enable=\"N\" Serial_Channel=\"RS232\" Sentence=\"XDR\" Index=\" 7\" "
              "DataField=\"\" PortOperation=\"\" SwapAll=\"N\" Swap16=\"Y\" Position=\"2500\" "
              "Mnemonic=\"\" />\n"
              "    <row Enable=\"Y\" Serial_Channel=\"RS232\" Sentence=\"DBT\" Index=\"\" "
              "DataField=\"Water depth, feet, Unit [character]\" PortOperation=\"\" "
              "SwapAll=\"N\" Swap16=\"N\" Position=\"9\" Mnemonic=\"\" />\n"
              "  </NMEA_Listener>\n"
              "</NMEA_0183>\n"
              "<!--SW_VERSION = 1.001-->\n");
}

TEST_F(NmeaListenerFile, EmptyTableSavesAnEmptyListener) {
    const fs::path path = dir_ / "NMEA_0183_Set_Access.xml";
    ASSERT_TRUE(Save_NMEA_Listener(Listener_Grid(), path));
    Listener_Grid grid;
    ASSERT_TRUE(Load_NMEA_Listener(path, grid).ok());
    EXPECT_EQ(Read_File(path).value().find("<row"), std::string::npos);
    EXPECT_NE(Read_File(path).value().find("<NMEA_Listener"), std::string::npos);
}

TEST_F(NmeaListenerFile, SaveAndLoadRoundTrip) {
    Listener_Grid saved;
    Put_Row(saved, 1, true, "GSV", "Azimuth, degrees True, 000 to 359 [decimal]", "0");
    saved.Set_Text(Col_Index, 1, "36");
    saved.Set_Text(Col_PostOpe, 1, "x 10000");
    saved.Set_Checked(Col_SwapAll, 1, true);
    saved.Set_Checked(Col_Swap16, 1, true);
    saved.Set_Text(Col_Mnemonic, 1, "Azimut \xC2\xB0 & <sat>\ttab");
    Put_Row(saved, 2, false, "ALR",
            "Alarm\xE2\x80\x99s description text [character string] "
            "(max 50 caratteri)",
            "2");
    saved.Set_Text(Col_PostOpe, 2, ": 10");
    Put_Row(saved, 3, true, "GGA", "UTC of position, Minutes  [decimal]", "52");
    for (int row = 1; row <= 3; ++row) {
        saved.Set_Text(Col_Serial_Channel, row, "RS232");
    }

    const fs::path path = dir_ / "NMEA_0183_Set_Access.xml";
    ASSERT_TRUE(Save_NMEA_Listener(saved, path));
    Listener_Grid loaded;
    const Result<NMEA_Load_Result> result = Load_NMEA_Listener(path, loaded);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value().Rows_Loaded, 3);
    for (int row = 1; row <= 4; ++row) {
        for (int column = 1; column <= NMEA_Listener_Columns; ++column) {
            EXPECT_EQ(loaded.Text(column, row), saved.Text(column, row)) << row << "/" << column;
            EXPECT_EQ(loaded.Checked(column, row), saved.Checked(column, row))
                << row << "/" << column;
        }
    }
    EXPECT_FALSE(loaded.Read_Only(Col_Index, 1));
    EXPECT_TRUE(loaded.Read_Only(Col_Index, 2));
}

TEST_F(NmeaListenerFile, UnwritableTargetFailsAndKeepsNothing) {
    const Status status = Save_NMEA_Listener(Listener_Grid(), dir_ / "no" / "f.xml");
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().pieces.at(0).text_index, Msg_File_Not_Writable);
    EXPECT_FALSE(fs::exists(dir_ / "no"));
}

TEST(NmeaListenerPosition, WorkedExamplePacksFieldsInRowOrder) {
    Listener_Grid grid;
    const std::pair<std::string, std::string> rows[] = {
        {"GGA", "UTC of position, Hours [decimal]"},
        {"GGA", "Latitude, Minutes [floating point]"},
        {"DTM", "Local datum code [string of 3 characters]"},
        {"GGA", "Differential reference station ID [decimal]"},
    };
    const std::string expected[] = {"1", "2", "7", "10"};
    for (int row = 1; row <= 4; ++row) {
        const auto& [sentence, field] = rows[row - 1];
        Put_Row(grid, row, true, sentence, field);
        Set_Position(grid, row, sentence, field);
        EXPECT_EQ(grid.Text(Col_Position, row), expected[row - 1]) << row;
    }
    EXPECT_EQ(Get_Last_Position(grid, 5), 12);
}

TEST(NmeaListenerPosition, FirstRowStartsAtZeroOrOne) {
    Listener_Grid grid;
    Set_Position(grid, 1, "GGA", "Latitude, Minutes [floating point]");
    EXPECT_EQ(grid.Text(Col_Position, 1), "0");
    Set_Position(grid, 1, "GGA", "UTC of position, Hours [decimal]");
    EXPECT_EQ(grid.Text(Col_Position, 1), "1");
    Set_Position(grid, 1, "GGA", "utc of position, hours [decimal]"); // upper-cased to match
    EXPECT_EQ(grid.Text(Col_Position, 1), "1");
    Set_Position(grid, 1, "GGA", "nothing"); // no field: no extra byte
    EXPECT_EQ(grid.Text(Col_Position, 1), "0");
    EXPECT_EQ(Get_Last_Position(grid, 0), 0);
    EXPECT_EQ(Get_Last_Position(grid, std::numeric_limits<int>::min()), 0);
}

TEST(NmeaListenerPosition, OnlyEnabledCompleteRowsAboveCount) {
    const std::string lat = "Latitude, Minutes [floating point]";
    struct Case {
        const char* what;
        bool enabled;
        std::string sentence;
        std::string field;
        std::string position;
        std::int64_t expected; // base for row 3, row 1 = GGA lat at Position 100
    };
    const Case cases[] = {
        {"qualifying", true, "DBT", "Water depth, feet, Unit [character]", "20", 21},
        {"disabled", false, "DBT", "Water depth, feet, Unit [character]", "20", 104},
        {"empty sentence", true, "", lat, "20", 104},
        {"field of another sentence", true, "DBT", lat, "20", 104},
        {"lower-case field still matches", true, "GGA", "latitude, minutes [floating point]", "20",
         24},
        {"trailing blank does not", true, "GGA", lat + " ", "20", 104},
        {"position not a number", true, "GGA", lat, "abc", 4},
        {"position hexadecimal", true, "GGA", lat, "$10", 20},
        {"unsupported sentence", true, "BWC", lat, "20", 104},
    };
    for (const Case& c : cases) {
        Listener_Grid grid;
        Put_Row(grid, 1, true, "GGA", lat, "100");
        Put_Row(grid, 2, c.enabled, c.sentence, c.field, c.position);
        EXPECT_EQ(Get_Last_Position(grid, 3), c.expected) << c.what;
    }
}

TEST(NmeaListenerPosition, RowsBelowKeepTheirPositions) {
    Listener_Grid grid;
    Put_Row(grid, 1, true, "GGA", "Latitude, Minutes [floating point]", "0");
    Put_Row(grid, 2, true, "GGA", "Latitude, Minutes [floating point]", "4");
    Set_Position(grid, 1, "GGA", "UTC of position, Hours [decimal]");
    EXPECT_EQ(grid.Text(Col_Position, 1), "1");
    EXPECT_EQ(grid.Text(Col_Position, 2), "4");
}

TEST(NmeaListenerPosition, HugePositionDoesNotOverflow) {
    Listener_Grid grid;
    Put_Row(grid, 1, true, "VDM", "Encapsulated ITU-R M.1371 radio message [char]", "2147483647");
    Set_Position(grid, 2, "GGA", "UTC of position, Hours [decimal]");
    EXPECT_EQ(grid.Text(Col_Position, 2), "2147483710");
}

} // namespace
} // namespace vellicor
