#include "audit/configuration_report.hpp"
#include "audit/configuration_view.hpp"
#include "audit/consistency_check.hpp"
#include "audit/data_array_map.hpp"
#include "audit/tests/audit_fixtures.hpp"
#include "base/tests/memory_limit.hpp"
#include "base/text_rules.hpp"
#include "nmea/nmea_catalogue.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace vellicor {
namespace {

using namespace vellicor::testing;

std::uint16_t U16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

Configuration_View View_Of(const std::filesystem::path& folder) {
    Result<Configuration_View> view = Read_Configuration(Image_Sources_Of(folder), '.');
    EXPECT_TRUE(view.ok());
    return view ? std::move(view.value()) : Configuration_View{};
}

// The bank and the tools decode a listener row by one rule: a row gets a record in the bank
// exactly when the view says it compiles, and the record holds what the view decoded. A rule
// changed in one place only (Enable "y" taken as enabled, say) fails here.
TEST(ConfigurationView, TheBuildAndTheToolsDecodeListenerRowsAlike) {
    struct Row_Case {
        std::string attributes;
        bool compiled;
    };
    const std::string lat = "DataField=\"" + Lat_Minutes + "\"";
    const std::vector<Row_Case> cases = {
        {"Enable=\"Y\" Sentence=\"GGA\" " + lat + " Position=\"2\"", true},
        {"Enable=\"y\" Sentence=\"GGA\" " + lat + " Position=\"6\"", false},
        {"Enable=\" Y\" Sentence=\"GGA\" " + lat + " Position=\"6\"", false},
        {"Sentence=\"GGA\" " + lat + " Position=\"6\"", false},
        {"Enable=\"Y\" Sentence=\" gga \" DataField=\" latitude, minutes [FLOATING point] \" "
         "Position=\" 10 \" SwapAll=\"y\" Swap16=\" Y \" PortOperation=\"x 1000\"",
         true},
        {"Enable=\"Y\" Sentence=\"HDM\" DataField=\"Heading\" Position=\"14\"", false},
        {"Enable=\"Y\" Sentence=\"GGA\" DataField=\"Water depth, feet, Number [floating point]\" "
         "Position=\"14\"",
         false},
        {"Enable=\"Y\" Sentence=\"XDR\" DataField=\"Measurement data [floating point]\" "
         "Index=\" 5\" Position=\"14\" PortOperation=\":10\"",
         true},
        {"Enable=\"Y\" Sentence=\"GSV\" DataField=\"Total number of sentences [decimal]\" "
         "Index=\"5\" Position=\"19\"",
         true},
        {"Enable=\"Y\" Serial_Channel=\"RS485 2\" Sentence=\"GGA\" " + lat + " Position=\"x14\"",
         true},
    };
    std::string file = "<NMEA_0183><NMEA_Listener>";
    for (const Row_Case& c : cases) {
        file += "<row " + c.attributes + "/>";
    }
    Temp_Folder temp;
    Write_Configuration(temp.path(), {}, {});
    Write_Text(temp.path() / "NMEA_0183_Set_Access.xml", file + "</NMEA_Listener></NMEA_0183>");

    Image_Build build;
    ASSERT_TRUE(build.Build_Banks(Image_Sources_Of(temp.path()), '.').ok());
    const std::span<const std::uint8_t> bank = build.Bank(2);
    const Configuration_View view = View_Of(temp.path());
    ASSERT_EQ(view.Listeners.size(), cases.size());
    std::size_t record = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1) + ": " + cases[i].attributes);
        const Listener_View& l = view.Listeners[i];
        EXPECT_EQ(l.Compiled(), cases[i].compiled);
        if (!l.Compiled()) {
            continue;
        }
        const std::size_t at = record++ * NMEA_Bank_Item_Size;
        EXPECT_EQ(U16(bank, at), l.Decoded.Sentence_No);
        EXPECT_EQ(U16(bank, at + 2), l.Decoded.Position);
        EXPECT_EQ(bank[at + 5], l.Decoded.Field_No);
        EXPECT_EQ(bank[at + 6], l.Decoded.Post_Ope);
        EXPECT_EQ(bank[at + 7], l.Decoded.Swap_Flags);
        EXPECT_EQ(bank[at + 8], l.Decoded.Index.value_or(0));
    }
    EXPECT_EQ(U16(bank, record * NMEA_Bank_Item_Size), 0) << "no record beyond the compiled rows";
    EXPECT_EQ(view.Listeners[4].Decoded.Swap_Flags, 3);
    EXPECT_EQ(view.Listeners[4].Decoded.Post_Ope, 7);
    EXPECT_EQ(view.Listeners[7].Decoded.Index, 5);
    EXPECT_EQ(view.Listeners[7].Decoded.Post_Ope, 0);
    EXPECT_FALSE(view.Listeners[8].Decoded.Index.has_value()) << "field 0 of GSV takes no Index";
    EXPECT_EQ(view.Listeners[9].Decoded.Position, 20);
}

