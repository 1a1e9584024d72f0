/*
 * Finds the item in two passes: first by everything typed, then, for one repeated character, by
 * that character alone, starting after the current item. An item that really starts with "bb"
 * therefore wins over stepping through the "b" items.
 */
#include "tables/pick_list_search.hpp"

#include "base/text_rules.hpp"

#include <cstddef>

namespace vellicor {
namespace {

// `upper_prefix` must already be in upper case; only the item is converted here.
bool Starts_With(const std::string& item, const std::string& upper_prefix) {
    return Upper_Ascii(item).starts_with(upper_prefix);
}

// The first character of `text` when `text` is nothing but that character repeated.
std::string Repeated_Character(std::string_view text) {
    std::size_t length = 1; // a byte that starts no character stands for itself
    static_cast<void>(Decode_Utf8(text, 0, length));
    const std::string_view first = text.substr(0, length);
    for (std::size_t at = 0; at < text.size(); at += length) {
        if (text.substr(at, length) != first) {
            return {};
        }
    }
    return std::string(first);
}

} // namespace

int Pick_List_Search(const std::vector<std::string>& items, std::string_view typed, int current) {
    if (typed.empty()) {
        return -1;
    }
    const int count = static_cast<int>(items.size());
    const std::string prefix = Upper_Ascii(typed);
    for (int item = 0; item < count; ++item) {
        if (Starts_With(items[static_cast<std::size_t>(item)], prefix)) {
            return item;
        }
    }
    const std::string key = Upper_Ascii(Repeated_Character(typed));
    if (key.empty()) {
        return -1;
    }
    for (int step = 1; step <= count; ++step) {
        // A negative `current` starts at item 0, and the last step comes back to `current` itself.
        // Typing "bb" over Alpha, Beta, Bravo goes from 1 to 2, then from 2 past 0 to 1.
        const int item = ((current < 0 ? -1 : current) + step) % count;
        if (Starts_With(items[static_cast<std::size_t>(item)], key)) {
            return item;
        }
    }
    return -1;
}

} // namespace vellicor
