/*
 * Turns 8-bit text into UTF-8, looking up only the bytes where Windows-1252 departs from
 * ISO-8859-1. On Windows the system conversion goes through UTF-16 instead and falls back on the
 * table when that yields nothing; elsewhere it is the table conversion alone.
 */
#include "base/windows_1252.hpp"

#include "base/text_rules.hpp"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace vellicor {
namespace {

// The codes 0x80 to 0x9F; below and above them Windows-1252 equals ISO-8859-1.
constexpr char32_t High_Codes[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

char32_t Windows_1252_Code(unsigned char byte) {
    // 0x80 reads entry 0 (U+20AC) and 0x9F entry 31 (U+0178); 0xA0 is already its own code point.
    return byte >= 0x80 && byte < 0xA0 ? High_Codes[byte - 0x80] : char32_t{byte};
}

std::string Windows_1252_To_Utf8(std::string_view bytes) {
    std::string out;
    // A lower bound: 0x80 alone grows to three bytes in UTF-8.
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            Append_Utf8(out, Windows_1252_Code(byte));
        }
    }
    return out;
}

#if defined(_WIN32)

std::string System_8_Bit_To_Utf8(std::string_view bytes) {
    if (bytes.empty()) {
        return {};
    }
    const UINT code_page = ::GetACP();
    const int length = static_cast<int>(bytes.size());
    // With no output buffer this only measures; the explicit length means no terminator is
    // expected or counted.
    const int wide_length = ::MultiByteToWideChar(code_page, 0, bytes.data(), length, nullptr, 0);
    if (wide_length <= 0) {
        return Windows_1252_To_Utf8(bytes);
    }
    std::wstring wide(static_cast<std::size_t>(wide_length), L'\0');
    ::MultiByteToWideChar(code_page, 0, bytes.data(), length, wide.data(), wide_length);
    return Path_Utf8(std::filesystem::path(wide));
}

#else

std::string System_8_Bit_To_Utf8(std::string_view bytes) {
    return Windows_1252_To_Utf8(bytes);
}

#endif

} // namespace vellicor
