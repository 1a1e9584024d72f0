#pragma once

#include <string>
#include <string_view>

namespace vellicor {

// The Unicode code point of a Windows-1252 byte; the five codes the code page leaves undefined
// map to the C1 controls of the same value, as Windows does. Every byte has a code point.
char32_t Windows_1252_Code(unsigned char byte);

// A Windows-1252 text as UTF-8. Never fails.
std::string Windows_1252_To_Utf8(std::string_view bytes);

// A text in the system's 8-bit code page as UTF-8: on Windows its ANSI code page (Windows-1250 on
// a Polish system, Windows-1252 on Western ones), elsewhere Windows-1252. Never fails.
std::string System_8_Bit_To_Utf8(std::string_view bytes);

} // namespace vellicor
