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

// Reads a dotted text in the strict form that command lines and address files take: exactly
// four decimal octets 0 to 255 joined by dots, nothing else (no blanks, signs, hexadecimal,
// leading zeros or host names; nothing is looked up). Nothing when the text is not of that form.
std::optional<Ipv4_Address> Parse_Ipv4_Text(std::string_view text);

// Reads the four texts of the update dialog's address fields as the echo takes them: each with
// its blanks trimmed, one to three decimal digits 0 to 255, leading zeros read in decimal
// ("010" is ten, never octal). Nothing when a field is not of that form.
std::optional<Ipv4_Address> Parse_Ipv4_Fields(const std::array<std::string, 4>& fields);

} // namespace vellicor
