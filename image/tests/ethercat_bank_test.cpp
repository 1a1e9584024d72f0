/*
 * Checks the path from an XML variable table to the bytes of the EtherCAT bank. Init_EtherCAT_Bank
 * prepares a bank, Fill_EtherCAT_Bank reads the file's enabled rows into it, and Put_EtherCAT_Bank
 * writes it into a byte buffer and returns the position after its last byte. The fixture keeps one
 * bank and one buffer, so a test can run these steps again over used ones. The expected image is a
 * 40-byte header, 512 entries of 36 bytes, a zero byte at 18472 for the empty name, and then the
 * names. Numbers are little-endian and addresses count from 0xA0000.
 */
#include "base/file_io.hpp"
#include "base/message_ids.hpp"
#include "base/tests/temp_folder.hpp"
#include "image/bank_bytes.hpp"
#include "image/ethercat_bank.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace vellicor {
namespace {

using testing::Temp_Folder;

using Bytes = std::vector<std::uint8_t>;

// Offset 40: the entries follow the header directly, as the entry 0 address 0xA0028 in the
// expected images shows.
constexpr std::size_t Entry0 = EtherCAT_Header_Size;

const std::filesystem::path Data_Dir =
    std::filesystem::path(VELLICOR_TEST_DATA_DIR) / "ethercat_bank";

// Copies the bytes [offset, offset + size). The range must lie inside the image, because the
// iterators are not checked here.
Bytes Slice(const Bytes& image, std::size_t offset, std::size_t size) {
    return Bytes(image.begin() + static_cast<std::ptrdiff_t>(offset),
                 image.begin() + static_cast<std::ptrdiff_t>(offset + size));
}

// Image offset of byte `field` in entry k, with k counted from 0. Entry_At(2, 32), the name
// address of the third entry, is 40 + 2 * 36 + 32 = 144.
std::size_t Entry_At(std::size_t k, std::size_t field) {
    return Entry0 + k * EtherCAT_Entry_Size + field;
}

// The values go into the XML unescaped, so they must not contain quotes, "<" or "&". An empty
// argument still writes its attribute; a test for a missing attribute has to spell out the element
// itself.
std::string Row(const std::string& enable, const std::string& type, const std::string& length,
                const std::string& name, const std::string& init) {
    return "<row Enable=\"" + enable + "\" Type=\"" + type + "\" Length=\"" + length +
           "\" Name=\"" + name + "\" InitValue=\"" + init + "\"/>";
}

// Puts the rows into the Slave To Master table and leaves the Master To Slave table empty.
std::string Slave_Xml(const std::string& rows) {
    return "<EtherCAT_Slave><EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master>" + rows +
           "</EtherCAT_Slave_To_Master><EtherCAT_Master_To_Slave/></EtherCAT_Slave_Variables>"
           "</EtherCAT_Slave>";
}

// Google Test makes a new object of this class for each test, so no bank, buffer or file carries
// over from one test to another.
class EtherCATBank : public ::testing::Test {
protected:
    // Sets the path without creating the file. A test that builds from path_ before calling Write
    // therefore runs the case of a missing file.
    void SetUp() override {
        path_ = dir_ / "EtherCAT_Slave.xml";
        buffer_.assign(Bank_Buffer_Size, 0xAA); // leftovers show where nothing was written
    }

    // A failed ASSERT leaves only this helper; the calling test records the failure and carries
    // on.
    void Write(const std::string& text) { ASSERT_TRUE(Write_File_Atomic(path_, text)); }

    // Init, Fill and Put as the image build runs them; the image, empty on failure.
    Bytes Build(const std::filesystem::path& file, char separator = '.') {
        // Init comes first on each build, so a second Build in one test begins like the first even
        // though bank_ is the same object.
        Init_EtherCAT_Bank(*bank_);
        Status filled = Fill_EtherCAT_Bank(file, EtherCAT_Bank_Address, separator, *bank_);
        // EXPECT rather than ASSERT, since ASSERT can only be used in functions returning void.
        // The empty result then tells the caller of the failure.
        EXPECT_TRUE(filled);
        if (!filled) {
            return {};
        }
        Result<std::size_t> end = Put_EtherCAT_Bank(*bank_, 0, buffer_);
        EXPECT_TRUE(end);
        if (!end) {
            return {};
        }
        // Cuts the buffer at the returned end, so the size of the result is the length of the
        // image and not that of the buffer.
        return Slice(buffer_, 0, end.value());
    }

