/*
 * Runs the ESI generator against small settings files written into a temporary folder and compares
 * the XML it produces, mostly line by line. A test builds the slave table with Slave_Xml or the
 * parameter keys with Write_ParGen, then calls Load for the computed input size or Generated for
 * the output lines. The expected PDO sections are composed from Entry, Padding, PDO_Open and Join
 * and compared with what PDO_Lines cuts out. Refusal tests call Create_ESI_File or Write_ESI_Text
 * directly, check the message indices in the error, and check that no target file appears or that
 * an existing one keeps its content. The icon and file name tests need no fixture.
 */
#include "base/file_io.hpp"
#include "base/message_ids.hpp"
#include "base/tests/key_forms.hpp"
#include "base/tests/not_well_formed.hpp"
#include "base/tests/temp_folder.hpp"
#include "base/text_rules.hpp"
#include "ethercat/esi_file.hpp"
#include "ethercat/esi_text.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace vellicor {
namespace {

using testing::Temp_Folder;

using Lines = std::vector<std::string>;

// One variable row as raw attribute text. Length and Enable are strings so that tests can supply
// values such as "x", "-1" or "y" that a typed field could not carry.
struct Row {
    std::string enable;
    std::string type;
    std::string length;
    std::string name;
};

// Puts the fields into the attributes unescaped, so a name with special characters must already be
// written as XML, for instance "a&amp;b". An empty vector gives an empty string.
std::string Rows_Xml(const std::vector<Row>& rows) {
    std::string text;
    for (const Row& r : rows) {
        text += "<row Enable=\"" + r.enable + "\" Type=\"" + r.type + "\" Length=\"" + r.length +
                "\" Name=\"" + r.name + "\"/>";
    }
    return text;
}

// Wraps both tables in the element path of the slave settings file. The slave-to-master rows come
// first here, although the generator writes the master-to-slave PDOs first; both elements are
// present even when a table has no rows.
std::string Slave_Xml(const std::vector<Row>& slave_to_master,
                      const std::vector<Row>& master_to_slave = {}) {
    return "<EtherCAT_Slave><EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master>" +
           Rows_Xml(slave_to_master) + "</EtherCAT_Slave_To_Master><EtherCAT_Master_To_Slave>" +
           Rows_Xml(master_to_slave) +
           "</EtherCAT_Master_To_Slave></EtherCAT_Slave_Variables></EtherCAT_Slave>";
}

// Appends the zero-based position to each name, so {"Y", "Bool", "1", "b"} with count 9 yields b0
// to b8. Tests rely on these suffixes to tell which row an entry came from.
std::vector<Row> Repeat(const Row& row, int count) {
    std::vector<Row> rows;
    for (int i = 0; i < count; ++i) {
        Row r = row;
        r.name += std::to_string(i);
        rows.push_back(r);
    }
    return rows;
}

// Holds the paths of two inputs and one output. GoogleTest builds a new fixture for each test, so
// no path or folder object is carried over from one test to the next.
class ESIFile : public ::testing::Test {
protected:
    // Only the paths are set; no file is created. A test that writes neither settings file
    // therefore exercises the generator with both of them absent, which it accepts.
    void SetUp() override {
        pargen_ = dir_ / "ParGen.xml";
        slave_ = dir_ / "EtherCAT_Slave.xml";
        esi_ = dir_ / "device.xml";
    }

    // ASSERT_TRUE needs a function returning void, which is why this helper returns nothing. A
    // failure here ends this helper and marks the test as failed.
    void Write(const std::filesystem::path& path, const std::string& text) {
        ASSERT_TRUE(Write_File_Atomic(path, text));
    }
    // The keys go in as raw XML, so callers escape them. The file is replaced on each call, which
    // lets a loop over cases start from a file holding just that case's keys.
    void Write_ParGen(const std::string& keys) {
        Write(pargen_, "<Par_Gen>" + keys + "</Par_Gen><!--SW_VERSION = 1.001-->");
    }

    // Uses EXPECT because an ASSERT cannot be used in a function that returns a value. On a load
    // error the test is already marked failed and an empty ESI_Data lets the remaining checks run.
    ESI_Data Load() {
        Result<ESI_Data> data = Load_ESI_Data(pargen_, slave_);
        EXPECT_TRUE(data);
        return data ? data.value() : ESI_Data{};
    }

    // The generated file split at CR LF; fails the test when a line end is anything else.
    Lines Generated() {
        // Generation happens on every call, from whatever the settings files hold at that moment.
        // Tests that rewrite the slave file must call this again, as lines from an earlier call do
        // not follow the change.
        EXPECT_TRUE(Create_ESI_File(pargen_, slave_, esi_));
        Result<std::string> text = Read_File(esi_);
        EXPECT_TRUE(text);
        Lines lines;
        if (!text) {
            return lines;
        }
        const std::string& t = text.value();
        EXPECT_GE(t.size(), 2u);
        // The last line must be ended too. The loop below depends on this: each line is taken up
        // to its CR LF, and the final one leaves start equal to the size, which ends the loop
        // without an extra empty line.
        EXPECT_EQ(t.substr(t.size() - 2), "\r\n");
        std::size_t start = 0;
        while (start < t.size()) {
            const std::size_t end = t.find("\r\n", start);
            EXPECT_NE(end, std::string::npos);
            // Without this exit, start would be computed from npos and the loop would go astray on
            // text whose last part has no CR LF.
            if (end == std::string::npos) {
                break;
            }
            lines.push_back(t.substr(start, end - start));
            // Splitting at the CR LF pair leaves a lone LF or a lone CR inside the piece, so these
            // two checks catch mixed line ends that the split alone would let through.
            EXPECT_EQ(lines.back().find('\n'), std::string::npos);
            EXPECT_EQ(lines.back().find('\r'), std::string::npos);
            start = end + 2;
        }
        return lines;
    }

