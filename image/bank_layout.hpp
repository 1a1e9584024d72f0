#pragma once

#include "ethercat/ethercat_tables.hpp"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace vellicor {

// The layout of the three bank files, written once: the bank writers place their bytes by it,
// `dump` decodes by it and the golden test names the field of a differing byte by it.

// One field of a bank image: its name in dumps and messages, its offset and its size in bytes.
struct Bank_Field {
    std::string_view Name;
    std::size_t Offset = 0;
    std::size_t Size = 0;

    constexpr std::size_t End() const { return Offset + Size; }
};

// Bank 1, the parameter bank: 2048 bytes; the bytes between the fields are reserved zeros.
struct Parameter_Bank_Fields {
    Bank_Field Fixed_1{"fixed value 250000", 0x000, 4};
    Bank_Field Fixed_2{"fixed value 250000", 0x004, 4};
    Bank_Field Fixed_3{"fixed value 9600", 0x00C, 4};
    Bank_Field IP{"Ethernet IPv4 address", 0x028, 4};
    Bank_Field Mask{"subnet mask", 0x02C, 4};
    Bank_Field Gateway{"default gateway", 0x030, 4};
    Bank_Field Application_Port{"application port", 0x034, 2};
    Bank_Field Fixed_Port_1{"fixed port 10001", 0x036, 2};
    Bank_Field Fixed_Port_2{"fixed port 10001", 0x038, 2};
    Bank_Field RS232_Baud{"RS232 baud rate", 0x190, 4};
    Bank_Field RS232_Parity{"RS232 parity", 0x1A8, 1};
    Bank_Field RS232_Stop_Bits{"RS232 stop bits", 0x1AE, 1};
    Bank_Field Fixed_Eights{"fixed eights", 0x1B4, 8};
    Bank_Field DHCP_Flags{"DHCP", 0x4E8, 2};
    Bank_Field Host_Name{"host name", 0x514, 32}; // at most 31 characters and a zero byte
    Bank_Field Secondary_DNS{"secondary DNS server", 0x53C, 4};
    Bank_Field Primary_DNS{"primary DNS server", 0x58C, 4};
    Bank_Field EtherCAT_Bank_Start{"EtherCAT bank address", 0x6F0, 4};
    Bank_Field NMEA_Bank_Start{"NMEA bank address", 0x6F4, 4};
    Bank_Field NMEA_Count{"NMEA listener records", 0x6F8, 4};
    Bank_Field Serial_Port_Mask{"serial port mask", 0x6FC, 1};
    Bank_Field Checksum{"checksum", 0x7FC, 4}; // the sum of every byte before it
};
inline constexpr Parameter_Bank_Fields Parameter_Field{};
inline constexpr std::size_t Parameter_Bank_Size = 2048;

// Bank 2, the NMEA bank: NMEA_Bank_Capacity records of these fields, without a header.
struct NMEA_Record_Fields {
    Bank_Field Sentence_No{"sentence", 0, 2}; // 0 marks an unused record
    Bank_Field Position{"position", 2, 2};
    Bank_Field Serial_Code{"serial channel", 4, 1};
    Bank_Field Field_No{"data field", 5, 1};
    Bank_Field Post_Ope{"post-operation", 6, 1};
    Bank_Field Swap_Flags{"swap", 7, 1};
    Bank_Field Index{"index", 8, 1};
    Bank_Field Reserved{"reserved", 9, 3};
};
inline constexpr NMEA_Record_Fields NMEA_Record_Field{};
inline constexpr std::size_t NMEA_Bank_Capacity = 128;
inline constexpr std::size_t NMEA_Bank_Item_Size = 12;
inline constexpr std::size_t NMEA_Bank_Size = NMEA_Bank_Capacity * NMEA_Bank_Item_Size;

// Bank 3, the EtherCAT bank: a header, EtherCAT_Bank_Capacity entries, a zero byte (the empty
// name) and the name area.
struct EtherCAT_Header_Fields {
    Bank_Field Config_Bytes{"configuration bytes", 0, 14};
    Bank_Field Node_Address{"node address", 14, 2};
    Bank_Field Vendor_ID{"vendor identifier", 16, 4};
    Bank_Field Product_Code{"product code", 20, 4};
    Bank_Field Revision_Number{"revision number", 24, 4};
    Bank_Field Serial_Number{"serial number", 28, 4};
    Bank_Field Entry_Count{"entries in use", 32, 4};
    Bank_Field First_Entry{"address of entry 0", 36, 4};
};
struct EtherCAT_Entry_Fields {
    Bank_Field Data_Type{"type", 0, 1};
    Bank_Field Length{"length", 1, 1};
    Bank_Field Access{"access", 2, 1};
    Bank_Field Bit_Address{"bit address", 3, 1};
    Bank_Field Position{"position", 4, 4};
    Bank_Field Subindex{"subindex", 8, 4};
    Bank_Field Entry_Index{"entry index", 12, 4};
    Bank_Field Offset{"offset", 16, 4};
    Bank_Field Init_Value{"initial value", 20, 8};
    Bank_Field Name_Length{"name length", 28, 4};
    Bank_Field Name_Address{"name address", 32, 4};
};
inline constexpr EtherCAT_Header_Fields EtherCAT_Header_Field{};
inline constexpr EtherCAT_Entry_Fields EtherCAT_Entry_Field{};
inline constexpr std::size_t EtherCAT_Bank_Capacity = EtherCAT_Max_Variables;
inline constexpr std::size_t EtherCAT_Header_Size = 40;
inline constexpr std::size_t EtherCAT_Entry_Size = 36;
inline constexpr std::size_t EtherCAT_Empty_Name_Offset =
    EtherCAT_Header_Size + EtherCAT_Bank_Capacity * EtherCAT_Entry_Size; // 18472