// The same for the variables: an entry exactly for Enable "Y", with the bank's type code and
// length, and the ESI file's type by its own mapping.
TEST(ConfigurationView, TheBuildAndTheToolsDecodeVariablesAlike) {
    struct Variable_Case {
        Variable_Row row;
        bool taken;
        std::uint8_t code;
        std::uint8_t length;
        std::string esi;
    };
    const std::vector<Variable_Case> cases = {
        {{"Int16", "A", "2", "-2"}, true, 3, 2, "INT"},
        {{"Int16", "B", "2", "", "y"}, false, 0, 0, "INT"},
        {{"Int16", "C", "2", "", "N"}, false, 0, 0, "INT"},
        {{"float32", "D", "4"}, true, 0, 4, "REAL"},
        {{"String", "E", "20"}, true, 9, 20, "STRING(n)"},
        {{"String", "F", "ten"}, true, 9, 1, "STRING(n)"},
        {{"Bool", "G", "1"}, true, 1, 1, "BIT"},
        {{"Weird", "H", "3"}, true, 0, 3, "BIT"},
    };
    std::vector<Variable_Row> rows;
    for (const Variable_Case& c : cases) {
        rows.push_back(c.row);
    }
    Temp_Folder temp;
    Write_Configuration(temp.path(), {}, rows);
    Image_Build build;
    ASSERT_TRUE(build.Build_Banks(Image_Sources_Of(temp.path()), '.').ok());
    const std::span<const std::uint8_t> bank = build.Bank(3);
    const Configuration_View view = View_Of(temp.path());
    ASSERT_EQ(view.Variables.size(), cases.size());
    std::size_t entry = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].row.Type + " " + cases[i].row.Name);
        const Variable_View& v = view.Variables[i];
        EXPECT_EQ(v.Taken(), cases[i].taken);
        EXPECT_EQ(v.Decoded.ESI.DataType, cases[i].esi);
        if (!v.Taken()) {
            continue;
        }
        const std::size_t at = EtherCAT_Header_Size + entry++ * EtherCAT_Entry_Size;
        EXPECT_EQ(bank[at], cases[i].code);
        EXPECT_EQ(bank[at], v.Decoded.Bank_Type.code);
        EXPECT_EQ(bank[at + 1], cases[i].length);
        EXPECT_EQ(bank[at + 1], v.Decoded.Bank_Length);
        EXPECT_TRUE(std::equal(v.Decoded.Init_Value.begin(), v.Decoded.Init_Value.end(),
                               bank.begin() + static_cast<std::ptrdiff_t>(at + 20)));
    }
    EXPECT_EQ(bank[32], entry) << "the entry count";
}

// Numbers a hand-edited file may hold at the very end of the 64-bit range: the view clamps them
// before any arithmetic, the check names them as the build reads them, and the report ends.
void Set_Listener(Grid& grid, int row, const std::string& field, const std::string& position) {
    grid.Set_Text(Col_Sentence, row, "GGA");
    grid.Set_Text(Col_DataField, row, field);
    grid.Set_Text(Col_PostOpe, row, "None");
    grid.Set_Text(Col_Position, row, position);
}

void Set_Variable(Grid& table, int row, const std::string& type, const std::string& name) {
    table.Set_Text(Slave_To_Master_Columns.Type, row, type);
    VarSetLength(table, row, type);
    table.Set_Text(Slave_To_Master_Columns.Name, row, name);
}

std::vector<int> Rows_Of(const std::vector<Listener_View>& listeners) {
    std::vector<int> rows;
    for (const Listener_View& l : listeners) {
        rows.push_back(l.Row);
    }
    return rows;
}