    // Must stay declared before dir_: members are initialised in declaration order, and dir_ takes
    // its value from temp_.path().
    Temp_Folder temp_;
    const std::filesystem::path dir_ = temp_.path();
    std::filesystem::path pargen_;
    std::filesystem::path slave_;
    std::filesystem::path esi_;
};

// The lines between the outputs' Sm line and the mailbox: the PDO sections.
Lines PDO_Lines(const Lines& lines) {
    // The section starts after the Sm line of the inputs, which is the last Sm line of the
    // document. Matching ">Inputs</Sm>" keeps the earlier "<Fmmu>Inputs</Fmmu>" line from being
    // taken for it.
    const auto first = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find(">Inputs</Sm>") != std::string::npos;
    });
    // The whole line is compared, indentation included, so the "<Mailbox>" line that stands
    // earlier inside the Info element does not match.
    const auto last =
        std::find(lines.begin(), lines.end(), "        <Mailbox DataLinkLayer=\"true\">");
    // An empty result can mean a missing marker as well as a document without PDOs. Tests that
    // compare with a non-empty expectation fail in both cases.
    if (first == lines.end() || last == lines.end() || first >= last) {
        return {};
    }
    // Both marker lines are left out: the range begins one past the first and ends before the
    // second.
    return Lines(first + 1, last);
}

// Returns the first match, so the part must be specific enough to skip similar lines further up.
// With no match the result is empty, and a search for some text in it then gives npos, which makes
// the calling check fail.
std::string Line_With(const Lines& lines, const std::string& part) {
    for (const std::string& line : lines) {
        if (line.find(part) != std::string::npos) {
            return line;
        }
    }
    return {};
}

// The eight lines of a named entry, indented with spaces and closed by an empty line. The index is
// the hex text without its "#x" prefix, and the name must be given in its escaped form, as the
// file holds it.
Lines Entry(const std::string& index, int bits, const std::string& name, const std::string& type) {
    return {"          <Entry>",
            "            <Index>#x" + index + "</Index>",
            "            <SubIndex>0</SubIndex>",
            "            <BitLen>" + std::to_string(bits) + "</BitLen>",
            "            <Name>" + name + "</Name>",
            "            <DataType>" + type + "</DataType>",
            "          </Entry>",
            ""};
}

// The six lines of a filler entry: index 0, no name and no data type. It is indented with tabs
// where Entry uses spaces, and tests use that difference to count fillers or to prove that one is
// absent.
Lines Padding(int bits) {
    return {"\t\t\t\t\t<Entry>",
            "\t\t\t\t\t\t<Index>#x0</Index>",
            "\t\t\t\t\t\t<SubIndex>0</SubIndex>",
            "\t\t\t\t\t\t<BitLen>" + std::to_string(bits) + "</BitLen>",
            "\t\t\t\t\t</Entry>",
            ""};
}

// Only the opening four lines; the caller adds the closing "</TxPdo>" or "</RxPdo>" line. In these
// tests TxPdo goes with Sm 3 and RxPdo with Sm 2.
Lines PDO_Open(const std::string& element, const std::string& sm, const std::string& index,
               const std::string& name) {
    return {"        <" + element + " Mandatory=\"true\" Fixed=\"true\" Sm=\"" + sm + "\">",
            "          <Index>#x" + index + "</Index>", "          <Name>" + name + "</Name>", ""};
}

