#include "base/file_io.hpp"
#include "base/message_ids.hpp"
#include "base/tests/temp_folder.hpp"
#include "base/text_rules.hpp"
#include "ethercat/ethercat_tables.hpp"
#include "lang/lang_strings.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vellicor {
namespace {

using testing::Temp_Folder;

// One row to type into the grid. An empty length means that the cell keeps what the length rule
// put there, so {"Bool"} alone is an enabled row of length 1.
struct Test_Row {
    std::string type;
    bool enabled = true;
    std::string length = {};
};

// The place expected for a row, held as text because the grid cells are compared as text.
struct Placed {
    std::string position;
    std::string start_bit;
};

// Fills rows 1.. of a Slave To Master table the way the editor does (type chosen, length rule).
void Fill(Variable_Grid& table, const std::vector<Test_Row>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        table.Set_Checked(1, row, rows[i].enabled);
        table.Set_Text(2, row, rows[i].type);
        VarSetLength(table, row, rows[i].type);
        if (!rows[i].length.empty()) {
            table.Set_Text(3, row, rows[i].length);
        }
    }
}

// The rows and the expected places run in parallel, one place per row, disabled rows included.
struct Position_Case {
    const char* label;
    std::vector<Test_Row> rows;
    std::vector<Placed> expected;
};

std::vector<Test_Row> Bools(int count) {
    return std::vector<Test_Row>(static_cast<std::size_t>(count), {"Bool"});
}

// The places of a run of Bools that starts at bit 0 of a byte: Bits_Of_Byte(0, 8) is 0.0 to 0.7,
// and Bits_Of_Byte(1, 1) is just 1.0.
std::vector<Placed> Bits_Of_Byte(int byte, int count) {
    std::vector<Placed> placed;
    for (int b = 0; b < count; ++b) {
        placed.push_back({std::to_string(byte), std::to_string(b)});
    }
    return placed;
}