    // Stops before Put and hands the status back unchecked, for tests that look into bank_ itself
    // or expect a refusal.
    Status Fill(char separator = '.') {
        Init_EtherCAT_Bank(*bank_);
        return Fill_EtherCAT_Bank(path_, EtherCAT_Bank_Address, separator, *bank_);
    }

    Temp_Folder temp_;
    // Must stay below temp_: members are initialised in the order of their declaration, and this
    // one reads temp_.
    const std::filesystem::path dir_ = temp_.path();
    std::filesystem::path path_;
    // Stays alive between calls, so a test can fill a bank that still holds the entries of an
    // earlier file.
    std::unique_ptr<EtherCAT_Bank> bank_ = std::make_unique<EtherCAT_Bank>();
    Bytes buffer_;
};

TEST_F(EtherCATBank, NoFileGivesTheEmptyBank) {
    const Bytes image = Build(path_);
    ASSERT_EQ(image.size(), 18473u);
    // The buffer started as 0xAA, so a zero here also proves that Put wrote the byte. Bytes 36 to
    // 39 are left out because they hold the entry 0 address even in an empty bank.
    for (std::size_t i = 0; i < image.size(); ++i) {
        if (i < 36 || i > 39) {
            ASSERT_EQ(image[i], 0) << "byte " << i;
        }
    }
    // 0xA0000 + 40 = 0x000A0028, low byte first.
    EXPECT_EQ(Slice(image, 36, 4), (Bytes{0x28, 0x00, 0x0A, 0x00})) << "address of entry 0";
}

TEST_F(EtherCATBank, OneInt16WorkedExample) {
    // The size is 18473 for the empty bank plus "T" and its zero byte.
    const Bytes image = Build(Data_Dir / "int16_t.xml");
    ASSERT_EQ(image.size(), 18475u);
    EXPECT_EQ(Slice(image, 32, 8), (Bytes{0x01, 0, 0, 0, 0x28, 0x00, 0x0A, 0x00}))
        << "N, entry 0 address";
    EXPECT_EQ(Slice(image, Entry_At(0, 0), 4), (Bytes{0x03, 0x02, 0x01, 0x00}))
        << "Data_Type, length, access, bit_address";
    EXPECT_EQ(Slice(image, Entry_At(0, 4), 4), (Bytes{0, 0, 0, 0})) << "position";
    EXPECT_EQ(Slice(image, Entry_At(0, 8), 4), (Bytes{0, 0, 0, 0})) << "subindex";
    EXPECT_EQ(Slice(image, Entry_At(0, 12), 4), (Bytes{0, 0, 0, 0})) << "entry_index";
    EXPECT_EQ(Slice(image, Entry_At(0, 16), 4), (Bytes{0, 0, 0, 0})) << "ethercat_offset";
    // -2 as 16 bits is 0xFFFE, stored FE FF. The six bytes above it stay zero: the sign is not
    // extended over the whole field.
    EXPECT_EQ(Slice(image, Entry_At(0, 20), 8), (Bytes{0xFE, 0xFF, 0, 0, 0, 0, 0, 0}))
        << "init_value";
    EXPECT_EQ(Slice(image, Entry_At(0, 28), 4), (Bytes{0x01, 0, 0, 0})) << "name_length";
    // 0xA0000 + 18473 = 0xA4829, the byte right after the empty name.
    EXPECT_EQ(Slice(image, Entry_At(0, 32), 4), (Bytes{0x29, 0x48, 0x0A, 0x00})) << "name_add";
    // Entries 1 to 511 are zero throughout, their name addresses included. An enabled entry
    // without a name differs from them: it points at the empty name.
    for (std::size_t i = Entry_At(1, 0); i < 18472; ++i) {
        ASSERT_EQ(image[i], 0) << "unused entries, byte " << i;
    }
    EXPECT_EQ(image[18472], 0) << "empty name";
    EXPECT_EQ(Slice(image, 18473, 2), (Bytes{0x54, 0x00})) << "name T";
}

TEST_F(EtherCATBank, BoolInt32Float32WorkedExample) {
    const Bytes image = Build(Data_Dir / "bool_int32_float32.xml");
    EXPECT_EQ(Get_U32(image, 32), 3u) << "N: the Master To Slave row is not in the bank";
    // Each offset is the sum of the lengths before it: 0, then 0 + 1, then 1 + 4.
    const std::vector<std::uint32_t> offsets = {0, 1, 5};
    const std::vector<std::uint8_t> codes = {1, 4, 8};
    const std::vector<std::uint8_t> lengths = {1, 4, 4};
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE("entry " + std::to_string(k));
        EXPECT_EQ(image[Entry_At(k, 0)], codes[k]) << "Data_Type";
        EXPECT_EQ(image[Entry_At(k, 1)], lengths[k]) << "length";
        EXPECT_EQ(Get_U32(image, Entry_At(k, 8)), k) << "subindex";
        EXPECT_EQ(Get_U32(image, Entry_At(k, 16)), offsets[k]) << "ethercat_offset";
    }
    EXPECT_EQ(Get_U32(image, Entry_At(0, 32)), 0xA4829u) << "name_add of A";
    EXPECT_EQ(Get_U32(image, Entry_At(1, 28)), 0u) << "name_length of the unnamed entry";
    // 0xA0000 + 18472, the shared zero byte. The unnamed entry takes no room in the name area, so
    // C follows A directly at 0xA4829 + 2 = 0xA482B.
    EXPECT_EQ(Get_U32(image, Entry_At(1, 32)), 0xA4828u) << "name_add of the unnamed entry";
    EXPECT_EQ(Get_U32(image, Entry_At(2, 32)), 0xA482Bu) << "name_add of C";
    // 1.5 as a 32-bit float is 0x3FC00000; the upper four bytes of the field stay zero.
    EXPECT_EQ(Slice(image, Entry_At(2, 20), 8), (Bytes{0x00, 0x00, 0xC0, 0x3F, 0, 0, 0, 0}))
        << "init_value 1.5";
    EXPECT_EQ(Slice(image, 18472, 5), (Bytes{0x00, 'A', 0x00, 'C', 0x00}));
    EXPECT_EQ(image.size(), 18477u);
}

