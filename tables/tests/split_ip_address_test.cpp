/*
 * Runs the address split on accepted and refused texts and compares both the result and the four
 * parts, since a refusal may still have stored some of them.
 */
#include "tables/split_ip_address.hpp"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace vellicor {
namespace {

struct Split_Case {
    std::string text;
    bool accepted;
    std::array<std::string, 4> parts; // "?" marks a part the call must leave untouched
};

TEST(SplitIpAddress, SplitsAndChecksAsDefined) {
    // "10.0.0" has only two dots, so the third and fourth parts stay untouched. "a.2.3.4" has all
    // its dots, so its four parts are stored before the check refuses it.
    const Split_Case cases[] = {
        {" 192.168.2.205 ", true, {"192", "168", "2", "205"}},
        {"10.0.0", false, {"10", "0", "?", "?"}},
        {"1.2.3.4.5", false, {"1", "2", "3", "4.5"}},
        {"1.2.3.256", false, {"1", "2", "3", "256"}},
        {"1 . 2 .3. 4", true, {"1", "2", "3", "4"}},
        {"0x0A.+1.0.255", true, {"0x0A", "+1", "0", "255"}},
        {"1.2.3.", false, {"1", "2", "3", ""}},
        {"a.2.3.4", false, {"a", "2", "3", "4"}},
        {"-1.2.3.4", false, {"-1", "2", "3", "4"}},
        {"", false, {"?", "?", "?", "?"}},
    };
    for (const Split_Case& c : cases) {
        SCOPED_TRACE("text '" + c.text + "'");
        std::array<std::string, 4> parts{"?", "?", "?", "?"};
        EXPECT_EQ(Split_IP_Address(c.text, parts[0], parts[1], parts[2], parts[3]), c.accepted);
        EXPECT_EQ(parts, c.parts);
    }
}

} // namespace
} // namespace vellicor
