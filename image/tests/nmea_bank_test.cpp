/*
 * Checks how an XML file of listener rows becomes the NMEA bank: 128 slots of 12 bytes, 1536 in
 * all, plus a record count kept in the parameter bank. The fixture writes a small XML file,
 * compiles it into `bank_` and `parameters_`, then writes `bank_` into `image_`, where the tests
 * read the record bytes back. The port mask in `parameters_` has to be set before compiling,
 * because it decides which rows are kept. The stored count starts as 0xDEADBEEF, which tells a new
 * count from one that a refused compile left alone. The last tests call the writer and the
 * serial-name lookup directly.
 */
#include "base/file_io.hpp"
#include "base/message_ids.hpp"
#include "base/tests/temp_folder.hpp"
#include "image/bank_bytes.hpp"
#include "image/nmea_bank.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace vellicor {
namespace {

using testing::Temp_Folder;

namespace fs = std::filesystem;

// Offsets inside one 12-byte record.
constexpr std::size_t Off_Sentence_No = 0; // 2 bytes
constexpr std::size_t Off_Position = 2;    // 2 bytes
constexpr std::size_t Off_Serial_Code = 4;
constexpr std::size_t Off_Field_No = 5;
constexpr std::size_t Off_Post_Ope = 6;
// Bit 0 comes from SwapAll and bit 1 from Swap16, so both together give 3.
constexpr std::size_t Off_Swap_Flags = 7;
// The three bytes after this one, 9 to 11, are reserved and must be zero.
constexpr std::size_t Off_Index = 8;

constexpr std::uint8_t Mask_RS232 = 0x01;

// Builds one enabled RS232 row, with further attributes in `more`. The texts go in unescaped, so a
// caller has to pass valid XML, and `more` must not repeat an attribute set here, or the file is
// no longer well formed. Rows with another Enable or Serial_Channel are therefore written out by
// hand.
std::string Row(const std::string& sentence, const std::string& field,
                const std::string& more = {}) {
    return "<row Enable=\"Y\" Serial_Channel=\"RS232\" Sentence=\"" + sentence + "\" DataField=\"" +
           field + "\" " + more + "/>";
}

std::string Document(const std::string& rows) {
    return "<NMEA_0183><NMEA_Listener>" + rows +
           "</NMEA_Listener></NMEA_0183><!--SW_VERSION = 1.001-->";
}

const std::string GGA_Lat = "Latitude, Minutes [floating point]";

// gtest makes a new fixture for each test, but within one test the banks live on through repeated
// compiles, so leftovers of an earlier compile can show.
class NmeaBank : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = dir_ / "NMEA_0183_Set_Access.xml";
        // Row() names RS232; without this bit its rows would be skipped and the bank would stay
        // empty.
        parameters_.Serial_Port_Mask = Mask_RS232;
        // A count from an earlier build, so that storing the new one shows.
        Put_U32(parameters_.Bytes, Parameter_Field.NMEA_Count.Offset, 0xDEADBEEF);
    }

    // Writes the file, compiles it and writes the image into `image_`.
    Status Compile(const std::string& rows) {
        // EXPECT and not ASSERT, because gtest's fatal assertions cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(Write_File_Atomic(file_, Document(rows)));
        return Compile_File(file_);
    }
    // Compiles whatever is at `path`, even nothing, and writes the bank to the image whatever the
    // outcome. The status goes back unjudged so that refusals can be tested too.
    Status Compile_File(const fs::path& path) {
        Status status = Compile_NMEA_Bank(path, bank_, parameters_);
        // With 0xAA underneath, a slot or reserved byte that the writer leaves out cannot pass for
        // a written zero.
        image_.assign(NMEA_Bank_Size, 0xAA);
        EXPECT_EQ(Write_NMEA_Bank(bank_, 0, image_), NMEA_Bank_Size);
        return status;
    }
    std::uint8_t Byte(std::size_t slot, std::size_t offset) const {
        return image_.at(slot * NMEA_Bank_Item_Size + offset);
    }
    // Low byte first, and the shift binds tighter than the OR: bytes CF 07 give 0xCF | 0x0700,
    // which is 1999.
    unsigned U16(std::size_t slot, std::size_t offset) const {
        return Byte(slot, offset) | unsigned{Byte(slot, offset + 1)} << 8;
    }
    std::uint32_t Stored_Count() const {
        return Get_U32(parameters_.Bytes, Parameter_Field.NMEA_Count.Offset);
    }
    // Looks from the given slot to the end of the image, so unused slots must be zero and not
    // merely uncounted.
    bool Slots_Zero_From(std::size_t slot) const {
        for (std::size_t i = slot * NMEA_Bank_Item_Size; i < image_.size(); ++i) {
            if (image_[i] != 0) {
                return false;
            }
        }
        return true;
    }

    Temp_Folder temp_;
    // Must stay below `temp_`: members are initialised in the order of their declaration, and this
    // one reads temp_.path().
    const fs::path dir_ = temp_.path();
    fs::path file_;
    NMEA_Bank bank_;
    Parameter_Bank parameters_;
    std::vector<std::uint8_t> image_;
};