TEST_F(EtherCATBank, RowsLengthsAndNames) {
    // Eight rows, of which the first, third, fifth, seventh and eighth are enabled. The others
    // fail through "N", through a lower-case "y" and through a missing Enable attribute. The Word
    // row's Length " 3" shows that a leading blank is accepted.
    Write(Slave_Xml(Row("Y", "String", "20", "", "5") + Row("N", "Int32", "4", "off", "") +
                    Row("Y", "String", "abc", "", "") + Row("y", "Int8", "1", "lower", "") +
                    Row("Y", "Word", " 3", "", "7") + "<row Type=\"Int8\"/>" +
                    "<r Enable=\"Y\" Type=\"String\"/>" + Row("Y", "Int8", "1", "\xC3\xA9", "")));
    const Bytes image = Build(path_);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(Get_U32(image, 32), 5u) << "only rows enabled with exactly Y, of any element name";
    // String of 20: code 9, length 20, no init value whatever the text says.
    EXPECT_EQ(Slice(image, Entry_At(0, 0), 3), (Bytes{9, 20, 1}));
    EXPECT_EQ(Slice(image, Entry_At(0, 20), 8), Bytes(8, 0));
    // The disabled row leaves no gap; a String Length that is not a number gives 1.
    EXPECT_EQ(Slice(image, Entry_At(1, 0), 3), (Bytes{9, 1, 1}));
    // The subindex counts enabled rows only: the third row of the file gets 1.
    EXPECT_EQ(Get_U32(image, Entry_At(1, 8)), 1u);
    EXPECT_EQ(Get_U32(image, Entry_At(1, 16)), 20u);
    // An unknown type: code 0, its Length, no init value.
    EXPECT_EQ(Slice(image, Entry_At(2, 0), 3), (Bytes{0, 3, 1}));
    // 20 + 1: the String whose Length could not be read takes one byte.
    EXPECT_EQ(Get_U32(image, Entry_At(2, 16)), 21u);
    // A missing Length of a String gives 1.
    EXPECT_EQ(Slice(image, Entry_At(3, 0), 3), (Bytes{9, 1, 1}));
    // 21 + 3: a row of unknown type still takes its Length in the running offset.
    EXPECT_EQ(Get_U32(image, Entry_At(3, 16)), 24u);
    // U+00E9 is two bytes of UTF-8; the first name of the area.
    EXPECT_EQ(Slice(image, Entry_At(4, 0), 3), (Bytes{2, 1, 1}));
    // The name length counts bytes without the closing zero, so this single character gives 2.
    EXPECT_EQ(Get_U32(image, Entry_At(4, 28)), 2u);
    EXPECT_EQ(Get_U32(image, Entry_At(4, 32)), 0xA4829u);
    EXPECT_EQ(Get_U32(image, Entry_At(0, 32)), 0xA4828u)
        << "unnamed entries point at the empty name";
    EXPECT_EQ(Slice(image, 18473, 3), (Bytes{0xC3, 0xA9, 0x00}));
    EXPECT_EQ(image.size(), 18476u);
}