// Concatenates into a new vector, so a caller may pass the very variable it assigns the result to,
// as the loop that builds sixteen entries does.
Lines Join(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

std::string Icon() {
    return std::string(ESI_Device_Icon());
}

// Pins every line of the document for absent settings files, spacing and order included. With no
// inputs both process data Sm lines start at #x1000, and no PDO line stands between the Inputs Sm
// and the mailbox. Any deliberate change to the fixed text has to be made here as well.
TEST_F(ESIFile, NoSettingsFilesGiveTheWholeFixedDocument) {
    const Lines expected = {
        "<?xml version=\"1.0\"?>",
        "<EtherCATInfo xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:noNamespaceSchemaLocation=\"EtherCATInfo.xsd\" Version=\"1.6\">",
        "  <Vendor>",
        "    <Id>#x" + std::string(ESI_Vendor_Id()) + "</Id>",
        "    <Name>Tessaro</Name>",
        "    <ImageData16x14>" + Icon() + "</ImageData16x14>",
        "  </Vendor>",
        "  <Descriptions>",
        "    <Groups>",
        "      <Group SortOrder=\"0\">",
        "        <Type>Tessaro Slaves</Type>",
        "        <Name LcId=\"1031\">Tessaro Slaves</Name>",
        "        <Name LcId=\"1033\">Tessaro Slaves</Name>",
        "        <ImageData16x14>" + Icon() + "</ImageData16x14>",
        "      </Group>",
        "    </Groups>",
        "    <Devices>",
        "      <Device Physics=\"YY\">",
        "        <Type ProductCode=\"#x00004512\" RevisionNo=\"#x00\">EtherCAT Slave</Type>",
        "        <Name LcId=\"1033\">EtherCAT Slave</Name>",
        "        <Name LcId=\"1031\">EtherCAT Slave</Name>",
        "        <Info>",
        "          <StateMachine>",
        "            <Timeout>",
        "              <PreopTimeout>2000</PreopTimeout>",
        "              <SafeopOpTimeout>9000</SafeopOpTimeout>",
        "              <BackToInitTimeout>5000</BackToInitTimeout>",
        "              <BackToSafeopTimeout>200</BackToSafeopTimeout>",
        "            </Timeout>",
        "          </StateMachine>",
        "          <Mailbox>",
        "            <Timeout>",
        "              <RequestTimeout>100</RequestTimeout>",
        "              <ResponseTimeout>2000</ResponseTimeout>",
        "            </Timeout>",
        "          </Mailbox>",
        "          <IdentificationReg134>true</IdentificationReg134>",
        "        </Info>",
        "        <GroupType>Tessaro Slaves</GroupType>",
        "        <Fmmu>Outputs</Fmmu>",
        "        <Fmmu>Inputs</Fmmu>",
        "        <Sm MinSize=\"0\" MaxSize=\"0\" DefaultSize=\"0\" StartAddress=\"#x1FFF\" "
        "ControlByte=\"#x26\" Enable=\"0\">MBoxOut</Sm>",
        "        <Sm MinSize=\"0\" MaxSize=\"0\" DefaultSize=\"0\" StartAddress=\"#x1FFF\" "
        "ControlByte=\"#x22\" Enable=\"0\">MBoxIn</Sm>",
        "        <Sm StartAddress=\"#x1000\" ControlByte=\"#x64\" DefaultSize=\"1\" "
        "Enable=\"1\">Outputs</Sm>",
        "        <Sm StartAddress=\"#x1000\" ControlByte=\"#x20\" DefaultSize=\"1\" "
        "Enable=\"1\">Inputs</Sm>",
        "        <Mailbox DataLinkLayer=\"true\">",
        "          <EoE />",
        "          <CoE SdoInfo=\"true\" SegmentedSdo=\"true\" CompleteAccess=\"true\" />",
        "          <FoE />",
        "        </Mailbox>",
        "        <Dc>",
        "          <OpMode>",
        "            <Name>Synchron</Name>",
        "            <Desc>SM-Synchron</Desc>",
        "            <AssignActivate>#x0</AssignActivate>",
        "            <CycleTimeSync0 Factor=\"1\">0</CycleTimeSync0>",
        "            <ShiftTimeSync0>0</ShiftTimeSync0>",
        "            <CycleTimeSync1 Factor=\"1\">0</CycleTimeSync1>",
        "          </OpMode>",
        "          <OpMode>",
        "            <Name>DC</Name>",
        "            <Desc>DC-Synchron</Desc>",
        "            <AssignActivate>#x300</AssignActivate>",
        "            <CycleTimeSync0 Factor=\"1\">0</CycleTimeSync0>",
        "            <ShiftTimeSync0>0</ShiftTimeSync0>",
        "            <CycleTimeSync1 Factor=\"1\">0</CycleTimeSync1>",
        "          </OpMode>",
        "        </Dc>",
        "        <Eeprom>",
        "          <ByteSize>2048</ByteSize>",
        "          <ConfigData>800F00CC8813ff00010000800000</ConfigData>",
        "        </Eeprom>",
        "        <ImageData16x14>" + Icon() + "</ImageData16x14>",
        "      </Device>",
        "    </Devices>",
        "  </Descriptions>",
        "</EtherCATInfo>",
    };
    EXPECT_EQ(Generated(), expected);
    // Reads the file that Generated() has just created, so this must come after that call.
    Result<std::string> text = Read_File(esi_);
    ASSERT_TRUE(text);
    EXPECT_EQ(text.value().substr(0, 5), "<?xml"); // no byte-order mark
}

TEST_F(ESIFile, VendorIdIsEightUpperCaseHexDigits) {
    const std::string_view id = ESI_Vendor_Id();
    ASSERT_EQ(id.size(), 8u);
    // Upper case is required here, while the icon's hex text must be lower case; the two checks
    // are not interchangeable.
    for (char c : id) {
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << id;
    }
}

TEST_F(ESIFile, IdentityKeys) {
    // Keys to write and the substrings expected in the Type line and in the ConfigData line. A
    // short config_data such as "0100" only shows that the default node address 1 is still there,
    // low byte first.
    struct Case {
        std::string keys;
        std::string type_line;
        std::string config_data;
    };
    // Revisions print as at least two hex digits: 5 gives #x05 and 74565 gives #x12345. 4294967295
    // is the largest accepted; one more, a minus sign or a trailing blank gives 0. The node
    // address goes into the config data as two bytes, low byte first: 4660 is 0x1234, stored as
    // 3412. 70000 is 0x11170, of which the low 16 bits 0x1170 remain, stored as 7011. Text that is
    // no number leaves address 1. A name split by a comment counts as unreadable and gives the
    // default name.
    const std::vector<Case> cases = {
        {"<EtherCAT_Slave_Revision_Number>5</EtherCAT_Slave_Revision_Number>",
         "RevisionNo=\"#x05\">EtherCAT Slave</Type>", "010000800000"},
        {"<EtherCAT_Slave_Revision_Number>74565</EtherCAT_Slave_Revision_Number>",
         "RevisionNo=\"#x12345\">", "0100"},
        {"<EtherCAT_Slave_Revision_Number>4294967295</EtherCAT_Slave_Revision_Number>",
         "RevisionNo=\"#xFFFFFFFF\">", "0100"},
        {"<EtherCAT_Slave_Revision_Number>4294967296</EtherCAT_Slave_Revision_Number>",
         "RevisionNo=\"#x00\">", "0100"},
        {"<EtherCAT_Slave_Revision_Number>-5</EtherCAT_Slave_Revision_Number>",
         "RevisionNo=\"#x00\">", "0100"},
        {"<EtherCAT_Slave_Revision_Number>7 </EtherCAT_Slave_Revision_Number>",
         "RevisionNo=\"#x00\">", "0100"},
        {"<EtherCAT_Slave_Node_Address>4660</EtherCAT_Slave_Node_Address>", "RevisionNo=\"#x00\">",
         "800F00CC8813ff00341200800000"},
        {"<EtherCAT_Slave_Node_Address>70000</EtherCAT_Slave_Node_Address>", "#x00",
         "ff00701100800000"},
        {"<EtherCAT_Slave_Node_Address>two</EtherCAT_Slave_Node_Address>", "#x00",
         "ff00010000800000"},
        {"<EtherCAT_Slave_Node_Address><a/></EtherCAT_Slave_Node_Address>", "#x00",
         "ff00010000800000"},
        {"<EtherCAT_Slave_Name>A &amp; B &lt;2&gt; \"q\"</EtherCAT_Slave_Name>",
         ">A &amp; B &lt;2&gt; \"q\"</Type>", "0100"},
        {"<EtherCAT_Slave_Name><![CDATA[x<y]]></EtherCAT_Slave_Name>", ">x&lt;y</Type>", "0100"},
        {"<EtherCAT_Slave_Name>two<!--c-->parts</EtherCAT_Slave_Name>", ">EtherCAT Slave</Type>",
         "0100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Write_ParGen(c.keys);
        const Lines lines = Generated();
        // If the Type line were missing, Line_With would return an empty string and the search
        // would give npos, so the check also covers the line's presence.
        EXPECT_NE(Line_With(lines, "<Type ProductCode=\"#x00004512\"").find(c.type_line),
                  std::string::npos);
        EXPECT_NE(Line_With(lines, "<ConfigData>").find(c.config_data), std::string::npos);
    }
}

// Writes all three identity keys in the same form at once, so one document shows how a text key
// and two numeric keys treat it.
TEST_F(ESIFile, EveryFormOfAnIdentityKey) {
    for (const auto& form : testing::Key_Forms()) {
        SCOPED_TRACE(form.what);
        Write_ParGen(form.Element("EtherCAT_Slave_Name") +
                     form.Element("EtherCAT_Slave_Revision_Number") +
                     form.Element("EtherCAT_Slave_Node_Address"));
        const Lines lines = Generated();
        const std::string type = Line_With(lines, "<Type ProductCode=\"#x00004512\"");
        // A readable "7" is the name and the revision; blanks and an empty text are read as
        // they stand (a name of blanks, revision 0); anything else takes the defaults.
        const std::string name = form.value.value_or("EtherCAT Slave");
        EXPECT_NE(type.find(">" + name + "</Type>"), std::string::npos) << type;
        // The comparison is with an optional, so a form without a value compares unequal to "7"
        // and falls to the defaults: revision 0 and node address 1.
        const bool seven = form.value == "7";
        EXPECT_NE(type.find(seven ? "RevisionNo=\"#x07\"" : "RevisionNo=\"#x00\""),
                  std::string::npos)
            << type;
        EXPECT_NE(
            Line_With(lines, "<ConfigData>").find(seven ? "ff00070000800000" : "ff00010000800000"),
            std::string::npos);
    }
}

TEST_F(ESIFile, DeviceNameIsEscapedInAllThreePlaces) {
    Write_ParGen("<EtherCAT_Slave_Name>R&amp;D</EtherCAT_Slave_Name>");
    const Lines lines = Generated();
    EXPECT_EQ(Line_With(lines, "<Type ProductCode"),
              "        <Type ProductCode=\"#x00004512\" RevisionNo=\"#x00\">R&amp;D</Type>");
    // The trailing R picks the device's Name line. The group has Name lines with the same LcId
    // values further up, and Line_With would otherwise return those.
    EXPECT_EQ(Line_With(lines, "<Name LcId=\"1033\">R"),
              "        <Name LcId=\"1033\">R&amp;D</Name>");
    EXPECT_EQ(Line_With(lines, "<Name LcId=\"1031\">R"),
              "        <Name LcId=\"1031\">R&amp;D</Name>");
}

TEST_F(ESIFile, ThreeBoolsAndAnInt8) {
    Write(slave_, Slave_Xml({{"Y", "Bool", "1", "a"},
                             {"Y", "Bool", "1", "b"},
                             {"Y", "Bool", "1", "c"},
                             {"Y", "Int8", "1", "d"}}));
    // The three Bools share one byte and the Int8 takes another, hence 2. Three input buffers of 2
    // bytes end at 0x1006, and the outputs begin behind them at #x1008.
    EXPECT_EQ(Load().Input_Size, 2u);
    const Lines lines = Generated();
    EXPECT_EQ(Line_With(lines, ">Outputs</Sm>"),
              "        <Sm StartAddress=\"#x1008\" ControlByte=\"#x64\" DefaultSize=\"1\" "
              "Enable=\"1\">Outputs</Sm>");
    // The run of 3 Bools is filled up with 5 bits so that the Int8 starts on a byte boundary. The
    // filler does not use up an index: c is 6002 and d is 6003.
    EXPECT_EQ(PDO_Lines(lines), Join({PDO_Open("TxPdo", "3", "1A00", "Inputs_000"),
                                      Entry("6000", 1, "a", "BIT"),
                                      Entry("6001", 1, "b", "BIT"),
                                      Entry("6002", 1, "c", "BIT"),
                                      Padding(5),
                                      Entry("6003", 8, "d", "SINT"),
                                      {"        </TxPdo>"}}));
}

TEST_F(ESIFile, PaddingAfterRunsOfBools) {
    Write(slave_, Slave_Xml(Repeat({"Y", "Bool", "1", "b"}, 8)));
    Lines pdo = PDO_Lines(Generated());
    // Eight Bools fill their byte exactly, so no filler may appear. Only fillers have the
    // tab-indented opening line, which makes counting it sufficient.
    EXPECT_EQ(std::count(pdo.begin(), pdo.end(), "\t\t\t\t\t<Entry>"), 0);
    EXPECT_EQ(Load().Input_Size, 1u);

    Write(slave_, Slave_Xml(Repeat({"Y", "Bool", "1", "b"}, 9)));
    pdo = PDO_Lines(Generated());
    EXPECT_EQ(std::count(pdo.begin(), pdo.end(), "\t\t\t\t\t<Entry>"), 1);
    // The last 15 lines are one entry of 8 lines, one filler of 6 and the closing line. Nine Bools
    // need two bytes, so 16 - 9 = 7 bits are filled, this time at the end of the table with no
    // other type following.
    const Lines tail(pdo.end() - 15, pdo.end());
    EXPECT_EQ(tail, Join({Entry("6008", 1, "b8", "BIT"), Padding(7), {"        </TxPdo>"}}));
    EXPECT_EQ(Load().Input_Size, 2u);
}

TEST_F(ESIFile, SeventeenInt16MakeTwoPDOs) {
    Write(slave_, Slave_Xml(Repeat({"Y", "Int16", "2", "v"}, 17)));
    EXPECT_EQ(Load().Input_Size, 34u);
    const Lines lines = Generated();
    // 17 values of 2 bytes make 34; three buffers take 102 bytes, 0x66, and end at 0x1066, just
    // below the outputs at #x1068.
    EXPECT_NE(Line_With(lines, ">Outputs</Sm>").find("StartAddress=\"#x1068\""), std::string::npos);
    Lines expected = PDO_Open("TxPdo", "3", "1A00", "Inputs_000");
    // A PDO takes at most 16 entries, so one hex digit is enough for the indices 6000 to 600F. The
    // seventeenth entry opens the second PDO and carries on as 6010; entry numbering does not
    // restart with the PDO.
    for (int i = 0; i < 16; ++i) {
        const char* hex = "0123456789ABCDEF";
        expected = Join(
            {expected, Entry(std::string("600") + hex[i], 16, "v" + std::to_string(i), "INT")});
    }
    expected = Join({expected,
                     {"        </TxPdo>"},
                     PDO_Open("TxPdo", "3", "1A01", "Inputs_001"),
                     Entry("6010", 16, "v16", "INT"),
                     {"        </TxPdo>"}});
    EXPECT_EQ(PDO_Lines(lines), expected);
}

// A hand-edited Length of a fixed type changes neither its entry nor the input size: S counts
// the bytes the entries declare, so the outputs never overlap the three input buffers.
TEST_F(ESIFile, FixedTypesCountTheirOwnSizeWhateverTheirLength) {
    // The declared sizes 2 and 4 give 6 bytes although the Length texts say 7 and "x". Three
    // buffers of 6 end at 0x1012, below the expected #x1014.
    Write(slave_, Slave_Xml({{"Y", "Int16", "7", "a"}, {"Y", "Int32", "x", "b"}}));
    EXPECT_EQ(Load().Input_Size, 6u);
    const Lines lines = Generated();
    EXPECT_NE(Line_With(lines, ">Outputs</Sm>").find("StartAddress=\"#x1014\""), std::string::npos);
    EXPECT_EQ(PDO_Lines(lines), Join({PDO_Open("TxPdo", "3", "1A00", "Inputs_000"),
                                      Entry("6000", 16, "a", "INT"),
                                      Entry("6001", 32, "b", "DINT"),
                                      {"        </TxPdo>"}}));
}

// Disabled rows leave no gap: second follows first as 6001, and the skipped Int32 rows add nothing
// to the size. The comparison with "Y" is case-sensitive, so "y" counts as disabled.
TEST_F(ESIFile, OnlyRowsEnabledWithExactlyYAreEntries) {
    Write(slave_, Slave_Xml({{"Y", "Int8", "1", "first"},
                             {"N", "Int32", "4", "off"},
                             {"y", "Int32", "4", "lower"},
                             {"", "Int32", "4", "none"},
                             {"Y", "UInt8", "1", "second"}}));
    const Lines pdo = PDO_Lines(Generated());
    EXPECT_EQ(pdo, Join({PDO_Open("TxPdo", "3", "1A00", "Inputs_000"),
                         Entry("6000", 8, "first", "SINT"),
                         Entry("6001", 8, "second", "USINT"),
                         {"        </TxPdo>"}}));
    EXPECT_EQ(Load().Input_Size, 2u);
}

TEST_F(ESIFile, DataTypeMapping) {
    // Type text and Length as the table gives them, then the expected ESI type and bit count.
    struct Case {
        const char* type;
        int length;
        const char* esi;
        int bits;
    };
    // Only String uses the length: 10 gives 80 bits, while "uint16" with length 9 stays at 16. The
    // type text is matched without regard to case or surrounding blanks, and an unknown or empty
    // type falls back to a one-bit BIT.
    for (const Case& c :
         {Case{"Bool", 1, "BIT", 1}, Case{"Int8", 1, "SINT", 8}, Case{"Int16", 2, "INT", 16},
          Case{"Int32", 4, "DINT", 32}, Case{"UInt8", 1, "USINT", 8}, Case{"UInt16", 2, "UINT", 16},
          Case{"UInt32", 4, "UDINT", 32}, Case{"Float32", 4, "REAL", 32},
          Case{"String", 10, "STRING(n)", 80}, Case{" string ", 3, "STRING(n)", 24},
          Case{"uint16", 9, "UINT", 16}, Case{"Word", 4, "BIT", 1}, Case{"", 4, "BIT", 1}}) {
        const ESI_Type t = ESI_Data_Type(c.type, c.length);
        EXPECT_EQ(t.DataType, c.esi) << c.type;
        EXPECT_EQ(t.Bit_Length, c.bits) << c.type;
    }
}

TEST_F(ESIFile, StringsAndEscapedNames) {
    // The line break and tab are given as character references because an XML parser turns raw
    // ones in an attribute into blanks. The output must hold references again, so that the name
    // stays on one line.
    Write(slave_, Slave_Xml({{"Y", "String", "10", "Text &amp; more"},
                             {"Y", "String", "x", "&lt;none&gt;"},
                             {"Y", "Int8", "1", "line&#10;break&#9;tab"}}));
    const ESI_Data data = Load();
    // 10 bytes for the first String, none for the one whose Length "x" is no number, and 1 for the
    // Int8.
    EXPECT_EQ(data.Input_Size, 11u);
    const Lines pdo = PDO_Lines(Generated());
    EXPECT_EQ(pdo, Join({PDO_Open("TxPdo", "3", "1A00", "Inputs_000"),
                         Entry("6000", 80, "Text &amp; more", "STRING(n)"),
                         Entry("6001", 0, "&lt;none&gt;", "STRING(n)"),
                         Entry("6002", 8, "line&#10;break&#9;tab", "SINT"),
                         {"        </TxPdo>"}}));
}

TEST_F(ESIFile, ATextNoXmlFileCanHoldIsRefusedNamingItAndNothingIsWritten) {
    Write(esi_, "old");
    // The message of Save_Xml_File: Msg_File_Not_Writable, then the path and the value's name.
    const auto refusal = [this](const ESI_Data& data) {
        // Calls the writer with hand-built data instead of going through the settings files,
        // because a well-formed XML file could not deliver these characters in the first place.
        const Status status = Write_ESI_Text(data, esi_);
        // The number of pieces is checked before any of them is indexed, and a successful write
        // also ends up here, so each mismatch shows as a differing string in the caller's
        // comparison.
        if (status || status.error().pieces.size() != 2 ||
            status.error().pieces[0].text_index != Msg_File_Not_Writable) {
            return std::string("not refused as a file that cannot be written");
        }
        return status.error().pieces[1].literal;
    };
    const std::string written_as = Path_Utf8(esi_) + ": ";
    ESI_Data data;
    data.Device_Name = "bell\x07";
    EXPECT_EQ(refusal(data),
              written_as + "EtherCAT_Slave_Name holds a character that the file cannot store");
    // The previous fault is removed before the next is planted, so that each refusal can only name
    // the new one.
    data.Device_Name = "fine";
    // The byte 0xFF never occurs in UTF-8. It stands in the second row, so the message has to name
    // entry #x6001 and not #x6000.
    data.Slave_To_Master = {{"SINT", 8, "a"}, {"SINT", 8, "b\xFF"}};
    EXPECT_EQ(refusal(data),
              written_as + "Name of the entry #x6001 holds a character that the file cannot store");
    data.Slave_To_Master = {};
    // The explicit length 4 keeps the zero byte in the string; building it from the literal alone
    // would stop after "nul". Entries sent from master to slave are numbered from 7000.
    data.Master_To_Slave = {{"SINT", 8, std::string("nul\0", 4)}};
    EXPECT_NE(refusal(data).find("Name of the entry #x7000 holds"), std::string::npos);
    EXPECT_EQ(Read_File(esi_).value(), "old");
}

TEST_F(ESIFile, StringLengthOutsideTheByteIsRefusedNamingTheRow) {
    Write(esi_, "old");
    for (const char* length : {"256", "-1"}) {
        // The disabled second row still counts in the reported number: the String is the second
        // enabled row but is reported as row 3, its place in the table counted from 1.
        Write(slave_, Slave_Xml({{"Y", "Int8", "1", "a"},
                                 {"N", "Int8", "1", "b"},
                                 {"Y", "String", length, "s"}}));
        Status status = Create_ESI_File(pargen_, slave_, esi_);
        ASSERT_FALSE(status) << length;
        ASSERT_EQ(status.error().pieces.size(), 3u);
        EXPECT_EQ(status.error().pieces[0].text_index, Msg_EtherCAT_Row);
        EXPECT_EQ(status.error().pieces[1].literal, "3");
        EXPECT_EQ(status.error().pieces[2].text_index, Msg_EtherCAT_String_Length);
    }
    // 0 and 255 are the ends of the accepted range. The result goes to another file so that esi_
    // can still be checked for its old content.
    Write(slave_, Slave_Xml({{"Y", "String", "255", "s"}, {"Y", "String", "0", "t"}}));
    EXPECT_TRUE(Create_ESI_File(pargen_, slave_, dir_ / "ok.xml"));
    EXPECT_EQ(Read_File(esi_).value(), "old");
}

TEST_F(ESIFile, MoreThan512EnabledRowsAreRefused) {
    // 512 enabled rows plus one disabled row make 513 in the table, which must pass: the limit
    // applies to enabled rows alone.
    std::vector<Row> rows = Repeat({"Y", "Bool", "1", "b"}, 512);
    rows.push_back({"N", "Bool", "1", "off"});
    Write(slave_, Slave_Xml(rows));
    EXPECT_TRUE(Create_ESI_File(pargen_, slave_, esi_));

    rows.push_back({"Y", "Bool", "1", "one too many"});
    Write(slave_, Slave_Xml(rows));
    Status status = Create_ESI_File(pargen_, slave_, dir_ / "refused.xml");
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().pieces[0].text_index, Msg_Too_Many_EtherCAT_Variables);
    // The refused call has a target of its own, since esi_ already exists from the accepted call
    // above.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "refused.xml"));
}

TEST_F(ESIFile, NamesTheEtherCATBankCannotHoldAreRefusedLikeTheBuild) {
    // 511 names of 219 bytes and one of 178 fill the bank's 131072 bytes exactly.
    const auto rows_with_last_name = [](std::size_t last) {
        // The name characters add up to 511 x 219 + 178 = 112087, so the remaining 18985 bytes of
        // the bank are not name text. A change to what the bank stores besides the names moves
        // this boundary and needs new numbers here.
        std::vector<Row> rows(511, Row{"Y", "Int8", "1", std::string(219, 'n')});
        rows.push_back({"Y", "Int8", "1", std::string(last, 'n')});
        return rows;
    };
    // Names of the other table never reach the bank.
    const std::vector<Row> outputs{{"Y", "Int8", "1", std::string(200000, 'o')}};
    // The single output name of 200000 characters is longer than the whole bank, so acceptance
    // here shows that output names are left out of the sum. One more input character, 179 in place
    // of 178, tips the total over.
    Write(slave_, Slave_Xml(rows_with_last_name(178), outputs));
    EXPECT_TRUE(Create_ESI_File(pargen_, slave_, esi_));
    Write(slave_, Slave_Xml(rows_with_last_name(179), outputs));
    const Status status = Create_ESI_File(pargen_, slave_, dir_ / "refused.xml");
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().pieces[0].text_index, Msg_EtherCAT_Bank_Too_Large);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "refused.xml"));
}