// Takes the first list by value, so it can be extended and returned while the caller's list stays
// as it was.
template <class T>
std::vector<T> Concat(std::vector<T> a, const std::vector<T>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(CalcPositionBit, EdgeCasesAsATable) {
    // Consecutive Bools share a byte, and the next other type starts on the following byte: three
    // Bools use 0.0 to 0.2, Int16 takes bytes 1 and 2, and Int8 lands on 3. Nine Bools spill into
    // 1.0, so Int8 lands on 2, while eight fill byte 0 exactly and Int8 lands on 1. A disabled row
    // shows 0 and 0, takes no room and does not break the run around it. A String of 20 at byte 1
    // puts the next row at 21.
    const std::vector<Position_Case> cases = {
        {"three Bools, Int16, Int8",
         {{"Bool"}, {"Bool"}, {"Bool"}, {"Int16"}, {"Int8"}},
         {{"0", "0"}, {"0", "1"}, {"0", "2"}, {"1", "0"}, {"3", "0"}}},
        {"nine Bools then Int8", Concat(Bools(9), {{"Int8"}}),
         Concat(Concat(Bits_Of_Byte(0, 8), Bits_Of_Byte(1, 1)), {{"2", "0"}})},
        {"eight Bools then Int8", Concat(Bools(8), {{"Int8"}}),
         Concat(Bits_Of_Byte(0, 8), {{"1", "0"}})},
        {"disabled row inside a run of Bools",
         {{"Bool"}, {"Int32", false}, {"Bool"}},
         {{"0", "0"}, {"0", "0"}, {"0", "1"}}},
        {"String of 20 between Int8 and Int16",
         {{"Int8"}, {"String", true, "20"}, {"Int16"}},
         {{"0", "0"}, {"1", "0"}, {"21", "0"}}},
        {"String whose Length is no number takes nothing",
         {{"String", true, "abc"}, {"Int8"}},
         {{"0", "0"}, {"0", "0"}}},
        {"no alignment for wide types",
         {{"Int8"}, {"Float32"}, {"UInt16"}, {"UInt32"}},
         {{"0", "0"}, {"1", "0"}, {"5", "0"}, {"7", "0"}}},
        {"unknown type takes its Length, a negative one nothing",
         {{"Word", true, "3"}, {"Word", true, "-8"}, {"Int8"}},
         {{"0", "0"}, {"3", "0"}, {"3", "0"}}},
        {"type names are exact", {{"int8", true, "5"}, {"Int8"}}, {{"0", "0"}, {"5", "0"}}},
    };
    for (const Position_Case& c : cases) {
        SCOPED_TRACE(c.label);
        EtherCAT_Tables tables;
        Fill(tables.Slave_To_Master, c.rows);
        // The flag picks the column layout: true puts the position in column 6 and the start bit
        // in column 7.
        Calc_Position_Bit(tables.Slave_To_Master, true);
        // Stops here on a table entry with uneven lists, since the loop below compares only as
        // many rows as there are expected places.
        ASSERT_EQ(c.rows.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const int row = static_cast<int>(i) + 1;
            EXPECT_EQ(tables.Slave_To_Master.Text(6, row), c.expected[i].position) << "row " << row;
            EXPECT_EQ(tables.Slave_To_Master.Text(7, row), c.expected[i].start_bit)
                << "row " << row;
        }
    }
}

TEST(CalcPositionBit, SkipsBlankTypesWithoutEndingTheTable) {
    EtherCAT_Tables tables;
    Variable_Grid& t = tables.Slave_To_Master;
    Fill(t, {{"Bool"}, {"Int8"}, {"  "}, {"Int8"}, {""}, {"Bool"}, {"\t"}, {"Bool"}});
    t.Set_Text(6, 3, "old");
    t.Set_Text(7, 3, "old");
    Calc_Position_Bit(t, true);
    EXPECT_EQ(t.Text(6, 2), "1");
    EXPECT_EQ(t.Text(6, 3), "") << "a blank row shows no place";
    EXPECT_EQ(t.Text(7, 3), "");
    EXPECT_EQ(t.Text(6, 4), "2") << "the row below a gap is still placed";
    EXPECT_EQ(t.Text(6, 6), "3");
    EXPECT_EQ(t.Text(6, 8), "3") << "a blank row does not end a run of Bools";
    EXPECT_EQ(t.Text(7, 8), "1");
}

TEST(CalcPositionBit, MasterToSlaveColumnsAreOneLeft) {
    EtherCAT_Tables tables;
    Variable_Grid& t = tables.Master_To_Slave;
    Fill(t, {{"Int16"}, {"Bool"}});
    t.Set_Text(7, 2, "mnemonic");
    Calc_Position_Bit(t, false);
    EXPECT_EQ(t.Text(5, 2), "2");
    EXPECT_EQ(t.Text(6, 2), "0");
    EXPECT_EQ(t.Text(7, 2), "mnemonic");
}

TEST(VarSetLength, FixedStringAndUnknownTypes) {
    EtherCAT_Tables tables;
    Variable_Grid& t = tables.Slave_To_Master;
    const std::vector<std::pair<std::string, std::string>> fixed = {
        {"Bool", "1"},  {"Int8", "1"},   {"Int16", "2"},  {"Int32", "4"},
        {"UInt8", "1"}, {"UInt16", "2"}, {"UInt32", "4"}, {"Float32", "4"}};
    for (const auto& [type, length] : fixed) {
        t.Set_Text(3, 1, "99");
        t.Set_Read_Only(3, 1, false);
        VarSetLength(t, 1, type);
        EXPECT_EQ(t.Text(3, 1), length) << type;
        EXPECT_TRUE(t.Read_Only(3, 1)) << type;
    }
    VarSetLength(t, 1, "String");
    EXPECT_EQ(t.Text(3, 1), "10");
    EXPECT_FALSE(t.Read_Only(3, 1));

    t.Set_Text(3, 1, "33");
    t.Set_Read_Only(3, 1, true);
    for (const char* other : {"string", "", "Word"}) {
        VarSetLength(t, 1, other);
        EXPECT_EQ(t.Text(3, 1), "33") << other;
        EXPECT_TRUE(t.Read_Only(3, 1)) << other;
    }
}

// Gives each test its own folder and the path of a slave file in it. The file does not exist until
// the test writes or saves it.
class EtherCATFile : public ::testing::Test {
protected:
    void SetUp() override { path_ = dir_ / "EtherCAT_Slave.xml"; }

    // A failed ASSERT returns from this helper only; the calling test is marked as failed but runs
    // on.
    void Write(const std::string& text) { ASSERT_TRUE(Write_File_Atomic(path_, text)); }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value; on a failed
    // read the test is marked as failed and gets an empty string.
    std::string Content() {
        Result<std::string> text = Read_File(path_);
        EXPECT_TRUE(text);
        return text ? text.value() : std::string{};
    }

    // Must stay declared before dir_, which is initialised from it; members are initialised in
    // order of declaration.
    Temp_Folder temp_;
    const std::filesystem::path dir_ = temp_.path();
    std::filesystem::path path_;
};

// A missing file is a successful load without a warning, unlike a malformed one, and it resets the
// tables to empty, checked rows.
TEST_F(EtherCATFile, MissingFileGivesEmptyEnabledTables) {
    EtherCAT_Tables tables;
    // A leftover row, to show that the load clears what the table held before.
    tables.Slave_To_Master.Set_Text(2, 1, "Int8");
    Result<EtherCAT_Load_Report> report = Load_EtherCAT_Tables(path_, tables);
    ASSERT_TRUE(report);
    EXPECT_EQ(report.value().Rows_Dropped, 0);
    EXPECT_FALSE(report.value().Warning);
    EXPECT_EQ(tables.Slave_To_Master.Text(2, 1), "");
    EXPECT_TRUE(tables.Slave_To_Master.Checked(1, 1));
    EXPECT_TRUE(tables.Master_To_Slave.Checked(1, 256));
}

// The first top-level node is the root: behind a declaration or a comment nothing is read, and
// the editor is warned before OK would write an empty table over the file.
TEST_F(EtherCATFile, ANodeBeforeTheRootHidesEveryRowAndWarns) {
    const std::string body = "<EtherCAT_Slave><EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master>"
                             "<row Enable=\"Y\" Type=\"Int8\" Length=\"1\" Name=\"A\"/>"
                             "</EtherCAT_Slave_To_Master></EtherCAT_Slave_Variables>"
                             "</EtherCAT_Slave>";
    const std::string long_comment = "<!--" + std::string(100, 'x') + "-->";
    for (const auto& [prefix, shown] : std::vector<std::pair<std::string, std::string>>{
             {"<?xml version=\"1.0\"?>\n", "<?xml version=\"1.0\"?>"},
             {long_comment, "<!--" + std::string(76, 'x') + "..."}}) {
        SCOPED_TRACE(prefix);
        Write(prefix + body);
        const Result<EtherCAT_File_Rows> rows = Read_EtherCAT_Slave_File(path_);
        ASSERT_TRUE(rows);
        EXPECT_TRUE(rows.value().Slave_To_Master.Rows.empty());
        ASSERT_TRUE(rows.value().Unread_Warning);
        EtherCAT_Tables tables;
        const Result<EtherCAT_Load_Report> report = Load_EtherCAT_Tables(path_, tables);
        ASSERT_TRUE(report);
        ASSERT_TRUE(report.value().Warning);
        EXPECT_EQ(Compose_Message(*report.value().Warning, Lang_Strings{}),
                  Lang_Strings{}[Msg_Root_Not_First] + Path_Utf8(path_) + ", first node: " + shown);
        EXPECT_EQ(tables.Slave_To_Master.Text(2, 1), "");
    }
    Write(body);
    const Result<EtherCAT_File_Rows> rows = Read_EtherCAT_Slave_File(path_);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows.value().Slave_To_Master.Rows.size(), 1u);
    EXPECT_FALSE(rows.value().Unread_Warning);
}

