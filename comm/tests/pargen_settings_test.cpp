/*
 * Checks how the communication settings pass between "ParGen.xml" and TParGen_Settings, in both
 * directions. A test writes XML into a temporary folder or saves a settings value there, runs the
 * load and save functions on it, and then compares fields, raw bytes or the parsed XML tree. The
 * load tests fix which forms of a key count as readable, which default takes over otherwise, and
 * which files fail as a whole. The save tests fix the layout, the treatment of elements outside
 * the 36 keys, and that a refused save leaves the old file as it was. The last test needs no file
 * and calls the three list conversions directly.
 */
#include "base/file_io.hpp"
#include "base/message_ids.hpp"
#include "base/tests/key_forms.hpp"
#include "base/tests/temp_folder.hpp"
#include "base/text_rules.hpp"
#include "base/xml_io.hpp"
#include "comm/pargen_settings.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <vector>

namespace vellicor {
namespace {

namespace fs = std::filesystem;
using testing::Temp_Folder;
using S = TParGen_Settings;

// Written out by hand instead of being taken from ParGen_Key_Texts, so a key that is moved,
// renamed, added or dropped in the code makes the layout tests fail. Two tests compare it: the
// plain save expects exactly these names, the keeping save expects them followed by the kept
// elements.
const std::vector<std::string> File_Order{
    "Eth_Conn_Device_Name",
    "Eth_Conn_DHCP_Cable",
    "Eth_Conn_DHCP_WiFi",
    "Eth_Conn_Enable_DNS",
    "Eth_Conn_Primary_DNS1",
    "Eth_Conn_Primary_DNS2",
    "Eth_Conn_Primary_DNS3",
    "Eth_Conn_Primary_DNS4",
    "Eth_Conn_Secondary_DNS1",
    "Eth_Conn_Secondary_DNS2",
    "Eth_Conn_Secondary_DNS3",
    "Eth_Conn_Secondary_DNS4",
    "RS232_ENABLE",
    "RS232_BAUDRATE",
    "RS232_PARITY",
    "RS232_STOP_BITS",
    "RS485_1_ENABLE",
    "RS485_1_BAUDRATE",
    "RS485_1_PARITY",
    "RS485_1_STOP_BITS",
    "EtherCAT_Slave_Revision_Number",
    "EtherCAT_Slave_Name",
    "EtherCAT_Slave_Node_Address",
    "Ethernet_IP1",
    "Ethernet_IP2",
    "Ethernet_IP3",
    "Ethernet_IP4",
    "Ethernet_SM1",
    "Ethernet_SM2",
    "Ethernet_SM3",
    "Ethernet_SM4",
    "Ethernet_GAT1",
    "Ethernet_GAT2",
    "Ethernet_GAT3",
    "Ethernet_GAT4",
    "Ethernet_EN_GAT",
};

// GoogleTest builds a new fixture object for each test, so each one has its own Temp_Folder and no
// test sees a file that another has written.
class ParGen : public ::testing::Test {
protected:
    // Only the path is set here. The file does not exist until a test writes or saves it, and the
    // missing-file case of Save_ParGen_Keeping_Other_Keys relies on that.
    void SetUp() override { file_ = dir_ / "ParGen.xml"; }

    // ASSERT_TRUE needs a function that returns void, and when it fails it leaves only this
    // helper: the calling test is marked as failed but runs on.
    void Write(std::string_view content) { ASSERT_TRUE(Write_File_Atomic(file_, content)); }

    // A file whose root holds `inner`, shaped as Save_ParGen shapes it.
    TParGen_Settings Load_Inner(std::string_view inner) {
        // The SW_VERSION comment has to come after the root. In front of it, the comment would be
        // the first top-level node and every key would load as its default.
        Write("<Par_Gen>" + std::string(inner) + "</Par_Gen>\n<!--SW_VERSION = 1.001-->\n");
        Result<TParGen_Settings> loaded = Load_ParGen(file_);
        // EXPECT is used because ASSERT cannot stand in a function that returns a value. After a
        // failed load the caller gets default settings, which may match what it expects, but the
        // test already counts as failed by then.
        EXPECT_TRUE(loaded.ok());
        return loaded ? loaded.value() : TParGen_Settings{};
    }

    // Gives the raw bytes, so tests can check that a file is untouched or that two files are
    // identical, which a parsed tree would not show.
    std::string Saved_Text() { return Read_File(file_).value(); }

