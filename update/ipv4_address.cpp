#include "update/ipv4_address.hpp"

#include "base/text_rules.hpp"

namespace vellicor {
namespace {

std::optional<std::uint8_t> Parse_Octet(std::string_view text) {
    if (text.empty() || text.size() > 3) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    if (value > 255) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(value);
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
    std::array<std::string, 4> fields;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t dot = text.find('.');
        if (dot == std::string_view::npos) {
            return std::nullopt;
        }
        fields[i] = text.substr(0, dot);
        text.remove_prefix(dot + 1);
    }
    fields[3] = text;
    for (const std::string& field : fields) {
        if (field != Trim_Blanks(field)) {
            return std::nullopt;
        }
    }
    return Parse_Ipv4_Fields(fields);
}

std::optional<Ipv4_Address> Parse_Ipv4_Fields(const std::array<std::string, 4>& fields) {
    Ipv4_Address address;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::optional<std::uint8_t> octet = Parse_Octet(Trim_Blanks(fields[i]));
        if (!octet) {
            return std::nullopt;
        }
        address.Octets[i] = *octet;
    }
    return address;
}

} // namespace vellicor
