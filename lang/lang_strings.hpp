#pragma once

#include "base/failure.hpp"

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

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

// Applies a language file to `strings` line by line. A file that cannot be read changes nothing
// and reports Msg_File_Not_Readable.
Status Load_Language_File(const std::filesystem::path& path, Lang_Strings& strings);

// Builds the table for `language_name` with the English fallback: built-in texts, then the file
// `language_dir`/`language_name`.lng; when it is missing, `language_name` becomes "English" and
// "English.lng" is applied if present.
void Load_Language(const std::filesystem::path& language_dir, std::string& language_name,
                   Lang_Strings& strings);

// A failure's pieces joined without separators, table texts taken from `strings`.
std::string Compose_Message(const Failure& failure, const Lang_Strings& strings);

// The steps of Load_Language_File, for callers that hold the bytes already.

// The bytes of a language file as UTF-8: a UTF-8 or UTF-16 (LE or BE) byte-order mark selects
// that encoding, anything else is read as Windows-1252. Ill-formed input becomes U+FFFD.
std::string Language_File_Utf8(std::string_view bytes);

// Applies one line of a language file; returns whether it changed an entry. Lines that do not
// have the form "STR<index> = <text>" are skipped and change nothing.
bool Apply_Language_Line(std::string_view line, Lang_Strings& strings);

// Applies every line of a UTF-8 text, split at CR LF, LF and lone CR; later lines win.
void Apply_Language_Text(std::string_view utf8, Lang_Strings& strings);

} // namespace vellicor