TEST_F(NmeaBank, WorkedRecordBytes) {
    ASSERT_TRUE(Compile(Row(
        "GGA", GGA_Lat, R"(Index="" PortOperation="None" SwapAll="Y" Swap16="N" Position="2")")));
    // Sentence 7, position 2, serial code 0, field 6, no port operation, swap flag 1 for SwapAll,
    // index 0 from the empty attribute, then the reserved bytes.
    const std::vector<std::uint8_t> expected{0x07, 0x00, 0x02, 0x00, 0x00, 0x06,
                                             0x00, 0x01, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::vector<std::uint8_t>(image_.begin(), image_.begin() + 12), expected);
    EXPECT_TRUE(Slots_Zero_From(1));
    EXPECT_EQ(bank_.NMEA_Bank_Count, 1u);
    EXPECT_EQ(Stored_Count(), 1u);
}

TEST_F(NmeaBank, RecordFieldsFromAttributes) {
    // Each case compiles one row and reads one field of slot 0. Sentence, field and swap values
    // ignore case and outer blanks; PortOperation ignores outer blanks but not case. Text that
    // Position or PortOperation cannot use gives 0, not an error. Index is stored just for the
    // fields that take one: for GSV, fields 1 and 3 keep the 5, while fields 0 and 7 drop it.
    const struct {
        const char* what;
        std::string row;
        std::size_t offset;
        unsigned expected; // a 16-bit value at offsets 0 and 2, a byte elsewhere
    } cases[] = {
        {"Position 1999", Row("GGA", GGA_Lat, R"(Position="1999")"), Off_Position, 0x07CF},
        {"Position trimmed", Row("GGA", GGA_Lat, R"(Position=" 12 ")"), Off_Position, 12},
        {"Position not a number", Row("GGA", GGA_Lat, R"(Position="abc")"), Off_Position, 0},
        {"Position absent", Row("GGA", GGA_Lat), Off_Position, 0},
        {"lower-case sentence", Row("$pjela", "Alarm [character]"), Off_Sentence_No, 35},
        {"field trimmed and upper-cased", Row(" gga\t", "  latitude, minutes [FLOATING point] "),
         Off_Field_No, 6},
        {"control characters trimmed", Row("GGA", "&#9;" + GGA_Lat + "&#13;"), Off_Field_No, 6},
        {"ALR field 6", Row("ALR", "Alarm\xE2\x80\x99s acknowledge state [character]"),
         Off_Field_No, 6},
        {"GSV field 0 takes no Index",
         Row("GSV", "Total number of sentences [decimal]", R"(Index="5")"), Off_Index, 0},
        {"GSV field 1 Index", Row("GSV", "Sentence number [decimal]", R"(Index="5")"), Off_Index,
         5},
        {"GSV field 3 Index", Row("GSV", "Satellite ID number [decimal]", R"(Index="5")"),
         Off_Index, 5},
        {"GSV field 7 takes no Index", Row("GSV", "Signal ID [decimal]", R"(Index="5")"), Off_Index,
         0},
        // Fields 1 to 5, as validation and compilation both define it.
        {"VDM field 5 Index", Row("VDM", "Number of fill-bits [decimal]", R"(Index="5")"),
         Off_Index, 5},
        {"VDM field 0 takes no Index",
         Row("VDM", "Total number of sentences [decimal]", R"(Index="5")"), Off_Index, 0},
        {"VDM field 4 Index",
         Row("VDM", "Encapsulated ITU-R M.1371 radio message [char]", R"(Index=" 9 ")"), Off_Index,
         9},
        {"XDR empty Index", Row("XDR", "Measurement data [floating point]", R"(Index="")"),
         Off_Index, 0},
        {"$VTHS0 Index", Row("$VTHS0", "Alarm, Value [decimal]", R"(Index="32")"), Off_Index, 32},
        {"GGA ignores Index", Row("GGA", GGA_Lat, R"(Index="7")"), Off_Index, 0},
        {"PortOperation x 1000", Row("GGA", GGA_Lat, R"(PortOperation="x 1000")"), Off_Post_Ope, 7},
        {"PortOperation trimmed", Row("GGA", GGA_Lat, R"(PortOperation=" : 10 ")"), Off_Post_Ope,
         1},
        {"PortOperation unknown", Row("GGA", GGA_Lat, R"(PortOperation=":10")"), Off_Post_Ope, 0},
        {"PortOperation case", Row("GGA", GGA_Lat, R"(PortOperation="X 10")"), Off_Post_Ope, 0},
        {"SwapAll y", Row("GGA", GGA_Lat, R"(SwapAll="y")"), Off_Swap_Flags, 1},
        {"Swap16 Y", Row("GGA", GGA_Lat, R"(Swap16=" Y ")"), Off_Swap_Flags, 2},
        {"both swaps", Row("GGA", GGA_Lat, R"(SwapAll="Y" Swap16="Y")"), Off_Swap_Flags, 3},
        {"swap not Y", Row("GGA", GGA_Lat, R"(SwapAll="YES" Swap16="1")"), Off_Swap_Flags, 0},
        {"serial RS485 2 is RS232 here",
         "<row Enable=\"Y\" Serial_Channel=\"RS485 2\" Sentence=\"GGA\" DataField=\"" + GGA_Lat +
             "\"/>",
         Off_Serial_Code, 0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Compile(c.row)) << c.what;
        // If the row had been skipped, the slot would be zero and the cases that expect 0 would
        // pass for the wrong reason.
        ASSERT_EQ(bank_.NMEA_Bank_Count, 1u) << c.what;
        const unsigned actual = c.offset == Off_Sentence_No || c.offset == Off_Position
                                    ? U16(0, c.offset)
                                    : Byte(0, c.offset);
        EXPECT_EQ(actual, c.expected) << c.what;
        EXPECT_EQ(U16(0, 10) | Byte(0, 9), 0u) << c.what << ": reserved bytes";
    }
}