// Runs Set_Init_Value on single entries, without a file. The expected lists hold only the leading
// bytes; the rest of the eight must be zero.
TEST_F(EtherCATBank, InitValues) {
    struct Case {
        const char* type;
        const char* text;
        char separator;
        Bytes expected;
    };
    // Integers are cut to the low bits of their type: Bool 2 is binary 10 and gives 0, Int8 300 is
    // 0x12C and gives 0x2C, UInt16 70000 is 0x11170 and gives 0x1170. "$" and "0x" both introduce
    // hexadecimal. Text beyond the signed 64-bit range gives 0, as does text with a trailing
    // blank, while a leading blank is accepted. A Float32 beyond the type's range becomes infinity
    // with its sign, and 3.4028235e38 is still the largest finite value. String and Word keep
    // eight zero bytes.
    const std::vector<Case> cases = {
        {"Bool", "2", '.', {0}},
        {"Bool", "3", '.', {1}},
        {"Bool", "-1", '.', {1}},
        {"Int8", "300", '.', {0x2C}},
        {"Int8", "abc", '.', {0}},
        {"UInt8", "$FF", '.', {0xFF}},
        {"Int16", "-2", '.', {0xFE, 0xFF}},
        {"UInt16", "70000", '.', {0x70, 0x11}},
        {"Int32", "-1", '.', {0xFF, 0xFF, 0xFF, 0xFF}},
        {"UInt32", "4294967295", '.', {0xFF, 0xFF, 0xFF, 0xFF}},
        {"UInt32", "0x123456789", '.', {0x89, 0x67, 0x45, 0x23}},
        {"Int8", "9223372036854775807", '.', {0xFF}},
        {"Int8", "9223372036854775808", '.', {0}},
        {"Int16", "5 ", '.', {0}},
        {"Int16", " 5", '.', {5}},
        {"Float32", "1.5", '.', {0x00, 0x00, 0xC0, 0x3F}},
        {"Float32", "1,5", ',', {0x00, 0x00, 0xC0, 0x3F}},
        {"Float32", "1.5", ',', {0x00, 0x00, 0xC0, 0x3F}}, // "." reads on every machine
        {"Float32", "1,5", '.', {0, 0, 0, 0}},
        {"Float32", "0.1", '.', {0xCD, 0xCC, 0xCC, 0x3D}},
        {"Float32", "-2", '.', {0x00, 0x00, 0x00, 0xC0}},
        {"Float32", "3.4028235e38", '.', {0xFF, 0xFF, 0x7F, 0x7F}},
        {"Float32", "1e39", '.', {0x00, 0x00, 0x80, 0x7F}},
        {"Float32", "-1e300", '.', {0x00, 0x00, 0x80, 0xFF}},
        {"Float32", "x", '.', {0, 0, 0, 0}},
        {"String", "12", '.', {}},
        {"Word", "12", '.', {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " '" + c.text + "'");
        TEtherCAT_pd entry;
        // The type code has to be in the entry first: Set_Init_Value gets no type argument and
        // takes the type from the entry.
        entry.Data_Type = EtherCAT_Type_Code(c.type).code;
        entry.init_value.fill(0x55); // Set_Init_Value starts from zero bytes
        Set_Init_Value(entry, c.text, c.separator);
        // Fills the list up to the full field, so a byte left at 0x55 fails the comparison.
        Bytes expected = c.expected;
        expected.resize(8, 0);
        EXPECT_EQ(Bytes(entry.init_value.begin(), entry.init_value.end()), expected);
    }
}

// Names match exactly: another case or a leading blank gives code 0. A fixed length of 0 goes with
// String and with unknown types, whose length comes from the row instead.
TEST_F(EtherCATBank, TypeCodes) {
    const std::vector<std::pair<const char*, EtherCAT_Type>> cases = {
        {"Bool", {1, 1}},   {"Int8", {2, 1}},   {"Int16", {3, 2}},  {"Int32", {4, 4}},
        {"UInt8", {5, 1}},  {"UInt16", {6, 2}}, {"UInt32", {7, 4}}, {"Float32", {8, 4}},
        {"String", {9, 0}}, {"string", {0, 0}}, {" Int8", {0, 0}},  {"", {0, 0}}};
    for (const auto& [text, type] : cases) {
        const EtherCAT_Type t = EtherCAT_Type_Code(text);
        EXPECT_EQ(t.code, type.code) << text;
        EXPECT_EQ(t.fixed_length, type.fixed_length) << text;
    }
}

// The identity is set between Init and Fill, so this also shows that Fill leaves it alone. The
// fields lie without gaps: 14 + 2 + 4 * 4 = 32 bytes, and the entry count follows at 32.
TEST_F(EtherCATBank, IdentityIsWrittenLittleEndianInTheHeader) {
    Init_EtherCAT_Bank(*bank_);
    for (std::uint8_t i = 0; i < 14; ++i) {
        bank_->Identity.Config_Bytes[i] = static_cast<std::uint8_t>(0x80 + i);
    }
    bank_->Identity.Node_Address = 0x1234;
    bank_->Identity.Vendor_ID = 0x00000A55;
    bank_->Identity.Product_Code = 0x4512;
    bank_->Identity.Revision_Number = 0xFFFFFFFF;
    bank_->Identity.Serial_Number = 0x01020304;
    // The file does not exist, which gives an empty bank and no error.
    ASSERT_TRUE(Fill_EtherCAT_Bank(path_, EtherCAT_Bank_Address, '.', *bank_));
    ASSERT_TRUE(Put_EtherCAT_Bank(*bank_, 0, buffer_));
    EXPECT_EQ(Slice(buffer_, 0, 14), (Bytes{0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88,
                                            0x89, 0x8A, 0x8B, 0x8C, 0x8D}));
    EXPECT_EQ(Slice(buffer_, 14, 2), (Bytes{0x34, 0x12})) << "node address";
    EXPECT_EQ(Slice(buffer_, 16, 4), (Bytes{0x55, 0x0A, 0, 0})) << "vendor";
    EXPECT_EQ(Slice(buffer_, 20, 4), (Bytes{0x12, 0x45, 0, 0})) << "product";
    EXPECT_EQ(Slice(buffer_, 24, 4), (Bytes{0xFF, 0xFF, 0xFF, 0xFF})) << "revision";
    EXPECT_EQ(Slice(buffer_, 28, 4), (Bytes{0x04, 0x03, 0x02, 0x01})) << "serial";
}

TEST_F(EtherCATBank, SecondBuildWithFewerRowsEqualsAFreshOne) {
    std::string many;
    for (int i = 0; i < 40; ++i) {
        many += Row("Y", "Float32", "4", "variable " + std::to_string(i), "2.5");
    }
    Write(Slave_Xml(many));
    const Bytes first = Build(path_);
    // Each name has at least 10 characters, so the names of the first build reach well beyond the
    // end of the second image.
    ASSERT_GT(first.size(), 18473u + 40u * 10u);

    Write(Slave_Xml(Row("Y", "Int16", "2", "T", "-2")));
    // The buffer is not refilled with 0xAA in between: it still holds the long image, and a byte
    // that Put skipped would show up here.
    const Bytes second = Build(path_);
    EXPECT_EQ(second, Build(Data_Dir / "int16_t.xml"));
    EXPECT_EQ(second.size(), 18475u);
}

TEST_F(EtherCATBank, FillAloneClearsEarlierEntries) {
    Write(Slave_Xml(Row("Y", "Int8", "1", "a", "1") + Row("Y", "Int8", "1", "b", "1")));
    ASSERT_TRUE(Fill());
    Write(Slave_Xml(Row("Y", "Int8", "1", "a", "1")));
    // Calls Fill without Init, so the second entry can only have been cleared by Fill itself.
    ASSERT_TRUE(Fill_EtherCAT_Bank(path_, EtherCAT_Bank_Address, '.', *bank_));
    EXPECT_EQ(bank_->Entry_Count, 1u);
    EXPECT_EQ(bank_->Entries[1].access, 0);
    EXPECT_TRUE(bank_->Entries[1].name.empty());
}

// The limit counts enabled rows: 512 of them plus a disabled one pass, and a 513th enabled row is
// refused.
TEST_F(EtherCATBank, MoreThan512EnabledRowsAreRefused) {
    std::string rows;
    for (int i = 0; i < 512; ++i) {
        rows += Row("Y", "Bool", "1", "", "");
    }
    Write(Slave_Xml(rows + Row("N", "Bool", "1", "", "")));
    ASSERT_TRUE(Fill());
    EXPECT_EQ(bank_->Entry_Count, 512u);

    Write(Slave_Xml(rows + Row("Y", "Bool", "1", "", "")));
    Status status = Fill();
    ASSERT_FALSE(status);
    ASSERT_EQ(status.error().pieces.size(), 1u);
    EXPECT_EQ(status.error().pieces[0].text_index, Msg_Too_Many_EtherCAT_Variables);
    // The earlier successful fill left 512 here, so a refusal must not leave old or partly read
    // entries behind.
    EXPECT_EQ(bank_->Entry_Count, 0u) << "nothing filled";
    EXPECT_EQ(bank_->Entries[0].access, 0);
}

// An entry stores its length in one byte, so 0 to 255 pass. Int8 takes its fixed length, and its
// Length text of 1000 is ignored.
TEST_F(EtherCATBank, LengthOutsideAByteIsRefusedNamingTheRow) {
    struct Case {
        const char* type;
        const char* length;
        bool refused;
    };
    for (const Case& c :
         {Case{"String", "256", true}, Case{"String", "-1", true}, Case{"Word", "300", true},
          Case{"String", "255", false}, Case{"String", "0", false}, Case{"Int8", "1000", false}}) {
        SCOPED_TRACE(std::string(c.type) + " " + c.length);
        // The disabled second row has a Length of 999 that is not refused, yet it counts in the
        // row number: the reported row is 3, not 2.
        Write(Slave_Xml(Row("Y", "Int8", "1", "a", "") + Row("N", "String", "999", "b", "") +
                        Row("Y", c.type, c.length, "c", "")));
        Status status = Fill();
        ASSERT_EQ(status.ok(), !c.refused);
        if (c.refused) {
            ASSERT_EQ(status.error().pieces.size(), 3u);
            EXPECT_EQ(status.error().pieces[0].text_index, Msg_EtherCAT_Row);
            EXPECT_EQ(status.error().pieces[1].literal, "3") << "row in the file, from 1";
            EXPECT_EQ(status.error().pieces[2].text_index, Msg_EtherCAT_String_Length);
            EXPECT_EQ(bank_->Entry_Count, 0u);
        }
    }
}

TEST_F(EtherCATBank, MalformedFileFails) {
    Write("<EtherCAT_Slave><EtherCAT_Slave_Variables>");
    Status status = Fill();
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().pieces[0].text_index, Msg_Xml_Not_Well_Formed);
}

