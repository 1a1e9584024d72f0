#pragma once

#include <span>
#include <string_view>

namespace vellicor {

// One entry of the built-in English table that is not blank.
struct Builtin_Text {
    int index;
    std::string_view text;
};

// The built-in English texts of the windows, in ascending index order, without the added
// messages of added_messages.hpp; every index not listed is a blank " ". Never fails.
std::span<const Builtin_Text> Builtin_Window_Texts();

} // namespace vellicor
