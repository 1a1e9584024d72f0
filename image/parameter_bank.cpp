/*
 * Turns the key texts of the settings file into the byte image of bank 1 and into the EtherCAT
 * identity. Init_Parameter_Bank lays down the starting bytes, Fill_Parameter_Bank overwrites
 * fields at the offsets of Parameter_Field, and Put_Parameter_Bank adds the checksum and copies
 * the result out. They must run in that order, because filling leaves some fields as it finds
 * them. The listener count is put into the same bytes by the NMEA compiler, which needs the
 * serial-port mask set here, so it runs between filling and output.
 */
#include "image/parameter_bank.hpp"

#include "base/file_io.hpp"
#include "base/text_rules.hpp"
#include "base/xml_io.hpp"
#include "comm/pargen_keys.hpp"
#include "comm/pargen_settings.hpp"
#include "comm/revision_number.hpp"
#include "image/bank_bytes.hpp"
#include "image/bank_files.hpp"

#include <algorithm>
#include <optional>
#include <pugixml.hpp>
#include <string>

namespace vellicor {
namespace {

constexpr const Parameter_Bank_Fields& F = Parameter_Field;

constexpr std::size_t Host_Name_Length = F.Host_Name.Size - 1; // always ends with a zero byte
constexpr std::uint16_t Application_Port = 10000;
constexpr std::uint8_t Serial_Port_RS232 = 0x01;
// Used when the key cannot be read. Its 28 digits make 14 pairs, so it reaches every configuration
// byte.
constexpr std::string_view Default_Eeprom_Config = "800F00CC8813ff00000000800000";

// Each octet has its own fallback, so an address with one unreadable key keeps the other three
// from the file.
struct Octet_Key {
    std::string_view name;
    std::int32_t fallback;
};

using Address_Keys = std::array<Octet_Key, 4>;

constexpr Address_Keys IP_Keys{{{ParGen_Key::Ethernet_IP1, 192},
                                {ParGen_Key::Ethernet_IP2, 168},
                                {ParGen_Key::Ethernet_IP3, 0},
                                {ParGen_Key::Ethernet_IP4, 10}}};
constexpr Address_Keys Mask_Keys{{{ParGen_Key::Ethernet_SM1, 255},
                                  {ParGen_Key::Ethernet_SM2, 255},
                                  {ParGen_Key::Ethernet_SM3, 255},
                                  {ParGen_Key::Ethernet_SM4, 0}}};
constexpr Address_Keys Gateway_Keys{{{ParGen_Key::Ethernet_GAT1, 192},
                                     {ParGen_Key::Ethernet_GAT2, 168},
                                     {ParGen_Key::Ethernet_GAT3, 0},
                                     {ParGen_Key::Ethernet_GAT4, 1}}};
constexpr Address_Keys Primary_DNS_Keys{{{ParGen_Key::Eth_Conn_Primary_DNS1, 8},
                                         {ParGen_Key::Eth_Conn_Primary_DNS2, 8},
                                         {ParGen_Key::Eth_Conn_Primary_DNS3, 8},
                                         {ParGen_Key::Eth_Conn_Primary_DNS4, 8}}};
constexpr Address_Keys Secondary_DNS_Keys{{{ParGen_Key::Eth_Conn_Secondary_DNS1, 8},
                                           {ParGen_Key::Eth_Conn_Secondary_DNS2, 8},
                                           {ParGen_Key::Eth_Conn_Secondary_DNS3, 4},
                                           {ParGen_Key::Eth_Conn_Secondary_DNS4, 4}}};

// An integer key: the fallback for an unreadable key or a text that does not convert.
std::int32_t Integer_Key(pugi::xml_node root, std::string_view name, std::int32_t fallback) {
    const std::optional<std::string> value = Read_Key(root, name);
    return value ? Text_To_Int32(*value, fallback) : fallback;
}

// Conversion to unsigned is modulo 2^32, so a negative number keeps its bit pattern: -1 becomes
// 0xFFFFFFFF.
std::uint32_t Pattern_32(std::int32_t value) {
    return static_cast<std::uint32_t>(value);
}

// Keeps the low eight bits without a range check: 300 is stored as 44 and -1 as 255.
std::uint8_t Low_8(std::int32_t value) {
    return static_cast<std::uint8_t>(Pattern_32(value) & 0xFFu);
}

// Only the exact text "1" sets a flag; an unreadable key or any other text counts as off.
bool Flag_Key(pugi::xml_node root, std::string_view name) {
    const std::optional<std::string> value = Read_Key(root, name);
    return value && *value == "1";
}

void Put_Address(pugi::xml_node root, const Address_Keys& keys, std::span<std::uint8_t> bytes,
                 std::size_t offset) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        Put_U8(bytes, offset + i, Low_8(Integer_Key(root, keys[i].name, keys[i].fallback)));
    }
}

