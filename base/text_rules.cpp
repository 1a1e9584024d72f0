/*
 * Converts between text and numbers, UTF-8 and UTF-16, and text and file-system paths, and also
 * trims, folds, shortens and checks text. Input that does not convert gives an empty optional, a
 * fallback or U+FFFD, depending on the function. Both integer widths run through Parse_Integer.
 * Decode_Utf8 reads one character at a time for the loop in For_Each_Utf8_Character, on which the
 * display and UTF-16 functions build, and Append_Utf8 is its counterpart for writing. The
 * functions keep no state between calls, but User_Decimal_Separator depends on the C locale in
 * force.
 */
#include "base/text_rules.hpp"

#include <charconv>
#include <clocale>
#include <limits>

namespace vellicor {
namespace {

// Shared by both widths: `bits` is 32 or 64.
std::optional<std::int64_t> Parse_Integer(std::string_view text, int bits) {
    // Leading blanks are passed over, but nothing skips trailing ones, so "7 " fails at the digit
    // test.
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    // The sign stands before the prefix: "-$10" is -16, while "$-10" fails.
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::string_view rest = text.substr(i);
    if (rest.empty()) {
        return std::nullopt;
    }

    bool hex = false;
    if (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X') {
        hex = true;
        rest.remove_prefix(1);
    } else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        hex = true;
        rest.remove_prefix(2);
    }
    // A prefix without digits, such as "$" or "0x", is not a number.
    if (rest.empty()) {
        return std::nullopt;
    }

    if (hex) {
        const std::uint64_t limit =
            bits == 32 ? std::uint64_t{0xFFFFFFFFu} : std::numeric_limits<std::uint64_t>::max();
        std::uint64_t pattern = 0;
        for (char c : rest) {
            const int digit = Hex_Digit_Value(static_cast<unsigned char>(c));
            // Testing before the shift keeps the top four bits free. For 32 bits limit >> 4 is
            // 0x0FFFFFFF, so "$FFFFFFFF" passes and a ninth significant digit is refused. Leading
            // zeros use up none of the width.
            if (digit < 0 || pattern > (limit >> 4)) {
                return std::nullopt;
            }
            pattern = (pattern << 4) | static_cast<std::uint64_t>(digit);
        }
        // The top bit of the chosen width is the sign: "$FFFFFFFF" gives -1 for 32 bits but
        // 4294967295 for 64.
        std::int64_t value = bits == 32 ? static_cast<std::int64_t>(static_cast<std::int32_t>(
                                              static_cast<std::uint32_t>(pattern)))
                                        : static_cast<std::int64_t>(pattern);
        if (negative) {
            // Negation wraps like the bit pattern it came from.
            const auto magnitude = static_cast<std::uint64_t>(value);
            value = static_cast<std::int64_t>(~magnitude + 1u);
            // The 64-bit negation can leave the narrow range: "-$80000000" gives 2147483648 here,
            // which narrows to -2147483648 again.
            if (bits == 32) {
                value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
            }
        }
        return value;
    }

    // The negative side reaches one further, so "-2147483648" fits 32 bits while "2147483648" does
    // not.
    const std::uint64_t max_magnitude =
        (bits == 32 ? std::uint64_t{0x7FFFFFFFu} : std::uint64_t{0x7FFFFFFFFFFFFFFFu}) +
        (negative ? 1u : 0u);
    std::uint64_t magnitude = 0;
    for (char c : rest) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // This is magnitude * 10 + digit > max_magnitude, rearranged so that nothing overflows. At
        // 214748364 with digit 8 the bound is (2147483647 - 8) / 10 = 214748363 and the text is
        // refused; with digit 7 it is 214748364 and the digit is taken.
        if (magnitude > (max_magnitude - digit) / 10u) {
            return std::nullopt;
        }
        magnitude = magnitude * 10u + digit;
    }
    if (negative) {
        // Negates in unsigned arithmetic, because the lowest signed value has no positive
        // counterpart to start from.
        return static_cast<std::int64_t>(~magnitude + 1u);
    }
    return static_cast<std::int64_t>(magnitude);
}

} // namespace

int Hex_Digit_Value(char32_t c) {
    if (c >= U'0' && c <= U'9') {
        return static_cast<int>(c - U'0');
    }
    if (c >= U'a' && c <= U'f') {
        return static_cast<int>(c - U'a') + 10;
    }
    if (c >= U'A' && c <= U'F') {
        return static_cast<int>(c - U'A') + 10;
    }
    return -1;
}

