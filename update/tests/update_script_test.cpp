/*
 * Checks the XML update script by having Compile_XML_Parameter_New_Boot write it and reading the
 * file back. The fixture fills input_ with a good address and the platform's folders; a test
 * changes what it needs, calls Written_Root and compares the nodes below the returned root. Every
 * call writes the same path and loads the same document_, so nodes from an earlier call must not
 * be used after it. Other tests pass input that must be refused without leaving a file, and check
 * what happens to an older script and to a half-finished save of the bank files.
 */
#include "base/file_io.hpp"
#include "base/message_ids.hpp"
#include "base/tests/temp_folder.hpp"
#include "base/text_rules.hpp"
#include "base/xml_io.hpp"
#include "update/update_script.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace vellicor {
namespace {

using testing::Temp_Folder;

using Children = std::vector<std::pair<std::string, std::string>>;

// The program's and a configuration's folders as each platform names them, and the full paths
// the script names with the platform's separator.
#if defined(_WIN32)
constexpr const char* Master_Folder = "C:\\Vellicor\\MASTER";
constexpr const char* Conf_Folder = "C:\\Vellicor\\PROJECTS\\Line1";
constexpr const char* Firmware_File = "C:\\Vellicor\\MASTER\\Img4512A.sim";
// Ends in the separator, as the operations test appends the bank file names to it directly.
constexpr const char* Bin_Folder = "C:\\Vellicor\\PROJECTS\\Line1\\bin\\";
#else
constexpr const char* Master_Folder = "/opt/vellicor/MASTER";
constexpr const char* Conf_Folder = "/opt/vellicor/PROJECTS/Line1";
constexpr const char* Firmware_File = "/opt/vellicor/MASTER/Img4512A.sim";
constexpr const char* Bin_Folder = "/opt/vellicor/PROJECTS/Line1/bin/";
#endif

// Name and text of every child element, in order.
Children Child_Texts(pugi::xml_node parent) {
    // A list of pairs keeps order and repeated names, so comparing two of them also catches moved,
    // missing and extra elements. An element without text of its own gives "", whether it is empty
    // or holds only child elements.
    Children children;
    for (pugi::xml_node child : parent.children()) {
        children.emplace_back(child.name(), child.text().get());
    }
    return children;
}

class UpdateScript : public ::testing::Test {
protected:
    void SetUp() override {
        // Option and Read_Back keep the defaults of Update_Script_Input unless a test sets them.
        input_.IP_Texts = {"192", "168", "2", "205"};
        input_.Master_Dir = Master_Folder;
        input_.Active_Conf_Dir = Conf_Folder;
    }

    // Writes the script and reads it back as a document.
    pugi::xml_node Written_Root() {
        const auto path = folder_ / "Ethernet_Update.xml";
        const Status written = Compile_XML_Parameter_New_Boot(input_, path);
        // EXPECT, because ASSERT works only in a function that returns void. After a failure the
        // caller therefore goes on with whatever document_ holds.
        EXPECT_TRUE(written.ok());
        EXPECT_TRUE(Load_Xml_File(path, document_).ok());
        // Takes the first node of whatever type, not the first element, so that the root test can
        // notice anything parsed in front of the root.
        return document_.first_child();
    }

