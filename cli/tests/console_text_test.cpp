#include "cli/console_text.hpp"

#include <gtest/gtest.h>
#include <iostream>
#include <string>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace vellicor {
namespace {

// The console gets the same text however the stream cuts the bytes into pieces.
TEST(ConsoleText, PiecesCutAnywhereGiveTheWholeText) {
    const std::string bytes = "Z\xC3\xA4hlerstand-\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80\n";
    const std::u16string text = u"Z\u00E4hlerstand-\u65E5\u672C \U0001F600\n";
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        Utf8_To_Utf16 decoder;
        std::u16string out = decoder.Take(std::string_view(bytes).substr(0, cut));
        out += decoder.Take(std::string_view(bytes).substr(cut));
        out += decoder.Finish();
        EXPECT_EQ(out, text) << cut;
    }
}

TEST(ConsoleText, IllFormedBytesShowAsReplacementCharacters) {
    const std::pair<std::string, std::u16string> cases[] = {
        {"a\xFF"
         "b",
         u"a\uFFFDb"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                     // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},           // a surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
        {"\xE2\x82"
         "A",
         u"\uFFFDA"},              // cut off inside the text
        {"x\xE2\x82", u"x\uFFFD"}, // cut off at its end
    };
    for (const auto& [bytes, text] : cases) {
        Utf8_To_Utf16 decoder;
        std::u16string out = decoder.Take(bytes);
        out += decoder.Finish();
        EXPECT_EQ(out, text) << bytes;
    }
}

#if defined(_WIN32)
// On a console the text arrives as characters, whatever the console's code page.
TEST(ConsoleText, AConsoleShowsTheCharacters) {
    ::FreeConsole(); // a console of its own, whatever it was started with
    if (!::AllocConsole()) {
        GTEST_SKIP() << "no console can be made here";
    }
    const HANDLE screen =
        ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(screen, INVALID_HANDLE_VALUE);
    const HANDLE before = ::GetStdHandle(STD_OUTPUT_HANDLE);
    ::SetStdHandle(STD_OUTPUT_HANDLE, screen);
    ::SetConsoleOutputCP(850);
    {
        const Console_Text console;
        std::cout << "Z\xC3\xA4hlerstand-\xE6\x97\xA5" << std::flush << "\xE6\x9C\xAC";
    }
    ::SetStdHandle(STD_OUTPUT_HANDLE, before);
    const std::wstring expected = L"Z\u00E4hlerstand-\u65E5\u672C";
    std::wstring shown(expected.size() + 1, L' ');
    DWORD read = 0;
    const bool readable =
        ::ReadConsoleOutputCharacterW(screen, shown.data(), static_cast<DWORD>(shown.size()),
                                      COORD{0, 0}, &read) != 0;
    ::CloseHandle(screen);
    ::FreeConsole();
    if (!readable) { // Wine's console without a window: the Windows stage reads it from a terminal
        GTEST_SKIP() << "this console cannot be read back";
    }
    // The row goes on with blanks after the text: the one after it shows that nothing follows.
    EXPECT_EQ(shown.substr(0, read), expected + L" ");
}
#endif

} // namespace
} // namespace vellicor