TEST_F(EtherCATBank, ImageOver131072BytesIsRefusedWritingNothing) {
    // 511 names of 219 bytes and one of 178: with their zero bytes exactly 131072 bytes.
    auto rows_with_last_name = [](std::size_t last) {
        std::string rows;
        for (int i = 0; i < 511; ++i) {
            rows += Row("Y", "Int8", "1", std::string(219, 'n'), "");
        }
        return rows + Row("Y", "Int8", "1", std::string(last, 'n'), "");
    };
    // 18473 + 511 * 220 + 179 = 131072, where 220 and 179 include the closing zeros.
    Write(Slave_Xml(rows_with_last_name(178)));
    ASSERT_TRUE(Fill());
    Result<std::size_t> end = Put_EtherCAT_Bank(*bank_, 0, buffer_);
    ASSERT_TRUE(end);
    EXPECT_EQ(end.value(), 131072u);

    Write(Slave_Xml(rows_with_last_name(179)));
    // Fill accepts the names that are one byte too long in total; the size limit is checked by
    // Put.
    ASSERT_TRUE(Fill());
    // The successful Put has written into the buffer, so it needs the marker bytes again before
    // the check that nothing is written.
    buffer_.assign(Bank_Buffer_Size, 0xAA);
    end = Put_EtherCAT_Bank(*bank_, 0, buffer_);
    ASSERT_FALSE(end);
    EXPECT_EQ(end.error().pieces[0].text_index, Msg_EtherCAT_Bank_Too_Large);
    EXPECT_EQ(buffer_, Bytes(Bank_Buffer_Size, 0xAA));
}