// A skipped row is no error and takes no slot. Enable must be exactly Y: a leading blank or lower
// case turns the row off, unlike the swap attributes. The sentence must be a supported one and the
// field must belong to it, with the blanks inside its name matching too.
TEST_F(NmeaBank, SkippedRowsLeaveNoTrace) {
    const struct {
        const char* what;
        std::string row;
    } cases[] = {
        {"Enable N", "<row Enable=\"N\" Sentence=\"GGA\" DataField=\"" + GGA_Lat + "\"/>"},
        {"Enable with blank",
         "<row Enable=\" Y\" Sentence=\"GGA\" DataField=\"" + GGA_Lat + "\"/>"},
        {"Enable lower case", "<row Enable=\"y\" Sentence=\"GGA\" DataField=\"" + GGA_Lat + "\"/>"},
        {"Enable absent", "<row Sentence=\"GGA\" DataField=\"" + GGA_Lat + "\"/>"},
        {"unsupported sentence", Row("HDM", "x")},
        {"unknown sentence", Row("GPGGA", GGA_Lat)},
        {"field of another sentence", Row("DBT", GGA_Lat)},
        {"empty field", Row("GGA", "")},
        {"two blanks missing", Row("GGA", "UTC of position, Minutes [decimal]")},
    };
    for (const auto& c : cases) {
        // The skipped row sits between two compiled ones; the second takes slot 1.
        ASSERT_TRUE(Compile(Row("GGA", GGA_Lat, R"(Position="4")") + c.row +
                            Row("DBT", "Water depth, feet, Unit [character]", R"(Position="9")")))
            << c.what;
        EXPECT_EQ(bank_.NMEA_Bank_Count, 2u) << c.what;
        EXPECT_EQ(U16(1, Off_Sentence_No), 4u) << c.what;
        EXPECT_EQ(U16(1, Off_Position), 9u) << c.what;
        EXPECT_TRUE(Slots_Zero_From(2)) << c.what;
        EXPECT_EQ(Stored_Count(), 2u) << c.what;
    }
}

