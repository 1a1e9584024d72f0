#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

// The item of a pick list that typing `typed` (UTF-8) selects, as a list box does: the first
// item in list order whose text starts with `typed`, ASCII letters compared without regard to
// case; where none does and `typed` is one character typed again and again, the next item after
// `current` (wrapping round) that starts with that character, so that repeating a key steps
// through the items it starts. -1 when no item fits or `typed` is empty.
int Pick_List_Search(const std::vector<std::string>& items, std::string_view typed, int current);

} // namespace vellicor
