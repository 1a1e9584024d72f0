#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vellicor {

// Integer texts: leading blanks, an optional sign, then decimal digits or a hexadecimal prefix
// ("$", "x", "X", "0x", "0X") and hexadecimal digits; nothing may follow. Decimal values must fit
// the signed range; hexadecimal values are a bit pattern of the type's width.
// Returns the value, or nothing when the text does not convert.
std::optional<std::int32_t> Parse_Int32(std::string_view text);
std::optional<std::int64_t> Parse_Int64(std::string_view text);

// The same, yielding `fallback` when the text does not convert.
std::int32_t Text_To_Int32(std::string_view text, std::int32_t fallback);
std::int64_t Text_To_Int64(std::string_view text, std::int64_t fallback);

// A real number written with `decimal_separator` (optional blanks around it, a sign, digits,
// the separator, digits, an exponent). Returns nothing when the text is not a number.
std::optional<double> Parse_Real(std::string_view text, char decimal_separator);

// The same, yielding 0.0 when the text is not a number.
double Text_To_Real(std::string_view text, char decimal_separator);

// The decimal separator of the user's locale as the C library sees it ("." until the program
// adopts the user's locale).
char User_Decimal_Separator();

// The value (0 to 15) of a hexadecimal digit of either case; -1 for any other character.
int Hex_Digit_Value(char32_t c);

// `value` in upper-case hexadecimal, zero-padded to at least `min_digits` digits.
std::string Hex_Text(std::uint64_t value, int min_digits);

// True for a blank and for every control character up to U+0020, the characters that trims
// and end-of-table tests pass over.
bool Is_Blank_Or_Control(char c);

// True for the ASCII digits 0 to 9, whatever the locale.
constexpr bool Is_Decimal_Digit(char c) {
    return c >= '0' && c <= '9';
}

// Removes blanks (' ') from both ends.
std::string Trim_Blanks(std::string_view text);

// Removes blanks and control characters (every code up to U+0020) from both ends.
std::string Trim_Blanks_And_Controls(std::string_view text);

// The same as a view into `text`, for texts too large to copy.
std::string_view Without_Blanks_And_Controls(std::string_view text);

// Upper-cases the ASCII letters a to z; every other character, multi-byte ones included, stays.
std::string Upper_Ascii(std::string_view text);

// The order in which a Windows folder listing delivers names: the letters a to z folded to
// upper case first, then the bytes as they stand. True when `a` comes before `b`.
bool Folded_Before(std::string_view a, std::string_view b);

// The path of `name` inside `folder`, joined with the platform's separator.
std::filesystem::path Join_Path(const std::filesystem::path& folder, std::string_view name);

// True when `name` is one file or folder name that stays inside its parent: not empty, not "."
// or "..", no "/", "\", NUL or other control character (C0, DEL, C1), no root or drive part.
// Touches no file.
bool Is_Plain_Folder_Name(std::string_view name);

// A UTF-8 text as a file-system path and back, whatever the platform's path encoding; neither
// ever fails. A POSIX name is bytes and stays so. A Windows name is UTF-16, where a surrogate
// without its pair is legal: it becomes its three-byte form, ill-formed UTF-8 that every check
// of storable text refuses and that Utf8_Path turns back into the same name. Any other byte that
// starts no well-formed sequence becomes U+FFFD on Windows.
std::filesystem::path Utf8_Path(std::string_view utf8);
std::string Path_Utf8(const std::filesystem::path& path);

// The code point of the UTF-8 sequence that starts at `at` and, in `length`, its byte count.
// Nothing (with `length` 1) for a byte that does not start a well-formed sequence.
std::optional<char32_t> Decode_Utf8(std::string_view text, std::size_t at, std::size_t& length);

// Calls `visit(code, bytes)` for each character of a UTF-8 text in order; `code` is nothing for
// a byte that starts no well-formed sequence, and `bytes` is then that byte alone.
template <class Visit>
void For_Each_Utf8_Character(std::string_view text, Visit&& visit) {
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t length = 1;
        const std::optional<char32_t> code = Decode_Utf8(text, i, length);
        visit(code, text.substr(i, length));
        i += length;
    }
}

// Appends the UTF-8 encoding of `code`, a Unicode scalar value.
void Append_Utf8(std::string& out, char32_t code);

// True for a character that a terminal acts on instead of showing it: the C0 controls but the
// tab (line ends included), DEL and the C1 controls U+0080 to U+009F.
constexpr bool Is_Terminal_Control(char32_t code) {
    return (code < 0x20 && code != '\t') || (code >= 0x7F && code <= 0x9F);
}

// `text` with every such control character (Is_Terminal_Control) and every byte that starts no
// well-formed UTF-8 sequence replaced by U+FFFD, so that a terminal or a window shows it as it
// is and runs no escape sequence of it. Never fails.
std::string Visible_Text(std::string_view text);

// At most `max_bytes` of `text`, cut at a character boundary, with "..." after it when the text
// was longer. Never fails.
std::string Bounded_Prefix(std::string_view text, std::size_t max_bytes);

// How much of a bad input a message quotes: enough to recognise it.
inline constexpr std::size_t Quoted_Input_Bytes = 80;

// The one way a message quotes input it refuses (an address line, an argument, a file's
// markup): Visible_Text of its first Quoted_Input_Bytes, "..." after it when cut. Never fails.
std::string Quoted_Input(std::string_view text);

// The UTF-16 code units of a UTF-8 text; an ill-formed byte becomes U+FFFD.
std::u16string Utf8_To_Utf16(std::string_view text);

// The decimal text of a number, without leading zeros.
std::string Decimal_Text(std::int64_t value);

// The four fields of a dotted text with exactly three dots, as they stand (blanks kept).
// Nothing for any other count of dots.
std::optional<std::array<std::string_view, 4>> Split_Four_Fields(std::string_view text);

// How an octet of a dotted IPv4 text may be written.
enum class Octet_Form {
    Strict, // no leading zero ("0" itself is fine): what command lines and address files take
    Padded, // leading zeros read in decimal ("010" is ten, never octal): the update dialog's fields
};

// One octet of a dotted IPv4 text: one to three decimal digits with a value of 0 to 255, written
// in `form`. Nothing for any other text (blanks, signs, hexadecimal).
std::optional<std::uint8_t> Parse_Decimal_Octet(std::string_view text, Octet_Form form);

} // namespace vellicor
