#pragma once

#include "base/failure.hpp"
#include "lang/lang_strings.hpp"

#include <filesystem>
#include <string>
#include <string_view>

namespace vellicor {

// Whether a language file line can carry `text` so that it loads back unchanged (no line
// breaks, no pilcrow, no comment mark). Never fails.
bool Language_File_Can_Carry(std::string_view text);

// The content of a language file holding every entry of `strings` that is not blank, as
// "STR<index> = <text>" lines after a few header lines for translators: UTF-8 with a
// byte-order mark, CR LF line ends; texts with blanks or controls at an end are wrapped in
// pilcrows. Entries that Language_File_Can_Carry refuses are written as they are.
std::string Language_File_Text(const Lang_Strings& strings, std::string_view language_name);

// Writes Language_File_Text to `path` atomically. Fails with Msg_File_Not_Writable (path and
// reason), also when an entry cannot be carried, and then leaves the file as it was.
Status Write_Language_File(const std::filesystem::path& path, const Lang_Strings& strings,
                           std::string_view language_name);

} // namespace vellicor