    // Must stay declared before folder_, which is initialised from it: members are built in the
    // order of their declaration.
    Temp_Folder temp_;
    const std::filesystem::path folder_ = temp_.path();
    Update_Script_Input input_;
    // Owns the nodes that Written_Root hands out, which are mere handles; as a member it outlives
    // the call.
    pugi::xml_document document_;
};

TEST_F(UpdateScript, Script_RootChildrenInOrder) {
    const pugi::xml_node root = Written_Root();
    ASSERT_EQ(std::string(root.name()), "Ethernet_Update");
    EXPECT_EQ(root.type(), pugi::node_element) << "no declaration before the root";
    EXPECT_FALSE(root.next_sibling()) << "one top-level node";

    // Protections and Operations show "" because Child_Texts does not descend; their children are
    // compared on their own.
    const Children expected = {{"Version", "1000"},
                               {"Title", "Tessaro - CX4512A Ethernet Update"},
                               {"IP_Address_Dev", "192.168.2.205"},
                               {"Application_Port", "10000"},
                               {"Boot_Port", "2008"},
                               {"Boot_Port_Sec", "2007"},
                               {"Address_Protection", VELLICOR_ADDRESS_PROTECTION},
                               {"Protections", ""},
                               {"Operations", ""}};
    EXPECT_EQ(Child_Texts(root), expected);
    EXPECT_EQ(Child_Texts(root.child("Protections")),
              (Children{{"Protection", VELLICOR_PROTECTION}}));
}

TEST_F(UpdateScript, Script_OperationHoldsFixedFieldsInOrder) {
    input_.Option = 1;
    input_.Read_Back = false;
    const pugi::xml_node operations = Written_Root().child("Operations");
    // The table test below varies six of these: the file name, start address, bank type,
    // Ope_Write_CSS and Ope_GoToApp_After with the option, and Ope_Read_Back with the input's
    // flag.
    const Children expected = {{"Ope_Protection_Enabled", ""},
                               {"Ope_GoToBoot_Before", "0"},
                               {"Ope_GoToApp_Before", "0"},
                               {"Ope_IP_Address", ""},
                               {"Ope_Port", "2008"},
                               {"Ope_Port_Sec", "2007"},
                               {"Ope_Erase_Memory", "0"},
                               {"Ope_FileName", Firmware_File},
                               {"Ope_Start_Address", "0x8000"},
                               {"Ope_Memory_Type", "0"},
                               {"Ope_Bank_Type", "1"},
                               {"Ope_Read_Back", "0"},
                               {"Ope_Write_CSS", "1"},
                               {"Ope_Address_CSS", "0x07A00"},
                               {"Ope_Command_CSS", "0x02"},
                               {"Ope_Write_Internal_Data", "0"},
                               {"Ope_WID_Address", "0x07810"},
                               {"Ope_WID_Command", "0x02"},
                               {"Ope_WID_Data", "0x00, 0x00, 0x00, 0x01"},
                               {"Ope_GoToApp_After", "1"}};
    // Comes first because child("Operation") finds only the first element of that name and would
    // hide a second one.
    ASSERT_EQ(Child_Texts(operations).size(), 1u);
    EXPECT_EQ(Child_Texts(operations.child("Operation")), expected);
    // An empty element carries no node at all, not even a blank text.
    EXPECT_FALSE(operations.child("Operation").child("Ope_Protection_Enabled").first_child());
    // Child_Texts gives "" for a blank-free empty text and for no text alike, hence this look at
    // the nodes themselves.
    EXPECT_FALSE(operations.child("Operation").child("Ope_IP_Address").first_child());
}

// The fields that differ between the operations of one script. Read back is not among them, since
// one flag of the input applies to all operations.
struct Expected_Operation {
    std::string file_name;
    std::string start_address;
    std::string bank_type;
    std::string write_css;
    std::string go_to_app_after;
};

// One input and the operations it must give, in the order of the script.
struct Option_Case {
    int option;
    bool read_back;
    std::vector<Expected_Operation> operations;
};

TEST_F(UpdateScript, Script_OperationsFollowTheOption) {
    const std::string bin = Bin_Folder;
    // The two firmware forms differ only in the last field. The final operation of a script
    // carries Ope_GoToApp_After 1 and those before it 0, so the firmware has 1 when it stands
    // alone and 0 when the banks follow.
    const Expected_Operation firmware_last{Firmware_File, "0x8000", "1", "1", "1"};
    const Expected_Operation firmware_first{Firmware_File, "0x8000", "1", "1", "0"};
    const Expected_Operation bank1{bin + "bank1.bin", "0x07000", "2", "0", "0"};
    const Expected_Operation bank2{bin + "bank2.bin", "0x80000", "2", "0", "0"};
    // Wherever the banks are written, this one is last and so carries the 1.
    const Expected_Operation bank3{bin + "bank3.bin", "0xA0000", "2", "0", "1"};
    // Option 1 writes the firmware alone, 2 the three banks, and 0 the firmware and then the
    // banks. Options 0 and 2 run with both values of read back, which must not change the list of
    // operations.
    const std::vector<Option_Case> cases = {
        {1, false, {firmware_last}},
        {2, false, {bank1, bank2, bank3}},
        {2, true, {bank1, bank2, bank3}},
        {0, true, {firmware_first, bank1, bank2, bank3}},
        {0, false, {firmware_first, bank1, bank2, bank3}},
    };
    for (const Option_Case& c : cases) {
        SCOPED_TRACE("option " + std::to_string(c.option) + ", read back " +
                     std::to_string(c.read_back));
        input_.Option = c.option;
        input_.Read_Back = c.read_back;
        const pugi::xml_node operations = Written_Root().child("Operations");
        std::size_t i = 0;
        for (pugi::xml_node operation : operations.children()) {
            // Ends the test on a surplus operation before the index runs past the expected list;
            // the count after the loop catches missing ones.
            ASSERT_LT(i, c.operations.size());
            const Expected_Operation& e = c.operations[i];
            SCOPED_TRACE("operation " + std::to_string(i));
            EXPECT_STREQ(operation.name(), "Operation");
            EXPECT_EQ(operation.child("Ope_FileName").text().get(), e.file_name);
            EXPECT_EQ(operation.child("Ope_Start_Address").text().get(), e.start_address);
            EXPECT_EQ(operation.child("Ope_Bank_Type").text().get(), e.bank_type);
            EXPECT_EQ(operation.child("Ope_Write_CSS").text().get(), e.write_css);
            EXPECT_EQ(operation.child("Ope_GoToApp_After").text().get(), e.go_to_app_after);
            EXPECT_STREQ(operation.child("Ope_Read_Back").text().get(), c.read_back ? "1" : "0");
            ++i;
        }
        EXPECT_EQ(i, c.operations.size());
    }
}

// The script takes the four texts as they are, without trimming or checking them: the empty third
// text of the second row leaves two dots side by side. Whether the texts form an address has to be
// settled elsewhere.
TEST_F(UpdateScript, Script_JoinsAddressTextsExactlyAsTyped) {
    const std::vector<std::pair<std::array<std::string, 4>, std::string>> cases = {
        {{"192", "168", "2", "205"}, "192.168.2.205"},
        {{" 10", "0 ", "", "abc"}, " 10.0 ..abc"},
        {{"010", "0x1", "+2", "300"}, "010.0x1.+2.300"},
    };
    for (const auto& [texts, joined] : cases) {
        input_.IP_Texts = texts;
        EXPECT_EQ(Written_Root().child("IP_Address_Dev").text().get(), joined);
    }
}

TEST_F(UpdateScript, Script_NamesFilesWithThePlatformsSeparatorAndKeepsNonAsciiNames) {
    // All texts are UTF-8, with the non-ASCII letters written as byte escapes: \xC3\xA9 is é,
    // \xC3\xA4 is ä and \xCE\xA9 is Ω.
    struct Case {
        const char* master;
        const char* conf;
        const char* firmware;
        const char* bank1;
    };
    const Case cases[] = {
#if defined(_WIN32)
        {"Z:\\opt\\MASTER", "Z:\\home\\b\xC3\xA9la\\Linie \xC3\xA4 \xCE\xA9",
         "Z:\\opt\\MASTER\\Img4512A.sim",
         "Z:\\home\\b\xC3\xA9la\\Linie \xC3\xA4 \xCE\xA9\\bin\\bank1.bin"},
        // Folders written with "/" are named with the separator of the platform.
        {"C:/Vellicor/MASTER", "C:/Vellicor/PROJECTS/Line1", "C:\\Vellicor\\MASTER\\Img4512A.sim",
         "C:\\Vellicor\\PROJECTS\\Line1\\bin\\bank1.bin"},
        {"\\\\server\\share\\MASTER", "\\\\server\\share\\PROJECTS\\Line1",
         "\\\\server\\share\\MASTER\\Img4512A.sim",
         "\\\\server\\share\\PROJECTS\\Line1\\bin\\bank1.bin"},
#else
        {"/opt/MASTER", "/home/b\xC3\xA9la/Linie \xC3\xA4 \xCE\xA9", "/opt/MASTER/Img4512A.sim",
         "/home/b\xC3\xA9la/Linie \xC3\xA4 \xCE\xA9/bin/bank1.bin"},
        // A backslash is a character of a POSIX name, not a separator.
        {"/opt/a\\b", "/home/c\\d", "/opt/a\\b/Img4512A.sim", "/home/c\\d/bin/bank1.bin"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.conf);
        // Option 0 puts the firmware first and bank 1 second, so the first two operations show a
        // path from each of the two folders.
        input_.Option = 0;
        // Converts explicitly: on Windows a path built from a plain char text is read in the
        // system's code page, which would garble the UTF-8 names.
        input_.Master_Dir = Utf8_Path(c.master);
        input_.Active_Conf_Dir = Utf8_Path(c.conf);
        const pugi::xml_node operations = Written_Root().child("Operations");
        EXPECT_STREQ(operations.first_child().child("Ope_FileName").text().get(), c.firmware);
        EXPECT_STREQ(operations.first_child().next_sibling().child("Ope_FileName").text().get(),
                     c.bank1);
    }
}

TEST_F(UpdateScript, Script_RefusesUnknownOptionAndWritesNothing) {
    const auto path = folder_ / "Ethernet_Update.xml";
    // The nearest values outside the known options 0 to 2. No script has been written in this
    // folder before, so a file found afterwards could only come from the refused call.
    for (const int option : {-1, 3}) {
        input_.Option = option;
        EXPECT_FALSE(Compile_XML_Parameter_New_Boot(input_, path).ok());
        EXPECT_FALSE(File_Exists(path));
    }
}

TEST_F(UpdateScript, Script_RefusesTextsThatXmlCannotHold) {
    const auto path = folder_ / "Ethernet_Update.xml";
    const Update_Script_Input good = input_;
    // Each entry spoils one field. \xC3 announces a second byte that "(" cannot be; \xE2\x82 is
    // the euro sign without its third byte; \xE0\x80\xAF spells "/" (0x2F) in three bytes where
    // one is the only valid form.
    std::vector<std::pair<std::string, std::function<void(Update_Script_Input&)>>> cases = {
        {"control character in an address field", [](auto& in) { in.IP_Texts[2] = "2\x01"; }},
        {"ill-formed UTF-8 in an address field", [](auto& in) { in.IP_Texts[0] = "\xC3("; }},
        {"truncated sequence", [](auto& in) { in.IP_Texts[3] = "\xE2\x82"; }},
        {"overlong form", [](auto& in) { in.IP_Texts[3] = "\xE0\x80\xAF"; }},
        {"control character in the configuration folder",
         [](auto& in) {
             // The text is split because a hex escape takes every hex digit after it: "\x1Fb"
             // would be read as the single value 0x1FB.
             in.Active_Conf_Dir = "/tmp/a\x1F"
                                  "b";
         }},
    };
#if defined(_WIN32) // a Windows name may hold a surrogate without its pair
    cases.emplace_back("lone surrogate in the firmware folder", [](auto& in) {
        in.Master_Dir = std::filesystem::path(std::wstring{L'C', L':', L'\\', L'\xD800'});
    });
#else // a POSIX name is bytes
    // The byte 0xFF occurs nowhere in valid UTF-8.
    cases.emplace_back("ill-formed byte in the firmware folder",
                       [](auto& in) { in.Master_Dir = "/tmp/\xFF"; });
#endif
    for (const auto& [what, spoil] : cases) {
        SCOPED_TRACE(what);
        // Starts from the good input again, so that each refusal is due to the one spoiled field.
        input_ = good;
        spoil(input_);
        EXPECT_FALSE(Compile_XML_Parameter_New_Boot(input_, path).ok());
        EXPECT_FALSE(File_Exists(path));
    }
    // The counterpart to the refusals: of the control characters below 0x20, XML allows tab, line
    // feed and carriage return.
    input_ = good;
    input_.IP_Texts[0] = "\xE2\x82\xAC\tx"; // a euro sign and a tab are fine
    EXPECT_STREQ(Written_Root().child("IP_Address_Dev").text().get(), "\xE2\x82\xAC\tx.168.2.205");
}

TEST_F(UpdateScript, Script_ReplacesOldScriptWhole) {
    // The first script has four operations and the second only one, so remains of the longer file
    // would show as a broken document or a wrong count.
    input_.Option = 0;
    (void)Written_Root();
    input_.Option = 1;
    EXPECT_EQ(Child_Texts(Written_Root().child("Operations")).size(), 1u);
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
        EXPECT_EQ(entry.path().filename(), "Ethernet_Update.xml") << "no temporary file remains";
    }
}