// Writes one byte per UTF-16 unit, its low half, so U+0141 is stored as 0x41. Bytes after the name
// are not touched: the zeros from Init_Parameter_Bank end the text, and without them a shorter
// name would keep the tail of a longer one.
void Put_Host_Name(pugi::xml_node root, std::span<std::uint8_t> bytes) {
    const std::u16string name =
        Utf8_To_Utf16(Read_Key(root, ParGen_Key::Eth_Conn_Device_Name).value_or(""));
    const std::size_t length = std::min(name.size(), Host_Name_Length);
    for (std::size_t i = 0; i < length; ++i) {
        Put_U8(bytes, F.Host_Name.Offset + i, static_cast<std::uint8_t>(name[i] & 0xFFu));
    }
}

} // namespace

void Init_Parameter_Bank(Parameter_Bank& bank) {
    std::span<std::uint8_t> bytes(bank.Bytes);
    std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
    Put_U32(bytes, F.Fixed_1.Offset, 250000);
    Put_U32(bytes, F.Fixed_2.Offset, 250000);
    Put_U32(bytes, F.Fixed_3.Offset, 9600);
    const std::array<std::uint8_t, 4> ip{192, 168, 2, 205};
    const std::array<std::uint8_t, 4> mask{255, 255, 255, 0};
    for (std::size_t i = 0; i < 4; ++i) {
        Put_U8(bytes, F.IP.Offset + i, ip[i]);
        Put_U8(bytes, F.Mask.Offset + i, mask[i]);
        Put_U8(bytes, F.Gateway.Offset + i, 255);
    }
    Put_U16(bytes, F.Application_Port.Offset, Application_Port);
    Put_U16(bytes, F.Fixed_Port_1.Offset, 10001);
    Put_U16(bytes, F.Fixed_Port_2.Offset, 10001);
    for (std::size_t i = 0; i < F.Fixed_Eights.Size; ++i) {
        Put_U8(bytes, F.Fixed_Eights.Offset + i, 8);
    }
    // With no port in the mask, the NMEA compiler skips every listener row.
    bank.Serial_Port_Mask = 0;
}

Status Fill_Parameter_Bank(const std::filesystem::path& file_pargen, Parameter_Bank& bank,
                           EtherCAT_Identity& identity) {
    std::span<std::uint8_t> bytes(bank.Bytes);
    // Written before the file is looked for, so that a missing file still gives an image with both
    // values.
    Put_U16(bytes, F.Application_Port.Offset, Application_Port);
    Put_U32(bytes, F.NMEA_Bank_Start.Offset, NMEA_Bank_Address);
    // Nothing of an earlier build may remain in the identity; configuration bytes that no
    // pair reaches must be 0.
    identity = EtherCAT_Identity{};

    // Here the identity stays as just reset: Default_Eeprom_Config stands in for a missing key,
    // not for a missing file.
    if (Path_Missing(file_pargen)) {
        bank.Serial_Port_Mask = 0;
        return {};
    }
    pugi::xml_document document;
    if (Status loaded = Load_Xml_File(file_pargen, document); !loaded) {
        return loaded;
    }
    const pugi::xml_node root = First_Top_Level_Node(document);

    // This model has the RS232 port alone, whatever the enable keys say.
    bank.Serial_Port_Mask = Serial_Port_RS232;

    Put_U32(bytes, F.RS232_Baud.Offset,
            Pattern_32(Integer_Key(root, ParGen_Key::RS232_BAUDRATE, 4800)));
    const std::optional<std::string> parity = Read_Key(root, ParGen_Key::RS232_PARITY);
    Put_U8(bytes, F.RS232_Parity.Offset,
           static_cast<std::uint8_t>(parity ? Parity_to_Index(*parity) : 0));
    const std::optional<std::string> stop_bits = Read_Key(root, ParGen_Key::RS232_STOP_BITS);
    // The field holds the index plus one, so index 0 or an unreadable key is stored as 1.
    Put_U8(bytes, F.RS232_Stop_Bits.Offset,
           static_cast<std::uint8_t>((stop_bits ? StopBits_to_Index(*stop_bits) : 0) + 1));
    // The mask is kept twice, in the image for the device and in the member for the NMEA compiler;
    // the two must agree.
    Put_U8(bytes, F.Serial_Port_Mask.Offset, bank.Serial_Port_Mask);

    Put_Host_Name(root, bytes);

    std::uint16_t dhcp = 0;
    if (Flag_Key(root, ParGen_Key::Eth_Conn_DHCP_Cable)) {
        dhcp |= 0x01u;
    }
    if (Flag_Key(root, ParGen_Key::Eth_Conn_DHCP_WiFi)) {
        dhcp |= 0x02u;
    }
    Put_U16(bytes, F.DHCP_Flags.Offset, dhcp);

    // When DNS is off, both address fields keep what Init_Parameter_Bank left in them.
    if (Flag_Key(root, ParGen_Key::Eth_Conn_Enable_DNS)) {
        Put_Address(root, Primary_DNS_Keys, bytes, F.Primary_DNS.Offset);
        Put_Address(root, Secondary_DNS_Keys, bytes, F.Secondary_DNS.Offset);
    }

    Put_Address(root, IP_Keys, bytes, F.IP.Offset);
    Put_Address(root, Mask_Keys, bytes, F.Mask.Offset);
    if (Flag_Key(root, ParGen_Key::Ethernet_EN_GAT)) {
        Put_Address(root, Gateway_Keys, bytes, F.Gateway.Offset);
    } else {
        // Four 0xFF bytes stand for a gateway that is switched off, the same bytes that
        // Init_Parameter_Bank sets.
        Put_U32(bytes, F.Gateway.Offset, 0xFFFFFFFFu);
    }

    // The fallback replaces only an unreadable key. A text that is read but holds no valid digit
    // leaves the bytes at the 0 they were reset to.
    Parse_Eeprom_Config(Read_Key(root, ParGen_Key::EtherCAT_Slave_Eeprom_Config)
                            .value_or(std::string(Default_Eeprom_Config)),
                        identity.Config_Bytes);
    identity.Vendor_ID = Pattern_32(Integer_Key(root, ParGen_Key::EtherCAT_Slave_Vendor_ID, 0));
    identity.Product_Code =
        Pattern_32(Integer_Key(root, ParGen_Key::EtherCAT_Slave_Product_Code, 0));
    identity.Revision_Number =
        Revision_Number_Value(Read_Key(root, ParGen_Key::EtherCAT_Slave_Revision_Number));
    identity.Serial_Number =
        Pattern_32(Integer_Key(root, ParGen_Key::EtherCAT_Slave_Serial_Number, 0));
    // Keeps the low 16 bits: 65537 becomes 1 and -1 becomes 65535.
    identity.Node_Address = static_cast<std::uint16_t>(
        Pattern_32(Integer_Key(root, ParGen_Key::EtherCAT_Slave_Node_Address, 1)) & 0xFFFFu);
    return {};
}

