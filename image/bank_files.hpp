#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vellicor {

// The configuration's folder of bank files, made with the configuration and filled by the
// image build; the update script names the files in it.
inline constexpr std::string_view Bin_Folder_Name = "bin";

inline constexpr std::size_t Bank_Count = 3;

// The bank files inside Bin_Folder_Name, in bank order.
inline constexpr std::array<std::string_view, Bank_Count> Bank_File_Names{"bank1.bin", "bank2.bin",
                                                                          "bank3.bin"};

// The device address of each bank, in bank order: the parameter bank records the other two and
// the updater writes each file there.
inline constexpr std::uint32_t Parameter_Bank_Address = 0x07000;
inline constexpr std::uint32_t NMEA_Bank_Address = 0x80000;
inline constexpr std::uint32_t EtherCAT_Bank_Address = 0xA0000;
inline constexpr std::array<std::uint32_t, Bank_Count> Bank_Addresses{
    Parameter_Bank_Address, NMEA_Bank_Address, EtherCAT_Bank_Address};

} // namespace vellicor