TEST_F(EtherCATFile, ReadingRules) {
    // The root's name is not checked, rows may have any element name, comments and text
    // between rows are no rows, missing attributes read empty.
    Write("<Whatever>\n"
          "  <Other/>\n"
          "  <EtherCAT_Slave_Variables>\n"
          "    <EtherCAT_Slave_To_Master>\n"
          "      <row Enable=\"y\" Type=\"Int16\" Length=\"7\" Name=\"A &amp; B\" "
          "InitValue=\"-2\"/>\n"
          "      <!-- a comment -->\n"
          "      <anything Type=\"String\" Length=\"20\"/>\n"
          "      <row Enable=\"N\" Type=\"Bool\" Mnemonic=\"m\"/>\n"
          "    </EtherCAT_Slave_To_Master>\n"
          "    <EtherCAT_Master_To_Slave>\n"
          "      <r Enable=\"Y\" Type=\"Int8\" Length=\"1\" Name=\"out\" InitValue=\"5\"/>\n"
          "    </EtherCAT_Master_To_Slave>\n"
          "  </EtherCAT_Slave_Variables>\n"
          "</Whatever>\n");

    Result<EtherCAT_File_Rows> rows = Read_EtherCAT_Slave_File(path_);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows.value().Slave_To_Master.Rows.size(), 3u);
    EXPECT_EQ(rows.value().Slave_To_Master.Rows[0].Name, "A & B");
    EXPECT_EQ(rows.value().Slave_To_Master.Rows[1].Enable, "");
    EXPECT_EQ(rows.value().Slave_To_Master.Rows[1].Name, "");
    ASSERT_EQ(rows.value().Master_To_Slave.Rows.size(), 1u);

    EtherCAT_Tables tables;
    ASSERT_TRUE(Load_EtherCAT_Tables(path_, tables));
    const Grid& s = tables.Slave_To_Master;
    // The editor's reading of Enable: checked unless exactly "N".
    EXPECT_TRUE(s.Checked(1, 1));
    EXPECT_TRUE(s.Checked(1, 2));
    EXPECT_FALSE(s.Checked(1, 3));
    // The length rule runs before the file's Length goes into the cell: a fixed type shows the
    // stored text in a read-only cell (and still takes its own size below), a String keeps its
    // own length.
    EXPECT_EQ(s.Text(3, 1), "7");
    EXPECT_TRUE(s.Read_Only(3, 1));
    EXPECT_EQ(s.Text(3, 2), "20");
    EXPECT_FALSE(s.Read_Only(3, 2));
    EXPECT_EQ(s.Text(5, 1), "-2");
    EXPECT_EQ(s.Text(8, 3), "m");
    // Positions are recomputed on load.
    EXPECT_EQ(s.Text(6, 2), "2");
    EXPECT_EQ(s.Text(6, 3), "0");
    EXPECT_EQ(s.Text(2, 4), "");
    // The Master To Slave table has no Init Value: Mnemonic and positions move left.
    const Grid& m = tables.Master_To_Slave;
    EXPECT_EQ(m.Text(4, 1), "out");
    EXPECT_EQ(m.Text(5, 1), "0");
    EXPECT_EQ(m.Text(6, 1), "0");
}