// The map and the check of an open editor look at its grid as its OK would save it, its rows
// numbered as the editor shows them: a blank row between (as Insert Row leaves one) is left
// out without renumbering the rows below, and a value the build would refuse is found in the
// grid while the file on disk is clean.
TEST(ConfigurationView, AnEditorsGridIsViewedAndCheckedAsItsOKWouldSaveIt) {
    Temp_Folder temp;
    Write_Configuration(temp.path(), Clean_Listeners, Clean_Variables);
    // Nothing of this file is read; the editor's OK writes it anew.
    Write_Text(temp.path() / "EtherCAT_Slave.xml",
               "<!-- hand-edited -->" + Read_Text(temp.path() / "EtherCAT_Slave.xml"));
    const Configuration_View saved = View_Of(temp.path());
    ASSERT_TRUE(saved.EtherCAT_Unread);

    // The variables: rows numbered as in the grid, placed as the editor places them, and the
    // file's unread warning gone with the file.
    Configuration_View view = saved;
    EtherCAT_Tables tables;
    Set_Variable(tables.Slave_To_Master, 1, "Float32", "Lat");
    Set_Variable(tables.Slave_To_Master, 3, "Int16", "Station");
    Calc_Position_Bit(tables.Slave_To_Master, true);
    Take_Variable_Grid(view, tables.Slave_To_Master, '.');
    ASSERT_EQ(view.Variables.size(), 2u);
    EXPECT_EQ(view.Variables[1].Row, 3);
    EXPECT_EQ(view.Variables[1].Position, 4);
    EXPECT_EQ(view.Variables[1].File.Enable, "Y");
    EXPECT_FALSE(view.EtherCAT_Unread);

    Grid listeners = Make_NMEA_Listener_Grid();
    Set_Listener(listeners, 1, Lat_Minutes, "0");
    listeners.Set_Text(Col_Position, 2, "99"); // no Sentence: not saved
    Set_Listener(listeners, 3, Lon_Minutes, "2");
    listeners.Set_Checked(Col_Swap16, 3, true);
    Take_Listener_Grid(view, listeners);
    EXPECT_EQ(Rows_Of(view.Listeners), (std::vector<int>{1, 3}));

    // The attributes and their decoding are those of the file the grid saves.
    Temp_Folder other;
    Write_Configuration(other.path(), {}, {});
    ASSERT_TRUE(Save_NMEA_Listener(listeners, other.path() / "NMEA_0183_Set_Access.xml").ok());
    const Configuration_View reread = View_Of(other.path());
    ASSERT_EQ(reread.Listeners.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(view.Listeners[i].Attributes, reread.Listeners[i].Attributes);
        EXPECT_EQ(view.Listeners[i].Decoded.Position, reread.Listeners[i].Decoded.Position);
        EXPECT_EQ(view.Listeners[i].Dimension, reread.Listeners[i].Dimension);
    }

    // The overlap names grid row 3, and its box carries the finding.
    std::vector<Finding> findings = Check_Configuration(view, '.');
    ASSERT_FALSE(findings.empty());
    EXPECT_EQ(findings[0].Kind, "listener_overlap");
    EXPECT_EQ(findings[0].Listener_Rows, (std::vector<int>{1, 3}));
    const Data_Array_Map map = Lay_Out_Data_Array(view, findings);
    const std::optional<std::size_t> box = Box_Of_Row(map, Map_Table::Listener, 3);
    ASSERT_TRUE(box);
    EXPECT_FALSE(map.Boxes[*box].Findings.empty());

    // A Position the NMEA bank cannot hold, typed in row 3 and not saved yet.
    listeners.Set_Text(Col_Position, 3, "70000");
    Take_Listener_Grid(view, listeners);
    findings = Check_Configuration(view, '.');
    ASSERT_FALSE(findings.empty());
    EXPECT_EQ(findings[0].Kind, "build_refused");
    EXPECT_NE(Compose_Message(findings[0].Message, Lang_Strings{})
                  .find("Error NMEA 0183 listener row 3!! Position must be between 0 and 65535"),
              std::string::npos);

    // A name no XML file can hold, which only a grid can carry: the ESI file refuses it.
    tables.Slave_To_Master.Set_Text(Slave_To_Master_Columns.Name, 3, "bell\x07");
    Take_Variable_Grid(view, tables.Slave_To_Master, '.');
    findings = Check_Configuration(view, '.');
    EXPECT_TRUE(std::any_of(findings.begin(), findings.end(), [](const Finding& f) {
        return f.Kind == "esi_refused" && Compose_Message(f.Message, Lang_Strings{}) ==
                                              "The ESI file refuses the configuration: Name of "
                                              "the entry #x6001 holds a character that the file "
                                              "cannot store";
    })) << Findings_Text(findings, Lang_Strings{});
}

