/*
 * Checks the bytes that a ParGen.xml turns into inside the parameter bank, and the EtherCAT
 * identity read from the same file. Most tests write a small document into a temporary folder, run
 * Build, and compare single fields of the resulting image, cut out by At, with bytes written by
 * hand. Build starts from a fresh bank, fills it from the file, adds the EtherCAT bank address and
 * lets Put_Parameter_Bank copy the bank out with its checksum. Two starting points must be kept
 * apart: without a file the initial values stay, while a file that lacks a key gives that key's
 * default.
 */
#include "base/file_io.hpp"
#include "base/message_ids.hpp"
#include "base/tests/key_forms.hpp"
#include "base/tests/temp_folder.hpp"
#include "comm/pargen_settings.hpp"
#include "image/bank_bytes.hpp"
#include "image/parameter_bank.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace vellicor {
namespace {

using testing::Temp_Folder;

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The bank's fields by offset, so that a failure names the field.
struct Field {
    const char* name;
    // Counted from the start of the bank, not of the buffer it is copied into: a bank put at
    // position 16 has its checksum at 16 + 0x7FC.
    std::size_t offset;
    // Also the length of what At returns, so an expected value must have exactly this many bytes
    // to compare equal.
    std::size_t size;
};
constexpr Field IP_Address{"IP address", 0x028, 4};
constexpr Field Subnet_Mask{"subnet mask", 0x02C, 4};
constexpr Field Gateway{"gateway", 0x030, 4};
constexpr Field Application_Port{"application port", 0x034, 2};
// Holds the rate itself, low byte first: 4800 is 0x12C0, stored as C0 12 00 00.
constexpr Field RS232_Baud{"RS232 baud rate", 0x190, 4};
constexpr Field RS232_Parity{"RS232 parity", 0x1A8, 1};
constexpr Field RS232_Stop_Bits{"RS232 stop bits", 0x1AE, 1};
// Bit 0 stands for the cable and bit 1 for WiFi, so both together give 0x03 in the low byte.
constexpr Field DHCP_Flags{"DHCP flags", 0x4E8, 2};
// Room for 31 characters and a closing zero.
constexpr Field Host_Name{"host name", 0x514, 32};
// The secondary server lies before the primary one, at 0x53C against 0x58C, so the two are easily
// swapped.
constexpr Field Secondary_DNS{"secondary DNS", 0x53C, 4};
constexpr Field Primary_DNS{"primary DNS", 0x58C, 4};
constexpr Field EtherCAT_Address{"EtherCAT bank address", 0x6F0, 4};
constexpr Field NMEA_Address{"NMEA bank address", 0x6F4, 4};
constexpr Field NMEA_Count{"NMEA entry count", 0x6F8, 4};
// 0x01 (RS232 alone) once a file exists, 0 without one.
constexpr Field Port_Mask{"serial-port mask", 0x6FC, 1};
// The sum of the bank's bytes, low byte first, with these four bytes left out of the sum: 3476 is
// 0x0D94, stored as 94 0D 00 00.
constexpr Field Checksum{"checksum", 0x7FC, 4};

// Copies the half-open range from offset to offset + size. The range isn't checked, so a field
// must lie wholly within the image.
Bytes At(const Bytes& image, const Field& field) {
    return {image.begin() + static_cast<std::ptrdiff_t>(field.offset),
            image.begin() + static_cast<std::ptrdiff_t>(field.offset + field.size)};
}

// Pads the text with zeros to the field's size: "plc-7" and 32 give five characters and 27 zeros.
// The text must not be longer than size, since the copy would run past the vector.
Bytes Named(std::string_view text, std::size_t size) {
    Bytes bytes(size, 0);
    std::copy(text.begin(), text.end(), bytes.begin());
    return bytes;
}

// The initial image, written out from the layout byte by byte.
Bytes Initial_Image() {
    Bytes image(Parameter_Bank_Size, 0);
    // Takes bytes and not numbers, so the expected image doesn't depend on the helpers that write
    // numbers into the bank: 250000 is 0x3D090 and is spelled 90 D0 03 00.
    const auto put = [&image](std::size_t offset, Bytes bytes) {
        std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(offset));
    };
    put(0x000, {0x90, 0xD0, 0x03, 0x00}); // 250000
    put(0x004, {0x90, 0xD0, 0x03, 0x00}); // 250000
    put(0x00C, {0x80, 0x25, 0x00, 0x00}); // 9600
    put(0x028, {192, 168, 2, 205});
    put(0x02C, {255, 255, 255, 0});
    put(0x030, {255, 255, 255, 255});
    put(0x034, {0x10, 0x27}); // 10000
    put(0x036, {0x11, 0x27}); // 10001
    put(0x038, {0x11, 0x27});
    // With these eight bytes, which add 64, the initial image sums to 3458. The checksums expected
    // further down all start from that sum.
    put(0x1B4, {8, 8, 8, 8, 8, 8, 8, 8});
    return image;
}