TEST_F(EtherCATFile, RootIsTheFirstTopLevelNode) {
    Write("<!--SW_VERSION = 1.001--><EtherCAT_Slave><EtherCAT_Slave_Variables>"
          "<EtherCAT_Slave_To_Master><row Type=\"Int8\"/></EtherCAT_Slave_To_Master>"
          "</EtherCAT_Slave_Variables></EtherCAT_Slave>");
    Result<EtherCAT_File_Rows> rows = Read_EtherCAT_Slave_File(path_);
    ASSERT_TRUE(rows);
    EXPECT_TRUE(rows.value().Slave_To_Master.Rows.empty());
}

TEST_F(EtherCATFile, NamesAreExactAndMissingPartsReadEmpty) {
    // The first text has no inner elements, the second differs by a lower-case "e" in the
    // variables element, and the third by a lower-case "to" in the table element. Each loads
    // successfully with an empty table.
    for (const char* text :
         {"<EtherCAT_Slave/>",
          "<EtherCAT_Slave><etherCAT_Slave_Variables><EtherCAT_Slave_To_Master><row Type=\"Int8\"/>"
          "</EtherCAT_Slave_To_Master></etherCAT_Slave_Variables></EtherCAT_Slave>",
          "<EtherCAT_Slave><EtherCAT_Slave_Variables><EtherCAT_Slave_to_Master><row Type=\"Int8\"/>"
          "</EtherCAT_Slave_to_Master></EtherCAT_Slave_Variables></EtherCAT_Slave>"}) {
        Write(text);
        EtherCAT_Tables tables;
        Result<EtherCAT_Load_Report> report = Load_EtherCAT_Tables(path_, tables);
        ASSERT_TRUE(report) << text;
        EXPECT_EQ(tables.Slave_To_Master.Text(2, 1), "") << text;
    }
}

