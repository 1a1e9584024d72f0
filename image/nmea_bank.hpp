#pragma once

#include "base/failure.hpp"
#include "image/bank_layout.hpp"
#include "image/parameter_bank.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace vellicor {

// One listener record of bank 2.
struct TNMEA_Bank_Item {
    std::uint16_t Sentence_No = 0;
    std::uint16_t Position = 0;
    std::uint8_t Serial_Code = 0;
    std::uint8_t Field_No = 0;
    std::uint8_t Post_Ope = 0;
    std::uint8_t Swap_Flags = 0;
    std::uint8_t Index = 0;
};

struct NMEA_Bank {
    std::array<TNMEA_Bank_Item, NMEA_Bank_Capacity> NMEA_Bank_Items{};
    std::size_t NMEA_Bank_Count = 0;
};

// Sets all 128 records to zero and the count to 0. Cannot fail.
void Clear_NMEA_Bank(NMEA_Bank& bank);

// The serial code of a trimmed, upper-cased channel name whose port bit is set in `mask`
// ("RS485 1" naming code 1 too); -1 for any other name or a port not in `mask`.
int Serial_Name_To_Code(std::string_view name, std::uint8_t mask);

// Compiles the enabled rows of "NMEA_0183_Set_Access.xml" at `file_nmea_access` (a missing file
// is no error) with the parameter bank's serial-port mask, and stores the count in the parameter
// bank. Fails with the parser's message for a file that is not well-formed XML, with
// Msg_Nmea_Row + row + Msg_Nmea_Position_Range (or Msg_Nmea_Index_Range) for a Position outside
// 0 to 65535 (a used Index outside 0 to 255), and with Msg_Too_Many_Nmea_Listeners when more
// than 128 rows compile; `bank` and `parameters` then stay as they were.
Status Compile_NMEA_Bank(const std::filesystem::path& file_nmea_access, NMEA_Bank& bank,
                         Parameter_Bank& parameters);

// Writes all 128 records to `buffer` from `position` on and returns `position` + 1536; writes
// nothing and returns `position` when the buffer has no room for them.
std::size_t Write_NMEA_Bank(const NMEA_Bank& bank, std::size_t position,
                            std::span<std::uint8_t> buffer);

} // namespace vellicor
