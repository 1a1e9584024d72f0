#pragma once

#include <string>
#include <string_view>

namespace vellicor {

// `text` as a JSON string, quotes included; control characters are escaped as \uXXXX, the
// rest of the UTF-8 text is kept as it is. Cannot fail.
std::string Json_String(std::string_view text);

} // namespace vellicor
