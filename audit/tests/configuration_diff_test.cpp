/*
 * Compares pairs of small configurations and checks which differences are reported, in what order
 * and in what words. The tests write the folders of a pair, Diff compares them, and Lines shortens
 * the entries so that they can be checked as one list. Diff_Text and Diff_Json are searched where
 * the old and new values matter. The cases run from files that differ only in writing, through
 * changed, added and removed rows, to a configuration that cannot be built and a file that cannot
 * be read.
 */
#include "audit/configuration_diff.hpp"
#include "audit/configuration_view.hpp"
#include "audit/tests/audit_fixtures.hpp"
#include "base/text_rules.hpp"

#include <gtest/gtest.h>

namespace vellicor {
namespace {

using namespace vellicor::testing;

// For pairs that can be compared: a failure is reported as a test error and an empty diff
// returned. A test that expects a failure has to call Diff_Configurations itself.
Configuration_Diff Diff(const std::filesystem::path& a, const std::filesystem::path& b) {
    Result<Configuration_Diff> diff =
        Diff_Configurations(Image_Sources_Of(a), Image_Sources_Of(b), '.');
    EXPECT_TRUE(diff.ok());
    return diff ? diff.value() : Configuration_Diff{};
}

// Keeps the order of the entries, so the tests fix the order as well as the content. The values of
// the two sides are left out.
std::vector<std::string> Lines(const Configuration_Diff& diff) {
    std::vector<std::string> lines;
    for (const Diff_Entry& e : diff.Entries) {
        lines.push_back(e.Section + " " + e.Subject + " " + e.Change);
    }
    return lines;
}

TEST(ConfigurationDiff, ACopyIsTheSameForTheDevice) {
    Temp_Folder temp;
    Write_Configuration(temp.path() / "a", Clean_Listeners, Clean_Variables);
    // Without the recursive option this copies just the files directly in the folder, which are
    // all that Write_Configuration makes.
    std::filesystem::copy(temp.path() / "a", temp.path() / "b");
    // A description the device never sees.
    Write_Text(temp.path() / "b" / "EtherCAT_Slave.xml",
               "<EtherCAT_Slave><EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master>"
               "<row Enable=\"Y\" Type=\"Float32\" Length=\"4\" Name=\"Lat\" InitValue=\"1.50\" "
               "Mnemonic=\"north is positive\"/><row Enable=\"Y\" Type=\"Float32\" Length=\"4\" "
               "Name=\"Lon\"/><row Enable=\"Y\" Type=\"UInt16\" Length=\"2\" Name=\"Station\" "
               "InitValue=\"0x7\"/></EtherCAT_Slave_To_Master></EtherCAT_Slave_Variables>"
               "</EtherCAT_Slave>");
    // The variables now differ in writing alone: 1.50 reads as 1.5, 0x7 as 7, and an attribute
    // left out means the same as an empty one in a.
    const Configuration_Diff diff = Diff(temp.path() / "a", temp.path() / "b");
    EXPECT_TRUE(diff.Same_For_Device);
    EXPECT_TRUE(diff.Entries.empty()) << Diff_Text(diff);
    EXPECT_EQ(Diff_Text(diff), "The device gets the same banks and ESI file.\n");
}

TEST(ConfigurationDiff, NamesEveryKindOfDifferenceInTheUsersTerms) {
    Temp_Folder temp;
    Write_Configuration(temp.path() / "a", Clean_Listeners, Clean_Variables);
    // Against a, listener row 2 moves from position 4 to 5, row 3 is disabled and row 4 is new.
    // Lon changes its type but not its length, Station is disabled and Fix is new. A disabled row
    // is reported as removed although it is still in the file.
    Write_Configuration(temp.path() / "b",
                        {{"GGA", Lat_Minutes, "0"},
                         {"GGA", Lon_Minutes, "5"},
                         {"GGA", Station_Id, "8", "N"},
                         {"GGA", Utc_Hours, "11"}},
                        {{"Float32", "Lat", "", "1.5"},
                         {"Int32", "Lon"},
                         {"UInt16", "Station", "", "7", "N"},
                         {"Bool", "Fix"}});
    Write_Text(temp.path() / "b" / "ParGen.xml",
               "<Par_Gen><EtherCAT_Slave_Name>Line</EtherCAT_Slave_Name><Ethernet_IP4>11"
               "</Ethernet_IP4><RS485_1_BAUDRATE>9600</RS485_1_BAUDRATE></Par_Gen>");
    const Configuration_Diff diff = Diff(temp.path() / "a", temp.path() / "b");
    EXPECT_FALSE(diff.Same_For_Device);
    // Settings come first, then listeners, variables and images. Listener rows go by their number
    // in the file: the new one is row 4, though the disabled row 3 takes no record.
    // RS485_1_BAUDRATE is written in b too but gets no line.
    EXPECT_EQ(Lines(diff), (std::vector<std::string>{
                               "setting Ethernet_IP4 changed",
                               "listener row 2 changed",
                               "listener row 3 removed",
                               "listener row 4 added",
                               "variable Lon changed",
                               "variable Station removed",
                               "variable Fix added",
                               "image bank1.bin differs",
                               "image bank2.bin differs",
                               "image bank3.bin differs",
                               "image ESI file differs",
                           }))
        << Diff_Text(diff);
    const std::string text = Diff_Text(diff);
    EXPECT_NE(text.find("setting Ethernet_IP4 changed: 10 -> 11\n"), std::string::npos) << text;
    EXPECT_NE(text.find("listener row 2 changed: GGA, " + Lon_Minutes +
                        ", position 4, None -> GGA, " + Lon_Minutes + ", position 5, None\n"),
              std::string::npos)
        << text;
    // Lon follows the 4 bytes of Lat on both sides, so its position stays 4.
    EXPECT_NE(text.find("variable Lon changed: Lon, Float32, length 4, position 4, initial bytes "
                        "0 0 0 0 0 0 0 0 -> Lon, Int32, length 4, position 4"),
              std::string::npos)
        << text;
    // A Bool's position shows the bit after the point. Lat and Lon take bytes 0 to 7 and the
    // disabled Station takes none, so Fix starts at 8.0.
    EXPECT_NE(text.find("variable Fix added: Fix, Bool, length 1, position 8.0"), std::string::npos)
        << text;
    const std::string json = Diff_Json(diff);
    EXPECT_TRUE(json.starts_with("{\n  \"same\": false,\n  \"differences\": [\n    {\"section\": "
                                 "\"setting\", \"change\": \"changed\", \"subject\": "
                                 "\"Ethernet_IP4\", \"a\": \"10\", \"b\": \"11\"},"))
        << json;
}

TEST(ConfigurationDiff, VariablesAreMatchedByNameWhileNamesIdentifyThem) {
    Temp_Folder temp;
    Write_Configuration(temp.path() / "a", {}, {{"Int8", "A"}, {"Int8", "B"}});
    // New in front moves A from byte 0 to 1 and B from 1 to 2. Matching by row would pair A with
    // New and B with A, and report row 3 as the added one.
    Write_Configuration(temp.path() / "b", {}, {{"Int8", "New"}, {"Int8", "A"}, {"Int8", "B"}});
    // Every variable moves by one byte; the one added is what a reviewer wants to see first.
    EXPECT_EQ(
        Lines(Diff(temp.path() / "a", temp.path() / "b")),
        (std::vector<std::string>{"variable A changed", "variable B changed", "variable New added",
                                  "image bank3.bin differs", "image ESI file differs"}));

    // The name repeats on one side only, which is enough to switch to rows. Row 1 is the same on
    // both sides; row 2 is B against A.
    Write_Configuration(temp.path() / "c", {}, {{"Int8", "A"}, {"Int8", "A"}});
    EXPECT_EQ(Lines(Diff(temp.path() / "a", temp.path() / "c")),
              (std::vector<std::string>{"variable row 2 changed", "image bank3.bin differs",
                                        "image ESI file differs"}))
        << "a name used twice: matched by row";
}

// Every part of a listener record the bank holds, and rows only one side has, matched by row;
// a setting no bank and no ESI file reads is no difference.
TEST(ConfigurationDiff, ComparesEachPartOfTheRecordsByRow) {
    // Raw attributes are used because Listener_Row has no members for SwapAll and Swap16.
    const std::string xdr = "Sentence=\"XDR\" DataField=\"Measurement data [floating point]\"";
    const std::string gga = "Sentence=\"GGA\" DataField=\"" + Lat_Minutes + "\"";
    // The name also names the case's folder, so it has to be unique and fit for a path.
    struct Case {
        std::string name;
        std::vector<std::string> a; // listener rows' attributes, Enable="Y" added
        std::vector<std::string> b;
        std::vector<std::string> lines;
        std::string text; // a line of Diff_Text
    };
    // A changed row alters bank 2 alone, while an added or removed one also alters bank 1, which
    // holds the number of listener records. The lower-case y of the Swap All case counts as Y.
    // Each text ends in a line break, so nothing may follow its last part.
    const std::vector<Case> cases = {
        {"Index",
         {xdr + " Index=\"1\" Position=\"0\""},
         {xdr + " Index=\"2\" Position=\"0\""},
         {"listener row 1 changed", "image bank2.bin differs"},
         "listener row 1 changed: XDR, Measurement data [floating point], position 0, index 1, "
         "None -> XDR, Measurement data [floating point], position 0, index 2, None\n"},
        {"Swap All",
         {gga + " Position=\"0\" SwapAll=\"N\""},
         {gga + " Position=\"0\" SwapAll=\"y\""},
         {"listener row 1 changed", "image bank2.bin differs"},
         "position 0, None -> GGA, " + Lat_Minutes + ", position 0, None, swap all\n"},
        {"Swap 16",
         {gga + " Position=\"0\""},
         {gga + " Position=\"0\" Swap16=\"Y\""},
         {"listener row 1 changed", "image bank2.bin differs"},
         "position 0, None -> GGA, " + Lat_Minutes + ", position 0, None, swap 16\n"},
        {"a row added",
         {gga + " Position=\"0\""},
         {gga + " Position=\"0\"", xdr + " Index=\"3\" Position=\"4\""},
         {"listener row 2 added", "image bank1.bin differs", "image bank2.bin differs"},
         "listener row 2 added: XDR, Measurement data [floating point], position 4, index 3, "
         "None\n"},
        {"a row removed",
         {gga + " Position=\"0\"", gga + " Position=\"4\""},
         {gga + " Position=\"0\""},
         {"listener row 2 removed", "image bank1.bin differs", "image bank2.bin differs"},
         "listener row 2 removed: GGA, " + Lat_Minutes + ", position 4, None\n"},
    };
    Temp_Folder temp;
    const auto write = [](const std::filesystem::path& folder,
                          const std::vector<std::string>& rows) {
        // This has to come first: it creates the folder and the other two files, and its empty
        // listener file is then overwritten.
        Write_Configuration(folder, {}, {});
        std::string file = "<NMEA_0183><NMEA_Listener>";
        for (const std::string& row : rows) {
            file += "<row Enable=\"Y\" " + row + "/>";
        }
        Write_Text(folder / "NMEA_0183_Set_Access.xml", file + "</NMEA_Listener></NMEA_0183>");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(temp.path() / c.name / "a", c.a);
        write(temp.path() / c.name / "b", c.b);
        const Configuration_Diff diff =
            Diff(temp.path() / c.name / "a", temp.path() / c.name / "b");
        EXPECT_EQ(Lines(diff), c.lines) << Diff_Text(diff);
        EXPECT_NE(Diff_Text(diff).find(c.text), std::string::npos) << Diff_Text(diff);
    }

    // Variables whose names repeat are matched by row, so rows added and removed show as such.
    Write_Configuration(temp.path() / "va", {}, {{"Int8", "A"}, {"Int8", "A"}});
    // Rows 1 and 2 agree, so row 3 is the one difference. The entry gives the row, as the name A
    // fits all three.
    Write_Configuration(temp.path() / "vb", {}, {{"Int8", "A"}, {"Int8", "A"}, {"Int8", "A"}});
    EXPECT_EQ(Lines(Diff(temp.path() / "va", temp.path() / "vb")),
              (std::vector<std::string>{"variable row 3 added", "image bank3.bin differs",
                                        "image ESI file differs"}));
    EXPECT_EQ(Lines(Diff(temp.path() / "vb", temp.path() / "va")),
              (std::vector<std::string>{"variable row 3 removed", "image bank3.bin differs",
                                        "image ESI file differs"}));

    // The banks ignore RS232_ENABLE: the RS232 port is always on.
    Write_Configuration(temp.path() / "on", Clean_Listeners, Clean_Variables);
    std::filesystem::copy(temp.path() / "on", temp.path() / "off");
    Write_Text(temp.path() / "off" / "ParGen.xml",
               "<Par_Gen><EtherCAT_Slave_Name>Line</EtherCAT_Slave_Name>"
               "<RS232_ENABLE>0</RS232_ENABLE></Par_Gen>");
    const Configuration_Diff same = Diff(temp.path() / "on", temp.path() / "off");
    // The two files differ, so this holds only when settings are judged by what reaches the banks
    // and the ESI file.
    EXPECT_TRUE(same.Same_For_Device);
    EXPECT_TRUE(same.Entries.empty()) << Diff_Text(same);
}

TEST(ConfigurationDiff, ABuildRefusalDiffersAndMalformedFilesFail) {
    Temp_Folder temp;
    Write_Configuration(temp.path() / "a", Clean_Listeners, Clean_Variables);
    Write_Configuration(temp.path() / "b", Clean_Listeners, {{"String", "Long", "300"}});
    // A refused build is still a result: Diff expects ok() here too, and the refusal becomes an
    // entry.
    const Configuration_Diff diff = Diff(temp.path() / "a", temp.path() / "b");
    EXPECT_FALSE(diff.Same_For_Device);
    // ASSERT, because back() on an empty vector is undefined.
    ASSERT_FALSE(diff.Entries.empty());
    // The refusal is the last entry, and its message stands in B, the side whose String length of
    // 300 is over the limit.
    EXPECT_EQ(diff.Entries.back().Subject, "build");
    EXPECT_NE(diff.Entries.back().B.find("String Length must be between 0 and 255"),
              std::string::npos);

    // The element is never closed, so the file is not well-formed XML, and the whole comparison
    // fails instead of giving an entry.
    Write_Text(temp.path() / "b" / "ParGen.xml", "<Par_Gen>");
    EXPECT_FALSE(Diff_Configurations(Image_Sources_Of(temp.path() / "a"),
                                     Image_Sources_Of(temp.path() / "b"), '.')
                     .ok());
}

} // namespace
} // namespace vellicor