TEST_F(ESIFile, MasterToSlaveRowsComeFirstAndAreNotInputs) {
    Write(slave_, Slave_Xml({{"Y", "Int16", "2", "in"}},
                            {{"Y", "Bool", "1", "o1"}, {"Y", "Int32", "4", "o2"}}));
    EXPECT_EQ(Load().Input_Size, 2u);
    const Lines lines = Generated();
    // The address follows from the 2 input bytes alone: three buffers end at 0x1006. Had the
    // output bytes been counted as well, the outputs would have to start further up.
    EXPECT_NE(Line_With(lines, ">Outputs</Sm>").find("#x1008"), std::string::npos);
    EXPECT_EQ(PDO_Lines(lines), Join({PDO_Open("RxPdo", "2", "1600", "Outputs_000"),
                                      Entry("7000", 1, "o1", "BIT"),
                                      Padding(7),
                                      Entry("7001", 32, "o2", "DINT"),
                                      {"        </RxPdo>"},
                                      PDO_Open("TxPdo", "3", "1A00", "Inputs_000"),
                                      Entry("6000", 16, "in", "INT"),
                                      {"        </TxPdo>"}}));
}

TEST_F(ESIFile, ABoolRunOverTwoPDOsIsPaddedOnceAfterItsEnd) {
    // 14 Int8 rows and 2 of the 4 Bools fill the first PDO's 16 entries, which places the PDO
    // boundary in the middle of the Bool run.
    std::vector<Row> rows = Repeat({"Y", "Int8", "1", "i"}, 14);
    const std::vector<Row> bools = Repeat({"Y", "Bool", "1", "b"}, 4);
    rows.insert(rows.end(), bools.begin(), bools.end());
    Write(slave_, Slave_Xml(rows));
    const Lines pdo = PDO_Lines(Generated());
    // Bools 14 and 15 close the first PDO without padding; the run ends in the second.
    const auto close = std::find(pdo.begin(), pdo.end(), "        </TxPdo>");
    ASSERT_NE(close, pdo.end());
    // Each entry ends with an empty line, so the line before that one closes the last entry. Its
    // space indentation shows a named entry; a filler would end in a tab-indented line.
    EXPECT_EQ(*(close - 2), "          </Entry>");
    // The filler covers the whole run of 4 Bools, 8 - 4 = 4 bits, not just the 2 Bools in this
    // PDO, which would have called for 6.
    EXPECT_EQ(Lines(close + 1, pdo.end()), Join({PDO_Open("TxPdo", "3", "1A01", "Inputs_001"),
                                                 Entry("6010", 1, "b2", "BIT"),
                                                 Entry("6011", 1, "b3", "BIT"),
                                                 Padding(4),
                                                 {"        </TxPdo>"}}));
    // 14 bytes of Int8 and a single byte for the Bools, even though these are spread over two
    // PDOs.
    EXPECT_EQ(Load().Input_Size, 15u);
}

