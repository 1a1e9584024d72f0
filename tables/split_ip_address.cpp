/*
 * Cuts the text at its first three dots from left to right, then checks all four parts in a second
 * pass, so a bad first part does not keep the later ones from being stored.
 */
#include "tables/split_ip_address.hpp"

#include "base/text_rules.hpp"

#include <array>
#include <functional>

namespace vellicor {

bool Split_IP_Address(std::string_view text, std::string& ip1, std::string& ip2, std::string& ip3,
                      std::string& ip4) {
    std::string rest = Trim_Blanks(text);
    const std::array<std::reference_wrapper<std::string>, 3> leading{ip1, ip2, ip3};
    for (std::string& part : leading) {
        const auto dot = rest.find('.');
        if (dot == std::string::npos) {
            return false;
        }
        part = Trim_Blanks(std::string_view(rest).substr(0, dot));
        rest = Trim_Blanks(std::string_view(rest).substr(dot + 1));
    }
    // Whatever follows the third dot ends up here, further dots included: "1.2.3.4.5" leaves
    // "4.5".
    ip4 = rest;
    for (const std::string* part : {&ip1, &ip2, &ip3, &ip4}) {
        const std::int32_t value = Text_To_Int32(*part, 1000);
        if (value < 0 || value > 255) {
            return false;
        }
    }
    return true;
}

} // namespace vellicor
