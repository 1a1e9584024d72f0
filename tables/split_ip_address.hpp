#pragma once

#include <string>
#include <string_view>

namespace vellicor {

// Splits a dotted IPv4 text into its four parts, each with blanks trimmed. True when there are
// four parts and each converts by the integer-text rule to 0..255 (a part that does not convert
// counts as 1000). Parts are stored as they are split, before the check: on false, the parts
// reached hold their texts and the others keep their old values.
bool Split_IP_Address(std::string_view text, std::string& ip1, std::string& ip2, std::string& ip3,
                      std::string& ip4);

} // namespace vellicor
