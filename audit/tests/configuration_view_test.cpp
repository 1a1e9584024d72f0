#include "audit/configuration_report.hpp"
#include "audit/configuration_view.hpp"
#include "audit/consistency_check.hpp"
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