// What one build leaves behind. The mask is taken from the bank object and not from the image, so
// a test can check that both places agree.
struct Built {
    Bytes image;
    std::uint8_t mask = 0;
    EtherCAT_Identity identity;
};

// Each test gets its own bank, folder and path. A test that builds more than once reuses the same
// bank_, which is why Build must begin by initialising it.
class ParameterBank : public ::testing::Test {
protected:
    // Sets only the path and creates nothing, so a test that writes no document runs with the file
    // missing.
    void SetUp() override { file_ = dir_ / "ParGen.xml"; }

    void Write(std::string_view content) { ASSERT_TRUE(Write_File_Atomic(file_, content)); }
    // The comment goes after the root element, where it does no harm. Something placed before the
    // root would make the keys take their defaults, as RootThatIsNoElement_EveryKeyTakesItsDefault
    // shows.
    void Write_Inner(std::string_view inner) {
        Write("<Par_Gen>" + std::string(inner) + "</Par_Gen>\n<!--SW_VERSION = 1.001-->\n");
    }

    // The steps of the image build that touch bank 1, with no NMEA listeners. The identity
    // starts as an earlier build may have left it.
    Built Build() {
        // Has to come first: in the loops over cases bank_ still holds the previous case's bytes
        // and mask.
        Init_Parameter_Bank(bank_);
        Built built;
        // 0xEE is a marker that none of the expected values contains, so a member that
        // Fill_Parameter_Bank forgets to set shows up in the comparison.
        built.identity.Config_Bytes.fill(0xEE);
        built.identity.Node_Address = 0xEEEE;
        built.identity.Vendor_ID = 0xEEEEEEEE;
        built.identity.Revision_Number = 0xEEEEEEEE;
        const Status filled = Fill_Parameter_Bank(file_, bank_, built.identity);
        // Has to be EXPECT and not ASSERT: GoogleTest's fatal assertions return without a value,
        // which doesn't compile in a function that returns Built.
        EXPECT_TRUE(filled);
        // Must come before Put_Parameter_Bank, which computes the checksum: the 0x0A of this
        // address counts 10 in the sum.
        Put_U32(bank_.Bytes, Parameter_Field.EtherCAT_Bank_Start.Offset, 0xA0000);
        // Filled with 0xCC so that the first byte after the bank reveals a write that goes too
        // far, and so that a bank byte left uncopied doesn't pass as zero.
        std::vector<std::uint8_t> buffer(Bank_Buffer_Size, 0xCC);
        EXPECT_EQ(Put_Parameter_Bank(bank_, 0, buffer), Parameter_Bank_Size);
        EXPECT_EQ(buffer[Parameter_Bank_Size], 0xCC) << "nothing written past the bank";
        built.image.assign(buffer.begin(),
                           buffer.begin() + static_cast<std::ptrdiff_t>(Parameter_Bank_Size));
        built.mask = bank_.Serial_Port_Mask;
        // In every case.
        EXPECT_EQ(At(built.image, Application_Port), Bytes({0x10, 0x27}));
        // 0x80000, low byte first. Fill_Parameter_Bank writes it even when there is no file: an
        // initialised bank alone sums to 3458, without the 8 of this address.
        EXPECT_EQ(At(built.image, NMEA_Address), Bytes({0x00, 0x00, 0x08, 0x00}));
        return built;
    }

    Parameter_Bank bank_;
    Temp_Folder temp_;
    // Initialised from temp_, so it must stay declared after it: members are initialised in the
    // order of their declaration.
    const fs::path dir_ = temp_.path();
    fs::path file_;
};