// Takes digits from the low end and puts each in front. The loop runs at least once, so zero gives
// "0". Padding never cuts: with four digits 0x1A gives "001A" and 0x12345 stays "12345".
std::string Hex_Text(std::uint64_t value, int min_digits) {
    std::string digits;
    do {
        digits.insert(digits.begin(), "0123456789ABCDEF"[value & 0xFu]);
        value >>= 4;
    } while (value != 0);
    if (static_cast<int>(digits.size()) < min_digits) {
        digits.insert(0, static_cast<std::size_t>(min_digits) - digits.size(), '0');
    }
    return digits;
}

bool Is_Blank_Or_Control(char c) {
    // Where char is signed, bytes from 0x80 up are negative and would count as controls without
    // the cast, so trimming would eat into UTF-8 characters.
    return static_cast<unsigned char>(c) <= 0x20;
}

std::optional<std::int32_t> Parse_Int32(std::string_view text) {
    const auto value = Parse_Integer(text, 32);
    if (!value) {
        return std::nullopt;
    }
    // The narrowing loses nothing, because Parse_Integer has already kept the value within 32
    // bits.
    return static_cast<std::int32_t>(*value);
}

std::optional<std::int64_t> Parse_Int64(std::string_view text) {
    return Parse_Integer(text, 64);
}

// A caller cannot tell a text that spells the fallback from one that failed; Parse_Int32 shows the
// difference.
std::int32_t Text_To_Int32(std::string_view text, std::int32_t fallback) {
    return Parse_Int32(text).value_or(fallback);
}

std::int64_t Text_To_Int64(std::string_view text, std::int64_t fallback) {
    return Parse_Int64(text).value_or(fallback);
}

// Rewrites the text into the form std::from_chars reads and leaves the grammar to that function.
// The loop below only decides which characters may appear, not their order.
std::optional<double> Parse_Real(std::string_view text, char decimal_separator) {
    std::string_view t = text;
    while (!t.empty() && t.front() == ' ') {
        t.remove_prefix(1);
    }
    while (!t.empty() && t.back() == ' ') {
        t.remove_suffix(1);
    }
    if (t.empty()) {
        return std::nullopt;
    }
    // from_chars takes no leading "+" and always reads "." as the separator.
    std::string normal;
    normal.reserve(t.size());
    std::size_t i = 0;
    if (t[0] == '+' || t[0] == '-') {
        if (t[0] == '-') {
            normal.push_back('-');
        }
        i = 1;
    }
    bool seen_digit = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        // This test has to come first, because the next branch refuses both "." and ",". With ","
        // as the separator "1,5" becomes "1.5", while "1.5" itself is refused.
        if (c == decimal_separator) {
            normal.push_back('.');
        } else if (c == '.' || c == ',') {
            return std::nullopt; // the other separator is not this user's
        } else if (Is_Decimal_Digit(c) || c == 'e' || c == 'E' || c == '+' || c == '-') {
            seen_digit = seen_digit || Is_Decimal_Digit(c);
            normal.push_back(c);
        } else {
            return std::nullopt;
        }
    }
    if (!seen_digit) {
        return std::nullopt;
    }
    double value = 0.0;
    const char* first = normal.data();
    const char* last = normal.data() + normal.size();
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    // Both tests are needed. A value out of range, such as "1e999", is reported as an error, but
    // at text it cannot use, as in "1.2.3" or "1e", from_chars just stops early.
    if (error != std::errc{} || end != last) {
        return std::nullopt;
    }
    return value;
}

double Text_To_Real(std::string_view text, char decimal_separator) {
    return Parse_Real(text, decimal_separator).value_or(0.0);
}

// The result is one char, so a locale whose separator takes several bytes falls back to ".".
char User_Decimal_Separator() {
    const std::lconv* conventions = std::localeconv();
    if (conventions != nullptr && conventions->decimal_point != nullptr &&
        conventions->decimal_point[0] != '\0' && conventions->decimal_point[1] == '\0') {
        return conventions->decimal_point[0];
    }
    return '.';
}

std::string Trim_Blanks(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    // For an empty or all-blank text there is no first character, and substr would throw on npos
    // as its start.
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

// The view points into the caller's text and must not outlive it. On a text of nothing but blanks
// and controls the first loop stops at the end, the second has nothing left to do, and the view is
// empty.
std::string_view Without_Blanks_And_Controls(std::string_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && Is_Blank_Or_Control(text[first])) {
        ++first;
    }
    while (last > first && Is_Blank_Or_Control(text[last - 1])) {
        --last;
    }
    return text.substr(first, last - first);
}

