/*
 * Checks the built-in texts and the composing of messages. A new table is compared with index
 * ranges, with samples of its wording and with the list of added messages, so a lost or surplus
 * text shows up with its index. The range list and the count of 728 are kept here by hand and have
 * to change together with the built-in texts. The remaining tests cover indices outside the table,
 * the reset to the defaults and Compose_Message.
 */
#include "lang/added_messages.hpp"
#include "lang/lang_strings.hpp"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace vellicor {
namespace {

// Both ends of each range belong to it, so {900, 903} covers four entries.
bool In_Window_Range(int index) {
    static const std::vector<std::pair<int, int>> ranges = {
        {0, 37},      {100, 110},   {200, 207},   {300, 321},  {400, 592},
        {600, 630},   {700, 710},   {800, 837},   {900, 903},  {1000, 1046},
        {1100, 1199}, {1300, 1398}, {1400, 1474}, {1500, 1550}};
    for (const auto& [first, last] : ranges) {
        if (index >= first && index <= last) {
            return true;
        }
    }
    return false;
}

bool Is_Added_Message(int index) {
    for (const auto& message : Added_Messages) {
        if (message.index == index) {
            return true;
        }
    }
    return false;
}

TEST(BuiltinTable, NonBlankExactlyInWindowRangesAndAddedMessages) {
    const Lang_Strings strings;
    int non_blank = 0;
    for (int i = 0; i < Lang_String_Count; ++i) {
        // Compared in both directions: a blank inside a range fails as much as a text outside one.
        const bool expected = In_Window_Range(i) || Is_Added_Message(i);
        EXPECT_EQ(strings[i] != " ", expected) << "entry " << i << ": \"" << strings[i] << '"';
        // An empty text would pass as non-blank above, since it differs from " ".
        EXPECT_FALSE(strings[i].empty()) << "entry " << i;
        non_blank += strings[i] != " " ? 1 : 0;
    }
    // 728 is the sum of the window ranges: 38 + 11 + 8 + 22 + 193 + 31 + 11 + 38 + 4 + 47 + 100 +
    // 99 + 75 + 51. Adding the number of messages is right only if no index is in both lists or
    // added twice.
    EXPECT_EQ(non_blank, 728 + static_cast<int>(Added_Messages.size()));
}

// The two lists must not overlap: Build_Default_Strings sets the added messages last, so one
// inside a window range would replace that window's text.
TEST(BuiltinTable, AddedMessagesLieOutsideWindowRangesWithTheirTexts) {
    const Lang_Strings strings;
    for (const auto& message : Added_Messages) {
        EXPECT_FALSE(In_Window_Range(message.index)) << message.index;
        EXPECT_EQ(strings[message.index], message.text) << message.index;
    }
}

// An expected text with its place in the table. Comparing it with a std::string goes by content,
// so a const char* is enough here.
struct Indexed_Text {
    int index;
    const char* text;
};

// Every text that the system shows in a message box.
const Indexed_Text Message_Box_Texts[] = {
    {18, "Error! Project not Valid"},
    {105, "Error! Name project is not valid"},
    {106, "Error! Name project is not valid because directory already exists"},
    {107, "Error! Name Project is not valid"},
    {316, "Do you want to change the Language from "},
    {317, " to "},
    {318, "?"},
    {544, "Error Ethernet!! IP Address 1 must be between 0 and 255"},
    {545, "Error Ethernet!! IP Address 2 must be between 0 and 255"},
    {546, "Error Ethernet!! IP Address 3 must be between 0 and 255"},
    {547, "Error Ethernet!! IP Address 4 must be between 0 and 255"},
    {548, "Error Ethernet!! SubNet Mask 1 must be between 0 and 255"},
    {549, "Error Ethernet!! SubNet Mask 2 must be between 0 and 255"},
    {550, "Error Ethernet!! SubNet Mask 3 must be between 0 and 255"},
    {551, "Error Ethernet!! SubNet Mask 4 must be between 0 and 255"},
    {552, "Error Ethernet!! Gateway IP 1 must be between 0 and 255"},
    {553, "Error Ethernet!! Gateway IP 2 must be between 0 and 255"},
    {554, "Error Ethernet!! Gateway IP 3 must be between 0 and 255"},
    {555, "Error Ethernet!! Gateway IP 4 must be between 0 and 255"},
    {836, "Device Not Found!"},
    {837, "Error!!! Check the Ip Address"},
    {900, "Row Already used. Do you want to overwrite the values?"},
    {901, "Error in the Copy values!!! Copy a valid row before Paste it"},
    {902, "Error!!! Copy a valid row before Paste it"},
    {903, "File already exists! Do you want to overwrite the file?"},
    {1033, "Error row "},
    {1035, "!! Sentence Must be Selected"},
    {1036, "!! Data Field Must be Selected"},
    {1037, "!! Post Operation Must be Selected"},
    {1038, "!! Position Must be Between 0 and "},
    {1039, "Are you sure to delete the Row number "},
    {1042, "!! Index Must be Between 1 and 10"},
    {1043, "!! Index Must be Between 1 and 50"},
    {1044, "!! Index Must be Between 1 and 36"},
    {1045, "!! Index Must be Between 1 and 9"},
    {1046, "!! Index Must be Between 1 and 32"},
    {1147, "Error Primary DNS!! DNS 1 must be between 0 and 255"},
    {1148, "Error Primary DNS!! DNS 2 must be between 0 and 255"},
    {1149, "Error Primary DNS!! DNS 3 must be between 0 and 255"},
    {1150, "Error Primary DNS!! DNS 4 must be between 0 and 255"},
    {1151, "Error Secondary DNS!! DNS 1 must be between 0 and 255"},
    {1152, "Error Secondary DNS!! DNS 2 must be between 0 and 255"},
    {1153, "Error Secondary DNS!! DNS 3 must be between 0 and 255"},
    {1154, "Error Secondary DNS!! DNS 4 must be between 0 and 255"},
    {1155, "Error EtherCAT Slave!! Revision Number must be between 0x00000000 and 0xFFFFFFFF"},
    {1156, "Error EtherCAT Slave!! Slave Name cannot be empty"},
    {1157, "Error EtherCAT Slave!! Node Address must be between 1 and 192"},
    {1533, "Are you sure to delete the Row number %d"},
};

// A sample of each window's captions, labels and hints, trailing blanks included.
const Indexed_Text Window_Texts[] = {
    {0, "Begin"},
    {8, "Step 8"},
    {9, "None Configuration Opened "},
    {10, "Use Step1 to open or create new configuration"},
    {11, "Opened Configuration of the Converter : "},
    {19, "New Version Available. Click Here for more Details"},
    {23, "Open an exists configuration"},
    {37, "Create the ESI filefor the current configuration"},
    {100, "Create New Configuration"},
    {108, "Insert here the name of new configuration"},
    {110, "Cancel the New Configuration"},
    {202, "List of Avaliable Configurations"},
    {207, "Cancel open of Configuration"},
    {304, "Selected Language : "},
    {305, "Page "},
    {306, " / "},
    {315, "No Update Available"},
    {321, "Enable Auto Size of Table Columns by Double Click"},
    {400, "Set Communication"},
    {405, "Exit and Discard the current configuration"},
    {433, "Select the Baudrate of RS232 Port (Default 4800 or 38400 for High Speed)"},
    {520, "Insert Second byte of IP Address"},
    {527, "Insert Fourth byte of SubNet Mask"},
    {532, "Insert Third byte of Default Gateway"},
    {589, "Serial"},
    {1121, "Ethernet Connection"},
    {1125, "Obtain an IP Address Automatically from server DHCP for the connection via Cable"},
    {1133, "Insert Third byte of Primary DNS"},
    {1137, "Insert Second byte of Secondary DNS"},
    {1139, "Insert Fourth byte of Secondary DNS"},
    {1146, "Insert the Node Address, from 1 to 192"},
    {802, "Update Device by Ethernet (UDP)"},
    {803, "Update Device Using the Ethernet Port"},
    {817, "Configuration"},
    {822, "Insert second byte of IP Address"},
    {824, "Insert fourth byte of IP Address"},
    {833, "Enable or disable the possibility to read back the Firmware/Configuration"},
    {1000, "Definition of NMEA 0183 Sentences"},
    {1013, "Paste the Copied Fields in the Selected Row"},
    {1021, "Swap 16"},
    {1029, "Enable/Disable the Possibility to Swap the Bytes of Data Field"},
    {1040, "Index"},
    {1041, "Insert the index of Position in Sentence"},
    {1500, "EtherCAT Slave Set Access"},
    {1520, "Init Value"},
    {1531, "Bit Start (in Internal array) of EtherCAT Slave Variable (read only)"},
    {1534, "Slave To Master"},
    {1535, "Master To Slave"},
};

// Blanks at the ends count, because Compose_Message adds none: "Error row " needs its last blank
// to give "Error row 3".
TEST(BuiltinTable, MessageBoxTextsExact) {
    const Lang_Strings strings;
    for (const auto& [index, text] : Message_Box_Texts) {
        EXPECT_EQ(strings[index], text) << "entry " << index;
    }
}

// Checks the wording of the sampled entries; whether the others are filled at all is covered by
// the range test.
TEST(BuiltinTable, WindowTextsExact) {
    const Lang_Strings strings;
    for (const auto& [index, text] : Window_Texts) {
        EXPECT_EQ(strings[index], text) << "entry " << index;
    }
}

TEST(BuiltinTable, MasterToSlaveHeadersRepeatSlaveToMasterWords) {
    const Lang_Strings strings;
    // Not a plain run: 1518 and 1520 are left out, so column 4 compares entry 1540 with 1519 and
    // column 5 compares entry 1541 with 1521.
    const int slave_to_master[] = {1514, 1515, 1516, 1517, 1519, 1521, 1522, 1523};
    // The bound has to equal the length of the list above.
    for (int column = 0; column < 8; ++column) {
        EXPECT_EQ(strings[1536 + column], strings[slave_to_master[column]]) << column;
    }
}

// Tries the nearest index on either side of the table, -1 and 1600, and then 1599, the last one
// that can be set.
TEST(LangStrings, IndexOutsideYieldsBlankAndSetOutsideChangesNothing) {
    Lang_Strings strings;
    // A copy of the whole table, so a stray write to any entry would be noticed, not just one at
    // the ends.
    const Lang_Strings before = strings;
    EXPECT_EQ(strings[-1], " ");
    EXPECT_EQ(strings[1600], " ");
    strings.Set(-1, "x");
    strings.Set(1600, "x");
    EXPECT_EQ(strings, before);
    strings.Set(1599, "last");
    EXPECT_EQ(strings[1599], "last");
}

TEST(LangStrings, BuildDefaultStringsRestoresEveryEntry) {
    Lang_Strings strings;
    // Every entry is changed first, blank ones too, so one that the rebuild passes over keeps
    // "changed" and fails the comparison.
    for (int i = 0; i < Lang_String_Count; ++i) {
        strings.Set(i, "changed");
    }
    Build_Default_Strings(strings);
    EXPECT_EQ(strings, Lang_Strings{});
}

// Each index gives its table text and each literal stands as it is: 1033, "3" and 1044 become
// "Error row ", "3" and "!! Index Must be Between 1 and 36".
TEST(ComposeMessage, JoinsTextsAndLiteralsWithoutSeparators) {
    Lang_Strings strings;
    EXPECT_EQ(Compose_Message(Failure::Text(1033).literal("3").text(1044), strings),
              "Error row 3!! Index Must be Between 1 and 36");
    EXPECT_EQ(
        Compose_Message(Failure::Text(1033).literal("12").text(1038).literal("2000"), strings),
        "Error row 12!! Position Must be Between 0 and 2000");
    // Msg_File_Not_Readable is a table index like the plain numbers above, so it is resolved in
    // the same way.
    EXPECT_EQ(Compose_Message(Failure::Text(Msg_File_Not_Readable).literal("/x: gone"), strings),
              "Error! The file cannot be read: /x: gone");
    EXPECT_EQ(Compose_Message(Failure::Literal("only"), strings), "only");
    // A failure without pieces gives an empty message, not a blank.
    EXPECT_EQ(Compose_Message(Failure{}, strings), "");
    // A blank entry and an index outside the table both read " ".
    EXPECT_EQ(Compose_Message(Failure::Text(50).text(4000), strings), "  ");

    // A failure holds the index, not the text, so the wording follows the table it is composed
    // with.
    strings.Set(1033, "Fehler Zeile ");
    EXPECT_EQ(Compose_Message(Failure::Text(1033).literal("3"), strings), "Fehler Zeile 3");
}

} // namespace
} // namespace vellicor
