/*
 * Turns revision texts into unsigned 32-bit numbers, strictly or with 0 as the fallback.
 */
#include "comm/revision_number.hpp"

#include "base/text_rules.hpp"

namespace vellicor {

std::optional<std::uint32_t> Parse_Revision_Number(std::string_view text) {
    const std::optional<std::int64_t> value = Parse_Int64(text);
    // 4294967296 still fits the 64-bit value, so it is refused here instead of wrapping to 0.
    if (!value || *value < 0 || *value > std::int64_t{0xFFFFFFFF}) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*value);
}

std::uint32_t Revision_Number_Value(const std::optional<std::string>& text) {
    if (!text) {
        return 0;
    }
    return Parse_Revision_Number(*text).value_or(0);
}

} // namespace vellicor
