#pragma once

#include <array>
#include <cstdint>

namespace vellicor {

// The EtherCAT identity taken from the communication settings: the first 32 bytes of the
// EtherCAT bank's header, in this order. The parameter-bank compilation fills it; the EtherCAT
// bank places and writes it.
struct EtherCAT_Identity {
    std::array<std::uint8_t, 14> Config_Bytes{};
    std::uint16_t Node_Address = 0;
    std::uint32_t Vendor_ID = 0;
    std::uint32_t Product_Code = 0;
    std::uint32_t Revision_Number = 0;
    std::uint32_t Serial_Number = 0;
};

} // namespace vellicor