// A missing file is no failure: Build expects the fill to succeed, and the bank keeps its initial
// values. The checksum is the initial 3458 plus 10 and 8 from the two bank addresses, 3476 in all.
TEST_F(ParameterBank, NoFile_InitialValuesAndChecksum3476) {
    const Built built = Build();
    Bytes expected = Initial_Image();
    expected[0x6F2] = 0x0A; // EtherCAT bank address 0xA0000, set by the image build
    expected[0x6F6] = 0x08; // NMEA bank address 0x80000
    expected[0x7FC] = 0x94; // 3476
    expected[0x7FD] = 0x0D;
    for (std::size_t i = 0; i < Parameter_Bank_Size; ++i) {
        // Stops at the first differing byte and prints its offset, since one shifted field would
        // otherwise report a long run of differences.
        ASSERT_EQ(built.image[i], expected[i]) << "offset 0x" << std::hex << i;
    }
    EXPECT_EQ(At(built.image, Checksum), Bytes({0x94, 0x0D, 0x00, 0x00}));
    EXPECT_EQ(built.mask, 0);
    // Without a file the identity is cleared to zeros, so the markers set in Build must be gone.
    // The node address is 0 here, but 1 as soon as a file exists.
    EXPECT_EQ(built.identity.Config_Bytes, (std::array<std::uint8_t, 14>{}));
    EXPECT_EQ(built.identity.Node_Address, 0);
    EXPECT_EQ(built.identity.Vendor_ID, 0u);
    EXPECT_EQ(built.identity.Product_Code, 0u);
    EXPECT_EQ(built.identity.Revision_Number, 0u);
    EXPECT_EQ(built.identity.Serial_Number, 0u);
}

