#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vellicor {

// A device address in its one canonical form: four octets, written as four decimal numbers
// without leading zeros joined by "." (the text the echo, the update script and
// Last_IP_Address all use).
struct Ipv4_Address {
    std::array<std::uint8_t, 4> Octets{};

    // The canonical dotted text ("10.0.0.5").
    std::string Text() const;
    // The four decimal texts, as the update dialog's fields and the script writer take them.
    std::array<std::string, 4> Field_Texts() const;
    bool operator==(const Ipv4_Address&) const = default;
};

// Reads a dotted text strictly: exactly four fields of one to three decimal digits, each 0 to
// 255, read in decimal ("010" is ten, never octal), nothing else (no blanks, signs,
// hexadecimal or host names; nothing is looked up). Nothing when the text is not of that form.
std::optional<Ipv4_Address> Parse_Ipv4_Text(std::string_view text);

// The same for the four texts of the address fields, each with its blanks trimmed first.
std::optional<Ipv4_Address> Parse_Ipv4_Fields(const std::array<std::string, 4>& fields);

} // namespace vellicor