inline constexpr std::size_t EtherCAT_Name_Area_Offset = EtherCAT_Empty_Name_Offset + 1;

static_assert(Parameter_Field.Checksum.End() == Parameter_Bank_Size);
static_assert(NMEA_Record_Field.Reserved.End() == NMEA_Bank_Item_Size);
static_assert(EtherCAT_Header_Field.First_Entry.End() == EtherCAT_Header_Size);
static_assert(EtherCAT_Entry_Field.Name_Address.End() == EtherCAT_Entry_Size);

// The fields of each part in offset order, for lookups by offset.
inline constexpr std::array<Bank_Field, 22> Parameter_Bank_Layout{
    Parameter_Field.Fixed_1,
    Parameter_Field.Fixed_2,
    Parameter_Field.Fixed_3,
    Parameter_Field.IP,
    Parameter_Field.Mask,
    Parameter_Field.Gateway,
    Parameter_Field.Application_Port,
    Parameter_Field.Fixed_Port_1,
    Parameter_Field.Fixed_Port_2,
    Parameter_Field.RS232_Baud,
    Parameter_Field.RS232_Parity,
    Parameter_Field.RS232_Stop_Bits,
    Parameter_Field.Fixed_Eights,
    Parameter_Field.DHCP_Flags,
    Parameter_Field.Host_Name,
    Parameter_Field.Secondary_DNS,
    Parameter_Field.Primary_DNS,
    Parameter_Field.EtherCAT_Bank_Start,
    Parameter_Field.NMEA_Bank_Start,
    Parameter_Field.NMEA_Count,
    Parameter_Field.Serial_Port_Mask,
    Parameter_Field.Checksum};
inline constexpr std::array<Bank_Field, 8> NMEA_Record_Layout{
    NMEA_Record_Field.Sentence_No, NMEA_Record_Field.Position, NMEA_Record_Field.Serial_Code,
    NMEA_Record_Field.Field_No,    NMEA_Record_Field.Post_Ope, NMEA_Record_Field.Swap_Flags,
    NMEA_Record_Field.Index,       NMEA_Record_Field.Reserved};
inline constexpr std::array<Bank_Field, 8> EtherCAT_Header_Layout{
    EtherCAT_Header_Field.Config_Bytes,    EtherCAT_Header_Field.Node_Address,
    EtherCAT_Header_Field.Vendor_ID,       EtherCAT_Header_Field.Product_Code,
    EtherCAT_Header_Field.Revision_Number, EtherCAT_Header_Field.Serial_Number,
    EtherCAT_Header_Field.Entry_Count,     EtherCAT_Header_Field.First_Entry};
inline constexpr std::array<Bank_Field, 11> EtherCAT_Entry_Layout{
    EtherCAT_Entry_Field.Data_Type,   EtherCAT_Entry_Field.Length,
    EtherCAT_Entry_Field.Access,      EtherCAT_Entry_Field.Bit_Address,
    EtherCAT_Entry_Field.Position,    EtherCAT_Entry_Field.Subindex,
    EtherCAT_Entry_Field.Entry_Index, EtherCAT_Entry_Field.Offset,
    EtherCAT_Entry_Field.Init_Value,  EtherCAT_Entry_Field.Name_Length,
    EtherCAT_Entry_Field.Name_Address};

// The name of the field of `layout` that holds byte `offset`, or `gap` when none does.
template <std::size_t N>
constexpr std::string_view Field_Name_At(const std::array<Bank_Field, N>& layout,
                                         std::size_t offset, std::string_view gap) {
    for (const Bank_Field& field : layout) {
        if (offset >= field.Offset && offset < field.End()) {
            return field.Name;
        }
    }
    return gap;
}

// What byte `offset` of bank `bank` (1 to 3) belongs to, as dumps name it: "host name",
// "record 3 position", "entry 2 name address", "reserved zero", "name area". Never fails.
inline std::string Bank_Byte_Field(int bank, std::size_t offset) {
    if (bank == 1) {
        return std::string(Field_Name_At(Parameter_Bank_Layout, offset, "reserved zero"));
    }
    if (bank == 2) {
        return "record " + std::to_string(offset / NMEA_Bank_Item_Size) + " " +
               std::string(Field_Name_At(NMEA_Record_Layout, offset % NMEA_Bank_Item_Size, ""));
    }
    if (offset < EtherCAT_Header_Size) {
        return std::string(Field_Name_At(EtherCAT_Header_Layout, offset, ""));
    }
    if (offset < EtherCAT_Empty_Name_Offset) {
        const std::size_t in_entries = offset - EtherCAT_Header_Size;
        return "entry " + std::to_string(in_entries / EtherCAT_Entry_Size) + " " +
               std::string(
                   Field_Name_At(EtherCAT_Entry_Layout, in_entries % EtherCAT_Entry_Size, ""));
    }
    return offset == EtherCAT_Empty_Name_Offset ? "empty name" : "name area";
}

} // namespace vellicor
