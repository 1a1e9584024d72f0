#include "lang/lang_strings.hpp"

#include "base/file_io.hpp"
#include "base/text_rules.hpp"
#include "base/windows_1252.hpp"
#include "lang/added_messages.hpp"
#include "lang/builtin_strings.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <system_error>

namespace vellicor {
namespace {

// A function-local object, so that tables built during static initialisation can use it.
const std::string& Blank_Entry() {
    static const std::string blank = " ";
    return blank;
}
constexpr std::string_view Pilcrow = "\xC2\xB6"; // U+00B6 in UTF-8
constexpr std::string_view Comment_Mark = "/#/";

bool Valid_Index(int index) {
    return index >= 0 && index < Lang_String_Count;
}

constexpr char32_t Replacement = 0xFFFD;

// Copies UTF-8, replacing each byte that does not start a well-formed sequence by U+FFFD.
std::string Checked_Utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    For_Each_Utf8_Character(bytes,
                            [&out](std::optional<char32_t> code, std::string_view character) {
                                if (code) {
                                    out.append(character);
                                } else {
                                    Append_Utf8(out, Replacement);
                                }
                            });
    return out;
}

// Reads two bytes per step, joins surrogate pairs into one character and replaces what has no
// partner. D834 DD1E gives 0x10000 + (0x34 << 10) + 0x11E = 0x1D11E.
std::string Utf16_To_Utf8(std::string_view bytes, bool big_endian) {
    std::string out;
    out.reserve(bytes.size());
    const auto unit_at = [&](std::size_t i) {
        // Without the cast a byte from 0x80 up would be negative where char is signed and spoil
        // the combined unit.
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char32_t>(big_endian ? (first << 8) | second : (second << 8) | first);
    };
    std::size_t i = 0;
    while (i + 1 < bytes.size()) {
        const char32_t unit = unit_at(i);
        i += 2;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < bytes.size()) {
            const char32_t low = unit_at(i);
            // If the next unit is no low surrogate, i stays on it, so it is read again as a
            // character of its own.
            if (low >= 0xDC00 && low <= 0xDFFF) {
                Append_Utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        Append_Utf8(out, unit >= 0xD800 && unit <= 0xDFFF ? Replacement : unit);
    }
    if (i < bytes.size()) {
        Append_Utf8(out, Replacement); // an odd byte at the end
    }
    return out;
}

// An entry's index: a decimal integer (an optional sign, then digits; the file format names
// entries by their decimal number only, so the hexadecimal forms of the integer-text rule are
// not taken), within 0 to 1599.
std::optional<int> Entry_Index(std::string_view text) {
    // The sign is set aside for the digit check alone; it stays in the text that is parsed, so
    // "-1" is read as a negative number and refused by Valid_Index.
    const std::string_view digits =
        !text.empty() && (text.front() == '+' || text.front() == '-') ? text.substr(1) : text;
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), Is_Decimal_Digit)) {
        return std::nullopt;
    }
    const std::optional<std::int32_t> value = Parse_Int32(text);
    if (!value || !Valid_Index(*value)) {
        return std::nullopt;
    }
    return *value;
}

} // namespace

Lang_Strings::Lang_Strings() {
    Build_Default_Strings(*this);
}

const std::string& Lang_Strings::operator[](int index) const {
    return Valid_Index(index) ? texts_[static_cast<std::size_t>(index)] : Blank_Entry();
}

void Lang_Strings::Set(int index, std::string text) {
    if (Valid_Index(index)) {
        texts_[static_cast<std::size_t>(index)] = std::move(text);
    }
}

// The order matters: blanks first, because the window texts list just the entries that are not
// blank and a reused table may still hold other texts; the added messages come last.
void Build_Default_Strings(Lang_Strings& strings) {
    for (int i = 0; i < Lang_String_Count; ++i) {
        strings.Set(i, Blank_Entry());
    }
    for (const auto& entry : Builtin_Window_Texts()) {
        strings.Set(entry.index, std::string(entry.text));
    }
    for (const auto& message : Added_Messages) {
        strings.Set(message.index, std::string(message.text));
    }
}

std::string Language_File_Utf8(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        return Checked_Utf8(bytes.substr(3));
    }
    if (bytes.starts_with("\xFF\xFE")) {
        return Utf16_To_Utf8(bytes.substr(2), false);
    }
    if (bytes.starts_with("\xFE\xFF")) {
        return Utf16_To_Utf8(bytes.substr(2), true);
    }
    return System_8_Bit_To_Utf8(bytes);
}

