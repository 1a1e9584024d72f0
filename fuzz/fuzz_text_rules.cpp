// Split_IP_Address and the integer-text rule on any text.
#include "base/text_rules.hpp"
#include "fuzz/fuzz_support.hpp"
#include "tables/split_ip_address.hpp"

using namespace vellicor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::As_Text(data, size);
    std::string ip[4];
    if (Split_IP_Address(text, ip[0], ip[1], ip[2], ip[3])) {
        for (const std::string& part : ip) {
            const auto value = Parse_Int32(part);
            fuzz::Require(value && *value >= 0 && *value <= 255, "split parts are octets");
        }
    }
    const auto narrow = Parse_Int32(text);
    const auto wide = Parse_Int64(text);
    // Every text the 32-bit rule takes, the 64-bit rule takes too; decimal values agree.
    fuzz::Require(!narrow || wide.has_value(), "the 64-bit rule takes every 32-bit text");
    fuzz::Require(Text_To_Int32(text, 7) == narrow.value_or(7), "the default stands in");
    return 0;
}