// Pairs are cut at fixed steps of two, and an invalid pair is dropped without leaving a gap:
// "80zz0F" gives 0x80, 0x0F. A single separator shifts the pairs after it: "8-00F" is cut into
// "8-", "00" and "F" and gives 0x00, 0x0F.
void Parse_Eeprom_Config(std::string_view text, std::array<std::uint8_t, 14>& config_bytes) {
    // Pairs are counted in characters as the user typed them, not in UTF-8 bytes.
    const std::u16string units = Utf8_To_Utf16(text);
    std::size_t next = 0;
    for (std::size_t start = 0; start < units.size() && next < config_bytes.size(); start += 2) {
        const int high = Hex_Digit_Value(units[start]);
        // A last digit without a partner counts as a whole byte, so "80F" gives 0x80, 0x0F. This
        // test must come before the low digit is read, which would lie past the end of the text.
        if (start + 1 == units.size()) {
            if (high >= 0) {
                config_bytes[next++] = static_cast<std::uint8_t>(high);
            }
            continue;
        }
        const int low = Hex_Digit_Value(units[start + 1]);
        if (high >= 0 && low >= 0) {
            config_bytes[next++] = static_cast<std::uint8_t>(high * 16 + low);
        }
    }
    // A text of more than 14 pairs: the device area holds 14 bytes, the rest is ignored.
}

std::uint32_t Parameter_Bank_Checksum(std::span<const std::uint8_t> image) {
    // The sum cannot overflow: even 2048 bytes of 255 add up to 522240.
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < F.Checksum.Offset; ++i) {
        sum += image[i];
    }
    return sum;
}

std::size_t Put_Parameter_Bank(Parameter_Bank& bank, std::size_t position,
                               std::span<std::uint8_t> buffer) {
    // Must follow the last change to the bytes, the listener count included, or the sum would not
    // match the image. The field lies outside its own sum, so a repeated call stores the same
    // value.
    Put_U32(bank.Bytes, F.Checksum.Offset, Parameter_Bank_Checksum(bank.Bytes));
    std::copy(bank.Bytes.begin(), bank.Bytes.end(),
              buffer.begin() + static_cast<std::ptrdiff_t>(position));
    return position + Parameter_Bank_Size;
}

} // namespace vellicor