TEST_F(EtherCATFile, MalformedFileFailsAndKeepsTables) {
    // Neither element is closed. The load must fail before it touches the tables, so a row already
    // present survives, whereas a missing file would clear it.
    Write("<EtherCAT_Slave><EtherCAT_Slave_Variables>");
    EtherCAT_Tables tables;
    tables.Slave_To_Master.Set_Text(2, 1, "Int8");
    Result<EtherCAT_Load_Report> report = Load_EtherCAT_Tables(path_, tables);
    ASSERT_FALSE(report);
    ASSERT_FALSE(report.error().pieces.empty());
    EXPECT_EQ(report.error().pieces[0].text_index, Msg_Xml_Not_Well_Formed);
    EXPECT_EQ(tables.Slave_To_Master.Text(2, 1), "Int8");
}

TEST_F(EtherCATFile, RowsBeyondTheTableAreReported) {
    std::string text = "<EtherCAT_Slave><EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master>";
    // 300 rows meet a table of 256, so 44 are dropped. Names count from 0, so the last row kept,
    // 256, is "v255".
    for (int i = 0; i < 300; ++i) {
        text += "<row Enable=\"Y\" Type=\"Int8\" Name=\"v" + std::to_string(i) + "\"/>";
    }
    text += "</EtherCAT_Slave_To_Master><EtherCAT_Master_To_Slave><row Type=\"Bool\"/>"
            "</EtherCAT_Master_To_Slave></EtherCAT_Slave_Variables></EtherCAT_Slave>";
    Write(text);
    EtherCAT_Tables tables;
    Result<EtherCAT_Load_Report> report = Load_EtherCAT_Tables(path_, tables);
    ASSERT_TRUE(report);
    // The total is the sum of both tables, here 44 and 0. The load still succeeds, and the loss is
    // told only through the counts and the warning.
    EXPECT_EQ(report.value().Rows_Dropped, 44);
    EXPECT_EQ(report.value().Slave_To_Master_Dropped, 44);
    EXPECT_EQ(report.value().Master_To_Slave_Dropped, 0);
    EXPECT_EQ(tables.Slave_To_Master.Text(4, 256), "v255");

    ASSERT_TRUE(report.value().Warning);
    const Failure& warning = *report.value().Warning;
    ASSERT_EQ(warning.pieces.size(), 2u);
    EXPECT_EQ(warning.pieces[0].text_index, Msg_EtherCAT_Rows_Dropped);
    EXPECT_EQ(warning.pieces[1].literal, Path_Utf8(path_));
}