std::string Trim_Blanks_And_Controls(std::string_view text) {
    return std::string(Without_Blanks_And_Controls(text));
}

std::string Upper_Ascii(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        // Bytes of multi-byte characters lie outside a to z whether char is signed or not, so they
        // pass unchanged.
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return result;
}

// Names that differ only in case fold to the same text; the raw bytes then decide, which keeps the
// order strict and puts "A" before "a". Folding upwards also places letters before "_", so "a"
// precedes "_" although its byte is higher.
bool Folded_Before(std::string_view a, std::string_view b) {
    const std::string fa = Upper_Ascii(a);
    const std::string fb = Upper_Ascii(b);
    return fa != fb ? fa < fb : a < b;
}

std::filesystem::path Join_Path(const std::filesystem::path& folder, std::string_view name) {
    // A relative name is appended, but one with a root directory replaces the folder, as operator/
    // defines it. Is_Plain_Folder_Name refuses such names.
    return folder / Utf8_Path(name);
}

bool Is_Plain_Folder_Name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // C0 controls, DEL, and the C1 controls U+0080 to U+009F (C2 80 to C2 9F in UTF-8).
        const bool control =
            c < 0x20 || c == 0x7F ||
            (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) <= 0x9F &&
             static_cast<unsigned char>(name[i + 1]) >= 0x80);
        // Both slashes are refused on every platform, so the answer for them does not depend on
        // which one the platform treats as a separator.
        if (c == '/' || c == '\\' || control) {
            return false;
        }
    }
    // The path type adds the platform's own notion of a root, such as the drive in "C:name" on
    // Windows.
    const std::filesystem::path path = Utf8_Path(name);
    return !path.has_root_path() && path.filename() == path;
}

#if defined(_WIN32)

// The standard library's conversions throw on a lone surrogate (or an ill-formed byte): these
// carry both through.
std::filesystem::path Utf8_Path(std::string_view utf8) {
    std::wstring wide;
    wide.reserve(utf8.size());
    const auto append = [&wide](std::string_view text) {
        const std::u16string units = Utf8_To_Utf16(text);
        wide.append(units.begin(), units.end());
    };
    const auto byte = [&utf8](std::size_t at) { return static_cast<unsigned char>(utf8[at]); };
    // start marks the first byte not yet converted. Text goes through Utf8_To_Utf16 in runs
    // between lone surrogates, which that function would turn into U+FFFD.
    std::size_t start = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // The three-byte form of a surrogate, as Path_Utf8 writes a lone one (0xED only ever
        // leads a sequence, and leads a surrogate when 0xA0 to 0xBF follows).
        if (byte(i) == 0xED && i + 2 < utf8.size() && byte(i + 1) >= 0xA0 && byte(i + 1) <= 0xBF &&
            byte(i + 2) >= 0x80 && byte(i + 2) <= 0xBF) {
            // The run before the surrogate goes first to keep the order. The bytes ED A0 80 then
            // give 0xD000 | 0x20 << 6 | 0 = 0xD800.
            append(utf8.substr(start, i - start));
            wide.push_back(
                static_cast<wchar_t>(0xD000 | (byte(i + 1) & 0x3F) << 6 | (byte(i + 2) & 0x3F)));
            // Two steps here and one by the loop pass the three bytes.
            i += 2;
            start = i + 1;
        }
    }
    append(utf8.substr(start));
    return std::filesystem::path(wide);
}

std::string Path_Utf8(const std::filesystem::path& path) {
    const std::wstring& wide = path.native();
    std::string utf8;
    utf8.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const char32_t unit = static_cast<char16_t>(wide[i]);
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        if (high && i + 1 < wide.size() && static_cast<char16_t>(wide[i + 1]) >= 0xDC00 &&
            static_cast<char16_t>(wide[i + 1]) <= 0xDFFF) {
            // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
            // 0x200 = 0x1F600.
            Append_Utf8(utf8, 0x10000 + ((unit - 0xD800) << 10) +
                                  (static_cast<char16_t>(wide[i + 1]) - 0xDC00));
            ++i;
        } else {
            Append_Utf8(utf8, unit); // a lone surrogate gets its three-byte form
        }
    }
    return utf8;
}

#else