// The returned end counts from the start of the buffer and not from the position given: 100 +
// 18475 = 18575, which is also the size of the buffer. An exact fit is accepted.
TEST_F(EtherCATBank, PutStartsAtThePositionAndChecksTheBuffer) {
    Write(Slave_Xml(Row("Y", "Int8", "1", "T", "")));
    ASSERT_TRUE(Fill());
    Bytes small(100 + 18475, 0xAA);
    Result<std::size_t> end = Put_EtherCAT_Bank(*bank_, 100, small);
    ASSERT_TRUE(end);
    EXPECT_EQ(end.value(), small.size());
    EXPECT_EQ(small[99], 0xAA);
    EXPECT_EQ(Get_U32(small, 100 + 32), 1u);

    // One byte short of the 18475 needed. The refusal has to come before the first write, so the
    // marker bytes remain.
    Bytes too_small(18474, 0xAA);
    EXPECT_FALSE(Put_EtherCAT_Bank(*bank_, 0, too_small));
    EXPECT_EQ(too_small, Bytes(18474, 0xAA));
    // A start position beyond the end of the buffer is refused as well.
    EXPECT_FALSE(Put_EtherCAT_Bank(*bank_, 200000, small));
}

TEST(EtherCATBankNames, PutNameWritesBytesAndAZero) {
    Bytes buffer(8, 0xAA);
    // An empty name writes nothing and leaves the position where it was, because unnamed entries
    // share the zero byte ahead of the names.
    EXPECT_EQ(Put_Name("", 2, buffer), 2u);
    EXPECT_EQ(buffer, Bytes(8, 0xAA));
    // Two bytes and the closing zero move the position from 2 to 5; the bytes on both sides keep
    // their marker.
    EXPECT_EQ(Put_Name("\xC3\xA9", 2, buffer), 5u);
    EXPECT_EQ(buffer, (Bytes{0xAA, 0xAA, 0xC3, 0xA9, 0x00, 0xAA, 0xAA, 0xAA}));
}

} // namespace
} // namespace vellicor
