/*
 * Turns address texts into four octets and back. Both parsers end in the same octet loop and
 * differ in what they let through: the strict one splits a single dotted text, the padded one
 * takes four texts with blanks and leading zeros. Writing goes from the octets alone, so "000" and
 * " 1" come back as "0" and "1".
 */
#include "update/ipv4_address.hpp"

#include "base/text_rules.hpp"

namespace vellicor {
namespace {

std::optional<Ipv4_Address> Address_Of(const std::array<std::string_view, 4>& fields,
                                       Octet_Form form) {
    Ipv4_Address address;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::optional<std::uint8_t> octet = Parse_Decimal_Octet(fields[i], form);
        if (!octet) {
            return std::nullopt;
        }
        address.Octets[i] = *octet;
    }
    return address;
}

} // namespace

std::string Ipv4_Address::Text() const {
    const std::array<std::string, 4> fields = Field_Texts();
    return fields[0] + "." + fields[1] + "." + fields[2] + "." + fields[3];
}

std::array<std::string, 4> Ipv4_Address::Field_Texts() const {
    std::array<std::string, 4> fields;
    for (std::size_t i = 0; i < 4; ++i) {
        fields[i] = Decimal_Text(Octets[i]);
    }
    return fields;
}

std::optional<Ipv4_Address> Parse_Ipv4_Text(std::string_view text) {
    const std::optional<std::array<std::string_view, 4>> fields = Split_Four_Fields(text);
    return fields ? Address_Of(*fields, Octet_Form::Strict) : std::nullopt;
}

std::optional<Ipv4_Address> Parse_Ipv4_Fields(const std::array<std::string, 4>& fields) {
    // Owns the characters that the views point at, so it has to live until Address_Of returns.
    std::array<std::string, 4> trimmed;
    std::array<std::string_view, 4> views;
    for (std::size_t i = 0; i < 4; ++i) {
        trimmed[i] = Trim_Blanks(fields[i]);
        views[i] = trimmed[i];
    }
    return Address_Of(views, Octet_Form::Padded);
}

} // namespace vellicor