TEST_F(EtherCATFile, SaveWritesTheTabledLayout) {
    EtherCAT_Tables tables;
    Variable_Grid& t = tables.Slave_To_Master;
    Fill(t, {{"Bool"}, {"String", false, "12"}, {"Int8"}, {""}, {"Int16"}});
    t.Set_Text(4, 1, "a<b & \"c\"");
    t.Set_Text(5, 1, "1");
    t.Set_Text(8, 3, "note");
    tables.Master_To_Slave.Set_Text(2, 1, "Int8"); // never saved in this model
    Calc_Position_Bit(t, true);
    ASSERT_TRUE(Save_EtherCAT_Tables(tables, path_));

    EXPECT_EQ(
        Content(),
        "<EtherCAT_Slave>\n"
        "  <EtherCAT_Slave_Variables>\n"
        "    <EtherCAT_Slave_To_Master>\n"
        "      <row Enable=\"Y\" Type=\"Bool\" Length=\"1\" Name=\"a&lt;b &amp; &quot;c&quot;\" "
        "InitValue=\"1\" Position=\"0\" BitStart=\"0\" Mnemonic=\"\" />\n"
        "      <row Enable=\"N\" Type=\"String\" Length=\"12\" Name=\"\" InitValue=\"\" "
        "Position=\"0\" BitStart=\"0\" Mnemonic=\"\" />\n"
        "      <row Enable=\"Y\" Type=\"Int8\" Length=\"1\" Name=\"\" InitValue=\"\" "
        "Position=\"1\" BitStart=\"0\" Mnemonic=\"note\" />\n"
        "      <row Enable=\"Y\" Type=\"Int16\" Length=\"2\" Name=\"\" InitValue=\"\" "
        "Position=\"2\" BitStart=\"0\" Mnemonic=\"\" />\n"
        "    </EtherCAT_Slave_To_Master>\n"
        "    <EtherCAT_Master_To_Slave />\n"
        "  </EtherCAT_Slave_Variables>\n"
        "</EtherCAT_Slave>\n"
        "<!--SW_VERSION = 1.001-->\n");

    EtherCAT_Tables again;
    ASSERT_TRUE(Load_EtherCAT_Tables(path_, again));
    EXPECT_EQ(again.Slave_To_Master.Text(4, 1), "a<b & \"c\"");
    EXPECT_FALSE(again.Slave_To_Master.Checked(1, 2));
    EXPECT_EQ(again.Slave_To_Master.Text(3, 2), "12");
    EXPECT_EQ(again.Master_To_Slave.Text(2, 1), "");
}

TEST_F(EtherCATFile, MissingEnableLoadsEnabledAndSavesY) {
    Write("<EtherCAT_Slave><EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master>"
          "<row Type=\"Int8\"/></EtherCAT_Slave_To_Master></EtherCAT_Slave_Variables>"
          "</EtherCAT_Slave>");
    EtherCAT_Tables tables;
    ASSERT_TRUE(Load_EtherCAT_Tables(path_, tables));
    // Saves over the file just loaded. The row was loaded as checked, so Enable is now written as
    // "Y" although the source had none.
    ASSERT_TRUE(Save_EtherCAT_Tables(tables, path_));
    // The missing Length reads as empty text and is saved as such.
    EXPECT_NE(Content().find("<row Enable=\"Y\" Type=\"Int8\" Length=\"\""), std::string::npos);
}

TEST_F(EtherCATFile, UnwritableFolderFailsAndLeavesNothing) {
    EtherCAT_Tables tables;
    // The parent folder does not exist. Saving must report the failure and must not create the
    // folder on the way.
    const std::filesystem::path missing = dir_ / "no such folder" / "EtherCAT_Slave.xml";
    Status saved = Save_EtherCAT_Tables(tables, missing);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().pieces[0].text_index, Msg_File_Not_Writable);
    EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));
}

} // namespace
} // namespace vellicor