TEST(ConfigurationView, HugeHandEditedNumbersOverflowNothing) {
    Temp_Folder temp;
    Write_Configuration(
        temp.path(),
        {{"GGA", Lat_Minutes, "9223372036854775800"},
         {"VDM", "Encapsulated ITU-R M.1371 radio message [char]", "9223372036854775800", "Y", "1"},
         {"GGA", Lat_Minutes, "-9223372036854775808"}},
        {{"String", "Long", "9223372036854775807"},
         {"String", "Wide", "2147483647"},
         {"Int8", "After"}});
    const Configuration_View view = View_Of(temp.path());
    for (const Listener_View& l : view.Listeners) {
        EXPECT_LE(std::abs(l.First_Byte()), View_Byte_Bound);
        EXPECT_LE(std::abs(l.End_Byte()), View_Byte_Bound + 62);
    }
    for (const Variable_View& v : view.Variables) {
        EXPECT_LE(v.End_Byte(), 2 * View_Byte_Bound);
    }
    EXPECT_EQ(view.Variables[2].Position, 2147483647) << "the editor's place, exactly";

    const std::vector<Finding> findings = Check_Configuration(view, '.');
    const std::string text = Findings_Text(findings, Lang_Strings{});
    EXPECT_NE(text.find("bytes 9223372036854775800-9223372036854775807\n"), std::string::npos)
        << "the 62-byte field's last byte is beyond 64 bits: the range stops at the largest "
        << text;
    EXPECT_NE(text.find("starts before byte 0 of the internal data array: bytes "
                        "-9223372036854775808 to -9223372036854775805\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("(Long, String) has a Length that is not a whole number"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("(After, Int8) reads past byte 1999 of the internal data array: bytes "
                        "2147483647\n"),
              std::string::npos)
        << text;

    const std::string html = Configuration_Report("Huge", view, findings, Lang_Strings{});
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(html.c_str()));
    EXPECT_LT(html.size(), 1000000u);
}

// A 922 KB file of 10,000 identical listeners: the check, the report and the pre-build question
// stay within a small memory limit and a few seconds, and say once that the build refuses the
// table instead of listing fifty million overlaps.
TEST(ConfigurationView, TenThousandListenerRowsTakeBoundedTimeAndMemory) {
    Temp_Folder temp;
    Write_Configuration(temp.path(),
                        std::vector<Listener_Row>(10000, Listener_Row{"GGA", Lat_Minutes, "0"}),
                        {{"Float32", "Lat"}, {"Int32", "Over"}});
    const auto work = [&temp] {
        const Image_Sources files = Image_Sources_Of(temp.path());
        const Result<std::vector<Finding>> findings = Check_Configuration_Files(files, '.');
        const Result<Configuration_View> view = Read_Configuration(files, '.');
        const std::optional<Pre_Build_Prompt> prompt = Pre_Build_Question(files, '.');
        if (!findings || !view || !prompt) {
            return false;
        }
        const std::string html =
            Configuration_Report("Many", view.value(), findings.value(), Lang_Strings{});
        // More than 128 compiled listeners: the build refuses, and the check says so instead of
        // listing the overlaps.
        return prompt->Build_Refused && findings.value().size() <= 10 && html.size() < (16u << 20);
    };
    const auto started = std::chrono::steady_clock::now();
    if (Memory_Limits_Work) {
        EXPECT_EQ(Run_Within(std::size_t{512} << 20, work), Limited_Outcome::Done);
    } else {
        EXPECT_TRUE(work());
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_LT(seconds, Memory_Limits_Work ? 15.0 : 90.0);
}

} // namespace
} // namespace vellicor
