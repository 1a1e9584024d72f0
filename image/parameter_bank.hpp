#pragma once

#include "base/failure.hpp"
#include "image/bank_layout.hpp"
#include "image/ethercat_identity.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace vellicor {

// The general parameter record of the device (bank 1) and the serial-port mask that its
// compilation hands to the NMEA bank (bit 0 RS232, bit 1 RS485 1, bit 2 RS485 2).
struct Parameter_Bank {
    std::array<std::uint8_t, Parameter_Bank_Size> Bytes{};
    std::uint8_t Serial_Port_Mask = 0;
};

// Sets every byte to its initial value and the mask to 0.
void Init_Parameter_Bank(Parameter_Bank& bank);

// Fills the bank's fields and `identity` from "ParGen.xml" at `file_pargen` (a missing file is
// no error). Fails with the parser's message when the file is not well-formed XML; the bank is
// then only partly filled and must not be written.
Status Fill_Parameter_Bank(const std::filesystem::path& file_pargen, Parameter_Bank& bank,
                           EtherCAT_Identity& identity);

// Fills the 14 configuration bytes from a text of hexadecimal digit pairs; bytes no pair reaches
// keep their value.
void Parse_Eeprom_Config(std::string_view text, std::array<std::uint8_t, 14>& config_bytes);

// The checksum of a parameter bank image of Parameter_Bank_Size bytes: the sum of the bytes
// before the checksum field, each taken as unsigned, in 32 bits. Never fails.
std::uint32_t Parameter_Bank_Checksum(std::span<const std::uint8_t> image);

// Computes and stores the checksum, copies the 2048 bytes to `buffer` from `position` on and
// returns `position` + 2048. The caller provides room for them.
std::size_t Put_Parameter_Bank(Parameter_Bank& bank, std::size_t position,
                               std::span<std::uint8_t> buffer);

} // namespace vellicor
