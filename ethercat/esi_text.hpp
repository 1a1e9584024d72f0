#pragma once

#include "base/failure.hpp"
#include "ethercat/ethercat_tables.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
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
// a file that is not well-formed XML, or with the first of its ESI_Refusals.
Result<ESI_Data> Load_ESI_Data(const std::filesystem::path& file_pargen,
                               const std::filesystem::path& file_ethercat_slave);

// Every refusal of Load_ESI_Data for the rows of the two tables (as their file holds them, each
// named by its file row number), in the order it meets them: Msg_EtherCAT_Row (Msg_EtherCAT_MtS_Row
// for the Master To Slave table) + row + Msg_EtherCAT_String_Length for each String Length outside
// 0 to 255, Msg_Too_Many_EtherCAT_Variables once for a table of more than 512 enabled rows, and
// Msg_EtherCAT_Bank_Too_Large for Slave To Master names the EtherCAT bank cannot hold. Empty
// when it takes them all.
std::vector<Failure> ESI_Refusals(const EtherCAT_File_Table& slave_to_master,
                                  const EtherCAT_File_Table& master_to_slave);

// The whole file: every line followed by CR LF, UTF-8 without byte-order mark. The device name
// and the variable names are escaped as text; Write_ESI_Text refuses those that no XML file can
// hold.
std::string ESI_Text(const ESI_Data& data);

// The first text that Write_ESI_Text refuses, one that no XML file can hold, named as its
// refusal names it: "EtherCAT_Slave_Name" for the device name, "Name of the entry #x7000" for
// the first of `output_names` (the Master To Slave entries, #x6000 for `input_names`, the Slave To
// Master entries; the names of each table's enabled rows in order). Nothing when all are storable.
std::optional<std::string> ESI_Unstorable_Text(std::string_view device_name,
                                               const std::vector<std::string>& output_names,
                                               const std::vector<std::string>& input_names);

// The ESI text, when every name can be held by the file written to `esi_path`. Fails as
// Write_ESI_Text does before it writes.
Result<std::string> Storable_ESI_Text(const ESI_Data& data, const std::filesystem::path& esi_path);

// Writes the ESI text to `esi_path`, replacing it atomically. Fails with Msg_File_Not_Writable,
// writing nothing: naming the device name (EtherCAT_Slave_Name) or the entry whose name holds a
// character that no XML file can hold (as Save_Xml_File refuses it), or when the file cannot be
// written.
Status Write_ESI_Text(const ESI_Data& data, const std::filesystem::path& esi_path);

} // namespace vellicor
