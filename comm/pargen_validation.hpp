#pragma once

#include "comm/pargen_settings.hpp"

#include <optional>

namespace vellicor {

// The check of the communication dialog: the string-table index of the message of the first
// failing step (host name of printable ASCII only, DNS octets when DNS is on, revision number 0 to
// 4294967295, slave name not blank, node address 1 to 192, IP and mask octets, gateway octets when
// the gateway is on), or nothing when the settings may be saved. Octets are 0 to 255 by the
// integer-text rule.
std::optional<int> Controllo_Dati(const TParGen_Settings& settings);

} // namespace vellicor
