#pragma once

#include "base/failure.hpp"
#include "ethercat/ethercat_tables.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

// The vendor identifier of the build, 8 upper-case hexadecimal digits.
std::string_view ESI_Vendor_Id();

// The device icon: a 16 by 14 pixel BMP file as 690 lower-case hexadecimal digits.
std::string_view ESI_Device_Icon();

// What one ESI file is made of, collected afresh for every file.
struct ESI_Data {
    std::string Device_Name = "EtherCAT Slave";
    std::uint32_t Revision_Number = 0;
    std::uint16_t Node_Address = 1;
    std::string Product_Code = "00004512";
    std::vector<TEtherCAT_Rule> Slave_To_Master;
    std::vector<TEtherCAT_Rule> Master_To_Slave;
    std::uint64_t Input_Size = 0; // bytes of Slave To Master process data
};

struct ESI_Type {
    std::string DataType;
    int Bit_Length = 0;
};

// The ESI data type and bit length of a row's Type (trimmed, case ignored) and byte Length;
// unknown types give a one-bit "BIT".
ESI_Type ESI_Data_Type(std::string_view type_text, int length);

// Reads the three identity keys of "ParGen.xml" and the enabled rows (Enable exactly "Y") of
// "EtherCAT_Slave.xml"; a missing file leaves its defaults. Fails with the parser's message for
// a file that is not well-formed XML, with Msg_Too_Many_EtherCAT_Variables for more than 512
// enabled rows in a table, and with Msg_EtherCAT_Row + row + Msg_EtherCAT_String_Length for a
// String Length outside 0 to 255.
Result<ESI_Data> Load_ESI_Data(const std::filesystem::path& file_pargen,
                               const std::filesystem::path& file_ethercat_slave);

// The whole file: every line followed by CR LF, UTF-8 without byte-order mark. The device name
// and the variable names are escaped as text; Write_ESI_Text refuses those that no XML file can
// hold.
std::string ESI_Text(const ESI_Data& data);

// The ESI text, when every name can be held by the file written to `esi_path`. Fails as
// Write_ESI_Text does before it writes.
Result<std::string> Storable_ESI_Text(const ESI_Data& data, const std::filesystem::path& esi_path);

// Writes the ESI text to `esi_path`, replacing it atomically. Fails with Msg_File_Not_Writable,
// writing nothing: naming the device name (EtherCAT_Slave_Name) or the entry whose name holds a
// character that no XML file can hold (as Save_Xml_File refuses it), or when the file cannot be
// written.
Status Write_ESI_Text(const ESI_Data& data, const std::filesystem::path& esi_path);

} // namespace vellicor