// Rows that compile in the other tests are dropped here because their port has no bit in the mask.
// The compile still succeeds and stores a count of 0.
TEST_F(NmeaBank, NoEnabledPortSkipsEveryRow) {
    parameters_.Serial_Port_Mask = 0; // no ParGen.xml
    ASSERT_TRUE(Compile(Row("GGA", GGA_Lat) + Row("GGA", GGA_Lat)));
    EXPECT_EQ(bank_.NMEA_Bank_Count, 0u);
    EXPECT_EQ(Stored_Count(), 0u);
    EXPECT_TRUE(Slots_Zero_From(0));

    parameters_.Serial_Port_Mask = 0x06; // RS485 ports only: RS232 rows still skipped
    ASSERT_TRUE(Compile(Row("GGA", GGA_Lat)));
    EXPECT_EQ(bank_.NMEA_Bank_Count, 0u);
}

// A missing file means no listeners, not a failure, and the 0 replaces the marker in the stored
// count.
TEST_F(NmeaBank, MissingFileGivesAZeroBank) {
    ASSERT_TRUE(Compile_File(dir_ / "none.xml"));
    EXPECT_EQ(image_.size(), 1536u);
    EXPECT_TRUE(Slots_Zero_From(0));
    EXPECT_EQ(Stored_Count(), 0u);
}

// The file comes from the test data folder, whose path the build supplies. The values below belong
// to its two compiled rows, so file and test have to change together.
TEST_F(NmeaBank, FileWithDeclarationAndCommentsCompiles) {
    ASSERT_TRUE(
        Compile_File(fs::path(VELLICOR_TEST_DATA_DIR) / "nmea_bank" / "NMEA_0183_Set_Access.xml"));
    EXPECT_EQ(bank_.NMEA_Bank_Count, 2u);
    EXPECT_EQ(U16(0, Off_Sentence_No), 7u);
    EXPECT_EQ(U16(1, Off_Sentence_No), 64u);
    EXPECT_EQ(Byte(1, Off_Field_No), 6u);
    EXPECT_EQ(Byte(1, Off_Post_Ope), 5u);
    EXPECT_EQ(Byte(1, Off_Swap_Flags), 2u);
    EXPECT_EQ(U16(1, Off_Position), 1999u);
}

// The row would compile, but it sits outside NMEA_Listener and is not found. That gives an empty
// bank and no error.
TEST_F(NmeaBank, RootWithoutListenerIsAnEmptyBank) {
    ASSERT_TRUE(Write_File_Atomic(file_, "<NMEA_0183><Other>" + Row("GGA", GGA_Lat) +
                                             "</Other></NMEA_0183>"));
    ASSERT_TRUE(Compile_File(file_));
    EXPECT_EQ(bank_.NMEA_Bank_Count, 0u);
    EXPECT_EQ(Stored_Count(), 0u);
}

// The listener and root elements are left open, so parsing fails, and the failed compile must not
// touch the stored count.
TEST_F(NmeaBank, NotWellFormedFileFailsWithTheParsersMessage) {
    ASSERT_TRUE(Write_File_Atomic(file_, "<NMEA_0183><NMEA_Listener>" + Row("GGA", GGA_Lat)));
    const Status status = Compile_NMEA_Bank(file_, bank_, parameters_);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().pieces.at(0).text_index, Msg_Xml_Not_Well_Formed);
    EXPECT_EQ(Stored_Count(), 0xDEADBEEFu);
}

