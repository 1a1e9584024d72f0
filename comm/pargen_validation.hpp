#pragma once

#include "comm/pargen_settings.hpp"

#include <cstddef>
#include <optional>

namespace vellicor {

// The longest host name the editor accepts: the parameter bank's field holds 31 characters and
// its end.
inline constexpr std::size_t Host_Name_Max_Characters = 31;
// The longest slave name the editor accepts.
inline constexpr std::size_t Slave_Name_Max_Characters = 15;

// The check of the communication dialog: the string-table index of the message of the first
// failing step (host name of printable ASCII only and of at most Host_Name_Max_Characters, DNS
// octets when DNS is on, revision number 0 to 4294967295, slave name not blank and of at most
// Slave_Name_Max_Characters, node address 1 to 192, IP and mask octets, gateway octets when the
// gateway is on), or nothing when the settings may be saved. Octets are 0 to 255 by the
// integer-text rule. Texts are judged as they stand: a longer name is refused, never cut.
std::optional<int> Controllo_Dati(const TParGen_Settings& settings);

} // namespace vellicor
