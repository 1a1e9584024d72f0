/*
 * Writes the table out in the form that the language file loader reads back. Write_Language_File
 * first checks that every entry can be carried and then has Language_File_Text build the whole
 * text in memory, which it writes in one call. Language_File_Text makes no such check itself, so a
 * direct caller has to make it.
 */
#include "lang/language_template.hpp"

#include "base/file_io.hpp"
#include "base/text_rules.hpp"
#include "lang/added_messages.hpp"

namespace vellicor {
namespace {

constexpr std::string_view Pilcrow = "\xC2\xB6";
constexpr std::string_view Crlf = "\r\n";

// The loader trims both ends and ignores an empty text, so " x" and "" come back unchanged only
// when enclosed.
bool Needs_Pilcrows(std::string_view text) {
    return text.empty() || Is_Blank_Or_Control(text.front()) || Is_Blank_Or_Control(text.back());
}

// Lines that the loader skips: none of them begins with "STR".
constexpr std::string_view Title_Line = "; Vellicor language file: ";
constexpr std::string_view Header_Lines[] = {
    "; Each line STR<index> = <text> replaces the built-in text number <index> (0 to 1599).",
    "; Blanks around the number and around the text are removed.",
    "; To keep blanks at the start or end of a text, enclose it in pilcrows, as in "
    "STR9 = \xC2\xB6None Configuration Opened \xC2\xB6",
    "; Anything after /#/ in a line is a comment. Lines that do not begin with STR are ignored.",
    "; Entries left out keep their English text. Save the file as UTF-8 (with byte-order mark)",
    "; or UTF-16; a file without byte-order mark is read as Windows-1252.",
    "; The file name without \".lng\" is the language name shown in the options; a picture of",
    "; the same name with \".bmp\" beside it is shown as its flag.",
};

} // namespace

bool Language_File_Can_Carry(std::string_view text) {
    return text.find_first_of("\r\n") == std::string_view::npos &&
           text.find(Pilcrow) == std::string_view::npos &&
           text.find("/#/") == std::string_view::npos;
}

std::string Language_File_Text(const Lang_Strings& strings, std::string_view language_name) {
    // Without this mark the loader would read the file as Windows-1252 and garble the texts beyond
    // ASCII.
    std::string out = "\xEF\xBB\xBF";
    out.append(Title_Line).append(language_name).append(Crlf);
    for (const std::string_view line : Header_Lines) {
        out.append(line).append(Crlf);
    }
    out += Crlf;
    for (int i = 0; i < Lang_String_Count; ++i) {
        const std::string& text = strings[i];
        // An empty text is not skipped here; it is written as two pilcrows.
        if (text == " ") {
            continue;
        }
        out += "STR" + Decimal_Text(i) + " = ";
        if (Needs_Pilcrows(text)) {
            out.append(Pilcrow).append(text).append(Pilcrow);
        } else {
            out += text;
        }
        out += Crlf;
    }
    return out;
}

Status Write_Language_File(const std::filesystem::path& path, const Lang_Strings& strings,
                           std::string_view language_name) {
    // Checked in full before anything is written, so a refusal leaves an existing file alone; the
    // first refused entry is the one reported.
    for (int i = 0; i < Lang_String_Count; ++i) {
        if (!Language_File_Can_Carry(strings[i])) {
            return Failure::Text(Msg_File_Not_Writable)
                .literal(Path_Utf8(path) + ": entry " + Decimal_Text(i) +
                         " holds a text that a language file cannot carry");
        }
    }
    return Write_File_Atomic(path, Language_File_Text(strings, language_name));
}

} // namespace vellicor