// The limit counts compiled rows, not rows in the file: 128 enabled rows and a disabled one just
// fill the bank, and one more enabled row is refused. The refusal leaves both counts as they were.
TEST_F(NmeaBank, MoreThan128CompilableRowsAreRefused) {
    std::string rows;
    for (int i = 0; i < 128; ++i) {
        // A position of its own for each row lets slot 127 show that file order holds to the end.
        rows += Row("GGA", GGA_Lat, "Position=\"" + std::to_string(i) + "\"");
    }
    rows += "<row Enable=\"N\" Sentence=\"GGA\" DataField=\"" + GGA_Lat + "\"/>";
    ASSERT_TRUE(Compile(rows)); // exactly 128: the bank is full, not over
    EXPECT_EQ(bank_.NMEA_Bank_Count, 128u);
    EXPECT_EQ(U16(127, Off_Position), 127u);
    EXPECT_EQ(Stored_Count(), 128u);

    // The successful compile has stored 128, so the marker is set again to reveal a write by the
    // refused one.
    Put_U32(parameters_.Bytes, Parameter_Field.NMEA_Count.Offset, 0xDEADBEEF);
    const NMEA_Bank before = bank_;
    ASSERT_TRUE(Write_File_Atomic(file_, Document(rows + Row("GGA", GGA_Lat))));
    const Status status = Compile_NMEA_Bank(file_, bank_, parameters_);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().pieces.at(0).text_index, Msg_Too_Many_Nmea_Listeners);
    EXPECT_EQ(bank_.NMEA_Bank_Count, before.NMEA_Bank_Count);
    EXPECT_EQ(Stored_Count(), 0xDEADBEEFu);
}

// Position must fit 16 bits and Index 8 bits; other values are refused, not cut to size. Cut to 32
// bits, 4294967296 would become 0 and 4294967297 would become 1, both in range, so the range check
// has to see the full number.
TEST_F(NmeaBank, ValuesTheRecordCannotHoldAreRefusedNamingTheRow) {
    struct Case {
        std::string more;
        int message;
    };
    const Case cases[] = {
        {R"(Position="65536")", Msg_Nmea_Position_Range},
        {R"(Position="-1")", Msg_Nmea_Position_Range},
        {R"(Position="70000")", Msg_Nmea_Position_Range},
        // Beyond 32 bits: a number all the same, not a text that reads as 0.
        {R"(Position="4294967296")", Msg_Nmea_Position_Range},
        {R"(Position="99999999999")", Msg_Nmea_Position_Range},
        {R"(Index="4294967297" Position="4")", Msg_Nmea_Index_Range},
        {R"(Index="256" Position="4")", Msg_Nmea_Index_Range},
        {R"(Index="-3" Position="4")", Msg_Nmea_Index_Range},
    };
    for (const auto& c : cases) {
        // The Index cases need XDR, since GGA ignores Index and would compile.
        const std::string sentence = c.message == Msg_Nmea_Index_Range ? "XDR" : "GGA";
        const std::string field =
            c.message == Msg_Nmea_Index_Range ? "Transducer type [character]" : GGA_Lat;
        const Status status = Compile(Row("GGA", GGA_Lat) + Row(sentence, field, c.more));
        ASSERT_FALSE(status) << c.more;
        // The pieces are the row text, the row number and the reason. Rows count from 1, so the
        // bad second row is named 2.
        ASSERT_EQ(status.error().pieces.size(), 3u);
        EXPECT_EQ(status.error().pieces[0].text_index, Msg_Nmea_Row);
        EXPECT_EQ(status.error().pieces[1].literal, "2") << c.more;
        EXPECT_EQ(status.error().pieces[2].text_index, c.message) << c.more;
        EXPECT_EQ(Stored_Count(), 0xDEADBEEFu);
    }
    // The largest values the fields hold still compile, and an unused Index is not judged.
    ASSERT_TRUE(Compile(Row("GGA", GGA_Lat, R"(Index="999" Position="65535")") +
                        Row("XDR", "Transducer type [character]", R"(Index="255")")));
    EXPECT_EQ(U16(0, Off_Position), 65535u);
    EXPECT_EQ(Byte(1, Off_Index), 255u);
}

