/*
 * Pins the exact literal that Json_String returns for quotes, backslashes, control bytes and
 * UTF-8, surrounding quotes included.
 */
#include "audit/json_text.hpp"

#include <gtest/gtest.h>

namespace vellicor {
namespace {

TEST(JsonText, EscapesWhatJsonReservesAndKeepsTheRest) {
    struct Case {
        std::string text;
        std::string json;
    };
    // The NUL case passes its length of 5, because a string built from the bare literal would end
    // before the NUL.
    const std::vector<Case> cases = {
        {"", "\"\""},
        {"plain text", "\"plain text\""},
        {"a \"quote\"", "\"a \\\"quote\\\"\""},
        {"C:\\bin", "\"C:\\\\bin\""},
        {"two\nlines", "\"two\\nlines\""},
        {std::string("nul\0x", 5), "\"nul\\u0000x\""},
        {"\t\r\x1F\x7F", "\"\\u0009\\u000d\\u001f\\u007f\""},
        {"\xC2\xB0 and \xE2\x80\x99", "\"\xC2\xB0 and \xE2\x80\x99\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(Json_String(c.text), c.json);
    }
}

} // namespace
} // namespace vellicor