// The char8_t string marks the bytes as UTF-8 for std::filesystem, and Path_Utf8 takes them back
// the same way.
std::filesystem::path Utf8_Path(std::string_view utf8) {
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string Path_Utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

#endif

std::optional<char32_t> Decode_Utf8(std::string_view text, std::size_t at, std::size_t& length) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    // The caller must pass an `at` inside the text, as no check precedes this read.
    const unsigned char lead = byte(at);
    // This stays 1 on each failure below, so a caller that advances by it always moves on and
    // tries again at the next byte.
    length = 1;
    if (lead < 0x80) {
        return lead;
    }
    std::size_t needed = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        needed = 1;
        code = lead & 0x1Fu;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        needed = 2;
        code = lead & 0x0Fu;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        needed = 3;
        code = lead & 0x07u;
        minimum = 0x10000;
    } else {
        // Reached by a continuation byte without a lead and by bytes from 0xF8 up.
        return std::nullopt;
    }
    for (std::size_t k = 1; k <= needed; ++k) {
        if (at + k >= text.size() || (byte(at + k) & 0xC0) != 0x80) {
            return std::nullopt;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 through 0x82 to 0x20AC.
        code = (code << 6) | (byte(at + k) & 0x3Fu);
    }
    // Refuses codes written with more bytes than they need, such as C0 80 for zero, codes beyond
    // Unicode, and surrogates, which are not characters.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return std::nullopt;
    }
    length = needed + 1;
    return code;
}

std::string Visible_Text(std::string_view text) {
    std::string shown;
    // Only a first estimate: U+FFFD takes three bytes, so the result can outgrow the input.
    shown.reserve(text.size());
    For_Each_Utf8_Character(text, [&shown](std::optional<char32_t> code, std::string_view bytes) {
        if (code && !Is_Terminal_Control(*code)) {
            shown.append(bytes);
        } else {
            Append_Utf8(shown, 0xFFFD);
        }
    });
    return shown;
}

std::string Bounded_Prefix(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) {
        return std::string(text);
    }
    // Back over at most the three continuation bytes a character may have.
    std::size_t cut = max_bytes;
    // Reading text[cut] stays in range because the text is longer than max_bytes. For "a" and a
    // euro sign (61 E2 82 AC) with a limit of 3, the cut moves from AC over 82 to E2, and "a..."
    // results.
    while (cut > 0 && max_bytes - cut < 3 &&
           (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return std::string(text.substr(0, cut)) + "...";
}

std::string Quoted_Input(std::string_view text) {
    // Cutting first keeps the work small on a huge input. The limit counts input bytes, so the
    // quoted text can be longer once bytes are replaced.
    return Visible_Text(Bounded_Prefix(text, Quoted_Input_Bytes));
}

// Picks the shortest form, so U+00E9 becomes C3 A9. Surrogates are not refused, and on Windows
// Path_Utf8 relies on that to write a lone one in three bytes.
void Append_Utf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::u16string Utf8_To_Utf16(std::string_view text) {
    std::u16string result;
    // Enough for any input, since no sequence yields more units than it has bytes: four bytes give
    // two units, and an ill-formed byte gives one.
    result.reserve(text.size());
    For_Each_Utf8_Character(text, [&result](std::optional<char32_t> decoded, std::string_view) {
        const char32_t code = decoded.value_or(0xFFFD);
        if (code >= 0x10000) {
            // Splits the 20 bits left after the subtraction: U+1F600 gives 0xF600, hence D83D and
            // DE00.
            const char32_t v = code - 0x10000;
            result.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            result.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            result.push_back(static_cast<char16_t>(code));
        }
    });
    return result;
}

std::string Decimal_Text(std::int64_t value) {
    return std::to_string(value);
}

// The fields are views into the caller's text and may be empty, as the second one is in "1..2.3".
// Parse_Decimal_Octet refuses an empty field.
std::optional<std::array<std::string_view, 4>> Split_Four_Fields(std::string_view text) {
    std::array<std::string_view, 4> fields;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t dot = text.find('.');
        if (dot == std::string_view::npos) {
            return std::nullopt;
        }
        fields[i] = text.substr(0, dot);
        text.remove_prefix(dot + 1);
    }
    if (text.find('.') != std::string_view::npos) {
        return std::nullopt;
    }
    fields[3] = text;
    return fields;
}

std::optional<std::uint8_t> Parse_Decimal_Octet(std::string_view text, Octet_Form form) {
    if (text.empty() || text.size() > 3 ||
        (form == Octet_Form::Strict && text.size() > 1 && text[0] == '0')) {
        return std::nullopt;
    }
    // With at most three digits the value cannot pass 999, so int is wide enough and one range
    // check at the end will do.
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    if (value > 255) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(value);
}

} // namespace vellicor