TEST_F(ESIFile, FileIsWellFormedXml) {
    Write_ParGen("<EtherCAT_Slave_Name>Gyro &amp; &lt;GPS&gt;</EtherCAT_Slave_Name>");
    Write(slave_, Slave_Xml({{"Y", "Bool", "1", "a&amp;b"}, {"Y", "Float32", "4", "\xC3\xA9"}},
                            {{"Y", "UInt32", "4", "out"}}));
    // ASSERT is needed because the parsing below makes sense only once the file exists.
    ASSERT_TRUE(Create_ESI_File(pargen_, slave_, esi_));
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file(esi_.c_str()));
    const pugi::xml_node device =
        document.child("EtherCATInfo").child("Descriptions").child("Devices").child("Device");
    // The parser resolves the escapes, so plain characters are expected here. This complements the
    // line comparisons, which check the escaped spelling but not that a reader gets the names
    // back.
    EXPECT_STREQ(device.child("Type").text().get(), "Gyro & <GPS>");
    EXPECT_STREQ(device.child("TxPdo").child("Entry").child("Name").text().get(), "a&b");
    EXPECT_STREQ(device.child("RxPdo").child("Entry").child("DataType").text().get(), "UDINT");
    EXPECT_STREQ(document.child("EtherCATInfo").attribute("Version").value(), "1.6");
}

