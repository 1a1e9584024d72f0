#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vellicor {

// The EtherCAT revision number of a text by the 64-bit integer-text rule, when it lies in
// 0 to 4294967295. Nothing for any other value or a text that does not convert.
std::optional<std::uint32_t> Parse_Revision_Number(std::string_view text);

// The revision number that the device and the ESI file carry for a key's value: the parsed
// number, or 0 for an unreadable key (nothing), an invalid text or a value out of range.
std::uint32_t Revision_Number_Value(const std::optional<std::string>& text);

} // namespace vellicor
