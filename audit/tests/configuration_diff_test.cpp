/*
 * Writes pairs of configuration folders to a temporary directory, compares them with
 * Diff_Configurations and checks what the result says about the device. A result holds two lists,
 * the differences that reach the banks or the ESI file and those that do not, plus a verdict that
 * rests on the first list alone. Tests check the lists in a compact form that leaves out field
 * values, and check the values through the text and JSON renderings. Expected banks depend on the
 * shared fixture rows and on the defaults of settings missing from a file, so a change to either
 * moves the figures written here.
 */
#include "audit/configuration_diff.hpp"
#include "audit/configuration_view.hpp"
#include "audit/tests/audit_fixtures.hpp"
#include "base/text_rules.hpp"

#include <gtest/gtest.h>

namespace vellicor {
namespace {

using namespace vellicor::testing;

// Uses EXPECT because GoogleTest's ASSERT macros need a function returning void. After a failed
// comparison the caller gets an empty Configuration_Diff and runs on, so later mismatches in the
// same test may only be consequences of this one. Input that is meant to fail has to go to
// Diff_Configurations directly.
Configuration_Diff Diff(const std::filesystem::path& a, const std::filesystem::path& b) {
    Result<Configuration_Diff> diff =
        Diff_Configurations(Image_Sources_Of(a), Image_Sources_Of(b), '.');
    EXPECT_TRUE(diff.ok());
    return diff ? diff.value() : Configuration_Diff{};
}

// "section subject change" per entry; the entries the device never reads after "not read: ".
std::vector<std::string> Lines(const Configuration_Diff& diff) {
    // Order matters to the callers, which compare the whole vector: the entries come first in the
    // order the diff holds them, then the unread ones. Field values are dropped, so a wrong old or
    // new value passes here and has to be caught through Diff_Text, Diff_Json or Fields.
    std::vector<std::string> lines;
    for (const Diff_Entry& e : diff.Entries) {
        lines.push_back(e.Section + " " + e.Subject + " " + e.Change);
    }
    for (const Diff_Entry& e : diff.Not_Read) {
        lines.push_back("not read: " + e.Section + " " + e.Subject + " " + e.Change);
    }
    return lines;
}

// A plain substring search, not tied to the start or end of a line. An expected text that must end
// where the line ends has to carry its own "\n"; without it, further fields after the match go
// unnoticed.
bool Has_Line(const std::string& text, const std::string& line) {
    return text.find(line) != std::string::npos;
}

TEST(ConfigurationDiff, ACopyIsTheSameForTheDevice) {
    Temp_Folder temp;
    // Clean_Variables gives Lat the initial value 1.5 and Station 7. The description written over
    // the copy spells them 1.50 and 0x7, which decode to the same bytes, and adds a Mnemonic to
    // Lat.
    Write_Configuration(temp.path() / "a", Clean_Listeners, Clean_Variables);
    std::filesystem::copy(temp.path() / "a", temp.path() / "b");
    // A description the device never sees.
    Write_Text(temp.path() / "b" / "EtherCAT_Slave.xml",
               "<EtherCAT_Slave><EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master>"
               "<row Enable=\"Y\" Type=\"Float32\" Length=\"4\" Name=\"Lat\" InitValue=\"1.50\" "
               "Mnemonic=\"north is positive\"/><row Enable=\"Y\" Type=\"Float32\" Length=\"4\" "
               "Name=\"Lon\"/><row Enable=\"Y\" Type=\"UInt16\" Length=\"2\" Name=\"Station\" "
               "InitValue=\"0x7\"/></EtherCAT_Slave_To_Master></EtherCAT_Slave_Variables>"
               "</EtherCAT_Slave>");
    const Configuration_Diff diff = Diff(temp.path() / "a", temp.path() / "b");
    EXPECT_TRUE(diff.Same_For_Device);
    EXPECT_TRUE(diff.Entries.empty()) << Diff_Text(diff);
    // The Mnemonic is left out of this list too, so the text below is the verdict line alone,
    // without the heading for unread items.
    EXPECT_TRUE(diff.Not_Read.empty()) << Diff_Text(diff);
    EXPECT_EQ(Diff_Text(diff), "The device gets the same banks and ESI file.\n");
}

// Rows and settings that no byte of the banks or the ESI file comes from are listed apart, and
// the verdict stays that of the banks and the ESI file.
TEST(ConfigurationDiff, WhatTheDeviceNeverReadsIsListedApart) {
    Temp_Folder temp;
    Write_Configuration(temp.path() / "a", Clean_Listeners, Clean_Variables);
    std::vector<Listener_Row> inserted = Clean_Listeners;
    // The disabled row goes in front, so each clean row sits one row lower in b. Those rows still
    // pair with their equals in a because they give the same records; pairing by row number would
    // report them as changed.
    inserted.insert(inserted.begin(), {"GGA", Utc_Hours, "0", "N"});
    std::vector<Variable_Row> variables = Clean_Variables;
    variables.push_back({"Int8", "Spare", "", "", "N"});
    Write_Configuration(temp.path() / "b", inserted, variables);
    // DNS and the gateway are off on both sides: their addresses reach no bank.
    Write_Text(temp.path() / "b" / "ParGen.xml",
               "<Par_Gen><EtherCAT_Slave_Name>Line</EtherCAT_Slave_Name><Eth_Conn_Enable_DNS>0"
               "</Eth_Conn_Enable_DNS><Eth_Conn_Primary_DNS1>9</Eth_Conn_Primary_DNS1>"
               "<Ethernet_EN_GAT>0</Ethernet_EN_GAT><Ethernet_GAT4>254</Ethernet_GAT4></Par_Gen>");
    const Configuration_Diff diff = Diff(temp.path() / "a", temp.path() / "b");
    EXPECT_TRUE(diff.Same_For_Device);
    // Within each list the settings come first, then the listener rows, then the variable rows.
    // The fixture has three variables, so the appended one is row 4.
    EXPECT_EQ(Lines(diff), (std::vector<std::string>{
                               "not read: setting Eth_Conn_Primary_DNS1 changed",
                               "not read: setting Ethernet_GAT4 changed",
                               "not read: listener row 1 added",
                               "not read: variable row 4 added",
                           }));
    const std::string text = Diff_Text(diff);
    // Compared whole, which also pins the two-space indent, the heading and the verdict as last
    // line. A listener row that reaches no bank is shown by its file attributes, such as DataField
    // and PortOperation, whereas a compiled row is shown by decoded names such as Data Field and
    // Post Ope. Empty attributes are printed with nothing after the name.
    EXPECT_EQ(text,
              "Not read by the device (no byte of the banks or the ESI file comes from these):\n"
              "  setting Eth_Conn_Primary_DNS1 changed: 8 -> 9\n"
              "  setting Ethernet_GAT4 changed: 1 -> 254\n"
              "  listener row 1 added: Enable N; Serial_Channel RS232; Sentence GGA; Index ; "
              "DataField " +
                  Utc_Hours +
                  "; PortOperation None; SwapAll N; Swap16 N; Position 0; "
                  "Mnemonic \n"
                  "  variable row 4 added: Enable N; Type Int8; Length 1; Name Spare; InitValue \n"
                  "The device gets the same banks and ESI file.\n");
    const std::string json = Diff_Json(diff);
    EXPECT_TRUE(json.starts_with("{\n  \"same\": true,\n  \"differences\": [],\n  \"not_read\": ["
                                 "\n    {\"section\": \"setting\", \"change\": \"changed\", "
                                 "\"subject\": \"Eth_Conn_Primary_DNS1\", \"fields\": [{\"field\": "
                                 "\"Eth_Conn_Primary_DNS1\", \"a\": \"8\", \"b\": \"9\"}]},"))
        << json;
    // A field of an added row has no A side, which JSON gives as null; that keeps it apart from an
    // attribute that is present but empty.
    EXPECT_TRUE(Has_Line(json, "{\"field\": \"Enable\", \"a\": null, \"b\": \"N\"}")) << json;

    // Once DNS and the gateway are on, the same addresses are differences, named in the bank by
    // the dump's fields.
    const std::string on = "<Eth_Conn_Enable_DNS>1</Eth_Conn_Enable_DNS><Ethernet_EN_GAT>1"
                           "</Ethernet_EN_GAT>";
    // Both sides switch the two options on, so the switches themselves are no difference. Side a
    // names no address and falls back to the defaults, a last gateway byte of 1 and a first DNS
    // byte of 8, which b sets to 254 and 9. The rows of b stay as written above, so its two
    // disabled ones are still listed as not read.
    Write_Text(temp.path() / "a" / "ParGen.xml",
               "<Par_Gen><EtherCAT_Slave_Name>Line</EtherCAT_Slave_Name>" + on + "</Par_Gen>");
    Write_Text(temp.path() / "b" / "ParGen.xml",
               "<Par_Gen><EtherCAT_Slave_Name>Line</EtherCAT_Slave_Name>" + on +
                   "<Eth_Conn_Primary_DNS1>9</Eth_Conn_Primary_DNS1><Ethernet_GAT4>254"
                   "</Ethernet_GAT4></Par_Gen>");
    const Configuration_Diff read = Diff(temp.path() / "a", temp.path() / "b");
    EXPECT_FALSE(read.Same_For_Device);
    EXPECT_EQ(Lines(read), (std::vector<std::string>{
                               "setting Eth_Conn_Primary_DNS1 changed",
                               "setting Ethernet_GAT4 changed",
                               "image bank1.bin differs",
                               "not read: listener row 1 added",
                               "not read: variable row 4 added",
                           }));
    EXPECT_TRUE(Has_Line(Diff_Text(read), "image bank1.bin differs: default gateway 192.168.0.1 -> "
                                          "192.168.0.254; primary DNS server 8.8.8.8 -> 9.8.8.8; "
                                          "checksum "))
        << Diff_Text(read);
}

TEST(ConfigurationDiff, NamesEveryKindOfDifferenceInTheUsersTerms) {
    Temp_Folder temp;
    Write_Configuration(temp.path() / "a", Clean_Listeners, Clean_Variables);
    // Against the clean rows, b moves the second listener from 4 to 5, disables the third and adds
    // a fourth at 11. Lon changes type but keeps its four bytes, so its Position stays 8 - 4 = 4
    // and only the type is reported. With Station disabled, Fix takes byte 8, bit 0, shown as 8.0.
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
    // Rows pair by what they compile to: row 3 of B takes no record, so row 4 pairs with row 3.
    EXPECT_EQ(Lines(diff), (std::vector<std::string>{
                               "setting Ethernet_IP4 changed",
                               "listener row 2 changed",
                               "listener row 3 -> 4 changed",
                               "variable Lon changed",
                               "variable Station removed",
                               "variable Fix added",
                               "image bank1.bin differs",
                               "image bank2.bin differs",
                               "image bank3.bin differs",
                               "image ESI file differs",
                               "not read: setting RS485_1_BAUDRATE changed",
                               "not read: listener row 3 added",
                               "not read: variable row 3 added",
                           }))
        << Diff_Text(diff);
    // Only the fields that changed, decoded; a bank's fields by the dump's names.
    const std::string text = Diff_Text(diff);
    // Each fragment is looked up by itself, so their order is not checked here and a failure
    // prints the missing one with the full text. Rows are counted from 1 but records and entries
    // from 0: listener row 2 is record 1. The address byte going from 10 to 11 raises the checksum
    // by one, 3494 to 3495.
    for (const std::string& line : std::vector<std::string>{
             "setting Ethernet_IP4 changed: 10 -> 11\n",
             "listener row 2 changed: Position 4 -> 5\n",
             "listener row 3 -> 4 changed: Data Field " + Station_Id + " -> " + Utc_Hours +
                 "; Position 8 -> 11\n",
             std::string("variable Lon changed: Type Float32 -> Int32\n"),
             std::string("variable Station removed: Name Station; Type UInt16; Length 2; Position "
                         "8; Init Value 7\n"),
             std::string("variable Fix added: Name Fix; Type Bool; Length 1; Position 8.0; Init "
                         "Value 0\n"),
             std::string("image bank1.bin differs: Ethernet IPv4 address 192.168.0.10 -> "
                         "192.168.0.11; checksum 3494 -> 3495\n"),
             "image bank2.bin differs: record 1 position 4 -> 5; record 2 position 8 -> 11; "
             "record 2 data field 18 " +
                 Station_Id + " -> 0 " + Utc_Hours + "\n",
             std::string("image bank3.bin differs: entry 1 type Float32 -> Int32; entry 2 type "
                         "UInt16 -> Bool; entry 2 length 2 -> 1; entry 2 initial value 7 -> 0; "
                         "entry 2 name Station -> Fix\n"),
             std::string("image ESI file differs: line 44         <Sm StartAddress=\"#x1020\" "
                         "ControlByte=\"#x64\" DefaultSize=\"1\" Enable=\"1\">Outputs</Sm> ->  "),
         }) {
        EXPECT_TRUE(Has_Line(text, line)) << line << "\n" << text;
    }
    const std::string json = Diff_Json(diff);
    for (const std::string& entry : std::vector<std::string>{
             std::string("{\n  \"same\": false,\n  \"differences\": [\n    {\"section\": "
                         "\"setting\", \"change\": \"changed\", \"subject\": \"Ethernet_IP4\", "
                         "\"fields\": [{\"field\": \"Ethernet_IP4\", \"a\": \"10\", \"b\": "
                         "\"11\"}]},\n"),
             std::string("{\"section\": \"variable\", \"change\": \"added\", \"subject\": "
                         "\"Fix\", \"fields\": [{\"field\": \"Name\", \"a\": null, \"b\": "
                         "\"Fix\"}, "),
         }) {
        EXPECT_TRUE(Has_Line(json, entry)) << entry << "\n" << json;
    }
}

// An Init Value as its type stores it: a different text of the same number is no change.
TEST(ConfigurationDiff, InitialValuesAreComparedDecoded) {
    Temp_Folder temp;
    // Step has no Init Value in a and 0x0 in b. Both decode to zero, so its name must appear
    // nowhere in the text, while Lat, which really goes from 1.5 to 2.5, appears under the
    // variable and under bank3.bin, as entry 0.
    Write_Configuration(temp.path() / "a", {}, {{"Float32", "Lat", "", "1.5"}, {"Int8", "Step"}});
    Write_Configuration(temp.path() / "b", {},
                        {{"Float32", "Lat", "", "2.5"}, {"Int8", "Step", "", "0x0"}});
    const Configuration_Diff diff = Diff(temp.path() / "a", temp.path() / "b");
    const std::string text = Diff_Text(diff);
    EXPECT_TRUE(Has_Line(text, "variable Lat changed: Init Value 1.5 -> 2.5\n")) << text;
    EXPECT_TRUE(Has_Line(text, "image bank3.bin differs: entry 0 initial value 1.5 -> 2.5\n"))
        << text;
    EXPECT_FALSE(Has_Line(text, "Step")) << text;
}

TEST(ConfigurationDiff, VariablesAreMatchedByNameWhileNamesIdentifyThem) {
    Temp_Folder temp;
    // Names are unique on both sides, so A pairs with A although it is row 1 in a and row 2 in b.
    // New occupies byte 0, which pushes A from 0 to 1 and B from 1 to 2; that shift is the change
    // reported for each.
    Write_Configuration(temp.path() / "a", {}, {{"Int8", "A"}, {"Int8", "B"}});
    Write_Configuration(temp.path() / "b", {}, {{"Int8", "New"}, {"Int8", "A"}, {"Int8", "B"}});
    // Every variable moves by one byte; the one added is what a reviewer wants to see first.
    EXPECT_EQ(
        Lines(Diff(temp.path() / "a", temp.path() / "b")),
        (std::vector<std::string>{"variable A changed", "variable B changed", "variable New added",
                                  "image bank3.bin differs", "image ESI file differs"}));

    // One repeated name on either side is enough to give up matching by name for the table. Row 1
    // is then equal on both sides, and row 2 is B against A, a change rather than a removal and an
    // addition.
    Write_Configuration(temp.path() / "c", {}, {{"Int8", "A"}, {"Int8", "A"}});
    EXPECT_EQ(Lines(Diff(temp.path() / "a", temp.path() / "c")),
              (std::vector<std::string>{"variable row 2 changed", "image bank3.bin differs",
                                        "image ESI file differs"}))
        << "a name used twice: matched by row";
}

// Every part of a listener record the bank holds, and rows only one side has, matched by row;
// a setting no bank and no ESI file reads is no difference.
TEST(ConfigurationDiff, ComparesEachPartOfTheRecordsByRow) {
    const std::string xdr = "Sentence=\"XDR\" DataField=\"Measurement data [floating point]\"";
    const std::string gga = "Sentence=\"GGA\" DataField=\"" + Lat_Minutes + "\"";
    // The name also serves as the folder name, so it must be unique and valid in a path. The lines
    // are compared as a whole list, while the text only has to occur somewhere in Diff_Text and
    // may run over several lines.
    struct Case {
        std::string name;
        std::vector<std::string> a; // listener rows' attributes, Enable="Y" added
        std::vector<std::string> b;
        std::vector<std::string> lines;
        std::string text; // a line of Diff_Text
    };
    // Each case changes one thing. A lower-case "y" counts as Y for SwapAll, unlike for Enable. An
    // Index is printed only for a row that has one, so the XDR row shows Index 3 and the GGA rows
    // show none. Adding a row also touches bank1.bin, which holds the record count: 1 -> 2 there
    // moves the checksum from 3492 to 3493.
    const std::vector<Case> cases = {
        {"Index",
         {xdr + " Index=\"1\" Position=\"0\""},
         {xdr + " Index=\"2\" Position=\"0\""},
         {"listener row 1 changed", "image bank2.bin differs"},
         "listener row 1 changed: Index 1 -> 2\nimage bank2.bin differs: record 0 index 1 -> 2\n"},
        {"Swap All",
         {gga + " Position=\"0\" SwapAll=\"N\""},
         {gga + " Position=\"0\" SwapAll=\"y\""},
         {"listener row 1 changed", "image bank2.bin differs"},
         "listener row 1 changed: Swap All N -> Y\n"},
        {"Swap 16",
         {gga + " Position=\"0\""},
         {gga + " Position=\"0\" Swap16=\"Y\""},
         {"listener row 1 changed", "image bank2.bin differs"},
         "listener row 1 changed: Swap 16 N -> Y\n"},
        {"a row added",
         {gga + " Position=\"0\""},
         {gga + " Position=\"0\"", xdr + " Index=\"3\" Position=\"4\""},
         {"listener row 2 added", "image bank1.bin differs", "image bank2.bin differs"},
         "listener row 2 added: Sentence XDR; Data Field Measurement data [floating point]; "
         "Serial Channel RS232; Position 4; Index 3; Post Ope None; Swap All N; Swap 16 N\n"
         "image bank1.bin differs: NMEA listener records 1 -> 2; checksum 3492 -> 3493\n"
         "image bank2.bin differs: record 1 sentence (none) -> 34 XDR; record 1 position (none) "
         "-> 4; "},
        {"a row removed",
         {gga + " Position=\"0\"", gga + " Position=\"4\""},
         {gga + " Position=\"0\""},
         {"listener row 2 removed", "image bank1.bin differs", "image bank2.bin differs"},
         "listener row 2 removed: Sentence GGA; Data Field " + Lat_Minutes +
             "; Serial Channel RS232; Position 4; Post Ope None; Swap All N; Swap 16 N\n"},
    };
    Temp_Folder temp;
    const auto write = [](const std::filesystem::path& folder,
                          const std::vector<std::string>& rows) {
        // Creates the full set of files first; the listener file is then replaced by one built
        // from raw attributes, so the order of the two writes matters. The raw form lets a case
        // leave an attribute out or spell it freely.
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
    Write_Configuration(temp.path() / "vb", {}, {{"Int8", "A"}, {"Int8", "A"}, {"Int8", "A"}});
    EXPECT_EQ(Lines(Diff(temp.path() / "va", temp.path() / "vb")),
              (std::vector<std::string>{"variable row 3 added", "image bank3.bin differs",
                                        "image ESI file differs"}));
    // The same two folders the other way round: the extra row is now on the A side and must turn
    // from added into removed, still under its own row number.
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
    EXPECT_TRUE(same.Same_For_Device);
    EXPECT_EQ(Lines(same), (std::vector<std::string>{"not read: setting RS232_ENABLE changed"}));
}

// Records pair as the lines of a text diff do: a listener moved to the end shows as one removed
// and one added, the rows between them as the same records; a long run of rows that all differ
// pairs by order, in memory that stays bounded.
TEST(ConfigurationDiff, RowsPairByTheLongestRunOfEqualRecords) {
    Temp_Folder temp;
    // Lat, Station and Utc form the longest common run, with equal Positions 0, 8 and 11, so their
    // new row numbers are no change. Lon is left over on both sides, as row 2 of a and row 4 of b.
    // Both tables hold four records, so bank1.bin is not listed.
    Write_Configuration(temp.path() / "a",
                        {{"GGA", Lat_Minutes, "0"},
                         {"GGA", Lon_Minutes, "4"},
                         {"GGA", Station_Id, "8"},
                         {"GGA", Utc_Hours, "11"}},
                        {});
    Write_Configuration(temp.path() / "b",
                        {{"GGA", Lat_Minutes, "0"},
                         {"GGA", Station_Id, "8"},
                         {"GGA", Utc_Hours, "11"},
                         {"GGA", Lon_Minutes, "20"}},
                        {});
    EXPECT_EQ(Lines(Diff(temp.path() / "a", temp.path() / "b")),
              (std::vector<std::string>{"listener row 2 removed", "listener row 4 added",
                                        "image bank2.bin differs"}));

    std::vector<Listener_Row> rows_a;
    std::vector<Listener_Row> rows_b;
    for (int row = 0; row < 2100; ++row) { // past the alignment's table
        // Row n of b equals row n + 1 of a, so an alignment by equal records would find 2099 pairs
        // and leave one removal and one addition. Pairing by order instead gives 2100 changed
        // rows, which is how the counts below tell the two apart. The "N" keeps the rows out of
        // the bank, where so many records would make the build refuse.
        rows_a.push_back({"GGA", Utc_Hours, std::to_string(row), "N"});
        rows_b.push_back({"GGA", Utc_Hours, std::to_string(row + 1), "N"});
    }
    Write_Configuration(temp.path() / "c", rows_a, {});
    Write_Configuration(temp.path() / "d", rows_b, {});
    const Configuration_Diff many = Diff(temp.path() / "c", temp.path() / "d");
    EXPECT_TRUE(many.Same_For_Device);
    // Stops the test on a wrong count, since back() on an empty vector is undefined. The last pair
    // is row 2100, with Position 2099 in a and 2100 in b.
    ASSERT_EQ(many.Not_Read.size(), 2100U);
    EXPECT_EQ(many.Not_Read.back().Subject, "row 2100");
    EXPECT_EQ(many.Not_Read.back().Fields, (std::vector<Diff_Field>{{"Position", "2099", "2100"}}));
}

TEST(ConfigurationDiff, ABuildRefusalDiffersAndMalformedFilesFail) {
    Temp_Folder temp;
    Write_Configuration(temp.path() / "a", Clean_Listeners, Clean_Variables);
    // A String of length 300 is beyond the limit of 255, so b has no banks to compare. The
    // comparison itself still succeeds: the refusal is reported as the last entry, with the
    // build's message on the B side.
    Write_Configuration(temp.path() / "b", Clean_Listeners, {{"String", "Long", "300"}});
    const Configuration_Diff diff = Diff(temp.path() / "a", temp.path() / "b");
    EXPECT_FALSE(diff.Same_For_Device);
    ASSERT_FALSE(diff.Entries.empty());
    EXPECT_EQ(diff.Entries.back().Subject, "build");
    ASSERT_EQ(diff.Entries.back().Fields.size(), 1U);
    // B is optional; value_or turns a missing message into an empty string, so the search fails as
    // an ordinary expectation instead of reading an empty optional.
    EXPECT_NE(diff.Entries.back().Fields[0].B.value_or("").find(
                  "String Length must be between 0 and 255"),
              std::string::npos);

    // The element is not closed, so the file cannot be parsed as XML. Unlike a refused build, this
    // makes the whole comparison fail, and the call bypasses the Diff helper because that one
    // expects success.
    Write_Text(temp.path() / "b" / "ParGen.xml", "<Par_Gen>");
    EXPECT_FALSE(Diff_Configurations(Image_Sources_Of(temp.path() / "a"),
                                     Image_Sources_Of(temp.path() / "b"), '.')
                     .ok());
}

} // namespace
} // namespace vellicor