TEST_F(ESIFile, NotWellFormedSettingsFile_WritesNothing) {
    Write(slave_, testing::Well_Formed_Twin);
    Write(pargen_, testing::Well_Formed_Twin);
    // The well-formed counterpart must be accepted first; otherwise the refusals below could come
    // from something other than the broken markup. Its output is removed again because the loop
    // counts the files in the folder.
    ASSERT_TRUE(Create_ESI_File(pargen_, slave_, dir_ / "twin.xml"));
    std::filesystem::remove(dir_ / "twin.xml");
    for (const auto* file : {&pargen_, &slave_}) {
        for (const auto& bad : testing::Not_Well_Formed_Documents()) {
            SCOPED_TRACE(file->filename().string() + ": " + bad.what);
            Write(*file, bad.text);
            const Status status = Create_ESI_File(pargen_, slave_, esi_);
            ASSERT_FALSE(status);
            EXPECT_EQ(status.error().pieces[0].text_index, Msg_Xml_Not_Well_Formed);
            // The two files are the settings files themselves. Counting the entries also reveals a
            // leftover temporary file, whatever its name.
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                                    std::filesystem::directory_iterator()),
                      2)
                << "no ESI file and no temporary file";
        }
        // Restores this file before the next one is broken, so that each refusal has a single
        // possible cause.
        Write(*file, testing::Well_Formed_Twin);
    }
    // An ESI file already there stays as it was.
    Write(esi_, "old");
    Write(pargen_, "<Par_Gen><EtherCAT_Slave_Name>x</Par_Gen>");
    EXPECT_FALSE(Create_ESI_File(pargen_, slave_, esi_));
    EXPECT_EQ(Read_File(esi_).value(), "old");
}