    // The order of these members matters: dir_ is initialised from temp_.path(), so temp_ must be
    // declared, and therefore constructed, before it.
    Temp_Folder temp_;
    const fs::path dir_ = temp_.path();
    fs::path file_;
};

TEST_F(ParGen, Load_MissingFileGivesEveryDefault) {
    // The folder "none" does not exist either, so a missing parent folder must count as a missing
    // file and not as a read error.
    const Result<TParGen_Settings> loaded = Load_ParGen(dir_ / "none" / "ParGen.xml");
    ASSERT_TRUE(loaded.ok());
    const S& s = loaded.value();
    EXPECT_EQ(s.Eth_Conn_Device_Name, "");
    EXPECT_FALSE(s.Eth_Conn_DHCP_Cable);
    EXPECT_FALSE(s.Eth_Conn_DHCP_WiFi);
    EXPECT_FALSE(s.Eth_Conn_Enable_DNS);
    EXPECT_EQ(std::vector<std::string>({s.Eth_Conn_Primary_DNS1, s.Eth_Conn_Primary_DNS2,
                                        s.Eth_Conn_Primary_DNS3, s.Eth_Conn_Primary_DNS4}),
              std::vector<std::string>({"8", "8", "8", "8"}));
    EXPECT_EQ(std::vector<std::string>({s.Eth_Conn_Secondary_DNS1, s.Eth_Conn_Secondary_DNS2,
                                        s.Eth_Conn_Secondary_DNS3, s.Eth_Conn_Secondary_DNS4}),
              std::vector<std::string>({"8", "8", "4", "4"}));
    EXPECT_TRUE(s.RS232_ENABLE);
    EXPECT_EQ(s.RS232_BAUDRATE, 2);
    EXPECT_EQ(s.RS232_PARITY, 0);
    EXPECT_EQ(s.RS232_STOP_BITS, 0);
    EXPECT_TRUE(s.RS485_1_ENABLE);
    EXPECT_EQ(s.RS485_1_BAUDRATE, 2);
    EXPECT_EQ(s.RS485_1_PARITY, 0);
    EXPECT_EQ(s.RS485_1_STOP_BITS, 0);
    EXPECT_EQ(s.EtherCAT_Slave_Revision_Number, "0");
    EXPECT_EQ(s.EtherCAT_Slave_Name, "devicename1");
    EXPECT_EQ(s.EtherCAT_Slave_Node_Address, "1");
    EXPECT_EQ(
        std::vector<std::string>({s.Ethernet_IP1, s.Ethernet_IP2, s.Ethernet_IP3, s.Ethernet_IP4}),
        std::vector<std::string>({"192", "168", "0", "10"}));
    EXPECT_EQ(
        std::vector<std::string>({s.Ethernet_SM1, s.Ethernet_SM2, s.Ethernet_SM3, s.Ethernet_SM4}),
        std::vector<std::string>({"255", "255", "255", "0"}));
    EXPECT_EQ(std::vector<std::string>(
                  {s.Ethernet_GAT1, s.Ethernet_GAT2, s.Ethernet_GAT3, s.Ethernet_GAT4}),
              std::vector<std::string>({"192", "168", "0", "1"}));
    EXPECT_FALSE(s.Ethernet_EN_GAT);
    // Ties the default position to its meaning: position 2 of Baud_List is "4800". Inserting a
    // rate at the front of the list would leave the field at 2 and be caught here.
    EXPECT_EQ(Baud_List[static_cast<std::size_t>(s.RS232_BAUDRATE)], "4800");
}

// How one value in the file reaches its field.
struct Key_Case {
    std::string inner; // the root's content
    // Reads the one field under test and gives it as text, which lets string, flag and list fields
    // share one table.
    std::function<std::string(const S&)> field;
    std::string expected;
};

// The returned function holds the member pointer by value, so it stays usable after this call has
// ended.
std::function<std::string(const S&)> Text(std::string S::*member) {
    return [member](const S& s) { return s.*member; };
}
std::function<std::string(const S&)> Flag(bool S::*member) {
    return [member](const S& s) { return std::string(s.*member ? "true" : "false"); };
}
// The expected text is the position in the list and not the setting itself: "3" in a baud case
// means 9600.
std::function<std::string(const S&)> Position(int S::*member) {
    return [member](const S& s) { return std::to_string(s.*member); };
}

// For a readable key its text is converted; for an unreadable one the default stays. RS232_ENABLE
// defaults to true, so it tells the two apart: the empty element is readable and gives false,
// while a child element, or text next to a comment or a CDATA section, is unreadable and leaves
// true. A section that stands alone is readable. Names match by case, and only direct children of
// the root count, which is why the wrapped key is not found.
TEST_F(ParGen, Load_KeyCases) {
    // In the baud cases a leading blank is accepted and a trailing one is not, so "9600 " falls
    // back to 4800, position 2. "$2580" is hexadecimal: 2*4096 + 5*256 + 8*16 = 9600, position 3.
    // Of two equal keys the first wins, an attribute changes nothing, and a namespace prefix is
    // part of the name, so v:Ethernet_IP4 is a different key and the default "10" stays. "300" is
    // loaded unchanged because loading does not judge octets.
    const std::vector<Key_Case> cases{
        // Flags: true only for exactly "1"; an unreadable key keeps the default.
        {"<Eth_Conn_DHCP_Cable>1</Eth_Conn_DHCP_Cable>", Flag(&S::Eth_Conn_DHCP_Cable), "true"},
        {"<Eth_Conn_DHCP_Cable>true</Eth_Conn_DHCP_Cable>", Flag(&S::Eth_Conn_DHCP_Cable), "false"},
        {"<Eth_Conn_DHCP_Cable> 1</Eth_Conn_DHCP_Cable>", Flag(&S::Eth_Conn_DHCP_Cable), "false"},
        {"<Eth_Conn_DHCP_Cable>0x1</Eth_Conn_DHCP_Cable>", Flag(&S::Eth_Conn_DHCP_Cable), "false"},
        {"<Eth_Conn_DHCP_Cable>01</Eth_Conn_DHCP_Cable>", Flag(&S::Eth_Conn_DHCP_Cable), "false"},
        {"<RS232_ENABLE/>", Flag(&S::RS232_ENABLE), "false"},
        {"<RS232_ENABLE>0</RS232_ENABLE>", Flag(&S::RS232_ENABLE), "false"},
        {"<rs232_enable>0</rs232_enable>", Flag(&S::RS232_ENABLE), "true"},
        {"<RS232_ENABLE><v>0</v></RS232_ENABLE>", Flag(&S::RS232_ENABLE), "true"},
        {"<RS232_ENABLE>0<!--c--></RS232_ENABLE>", Flag(&S::RS232_ENABLE), "true"},
        {"<RS232_ENABLE>0<![CDATA[0]]></RS232_ENABLE>", Flag(&S::RS232_ENABLE), "true"},
        {"<RS232_ENABLE><![CDATA[0]]></RS232_ENABLE>", Flag(&S::RS232_ENABLE), "false"},
        {"<Wrapper><RS232_ENABLE>0</RS232_ENABLE></Wrapper>", Flag(&S::RS232_ENABLE), "true"},
        {"<RS485_1_ENABLE>0</RS485_1_ENABLE>", Flag(&S::RS485_1_ENABLE), "false"},
        {"<Ethernet_EN_GAT>1</Ethernet_EN_GAT>", Flag(&S::Ethernet_EN_GAT), "true"},
        {"<Eth_Conn_Enable_DNS>1</Eth_Conn_Enable_DNS>", Flag(&S::Eth_Conn_Enable_DNS), "true"},
        // List fields go through their conversions.
        {"<RS232_BAUDRATE>115200</RS232_BAUDRATE>", Position(&S::RS232_BAUDRATE), "7"},
        {"<RS232_BAUDRATE> 9600</RS232_BAUDRATE>", Position(&S::RS232_BAUDRATE), "3"},
        {"<RS232_BAUDRATE>9600 </RS232_BAUDRATE>", Position(&S::RS232_BAUDRATE), "2"},
        {"<RS232_BAUDRATE>$2580</RS232_BAUDRATE>", Position(&S::RS232_BAUDRATE), "3"},
        {"<RS232_BAUDRATE>99999999999999999999</RS232_BAUDRATE>", Position(&S::RS232_BAUDRATE),
         "2"},
        {"<RS232_BAUDRATE><b>1200</b></RS232_BAUDRATE>", Position(&S::RS232_BAUDRATE), "2"},
        {"<RS485_1_BAUDRATE>1200</RS485_1_BAUDRATE>", Position(&S::RS485_1_BAUDRATE), "0"},
        {"<RS232_PARITY>even</RS232_PARITY>", Position(&S::RS232_PARITY), "2"},
        {"<RS232_PARITY>ODD </RS232_PARITY>", Position(&S::RS232_PARITY), "0"},
        {"<RS485_1_PARITY>Odd</RS485_1_PARITY>", Position(&S::RS485_1_PARITY), "1"},
        {"<RS232_STOP_BITS>2 Bits</RS232_STOP_BITS>", Position(&S::RS232_STOP_BITS), "1"},
        {"<RS232_STOP_BITS>2</RS232_STOP_BITS>", Position(&S::RS232_STOP_BITS), "0"},
        {"<RS485_1_STOP_BITS>2 bits</RS485_1_STOP_BITS>", Position(&S::RS485_1_STOP_BITS), "1"},
        // Texts are held exactly as read, entities restored.
        {"<Eth_Conn_Device_Name>  my host  </Eth_Conn_Device_Name>", Text(&S::Eth_Conn_Device_Name),
         "  my host  "},
        {"<Eth_Conn_Device_Name>   </Eth_Conn_Device_Name>", Text(&S::Eth_Conn_Device_Name), "   "},
        {"<Eth_Conn_Device_Name>a&amp;b&lt;c&#233;</Eth_Conn_Device_Name>",
         Text(&S::Eth_Conn_Device_Name), "a&b<c\xC3\xA9"},
        {"<EtherCAT_Slave_Name/>", Text(&S::EtherCAT_Slave_Name), ""},
        {"<EtherCAT_Slave_Name>x<y/></EtherCAT_Slave_Name>", Text(&S::EtherCAT_Slave_Name),
         "devicename1"},
        {"<EtherCAT_Slave_Revision_Number>4294967295</EtherCAT_Slave_Revision_Number>",
         Text(&S::EtherCAT_Slave_Revision_Number), "4294967295"},
        {"<Ethernet_IP1>300</Ethernet_IP1>", Text(&S::Ethernet_IP1), "300"},
        {"<Ethernet_IP4 unit=\"octet\">20</Ethernet_IP4>", Text(&S::Ethernet_IP4), "20"},
        {"<Ethernet_IP4>20</Ethernet_IP4><Ethernet_IP4>30</Ethernet_IP4>", Text(&S::Ethernet_IP4),
         "20"},
        {"<v:Ethernet_IP4 xmlns:v=\"urn:x\">20</v:Ethernet_IP4>", Text(&S::Ethernet_IP4), "10"},
        {"<Ethernet_GAT4>254</Ethernet_GAT4>", Text(&S::Ethernet_GAT4), "254"},
    };
    for (const Key_Case& c : cases) {
        SCOPED_TRACE(c.inner);
        // Load_Inner replaces the whole file for each case, so no key is left over from the case
        // before.
        EXPECT_EQ(c.field(Load_Inner(c.inner)), c.expected);
    }
}

// Puts the same form into two keys whose defaults differ. form.value is the text that must be
// read, or nothing when the form is unreadable.
TEST_F(ParGen, Load_EveryFormOfAKey) {
    for (const auto& form : testing::Key_Forms()) {
        SCOPED_TRACE(form.what);
        const S s = Load_Inner(form.Element("Eth_Conn_Device_Name") + form.Element("Ethernet_IP4"));
        EXPECT_EQ(s.Eth_Conn_Device_Name, form.value.value_or(""));
        // This key separates an empty text from an unreadable one: the first must give "", the
        // second "10". The device name cannot show the difference, since its default is itself
        // empty.
        EXPECT_EQ(s.Ethernet_IP4, form.value.value_or("10"));
    }
}

// The middle key holds an element and falls back to "168", while its neighbours on both sides keep
// their values from the file.
TEST_F(ParGen, Load_OneBadKeySpoilsNoOther) {
    const S s = Load_Inner("<Ethernet_IP1>10</Ethernet_IP1><Ethernet_IP2><x/></Ethernet_IP2>"
                           "<Ethernet_IP3>20</Ethernet_IP3>");
    EXPECT_EQ(s.Ethernet_IP1, "10");
    EXPECT_EQ(s.Ethernet_IP2, "168");
    EXPECT_EQ(s.Ethernet_IP3, "20");
}

TEST_F(ParGen, Load_RootIsTheFirstTopLevelNode) {
    struct Case {
        std::string file;
        std::string ip4;
        std::string warned_of; // the node Read_ParGen's warning names; empty: no warning
    };
    const std::string body = "<Par_Gen><Ethernet_IP4>77</Ethernet_IP4></Par_Gen>";
    // Each file carries the value 77, so "10" means that the key was not found under the first
    // node. In the last case Outer is the root and Par_Gen only its child: the key lies one level
    // too deep and takes its default, yet there is no warning, because the first node is an
    // element.
    const std::vector<Case> cases{
        {body, "77", ""},
        {"\xEF\xBB\xBF" + body, "77", ""}, // a byte-order mark is no node
        {"\n  " + body, "77", ""},
        {"<Other><Ethernet_IP4>77</Ethernet_IP4></Other>", "77", ""}, // the name is not checked
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body, "10",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"},
        {"<!--SW_VERSION = 1.001-->" + body, "10", "<!--SW_VERSION = 1.001-->"},
        {"<?pi x?>" + body, "10", "<?pi x?>"},
        {"<!DOCTYPE Par_Gen>" + body, "10", "<!DOCTYPE Par_Gen>"},
        {"<Outer>" + body + "</Outer>", "10", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Write(c.file);
        const Result<TParGen_Settings> loaded = Load_ParGen(file_);
        ASSERT_TRUE(loaded.ok());
        EXPECT_EQ(loaded.value().Ethernet_IP4, c.ip4);
        // None of the files holds this key, so it has its default whether or not the root was
        // found.
        EXPECT_EQ(loaded.value().RS232_BAUDRATE, 2);
        const Result<ParGen_Load> read = Read_ParGen(file_);
        ASSERT_TRUE(read.ok());
        EXPECT_EQ(read.value().Settings.Ethernet_IP4, c.ip4);
        // Read_ParGen must load the same settings as Load_ParGen; the warning comes on top of them
        // and does not turn the load into a failure.
        ASSERT_EQ(read.value().Warning.has_value(), !c.warned_of.empty());
        if (read.value().Warning) {
            const std::vector<Message_Piece>& pieces = read.value().Warning->pieces;
            // The message alternates table texts and literals: text, path, text, offending node.
            // Inserting a piece shifts the indexes used below.
            ASSERT_EQ(pieces.size(), 4u);
            EXPECT_EQ(pieces[0].text_index, Msg_Root_Not_First);
            EXPECT_EQ(pieces[1].literal, Path_Utf8(file_));
            EXPECT_EQ(pieces[2].text_index, Msg_Root_Not_First_Node);
            EXPECT_EQ(pieces[3].literal, c.warned_of);
        }
    }
}

// A file that exists but is empty, or holds only a comment, is an error, unlike a missing file,
// which gives the defaults.
TEST_F(ParGen, Load_MalformedFileFailsWithTheParsersMessage) {
    for (const std::string text : {"<Par_Gen><Ethernet_IP1>1</Par_Gen>", "", "<!--only-->",
                                   "<Par_Gen>", "<Par_Gen><a b=c/></Par_Gen>", "\xFF\xFE<"}) {
        SCOPED_TRACE(text);
        Write(text);
        const Result<TParGen_Settings> loaded = Load_ParGen(file_);
        ASSERT_FALSE(loaded.ok());
        const Failure& failure = loaded.error();
        ASSERT_EQ(failure.pieces.size(), 2u);
        EXPECT_EQ(failure.pieces[0].text_index, Msg_Xml_Not_Well_Formed);
        // The second piece must contain the file name followed by a colon and a blank. The wording
        // after it is left open, so the test does not depend on the parser's exact text.
        EXPECT_NE(failure.pieces[1].literal.find("ParGen.xml: "), std::string::npos);
    }
}

// Something does exist at the path, so this must not be taken for a missing file and answered with
// defaults.
TEST_F(ParGen, Load_FolderInPlaceOfTheFileFails) {
    fs::create_directory(file_);
    EXPECT_FALSE(Load_ParGen(file_).ok());
}

TEST_F(ParGen, Load_DeepNestingGivesTheDefault) {
    // As deep as the XML gate takes (100 levels, the root and the key included).
    constexpr int depth = 98;
    std::string inner = "<Ethernet_IP1>";
    for (int i = 0; i < depth; ++i) {
        inner += "<n>";
    }
    for (int i = 0; i < depth; ++i) {
        inner += "</n>";
    }
    inner += "</Ethernet_IP1><Ethernet_IP2>5</Ethernet_IP2>";
    // Ethernet_IP1 holds elements instead of text and takes its default. The "5" of the key after
    // it shows that the nested part was read through and the rest of the file was still used.
    const S s = Load_Inner(inner);
    EXPECT_EQ(s.Ethernet_IP1, "192");
    EXPECT_EQ(s.Ethernet_IP2, "5");
}

TEST_F(ParGen, Load_FiftyMegabyteFileIsRead) {
    // 50 * 1024 * 1024 = 52428800 characters in a single text.
    const std::string name(50u * 1024u * 1024u, 'h');
    const S s = Load_Inner("<Eth_Conn_Device_Name>" + name +
                           "</Eth_Conn_Device_Name><RS232_BAUDRATE>9600</RS232_BAUDRATE>");
    // Compares lengths, since a failed comparison of the texts themselves would print them.
    EXPECT_EQ(s.Eth_Conn_Device_Name.size(), name.size());
    // The rate stands behind the long text and differs from the default position 2, so 3 proves
    // that reading went on to the end.
    EXPECT_EQ(s.RS232_BAUDRATE, 3);
}

TEST_F(ParGen, WiFiFlagIsNeverReadBackAndSavedAsZero) {
    const S loaded = Load_Inner("<Eth_Conn_DHCP_WiFi>1</Eth_Conn_DHCP_WiFi>");
    EXPECT_FALSE(loaded.Eth_Conn_DHCP_WiFi);
    ASSERT_TRUE(Save_ParGen(file_, loaded));
    EXPECT_NE(Saved_Text().find("<Eth_Conn_DHCP_WiFi>0</Eth_Conn_DHCP_WiFi>"), std::string::npos);
}

TEST_F(ParGen, Save_WritesTheFileLayout) {
    ASSERT_TRUE(Save_ParGen(file_, TParGen_Settings{}));
    const std::string text = Saved_Text();
    // rfind with start position 0 can match only at the beginning, which makes this a test for a
    // prefix.
    EXPECT_EQ(text.rfind("<Par_Gen>", 0), 0u) << "no declaration, no byte-order mark";

    pugi::xml_document document;
    // pugixml drops comments and declarations by default; parse_full keeps them as nodes, and
    // without it the SW_VERSION comment could not be checked.
    ASSERT_TRUE(document.load_string(text.c_str(), pugi::parse_full));
    const pugi::xml_node root = document.first_child();
    EXPECT_STREQ(root.name(), "Par_Gen");
    const pugi::xml_node comment = root.next_sibling();
    ASSERT_EQ(comment.type(), pugi::node_comment);
    EXPECT_STREQ(comment.value(), "SW_VERSION = 1.001");
    EXPECT_FALSE(comment.next_sibling());

    std::vector<std::string> names;
    // Walks over all child nodes and not just the elements, so a comment or stray text between the
    // keys fails the type check. Text made only of white space is dropped by the parser and would
    // go unnoticed.
    for (pugi::xml_node key = root.first_child(); key; key = key.next_sibling()) {
        EXPECT_EQ(key.type(), pugi::node_element);
        EXPECT_FALSE(key.first_attribute());
        names.emplace_back(key.name());
    }
    EXPECT_EQ(names, File_Order);

    EXPECT_STREQ(root.child_value("Eth_Conn_Device_Name"), "");
    // child_value gives "" for a missing key and for an empty one alike, so this line also checks
    // that an empty text is written as an element with no child node.
    EXPECT_FALSE(root.child("Eth_Conn_Device_Name").first_child());
    EXPECT_STREQ(root.child_value("Eth_Conn_DHCP_Cable"), "0");
    EXPECT_STREQ(root.child_value("RS232_ENABLE"), "1");
    EXPECT_STREQ(root.child_value("RS232_BAUDRATE"), "4800");
    EXPECT_STREQ(root.child_value("RS232_PARITY"), "NONE");
    EXPECT_STREQ(root.child_value("RS232_STOP_BITS"), "1 bit");
    EXPECT_STREQ(root.child_value("EtherCAT_Slave_Name"), "devicename1");
    EXPECT_STREQ(root.child_value("Ethernet_GAT4"), "1");
}

TEST_F(ParGen, Save_ListPositionsAsTheirTexts) {
    S s;
    // Positions 7, 2 and 1 are the last entries of the three lists; the RS485_1 fields below lie
    // just outside them.
    s.RS232_BAUDRATE = 7;
    s.RS232_PARITY = 2;
    s.RS232_STOP_BITS = 1;
    s.RS485_1_BAUDRATE = 8; // outside the list: the field's default entry
    // A negative position has to be caught as well as one past the end, because converted to an
    // unsigned index it would become a huge number.
    s.RS485_1_PARITY = -1;
    s.RS485_1_STOP_BITS = 2;
    ASSERT_TRUE(Save_ParGen(file_, s));
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file(file_.c_str()));
    const pugi::xml_node root = document.first_child();
    EXPECT_STREQ(root.child_value("RS232_BAUDRATE"), "115200");
    EXPECT_STREQ(root.child_value("RS232_PARITY"), "EVEN");
    EXPECT_STREQ(root.child_value("RS232_STOP_BITS"), "2 bits");
    EXPECT_STREQ(root.child_value("RS485_1_BAUDRATE"), "4800");
    EXPECT_STREQ(root.child_value("RS485_1_PARITY"), "NONE");
    EXPECT_STREQ(root.child_value("RS485_1_STOP_BITS"), "1 bit");
}

// Save_ParGen does not judge the settings: an address octet "<10>", an empty node address and a
// blank slave name are all written and must come back unchanged. Eth_Conn_DHCP_WiFi stays false
// here, because a load always gives false and the final comparison covers every field.
TEST_F(ParGen, SaveAndLoad_KeepEveryValue) {
    S s;
    s.Eth_Conn_Device_Name = "a&b<c>d\"e'f \xC3\xA9 ]]>";
    s.Eth_Conn_DHCP_Cable = true;
    s.Eth_Conn_Enable_DNS = true;
    s.Eth_Conn_Primary_DNS1 = " 1";
    s.Eth_Conn_Secondary_DNS4 = "999 ";
    s.RS232_ENABLE = false;
    s.RS232_BAUDRATE = 0;
    s.RS232_PARITY = 1;
    s.RS232_STOP_BITS = 1;
    s.RS485_1_ENABLE = false;
    s.RS485_1_BAUDRATE = 7;
    s.RS485_1_PARITY = 2;
    s.RS485_1_STOP_BITS = 1;
    s.EtherCAT_Slave_Revision_Number = "4294967295";
    s.EtherCAT_Slave_Name = "   ";
    s.EtherCAT_Slave_Node_Address = "";
    s.Ethernet_IP1 = "<10>";
    // The field holds these five characters themselves. The ampersand must be escaped again on
    // writing, or the load would return a single "&".
    s.Ethernet_GAT3 = "&amp;";
    s.Ethernet_EN_GAT = true;
    ASSERT_TRUE(Save_ParGen(file_, s));
    const Result<TParGen_Settings> loaded = Load_ParGen(file_);
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(loaded.value(), s);
    EXPECT_EQ(loaded.value().Eth_Conn_Device_Name, "a&b<c>d\"e'f \xC3\xA9 ]]>");
}

// A plain save builds the file from the settings alone, so elements outside the 36 keys are lost.
// Callers that must preserve them use Save_ParGen_Keeping_Other_Keys.
TEST_F(ParGen, Save_DropsTheOptionalEtherCATKeys) {
    Write("<Par_Gen><Ethernet_IP4>11</Ethernet_IP4>"
          "<EtherCAT_Slave_Eeprom_Config>0102</EtherCAT_Slave_Eeprom_Config>"
          "<EtherCAT_Slave_Vendor_ID>5</EtherCAT_Slave_Vendor_ID>"
          "<EtherCAT_Slave_Product_Code>6</EtherCAT_Slave_Product_Code>"
          "<EtherCAT_Slave_Serial_Number>7</EtherCAT_Slave_Serial_Number></Par_Gen>");
    const Result<TParGen_Settings> loaded = Load_ParGen(file_);
    ASSERT_TRUE(loaded.ok());
    ASSERT_TRUE(Save_ParGen(file_, loaded.value()));
    const std::string text = Saved_Text();
    for (const char* key : {"EtherCAT_Slave_Eeprom_Config", "EtherCAT_Slave_Vendor_ID",
                            "EtherCAT_Slave_Product_Code", "EtherCAT_Slave_Serial_Number"}) {
        EXPECT_EQ(text.find(key), std::string::npos) << key;
    }
    EXPECT_EQ(Load_ParGen(file_).value().Ethernet_IP4, "11");
}

TEST_F(ParGen, SaveKeeping_WritesEveryKeyAndKeepsTheOthersInTheirOrder) {
    Write("<Par_Gen><Ethernet_IP4>11</Ethernet_IP4>"
          "<EtherCAT_Slave_Vendor_ID>0x1234</EtherCAT_Slave_Vendor_ID>"
          "<!--note--><Unknown a=\"1\"><Inner>x &amp; y</Inner></Unknown>"
          "<Ethernet_IP4>12</Ethernet_IP4>"
          "<EtherCAT_Slave_Eeprom_Config>0102</EtherCAT_Slave_Eeprom_Config>"
          "<EtherCAT_Slave_Product_Code>6</EtherCAT_Slave_Product_Code>"
          "<EtherCAT_Slave_Serial_Number>7</EtherCAT_Slave_Serial_Number></Par_Gen>");
    // Of the two Ethernet_IP4 elements the load takes the first, "11". The new value "20" differs
    // from both, so the check below shows that neither old one survives.
    S s = Load_ParGen(file_).value();
    s.Ethernet_IP4 = "20";
    ASSERT_TRUE(Save_ParGen_Keeping_Other_Keys(file_, s));

    pugi::xml_document document;
    ASSERT_TRUE(Load_Xml_File(file_, document));
    std::vector<std::string> names;
    for (pugi::xml_node node : First_Top_Level_Node(document).children()) {
        names.emplace_back(node.name());
    }
    // The kept elements follow all 36 keys, even though the vendor ID stood between two of the
    // keys in the old file.
    std::vector<std::string> expected = File_Order;
    for (const char* kept : {"EtherCAT_Slave_Vendor_ID", "Unknown", "EtherCAT_Slave_Eeprom_Config",
                             "EtherCAT_Slave_Product_Code", "EtherCAT_Slave_Serial_Number"}) {
        expected.emplace_back(kept);
    }
    // Each key once, with the dialog's value; the duplicate key and the comment are gone.
    EXPECT_EQ(names, expected);
    const pugi::xml_node root = First_Top_Level_Node(document);
    EXPECT_EQ(Read_Key(root, "Ethernet_IP4"), "20");
    EXPECT_EQ(Read_Key(root, "EtherCAT_Slave_Vendor_ID"), "0x1234");
    // A kept element is carried over whole, with its attribute, its child and the escaped
    // ampersand, although the program does not know its name.
    EXPECT_STREQ(root.child("Unknown").attribute("a").value(), "1");
    EXPECT_EQ(Read_Key(root.child("Unknown"), "Inner"), "x & y");
    // The elements appended after the keys must not disturb a later load.
    EXPECT_EQ(Load_ParGen(file_).value(), s);
}

TEST_F(ParGen, SaveKeeping_MissingFileKeepsNothingAndMalformedFileIsNotReplaced) {
    ASSERT_TRUE(Save_ParGen_Keeping_Other_Keys(file_, S{}));
    ASSERT_TRUE(Save_ParGen(dir_ / "plain.xml", S{}));
    // With no current file to keep anything from, the result must equal a plain save byte for
    // byte.
    EXPECT_EQ(Saved_Text(), Read_File(dir_ / "plain.xml").value());

    // The root is never closed, so the other keys cannot be read reliably. The save must then fail
    // and leave the file alone, since replacing it would lose them.
    Write("<Par_Gen><Ethernet_IP4>11</Ethernet_IP4>");
    const Status saved = Save_ParGen_Keeping_Other_Keys(file_, S{});
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().pieces[0].text_index, Msg_Xml_Not_Well_Formed);
    EXPECT_EQ(Saved_Text(), "<Par_Gen><Ethernet_IP4>11</Ethernet_IP4>");
}

TEST_F(ParGen, Save_FailureIsReturnedAndKeepsTheOldFile) {
    // Saving does not create a missing folder; it fails.
    const Status missing = Save_ParGen(dir_ / "gone" / "ParGen.xml", TParGen_Settings{});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().pieces[0].text_index, Msg_File_Not_Writable);