Line_Effect Apply_Language_Line(std::string_view raw_line, Lang_Strings& strings) {
    const std::string line = Trim_Blanks_And_Controls(raw_line);
    if (!line.starts_with("STR")) {
        return Line_Effect::Ignored;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) {
        return Line_Effect::Ignored;
    }
    // The index is everything between "STR" and "=", blanks around it aside: a line without
    // the blank before "=" ("STR18=x") names entry 18, never a shorter number.
    const auto index = Entry_Index(Trim_Blanks(std::string_view(line).substr(3, equals - 3)));
    if (!index) {
        return Line_Effect::Ignored;
    }
    std::string text = Trim_Blanks_And_Controls(std::string_view(line).substr(equals + 1));
    if (text.empty()) {
        return Line_Effect::Ignored;
    }
    if (const std::size_t comment = text.find(Comment_Mark); comment != std::string::npos) {
        text = Trim_Blanks(std::string_view(text).substr(0, comment));
        if (text.empty()) {
            return Line_Effect::Ignored;
        }
    }
    if (text.starts_with(Pilcrow)) {
        text.erase(0, Pilcrow.size());
    }
    if (const std::size_t end = text.find(Pilcrow); end != std::string::npos) {
        text.resize(end);
    }
    // No caption needs more; a window laying out megabytes of text would hang for long.
    if (text.size() > Max_Language_Text_Size) {
        return Line_Effect::Text_Too_Long;
    }
    // Texts reach terminals and windows: an escape sequence or a NUL in them shows as U+FFFD
    // instead of acting.
    strings.Set(*index, Visible_Text(text));
    return Line_Effect::Applied;
}

std::vector<std::size_t> Apply_Language_Text(std::string_view utf8, Lang_Strings& strings) {
    std::vector<std::size_t> too_long;
    std::size_t number = 0;
    const auto apply = [&](std::string_view line) {
        ++number;
        if (Apply_Language_Line(line, strings) == Line_Effect::Text_Too_Long) {
            too_long.push_back(number);
        }
    };
    std::size_t start = 0;
    // Uses <= so that the rest after a final line break, or an empty input, still passes as one
    // empty line; it is ignored and the break below ends the loop.
    while (start <= utf8.size()) {
        const std::size_t end = utf8.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            apply(utf8.substr(start));
            break;
        }
        apply(utf8.substr(start, end - start));
        start = end + 1;
        // CR LF counts as one line end; otherwise the reported line numbers would run too high.
        if (utf8[end] == '\r' && start < utf8.size() && utf8[start] == '\n') {
            ++start;
        }
    }
    return too_long;
}

Result<std::optional<Failure>> Load_Language_File(const std::filesystem::path& path,
                                                  Lang_Strings& strings) {
    const Result<std::string> bytes = Read_File(path);
    if (!bytes) {
        return bytes.error();
    }
    const std::vector<std::size_t> too_long =
        Apply_Language_Text(Language_File_Utf8(bytes.value()), strings);
    if (too_long.empty()) {
        return std::optional<Failure>{};
    }
    std::string lines = too_long.size() == 1 ? ", line " : ", lines ";
    for (std::size_t i = 0; i < too_long.size(); ++i) {
        lines += (i == 0 ? "" : ", ") + Decimal_Text(static_cast<std::int64_t>(too_long[i]));
    }
    return std::optional(
        Failure::Text(Msg_Language_Text_Too_Long).literal(Path_Utf8(path) + lines));
}

std::optional<Failure> Load_Language(const std::filesystem::path& language_dir,
                                     std::string& language_name, Lang_Strings& strings) {
    Build_Default_Strings(strings);
    // A file that cannot be read leaves the built-in texts; start-up goes on.
    const auto warning = [&strings](const std::filesystem::path& file) {
        Result<std::optional<Failure>> loaded = Load_Language_File(file, strings);
        return loaded ? loaded.value() : std::nullopt;
    };
    // Only a plain file name may name a language: anything else would reach outside the folder.
    if (Is_Plain_Folder_Name(language_name)) {
        const auto chosen =
            Join_Path(language_dir, language_name + std::string(Language_File_Extension));
        // A file that exists but cannot be read still counts as chosen: the name stays and the
        // English file is not tried.
        if (File_Exists(chosen)) {
            return warning(chosen);
        }
    }
    // Set before the file check, so the caller sees the fallback name even when no English file
    // exists.
    language_name = Default_Language_Name;
    const auto english = Join_Path(language_dir, std::string(Default_Language_Name) +
                                                     std::string(Language_File_Extension));
    if (File_Exists(english)) {
        return warning(english);
    }
    return std::nullopt;
}

std::string Compose_Message(const Failure& failure, const Lang_Strings& strings) {
    std::string message;
    // A negative text_index marks a literal piece; an index past the table adds a blank.
    for (const auto& piece : failure.pieces) {
        message += piece.text_index >= 0 ? strings[piece.text_index] : piece.literal;
    }
    return message;
}

} // namespace vellicor