TEST_F(ESIFile, UnwritableTargetFails) {
    // The parent folder "missing" is never created, so the file cannot be opened there. With both
    // settings files absent, loading succeeds and the error comes from writing.
    Status status = Create_ESI_File(pargen_, slave_, dir_ / "missing" / "device.xml");
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().pieces[0].text_index, Msg_File_Not_Writable);
}

// Expects a digit or a lower-case a to f; 'A' would give a negative number. The icon test asserts
// this for both characters before it calls here.
int Hex_Value(char c) {
    return c <= '9' ? c - '0' : c - 'a' + 10;
}

// Reads size bytes starting at offset at, low byte first, by going from the last byte down and
// shifting by 8 each time. The bytes 59 01 00 00 give 0x159 = 345. A size of 4 fills the result,
// and the caller must make sure that all the bytes lie inside the vector.
std::uint32_t Le(const std::vector<std::uint8_t>& b, std::size_t at, int size) {
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) {
        v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    }
    return v;
}

TEST(ESIIcon, IsAValid16By14BmpFile) {
    const std::string_view hex = ESI_Device_Icon();
    // The fixed, even length also lets the loop read hex[i + 1] without running past the end.
    ASSERT_EQ(hex.size(), 690u);
    std::vector<std::uint8_t> bmp;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        ASSERT_TRUE(std::isxdigit(static_cast<unsigned char>(hex[i])) &&
                    std::isxdigit(static_cast<unsigned char>(hex[i + 1])));
        // isxdigit accepts both cases, so upper case has to be ruled out separately before the
        // digits are converted.
        ASSERT_FALSE(std::isupper(static_cast<unsigned char>(hex[i])) ||
                     std::isupper(static_cast<unsigned char>(hex[i + 1])));
        bmp.push_back(static_cast<std::uint8_t>(Hex_Value(hex[i]) * 16 + Hex_Value(hex[i + 1])));
    }
    ASSERT_EQ(bmp.size(), 345u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(Le(bmp, 2, 4), 345u) << "bfSize";
    EXPECT_EQ(Le(bmp, 6, 4), 0u) << "bfReserved";
    // Kept for later: the value is checked only once the palette size is known.
    const std::uint32_t pixels = Le(bmp, 10, 4);
    EXPECT_EQ(Le(bmp, 14, 4), 40u) << "biSize";
    EXPECT_EQ(Le(bmp, 18, 4), 16u) << "biWidth";
    EXPECT_EQ(Le(bmp, 22, 4), 14u) << "biHeight";
    EXPECT_EQ(Le(bmp, 26, 2), 1u) << "biPlanes";
    const std::uint32_t bits = Le(bmp, 28, 2);
    EXPECT_EQ(bits, 8u) << "biBitCount";
    EXPECT_EQ(Le(bmp, 30, 4), 0u) << "biCompression";
    const std::uint32_t colours = Le(bmp, 46, 4);
    EXPECT_EQ(colours, 16u) << "biClrUsed";
    EXPECT_EQ(pixels, 14u + 40u + 4u * colours) << "bfOffBits: pixels right after the palette";
    // BMP rows are padded to a multiple of 4 bytes. Here (16 x 8 + 31) / 32 is 4 in integer
    // division, times 4 gives 16 bytes, so the 14 rows take 224 bytes.
    const std::uint32_t row_bytes = (16u * bits + 31u) / 32u * 4u;
    EXPECT_EQ(Le(bmp, 34, 4), row_bytes * 14u) << "biSizeImage";
    // The pixels end at 118 + 224 = 342, within the 345 bytes, so an equality check would fail. It
    // is an ASSERT because the loop below indexes up to that end.
    ASSERT_LE(pixels + row_bytes * 14u, bmp.size());
    for (std::size_t i = pixels; i < pixels + row_bytes * 14u; ++i) {
        // Each pixel is one byte that indexes the palette, so a value of 16 or more would point
        // past its last colour.
        EXPECT_LT(bmp[i], colours) << "pixel byte " << i;
    }
}

// Any existing extension is kept, not just ".xml": "device.esi" stays as it is instead of becoming
// "device.esi.xml".
TEST(EsiFileName, AddsTheExtensionOnlyWhenThereIsNone) {
    EXPECT_EQ(ESI_File_Name("/c/device"), std::filesystem::path("/c/device.xml"));
    EXPECT_EQ(ESI_File_Name("/c/device.xml"), std::filesystem::path("/c/device.xml"));
    EXPECT_EQ(ESI_File_Name("/c/device.esi"), std::filesystem::path("/c/device.esi"));
}

} // namespace
} // namespace vellicor