// Going from three records to one must clear slots 1 and 2, or old records would stay in the image
// behind the count.
TEST_F(NmeaBank, RecompilingLeavesNoStaleSlots) {
    ASSERT_TRUE(Compile(Row("GGA", GGA_Lat) + Row("GGA", GGA_Lat) + Row("GGA", GGA_Lat)));
    EXPECT_EQ(bank_.NMEA_Bank_Count, 3u);
    ASSERT_TRUE(Compile(Row("DBT", "Water depth, feet, Unit [character]")));
    EXPECT_EQ(bank_.NMEA_Bank_Count, 1u);
    EXPECT_TRUE(Slots_Zero_From(1));

    Clear_NMEA_Bank(bank_);
    EXPECT_EQ(bank_.NMEA_Bank_Count, 0u);
    EXPECT_EQ(bank_.NMEA_Bank_Items[0].Sentence_No, 0u);
}

// The returned end is 100 + 1536 = 1636. The last record starts at 100 + 127 * 12 = 1624, and the
// bytes on both sides of the bank keep their 0xAA.
TEST(NmeaBankWrite, WritesFromTheOffsetAndReturnsTheEnd) {
    NMEA_Bank bank;
    bank.NMEA_Bank_Items[127] = {67, 0x1234, 2, 13, 8, 3, 50};
    bank.NMEA_Bank_Count = 128;
    std::vector<std::uint8_t> buffer(2000, 0xAA);
    EXPECT_EQ(Write_NMEA_Bank(bank, 100, buffer), 1636u);
    EXPECT_EQ(buffer[99], 0xAA);
    EXPECT_EQ(buffer[100], 0x00);
    const std::size_t last = 100 + 127 * NMEA_Bank_Item_Size;
    const std::vector<std::uint8_t> expected{67, 0, 0x34, 0x12, 2, 13, 8, 3, 50, 0, 0, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin() + static_cast<std::ptrdiff_t>(last),
                                        buffer.begin() + static_cast<std::ptrdiff_t>(last) + 12),
              expected);
    EXPECT_EQ(buffer[1636], 0xAA);
}

// 1535 bytes are one short of a bank. The writer then returns the position it was given, so a
// caller can tell a refusal by an unchanged position. A start beyond the buffer gets the same
// answer.
TEST(NmeaBankWrite, NoRoomWritesNothing) {
    std::vector<std::uint8_t> buffer(1535, 0xAA);
    EXPECT_EQ(Write_NMEA_Bank(NMEA_Bank{}, 0, buffer), 0u);
    EXPECT_EQ(Write_NMEA_Bank(NMEA_Bank{}, 5000, buffer), 5000u);
    EXPECT_EQ(buffer[0], 0xAA);
}

// Codes 0, 1 and 2 need mask bits 0, 1 and 2. "RS485 1" and "RS485 / RS422" share code 1, so mask
// 0x05, which lacks bit 1, gives -1. Names must match exactly, case included.
TEST(NmeaBankSerial, NamesNeedTheirPortBit) {
    const struct {
        std::string_view name;
        std::uint8_t mask;
        int expected;
    } cases[] = {
        {"RS232", 0x01, 0},         {"RS232", 0x06, -1},         {"RS485 1", 0x02, 1},
        {"RS485 / RS422", 0x02, 1}, {"RS485 / RS422", 0x05, -1}, {"RS485 2", 0x04, 2},
        {"RS485 2", 0x03, -1},      {"rs232", 0x07, -1},         {"", 0x07, -1},
        {"RS485", 0x07, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Serial_Name_To_Code(c.name, c.mask), c.expected) << c.name << " " << int{c.mask};
    }
}

} // namespace
} // namespace vellicor
