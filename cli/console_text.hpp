#pragma once

#include <string>
#include <string_view>

namespace vellicor {

// Turns UTF-8 bytes that arrive in pieces into UTF-16 text: a sequence cut at the end of a piece
// waits for the next one; a byte that starts or continues no valid sequence gives U+FFFD.
class Utf8_To_Utf16 {
public:
    // The text of the complete sequences so far.
    std::u16string Take(std::string_view bytes);
    // The text of what still waits (U+FFFD for a cut-off sequence), at the end of the output.
    std::u16string Finish();

private:
    std::string pending_;
};

// While it lives, standard output and standard error show the program's UTF-8 text right on a
// Windows console (WriteConsoleW); a file or a pipe gets the UTF-8 bytes, as everywhere else.
class Console_Text {
public:
    Console_Text();
    ~Console_Text();
    Console_Text(const Console_Text&) = delete;
    Console_Text& operator=(const Console_Text&) = delete;
};

} // namespace vellicor