TEST_F(ParameterBank, DefaultFile_FieldsAndChecksum3491) {
    ASSERT_TRUE(Save_ParGen(file_, TParGen_Settings{}));
    const Built built = Build();
    EXPECT_EQ(At(built.image, IP_Address), Bytes({0xC0, 0xA8, 0x00, 0x0A}));
    EXPECT_EQ(At(built.image, Subnet_Mask), Bytes({0xFF, 0xFF, 0xFF, 0x00}));
    EXPECT_EQ(At(built.image, Gateway), Bytes({0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(At(built.image, RS232_Baud), Bytes({0xC0, 0x12, 0x00, 0x00}));
    EXPECT_EQ(At(built.image, RS232_Parity), Bytes({0}));
    EXPECT_EQ(At(built.image, RS232_Stop_Bits), Bytes({1}));
    EXPECT_EQ(At(built.image, DHCP_Flags), Bytes({0, 0}));
    EXPECT_EQ(At(built.image, Primary_DNS), Bytes({0, 0, 0, 0}));
    EXPECT_EQ(At(built.image, Secondary_DNS), Bytes({0, 0, 0, 0}));
    EXPECT_EQ(At(built.image, Host_Name), Bytes(32, 0));
    EXPECT_EQ(At(built.image, EtherCAT_Address), Bytes({0x00, 0x00, 0x0A, 0x00}));
    EXPECT_EQ(At(built.image, NMEA_Count), Bytes({0, 0, 0, 0}));
    EXPECT_EQ(At(built.image, Port_Mask), Bytes({0x01}));
    EXPECT_EQ(built.mask, 0x01);
    EXPECT_EQ(At(built.image, Checksum), Bytes({0xA3, 0x0D, 0x00, 0x00}));

    EXPECT_EQ(built.identity.Config_Bytes,
              (std::array<std::uint8_t, 14>{0x80, 0x0F, 0x00, 0xCC, 0x88, 0x13, 0xFF, 0x00, 0x00,
                                            0x00, 0x00, 0x80, 0x00, 0x00}));
    EXPECT_EQ(built.identity.Node_Address, 1);
    EXPECT_EQ(built.identity.Vendor_ID, 0u);
    EXPECT_EQ(built.identity.Product_Code, 0u);
    EXPECT_EQ(built.identity.Revision_Number, 0u);
    EXPECT_EQ(built.identity.Serial_Number, 0u);
}

// The XML declaration is the document's first node, so the 9600 below it isn't read and the rate
// is 4800. The file does exist, however, so the result is that of a default file, with checksum
// 3491 (A3 0D) and node address 1, and not that of a missing one.
TEST_F(ParameterBank, RootThatIsNoElement_EveryKeyTakesItsDefault) {
    Write("<?xml version=\"1.0\"?><Par_Gen><RS232_BAUDRATE>9600</RS232_BAUDRATE></Par_Gen>");
    const Built built = Build();
    EXPECT_EQ(At(built.image, RS232_Baud), Bytes({0xC0, 0x12, 0x00, 0x00}));
    EXPECT_EQ(At(built.image, IP_Address), Bytes({0xC0, 0xA8, 0x00, 0x0A}));
    EXPECT_EQ(At(built.image, Checksum), Bytes({0xA3, 0x0D, 0x00, 0x00}));
    EXPECT_EQ(built.identity.Node_Address, 1);
}

// One document and the one field it is judged by. A document that affects two fields, such as the
// DNS keys, appears as two cases.
struct Byte_Case {
    std::string inner;
    Field field;
    Bytes expected;
};

TEST_F(ParameterBank, KeyCases) {
    const std::string gateway_keys = "<Ethernet_GAT1>10</Ethernet_GAT1><Ethernet_GAT2>0"
                                     "</Ethernet_GAT2><Ethernet_GAT3>0</Ethernet_GAT3>"
                                     "<Ethernet_GAT4>254</Ethernet_GAT4>";
    // Eight different octets, so that a swapped octet or a swapped server can't go unnoticed.
    const std::string dns_keys =
        "<Eth_Conn_Primary_DNS1>1</Eth_Conn_Primary_DNS1><Eth_Conn_Primary_DNS2>2"
        "</Eth_Conn_Primary_DNS2><Eth_Conn_Primary_DNS3>3</Eth_Conn_Primary_DNS3>"
        "<Eth_Conn_Primary_DNS4>4</Eth_Conn_Primary_DNS4><Eth_Conn_Secondary_DNS1>5"
        "</Eth_Conn_Secondary_DNS1><Eth_Conn_Secondary_DNS2>6</Eth_Conn_Secondary_DNS2>"
        "<Eth_Conn_Secondary_DNS3>7</Eth_Conn_Secondary_DNS3><Eth_Conn_Secondary_DNS4>8"
        "</Eth_Conn_Secondary_DNS4>";
    // Text that can't be used gives the key's default: "abc", a child element and 99999999999,
    // which exceeds 32 bits, all give 4800. Matching differs by key: parity ignores letter case
    // ("even" is 2, "ODD" is 1), but the stop bits need the full text "2 bits", and a bare "2"
    // gives 1. An octet out of range is cut and not refused: 300 is 0x12C and leaves 0x2C, -1
    // leaves 0xFF. Octets that a document doesn't name keep their own defaults, as in the subnet
    // mask 0.255.255.255.
    const std::vector<Byte_Case> cases{
        // RS232: the baud rate stored as given, not as a list position.
        {"<RS232_BAUDRATE>14400</RS232_BAUDRATE>", RS232_Baud, {0x40, 0x38, 0x00, 0x00}},
        {"<RS232_BAUDRATE>abc</RS232_BAUDRATE>", RS232_Baud, {0xC0, 0x12, 0x00, 0x00}},
        {"<RS232_BAUDRATE>115200</RS232_BAUDRATE>", RS232_Baud, {0x00, 0xC2, 0x01, 0x00}},
        {"<RS232_BAUDRATE>0x2580</RS232_BAUDRATE>", RS232_Baud, {0x80, 0x25, 0x00, 0x00}},
        {"<RS232_BAUDRATE>99999999999</RS232_BAUDRATE>", RS232_Baud, {0xC0, 0x12, 0x00, 0x00}},
        {"<RS232_BAUDRATE><x/></RS232_BAUDRATE>", RS232_Baud, {0xC0, 0x12, 0x00, 0x00}},
        {"<RS232_PARITY>even</RS232_PARITY>", RS232_Parity, {2}},
        {"<RS232_PARITY>ODD</RS232_PARITY>", RS232_Parity, {1}},
        {"<RS232_PARITY>mark</RS232_PARITY>", RS232_Parity, {0}},
        {"<RS232_STOP_BITS>2 bits</RS232_STOP_BITS>", RS232_Stop_Bits, {2}},
        {"<RS232_STOP_BITS>2</RS232_STOP_BITS>", RS232_Stop_Bits, {1}},
        {"<RS232_STOP_BITS><x/></RS232_STOP_BITS>", RS232_Stop_Bits, {1}},
        {"<RS485_1_STOP_BITS>2 bits</RS485_1_STOP_BITS>", RS232_Stop_Bits, {1}},
        // The mask is RS232 alone whenever the file exists.
        {"<RS232_ENABLE>0</RS232_ENABLE>", Port_Mask, {0x01}},
        {"<RS485_1_ENABLE>1</RS485_1_ENABLE>", Port_Mask, {0x01}},
        // DHCP flags: exactly "1".
        {"<Eth_Conn_DHCP_Cable>1</Eth_Conn_DHCP_Cable>", DHCP_Flags, {0x01, 0x00}},
        {"<Eth_Conn_DHCP_WiFi>1</Eth_Conn_DHCP_WiFi>", DHCP_Flags, {0x02, 0x00}},
        {"<Eth_Conn_DHCP_Cable>1</Eth_Conn_DHCP_Cable><Eth_Conn_DHCP_WiFi>1</Eth_Conn_DHCP_WiFi>",
         DHCP_Flags,
         {0x03, 0x00}},
        {"<Eth_Conn_DHCP_Cable>true</Eth_Conn_DHCP_Cable>", DHCP_Flags, {0x00, 0x00}},
        // DNS only while it is on.
        {"<Eth_Conn_Enable_DNS>0</Eth_Conn_Enable_DNS>" + dns_keys, Primary_DNS, {0, 0, 0, 0}},
        {"<Eth_Conn_Enable_DNS>0</Eth_Conn_Enable_DNS>" + dns_keys, Secondary_DNS, {0, 0, 0, 0}},
        {"<Eth_Conn_Enable_DNS>1</Eth_Conn_Enable_DNS>", Primary_DNS, {8, 8, 8, 8}},
        {"<Eth_Conn_Enable_DNS>1</Eth_Conn_Enable_DNS>", Secondary_DNS, {8, 8, 4, 4}},
        {"<Eth_Conn_Enable_DNS>1</Eth_Conn_Enable_DNS>" + dns_keys, Primary_DNS, {1, 2, 3, 4}},
        {"<Eth_Conn_Enable_DNS>1</Eth_Conn_Enable_DNS>" + dns_keys, Secondary_DNS, {5, 6, 7, 8}},
        // Gateway only while it is on.
        {"<Ethernet_EN_GAT>1</Ethernet_EN_GAT>" + gateway_keys, Gateway, {0x0A, 0x00, 0x00, 0xFE}},
        {"<Ethernet_EN_GAT>0</Ethernet_EN_GAT>" + gateway_keys, Gateway, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"<Ethernet_EN_GAT>1</Ethernet_EN_GAT>", Gateway, {0xC0, 0xA8, 0x00, 0x01}},
        // Octets: the low 8 bits of the integer value, the key's default otherwise.
        {"<Ethernet_IP1>300</Ethernet_IP1>", IP_Address, {0x2C, 0xA8, 0x00, 0x0A}},
        {"<Ethernet_IP2>-1</Ethernet_IP2>", IP_Address, {0xC0, 0xFF, 0x00, 0x0A}},
        {"<Ethernet_IP3>x</Ethernet_IP3>", IP_Address, {0xC0, 0xA8, 0x00, 0x0A}},
        {"<Ethernet_IP4>0x7F</Ethernet_IP4>", IP_Address, {0xC0, 0xA8, 0x00, 0x7F}},
        {"<Ethernet_SM4>255</Ethernet_SM4><Ethernet_SM1>0</Ethernet_SM1>",
         Subnet_Mask,
         {0x00, 0xFF, 0xFF, 0xFF}},
        // Host name: one byte per UTF-16 code unit, at most 31.
        {"<Eth_Conn_Device_Name>plc-7</Eth_Conn_Device_Name>", Host_Name, Named("plc-7", 32)},
        {"<Eth_Conn_Device_Name>" + std::string(40, 'n') + "</Eth_Conn_Device_Name>", Host_Name,
         Named(std::string(31, 'n'), 32)},
        {"<Eth_Conn_Device_Name>\xC3\xA9\xCE\xBB\xE2\x82\xAC\xF0\x9D\x84\x9E"
         "</Eth_Conn_Device_Name>",
         Host_Name, Named("\xE9\xBB\xAC\x34\x1E", 32)}, // U+00E9 U+03BB U+20AC U+1D11E (D834 DD1E)
        {"<Eth_Conn_Device_Name>a&amp;b</Eth_Conn_Device_Name>", Host_Name, Named("a&b", 32)},
        {"<Eth_Conn_Device_Name>x<y/></Eth_Conn_Device_Name>", Host_Name, Bytes(32, 0)},
    };
    for (const Byte_Case& c : cases) {
        // The cut keeps the trace readable, as the DNS documents run to several hundred
        // characters; the cases with dns_keys still differ by their first key.
        SCOPED_TRACE(c.inner.substr(0, 120));
        // Replaces the previous case's document, so no keys add up from case to case.
        Write_Inner(c.inner);
        const Built built = Build();
        EXPECT_EQ(At(built.image, c.field), c.expected) << c.field.name;
    }
}

// Runs the shared list of ways to write an element through one key. The host name suits this
// because its default is empty: a form without a value must leave 32 zeros.
TEST_F(ParameterBank, EveryFormOfAKey) {
    for (const auto& form : testing::Key_Forms()) {
        SCOPED_TRACE(form.what);
        Write_Inner(form.Element("Eth_Conn_Device_Name"));
        EXPECT_EQ(At(Build().image, Host_Name), Named(form.value.value_or(""), 32));
    }
}

// The field starts at 0x514, so 31 characters end at 0x532 and the closing zero is at 0x533. The
// byte at 0x534 is already outside the field and shows that the 9 surplus characters didn't spill
// over.
TEST_F(ParameterBank, HostNameOf40Characters_EndsWithZeroAt0x533) {
    Write_Inner("<Eth_Conn_Device_Name>" + std::string(40, 'h') + "</Eth_Conn_Device_Name>");
    const Built built = Build();
    EXPECT_EQ(built.image[0x532], 'h');
    EXPECT_EQ(built.image[0x533], 0);
    EXPECT_EQ(built.image[0x534], 0);
}

struct Identity_Case {
    std::string inner;
    EtherCAT_Identity expected;
};

// Passes the values on by position. Product, revision and serial share one type, so a swap would
// compile without a word. A config list shorter than 14 is filled up with zeros: {0x0A} means 0x0A
// and thirteen zeros.
EtherCAT_Identity Identity(std::array<std::uint8_t, 14> config, std::uint16_t node,
                           std::uint32_t vendor, std::uint32_t product, std::uint32_t revision,
                           std::uint32_t serial) {
    return {config, node, vendor, product, revision, serial};
}

TEST_F(ParameterBank, IdentityCases) {
    // What the identity holds when the config key is absent or can't be read. An empty element is
    // different: it counts as a given value and yields 14 zeros.
    constexpr std::array<std::uint8_t, 14> Default_Config{0x80, 0x0F, 0x00, 0xCC, 0x88, 0x13, 0xFF,
                                                          0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00};
    // Takes text and not a number, so that "seven" and values beyond 32 bits can be written too.
    const auto revision = [](const char* text) {
        return std::string("<EtherCAT_Slave_Revision_Number>") + text +
               "</EtherCAT_Slave_Revision_Number>";
    };
    // In "0102zz03" the pair "zz" is skipped and takes up no place, so 03 becomes the third byte.
    // The same number fares differently by key: 4294967295 is kept as a revision, read with 64
    // bits, but gives 0 as a serial number, while 0xFFFFFFFF and -1 are accepted there as bit
    // patterns. A leading $ marks hexadecimal, as 0x does. The node address keeps its low 16 bits:
    // 70000 - 65536 = 4464, and -1 becomes 0xFFFF. An empty node address gives the default 1.
    const std::vector<Identity_Case> cases{
        {"<EtherCAT_Slave_Eeprom_Config>0102zz03</EtherCAT_Slave_Eeprom_Config>",
         Identity({0x01, 0x02, 0x03}, 1, 0, 0, 0, 0)},
        {"<EtherCAT_Slave_Eeprom_Config>A</EtherCAT_Slave_Eeprom_Config>",
         Identity({0x0A}, 1, 0, 0, 0, 0)},
        {"<EtherCAT_Slave_Eeprom_Config/>", Identity({}, 1, 0, 0, 0, 0)},
        {"<EtherCAT_Slave_Eeprom_Config><x/></EtherCAT_Slave_Eeprom_Config>",
         Identity(Default_Config, 1, 0, 0, 0, 0)},
        // More than 14 pairs: the rest is ignored.
        {"<EtherCAT_Slave_Eeprom_Config>0102030405060708090A0B0C0D0E0F10"
         "</EtherCAT_Slave_Eeprom_Config>",
         Identity({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 1, 0, 0, 0, 0)},
        // Revision number: 64-bit rule, kept within 0 to 4294967295.
        {revision("7"), Identity(Default_Config, 1, 0, 0, 7, 0)},
        {revision("4294967295"), Identity(Default_Config, 1, 0, 0, 0xFFFFFFFFu, 0)},
        {revision("3000000000"), Identity(Default_Config, 1, 0, 0, 0xB2D05E00u, 0)},
        {revision("4294967296"), Identity(Default_Config, 1, 0, 0, 0, 0)},
        {revision("-5"), Identity(Default_Config, 1, 0, 0, 0, 0)},
        {revision("seven"), Identity(Default_Config, 1, 0, 0, 0, 0)},
        // The other values: 32-bit patterns by the 32-bit rule.
        {"<EtherCAT_Slave_Vendor_ID>-1</EtherCAT_Slave_Vendor_ID>"
         "<EtherCAT_Slave_Product_Code>0xFFFFFFFF</EtherCAT_Slave_Product_Code>"
         "<EtherCAT_Slave_Serial_Number>4294967295</EtherCAT_Slave_Serial_Number>",
         Identity(Default_Config, 1, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0)},
        {"<EtherCAT_Slave_Vendor_ID>$A55</EtherCAT_Slave_Vendor_ID>"
         "<EtherCAT_Slave_Serial_Number>123456</EtherCAT_Slave_Serial_Number>",
         Identity(Default_Config, 1, 0xA55, 0, 0, 123456)},
        {"<EtherCAT_Slave_Node_Address>192</EtherCAT_Slave_Node_Address>",
         Identity(Default_Config, 192, 0, 0, 0, 0)},
        {"<EtherCAT_Slave_Node_Address>70000</EtherCAT_Slave_Node_Address>",
         Identity(Default_Config, 4464, 0, 0, 0, 0)},
        {"<EtherCAT_Slave_Node_Address>-1</EtherCAT_Slave_Node_Address>",
         Identity(Default_Config, 0xFFFF, 0, 0, 0, 0)},
        {"<EtherCAT_Slave_Node_Address></EtherCAT_Slave_Node_Address>",
         Identity(Default_Config, 1, 0, 0, 0, 0)},
    };
    for (const Identity_Case& c : cases) {
        SCOPED_TRACE(c.inner);
        Write_Inner(c.inner);
        const EtherCAT_Identity identity = Build().identity;
        // Compared member by member, so that a failure names the member that differs.
        EXPECT_EQ(identity.Config_Bytes, c.expected.Config_Bytes);
        EXPECT_EQ(identity.Node_Address, c.expected.Node_Address);
        EXPECT_EQ(identity.Vendor_ID, c.expected.Vendor_ID);
        EXPECT_EQ(identity.Product_Code, c.expected.Product_Code);
        EXPECT_EQ(identity.Revision_Number, c.expected.Revision_Number);
        EXPECT_EQ(identity.Serial_Number, c.expected.Serial_Number);
    }
}

// 3000000000 is 0xB2D05E00, beyond the largest signed 32-bit value, so a detour through a signed
// type that clamps or refuses would show here.
TEST_F(ParameterBank, RevisionNumberLittleEndianPattern) {
    Write_Inner("<EtherCAT_Slave_Revision_Number>3000000000</EtherCAT_Slave_Revision_Number>");
    std::array<std::uint8_t, 4> bytes{};
    Put_U32(bytes, 0, Build().identity.Revision_Number);
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 4>{0x00, 0x5E, 0xD0, 0xB2}));
}

// Calls the parser directly, without file or bank, to see which places it writes. It leaves the
// others untouched: an empty text keeps all fourteen 0xEE. The zeros that the identity tests
// expect after the parsed bytes therefore come from Fill_Parameter_Bank and not from the parser.
TEST(ParameterBank_Eeprom, PairsOfCharacters) {
    struct Case {
        std::string text;
        std::array<std::uint8_t, 14> expected;
    };
    // The text is cut into pairs from its start, and only a pair that is hexadecimal takes the
    // next place. "123" is 12 and a lone 3, giving 0x12 and 0x03; "1 2 " is two pairs with a blank
    // each and gives nothing; "0xAB" loses the pair "0x" and gives 0xAB. In the last case the
    // accented letter and 1 form the first pair, leaving 02; counted in bytes, the text would give
    // 0x10 and 0x02 instead.
    const std::vector<Case> cases{
        {"", {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
        {"ff",
         {0xFF, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
        {"123",
         {0x12, 0x03, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
        {"1 2 ",
         {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
        {"0xAB",
         {0xAB, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
        // A character beyond ASCII is one character of its pair, whatever its UTF-8 length.
        {"\xC3\xA9"
         "102",
         {0x02, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::array<std::uint8_t, 14> bytes{};
        bytes.fill(0xEE);
        Parse_Eeprom_Config(c.text, bytes);
        EXPECT_EQ(bytes, c.expected);
    }
}

// The first document changes the host name, DNS, gateway, DHCP flags and baud rate, all in the
// bank_ that the second build uses again.
TEST_F(ParameterBank, NothingOfAnEarlierBuildRemains) {
    Write_Inner(
        "<Eth_Conn_Device_Name>host</Eth_Conn_Device_Name>"
        "<Eth_Conn_Enable_DNS>1</Eth_Conn_Enable_DNS><Ethernet_EN_GAT>1</Ethernet_EN_GAT>"
        "<Eth_Conn_DHCP_Cable>1</Eth_Conn_DHCP_Cable><RS232_BAUDRATE>9600</RS232_BAUDRATE>");
    const Built first = Build();
    // Makes sure that the first build really took the file; otherwise the second would prove
    // nothing.
    EXPECT_EQ(At(first.image, Host_Name), Named("host", 32));
    fs::remove(file_);
    const Built second = Build();
    // The checksum stands for the whole image: the four letters of "host" alone would raise it by
    // 446.
    EXPECT_EQ(At(second.image, Checksum), Bytes({0x94, 0x0D, 0x00, 0x00}));
    EXPECT_EQ(second.mask, 0);
    EXPECT_EQ(second.identity.Config_Bytes, (std::array<std::uint8_t, 14>{}));
}

// Ethernet_IP1 is closed by the wrong tag. The test calls the fill itself, because Build expects
// it to succeed.
TEST_F(ParameterBank, MalformedFileFailsWithTheParsersMessage) {
    Write("<Par_Gen><Ethernet_IP1>1</Par_Gen>");
    Parameter_Bank bank;
    Init_Parameter_Bank(bank);
    EtherCAT_Identity identity;
    const Status filled = Fill_Parameter_Bank(file_, bank, identity);
    // Fatal, because the next line reads the error, which exists only when the fill has failed.
    ASSERT_FALSE(filled);
    EXPECT_EQ(filled.error().pieces[0].text_index, Msg_Xml_Not_Well_Formed);
}

// The path exists but can't be read as a file. This must not be mistaken for a missing file, which
// succeeds with initial values, or a build would silently drop the settings.
TEST_F(ParameterBank, FolderInPlaceOfTheFileFailsInsteadOfGivingDefaults) {
    fs::create_directory(file_);
    Parameter_Bank bank;
    Init_Parameter_Bank(bank);
    EtherCAT_Identity identity;
    const Status filled = Fill_Parameter_Bank(file_, bank, identity);
    ASSERT_FALSE(filled);
    EXPECT_EQ(filled.error().pieces[0].text_index, Msg_File_Not_Readable);
}

// The returned position is the end of the bank, 16 + Parameter_Bank_Size, and the byte before the
// start stays untouched. No file is filled in here, so the sum starts from the initial 3458.
TEST_F(ParameterBank, PutAtAPosition_ChecksumCoversTheFilledFields) {
    Init_Parameter_Bank(bank_);
    // This byte is 0 in the initial image, so it adds its full 255. It is set after the bank is
    // initialised and before it is put, which shows that the checksum is computed when the bank is
    // put.
    bank_.Bytes[0x100] = 0xFF; // as another bank compilation might set a byte
    std::vector<std::uint8_t> buffer(Bank_Buffer_Size, 0);
    EXPECT_EQ(Put_Parameter_Bank(bank_, 16, buffer), 16 + Parameter_Bank_Size);
    EXPECT_EQ(buffer[15], 0);
    EXPECT_EQ(buffer[16], 0x90);
    // 3476 less the two bank addresses (10 and 8), plus 255.
    EXPECT_EQ(Get_U32(buffer, 16 + Checksum.offset), 3458u + 255u);
}

} // namespace
} // namespace vellicor
