#pragma once

#include "base/failure.hpp"

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

inline constexpr int Lang_String_Count = 1600;

// The language whose texts are built in, and the fallback when a language file is missing.
inline constexpr std::string_view Default_Language_Name = "English";
// A language file is its language's name with this extension.
inline constexpr std::string_view Language_File_Extension = ".lng";

// The string table: exactly 1600 texts, indexed 0 to 1599. Entries are replaced in place; the
// table never grows or shrinks. A new table holds the built-in English texts.
class Lang_Strings {
public:
    Lang_Strings();

    // Entry `index` (0 to 1599); an index outside yields " ", like a blank entry.
    const std::string& operator[](int index) const;

    // Replaces entry `index`; an index outside 0 to 1599 changes nothing.
    void Set(int index, std::string text);

    friend bool operator==(const Lang_Strings&, const Lang_Strings&) = default;

private:
    std::array<std::string, Lang_String_Count> texts_;
};

// Refills `strings` with the 1600 built-in texts in index order.
void Build_Default_Strings(Lang_Strings& strings);

// The longest text a language file may give an entry, in UTF-8 bytes (64 KiB).
inline constexpr std::size_t Max_Language_Text_Size = 64 * 1024;

// Applies a language file to `strings` line by line. A file that cannot be read changes nothing
// and reports Msg_File_Not_Readable. Texts longer than Max_Language_Text_Size are skipped; the
// value is then the warning to show (Msg_Language_Text_Too_Long, the path and the lines), else
// nothing.
Result<std::optional<Failure>> Load_Language_File(const std::filesystem::path& path,
                                                  Lang_Strings& strings);

// Builds the table for `language_name` with the English fallback: built-in texts, then the file
// `language_dir`/`language_name`.lng; when it is missing, `language_name` becomes "English" and
// "English.lng" is applied if present. Returns the warning of Load_Language_File about skipped
// texts, if any; a file that cannot be read leaves the built-in texts without a message.
std::optional<Failure> Load_Language(const std::filesystem::path& language_dir,
                                     std::string& language_name, Lang_Strings& strings);

// A failure's pieces joined without separators, table texts taken from `strings`.
std::string Compose_Message(const Failure& failure, const Lang_Strings& strings);

// The steps of Load_Language_File, for callers that hold the bytes already.

// The bytes of a language file as UTF-8: a UTF-8 or UTF-16 (LE or BE) byte-order mark selects
// that encoding, anything else is read in the system's 8-bit code page (System_8_Bit_To_Utf8:
// the ANSI code page on Windows, Windows-1252 elsewhere). Ill-formed input becomes U+FFFD.
std::string Language_File_Utf8(std::string_view bytes);

// What one line of a language file did to the table.
enum class Line_Effect {
    Ignored,       // not of the form "STR<index> = <text>", or an empty text
    Applied,       // the entry holds the line's text
    Text_Too_Long, // skipped: the text exceeds Max_Language_Text_Size
};

// Applies one line of a language file: "STR", the entry's decimal index (blanks around it are
// dropped, so "STR18=x" and "STR18 = x" both name entry 18), "=", the text, whose control
// characters become U+FFFD (Visible_Text). Only an Applied line changes an entry.
Line_Effect Apply_Language_Line(std::string_view line, Lang_Strings& strings);

// Applies every line of a UTF-8 text, split at CR LF, LF and lone CR; later lines win. Returns
// the numbers (from 1) of the lines whose text was too long.
std::vector<std::size_t> Apply_Language_Text(std::string_view utf8, Lang_Strings& strings);

} // namespace vellicor