    Write("<Par_Gen/>");
    // The block runs only where removing the write right really stops the user. On POSIX systems
    // it does not stop the superuser, and the save would succeed.
    if (testing::Write_Right_Binds_The_Owner()) {
        // The right is taken from the folder and not from the file, because on POSIX systems
        // creating or renaming a file is governed by the rights of its folder.
        fs::permissions(dir_, fs::perms::owner_write, fs::perm_options::remove);
        // EXPECT and not ASSERT, so that the line restoring the folder's write right is reached
        // even when this check fails.
        EXPECT_FALSE(Save_ParGen(file_, TParGen_Settings{}));
        fs::permissions(dir_, fs::perms::owner_write, fs::perm_options::add);
        EXPECT_EQ(Saved_Text(), "<Par_Gen/>");
    }
}

TEST_F(ParGen, Save_RefusesTextsThatWouldNotReadBackAndKeepsTheOldFile) {
    struct Case {
        std::string what;
        std::string S::*field;
        std::string text;
    };
    // The length 5 is needed because a string built from the plain literal would end at the zero
    // byte. A carriage return is refused because XML parsers turn it into a line feed, so it would
    // not read back the same. "\xE2\x82" is the first two bytes of a three-byte UTF-8 sequence,
    // and U+FFFE is well-formed UTF-8 but not a character that XML 1.0 allows.
    const std::vector<Case> cases{
        {"zero byte", &S::Eth_Conn_Device_Name, std::string("ab\0cd", 5)},
        {"control character", &S::Eth_Conn_Device_Name, "a\x01z"},
        {"carriage return", &S::EtherCAT_Slave_Name, "a\rz"},
        {"ill-formed byte", &S::Ethernet_IP1, "1\xFF"},
        {"truncated sequence", &S::EtherCAT_Slave_Revision_Number, "\xE2\x82"},
        {"U+FFFE", &S::Eth_Conn_Secondary_DNS4, "\xEF\xBF\xBE"},
    };
    Write("<Par_Gen/>");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        S s;
        // Only this one field differs from the defaults, so the refusal must come from its text.
        // The cases use several fields because the rule is not limited to the device name.
        s.*c.field = c.text;
        const Status saved = Save_ParGen(file_, s);
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error().pieces[0].text_index, Msg_File_Not_Writable);
        EXPECT_EQ(Saved_Text(), "<Par_Gen/>");
    }
    // Tab, line feed and characters beyond the BMP come back unchanged.
    S s;
    s.Eth_Conn_Device_Name = "a\tb\nc \xF0\x9F\x98\x80";
    ASSERT_TRUE(Save_ParGen(file_, s));
    EXPECT_EQ(Load_ParGen(file_).value().Eth_Conn_Device_Name, s.Eth_Conn_Device_Name);
}