// Bank 1 is already the new one while bank 2 still waits in the set folder. A script written now
// would send the device a mix of two builds, so writing it has to complete the move first.
TEST_F(UpdateScript, Script_FinishesACutOffSaveOfTheBankFilesFirst) {
    // A build died after committing its journal and moving bank 1 only.
    input_.Active_Conf_Dir = folder_ / "Line1";
    const auto bin = input_.Active_Conf_Dir / "bin";
    // The set folder lies beside bin and holds the files not yet moved; the journal in bin refers
    // to it by this name.
    const std::string set = ".vlc4294967-0.set";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directory(input_.Active_Conf_Dir / set);
    testing::Write_Text(bin / "bank1.bin", "new1");
    testing::Write_Text(bin / "bank2.bin", "old2");
    testing::Write_Text(input_.Active_Conf_Dir / set / "bank2.bin", "new2");
    // Must be in place before the script is written, as it is what tells that the set is to be
    // finished.
    testing::Write_Text(bin / ".vlc-set.journal", set + "\n");
    (void)Written_Root();
    EXPECT_EQ(Read_File(bin / "bank2.bin").value(), "new2");
    // A journal left behind would have the finished move taken up again.
    EXPECT_FALSE(std::filesystem::exists(bin / ".vlc-set.journal"));
}

// The parent folder does not exist, and the writer is expected to report that instead of creating
// it.
TEST_F(UpdateScript, Script_ReportsUnwritablePath) {
    const Status written =
        Compile_XML_Parameter_New_Boot(input_, folder_ / "missing" / "Ethernet_Update.xml");
    ASSERT_FALSE(written.ok());
    // Guards the front() below, which is undefined on an empty list.
    ASSERT_FALSE(written.error().pieces.empty());
    // The first piece names the message by its index, not by a literal text.
    EXPECT_EQ(written.error().pieces.front().text_index, Msg_File_Not_Writable);
}

} // namespace
} // namespace vellicor