// Sends every text through all three conversions, so most columns show the fallbacks: position 2
// for the baud rate and 0 for parity and stop bits.
TEST(ParGen_Lists, ConversionsAreTotal) {
    struct Case {
        std::string text;
        int baud;
        int parity;
        int stop_bits;
    };
    // "300" converts but is not in the list, and "fast" does not convert and becomes 4800; both
    // end at position 2. "0x4B0" is 4*256 + 11*16 = 1200, position 0. Parity and stop-bit texts
    // are upper-cased but not trimmed, so "ODD " and " EVEN" match nothing.
    const std::vector<Case> cases{
        {"1200", 0, 0, 0},    {"2400", 1, 0, 0},
        {"4800", 2, 0, 0},    {"9600", 3, 0, 0},
        {"19200", 4, 0, 0},   {"38400", 5, 0, 0},
        {"57600", 6, 0, 0},   {"115200", 7, 0, 0},
        {"300", 2, 0, 0},     {"", 2, 0, 0},
        {"fast", 2, 0, 0},    {"+1200", 0, 0, 0},
        {"-1200", 2, 0, 0},   {"0x4B0", 0, 0, 0},
        {"1200 ", 2, 0, 0},   {"NONE", 2, 0, 0},
        {"ODD", 2, 1, 0},     {"Odd", 2, 1, 0},
        {"even", 2, 2, 0},    {"ODD ", 2, 0, 0},
        {" EVEN", 2, 0, 0},   {"1 bit", 2, 0, 0},
        {"2 bits", 2, 0, 1},  {"2 Bits", 2, 0, 1},
        {"2 BITS", 2, 0, 1},  {"2", 2, 0, 0},
        {"2 bits ", 2, 0, 0}, {"\xC3\xA9VEN", 2, 0, 0}, // only ASCII letters are upper-cased
    };
    for (const Case& c : cases) {
        // The quotes make leading and trailing blanks visible in a failure message.
        SCOPED_TRACE("'" + c.text + "'");
        EXPECT_EQ(Baud_to_Index(c.text), c.baud);
        EXPECT_EQ(Parity_to_Index(c.text), c.parity);
        EXPECT_EQ(StopBits_to_Index(c.text), c.stop_bits);
    }
}

} // namespace
} // namespace vellicor
