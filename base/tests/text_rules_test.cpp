/*
 * Pins down how text becomes numbers, hexadecimal digits, UTF-16 and file paths, and how bad input
 * is trimmed and quoted for messages. The integer and quoting tests walk tables of input and
 * expected result; the others state single cases. Parse functions report unreadable text as an
 * empty optional, while the Text_To functions turn it into a plain value. The tests share no
 * state, so they can run in any order, but the path tests expect different results on Windows and
 * on POSIX.
 */
#include "base/text_rules.hpp"

#include <gtest/gtest.h>

namespace vellicor {
namespace {

// One text read at both widths; nullopt means that width must refuse it. The 32-bit result is also
// held in 64 bits, so the comparison widens the parsed value and keeps its sign.
struct Int_Case {
    const char* text;
    std::optional<std::int64_t> expected32;
    std::optional<std::int64_t> expected64;
};

TEST(TextRules_IntegerText, ConvertsEveryFormOfTheRule) {
    // Hexadecimal text fills the bits of the width, whereas decimal text must fit the signed
    // range. So $FFFFFFFF is -1 in 32 bits but 4294967295 in 64, while decimal 4294967295 is
    // refused in 32 bits. $100000000 needs 33 bits and is refused there too.
    const Int_Case cases[] = {
        {"0", 0, 0},
        {"42", 42, 42},
        {"   42", 42, 42},
        {"42 ", std::nullopt, std::nullopt}, // a trailing blank makes the text invalid
        {"+7", 7, 7},
        {"-7", -7, -7},
        {"007", 7, 7},
        {"", std::nullopt, std::nullopt},
        {" ", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {"1.5", std::nullopt, std::nullopt},
        {"abc", std::nullopt, std::nullopt},
        {"2147483647", 2147483647, 2147483647},
        {"-2147483648", -2147483648LL, -2147483648LL},
        {"2147483648", std::nullopt, 2147483648LL},
        {"4294967295", std::nullopt, 4294967295LL},
        {"$10", 16, 16},
        {"x1f", 31, 31},
        {"X1F", 31, 31},
        {"0x1F", 31, 31},
        {"0XaB", 171, 171},
        {"$FFFFFFFF", -1, 0xFFFFFFFFLL},
        {"$80000000", -2147483648LL, 0x80000000LL},
        {"$100000000", std::nullopt, 0x100000000LL},
        {"-$10", -16, -16},
        {"$", std::nullopt, std::nullopt},
        {"0x", std::nullopt, std::nullopt},
        {"$1G", std::nullopt, std::nullopt},
        {"9223372036854775807", std::nullopt, 9223372036854775807LL},
        {"9223372036854775808", std::nullopt, std::nullopt},
        {"$FFFFFFFFFFFFFFFF", std::nullopt, -1},
    };
    for (const auto& c : cases) {
        const auto v32 = Parse_Int32(c.text);
        // ASSERT leaves the test on a mismatch, so past this line both optionals are filled or
        // both are empty, and reading the expected value below is valid.
        ASSERT_EQ(v32.has_value(), c.expected32.has_value()) << '"' << c.text << '"';
        if (v32) {
            EXPECT_EQ(*v32, *c.expected32) << '"' << c.text << '"';
        }
        const auto v64 = Parse_Int64(c.text);
        ASSERT_EQ(v64.has_value(), c.expected64.has_value()) << '"' << c.text << '"';
        if (v64) {
            EXPECT_EQ(*v64, *c.expected64) << '"' << c.text << '"';
        }
    }
    // Text that is no integer yields the caller's second argument.
    EXPECT_EQ(Text_To_Int32("fast", 4800), 4800);
    EXPECT_EQ(Text_To_Int64("", -1), -1);
}

TEST(TextRules_RealText, UsesTheGivenDecimalSeparator) {
    EXPECT_DOUBLE_EQ(Text_To_Real("1.5", '.'), 1.5);
    EXPECT_DOUBLE_EQ(Text_To_Real("1,5", ','), 1.5);
    // The wrong separator spoils the whole text: the result is 0, not the 1 in front of it.
    EXPECT_DOUBLE_EQ(Text_To_Real("1.5", ','), 0.0);
    EXPECT_DOUBLE_EQ(Text_To_Real(" -2.25e1 ", '.'), -22.5);
    EXPECT_DOUBLE_EQ(Text_To_Real("+3", '.'), 3.0);
    EXPECT_DOUBLE_EQ(Text_To_Real("abc", '.'), 0.0);
    EXPECT_DOUBLE_EQ(Text_To_Real("", '.'), 0.0);
    // Text_To_Real gives 0.0 for bad text and for a true zero alike; only the optional tells them
    // apart.
    EXPECT_FALSE(Parse_Real("e5", '.').has_value());
}

TEST(TextRules_Trims, BlanksAndControlsAreDifferentRules) {
    EXPECT_EQ(Trim_Blanks("  a b  "), "a b");
    // A tab is no blank to this function, so it also shields whatever lies behind it.
    EXPECT_EQ(Trim_Blanks("\ta\t"), "\ta\t");
    EXPECT_EQ(Trim_Blanks_And_Controls("\t a \r\n"), "a");
    EXPECT_EQ(Trim_Blanks_And_Controls("   "), "");
    EXPECT_EQ(Trim_Blanks(""), "");
}

// What a message quotes of a bad input: a bounded prefix, cut at a character, with nothing a
// terminal would act on.
TEST(TextRules_QuotedInput, ABoundedPrefixWithControlsShownVisibly) {
    const std::string euro = "\u20AC"; // three bytes
    // The limit is 80 bytes, not characters. With 79 x the euro sign would cover bytes 80 to 82,
    // so the cut moves back to 79; with 77 it ends exactly at 80 and stays. The row with a NUL
    // gives its length of 12, since a plain literal would end at the NUL.
    const struct {
        std::string text;
        std::string quoted;
    } cases[] = {
        {"10.0.0.300", "10.0.0.300"},
        {std::string(80, 'x'), std::string(80, 'x')},
        {std::string(81, 'x'), std::string(80, 'x') + "..."},
        {std::string(62'914'560, '1'), std::string(80, '1') + "..."},
        // The cut never splits a character, so the message stays UTF-8.
        {std::string(79, 'x') + euro, std::string(79, 'x') + "..."},
        {std::string(78, 'x') + euro + "y", std::string(78, 'x') + "..."},
        {std::string(77, 'x') + euro + "y", std::string(77, 'x') + euro + "..."},
        // An escape sequence, NUL, DEL, a C1 control (CSI), line ends and an ill-formed byte.
        {"1.2.3.4\x1B]0;owned\x07", "1.2.3.4\uFFFD]0;owned\uFFFD"},
        {std::string("a\0b\x7F\u009B2J\r\nc\xFF", 12), "a\uFFFDb\uFFFD\uFFFD2J\uFFFD\uFFFDc\uFFFD"},
        {"tab\tstays", "tab\tstays"},
    };
    for (const auto& c : cases) {
        // Shortened because one row is over 62 million bytes long.
        SCOPED_TRACE(c.text.substr(0, 100));
        EXPECT_EQ(Quoted_Input(c.text), c.quoted);
    }
    // Ill-formed bytes at the cut: at most three are passed back over.
    EXPECT_EQ(Bounded_Prefix(std::string(10, '\x80'), 4), std::string(1, '\x80') + "...");
}

TEST(TextRules_Hex, DigitsOfEitherCaseInUpperCaseOut) {
    EXPECT_EQ(Hex_Digit_Value(U'0'), 0);
    EXPECT_EQ(Hex_Digit_Value(U'f'), 15);
    EXPECT_EQ(Hex_Digit_Value(U'A'), 10);
    EXPECT_EQ(Hex_Digit_Value(U'g'), -1);
    EXPECT_EQ(Hex_Digit_Value(U'\uFF10'), -1); // a full-width digit is no hexadecimal digit
    EXPECT_EQ(Hex_Text(0, 2), "00");
    // The second argument is a minimum number of digits: a longer value is never cut.
    EXPECT_EQ(Hex_Text(0x1A2B, 2), "1A2B");
    EXPECT_EQ(Hex_Text(0x5, 4), "0005");
    EXPECT_EQ(Hex_Text(0xFFFFFFFFFFFFFFFFu, 1), "FFFFFFFFFFFFFFFF");
}

TEST(TextRules_UpperAscii, ChangesAsciiLettersOnly) {
    EXPECT_EQ(Upper_Ascii("Alarm\u2019s 90\u00b0 \u00e9a"), "ALARM\u2019S 90\u00b0 \u00e9A");
}

TEST(TextRules_Utf16, CountsCodeUnits) {
    EXPECT_EQ(Utf8_To_Utf16("A\u00e9\u20ac"), (std::u16string{u'A', u'\u00e9', u'\u20ac'}));
    // A character above U+FFFF takes a surrogate pair, hence two units.
    EXPECT_EQ(Utf8_To_Utf16("\U0001F600").size(), 2u);
    EXPECT_EQ(Utf8_To_Utf16("\xff"), std::u16string(1, u'\uFFFD'));
}

TEST(TextRules_JoinPath, JoinsWithThePlatformsSeparator) {
#if defined(_WIN32)
    const std::string separator = "\\";
#else
    const std::string separator = "/";
#endif
    // Paths compare element by element, so this holds with either separator on Windows; the text
    // compared next shows which one was used.
    EXPECT_EQ(Join_Path("/opt/x", "PROJECTS"), std::filesystem::path("/opt/x/PROJECTS"));
    EXPECT_EQ(Path_Utf8(Join_Path("/a", "\u00e9")), "/a" + separator + "\u00e9");
    // The name reaches the system as the same characters (UTF-16 on Windows), not as bytes.
    EXPECT_EQ(Join_Path("C:", "\u00e9\u20ac").filename().u16string(), u"\u00e9\u20ac");
}

TEST(TextRules_Paths, EveryNameOfTheSystemComesBackAsItWas) {
#if defined(_WIN32)
    // A surrogate without its pair is a legal Windows name: ill-formed UTF-8, never an exception.
    const std::wstring lone{L'a', static_cast<wchar_t>(0xD800), L'b'};
    // The literal is split because \x80b would be read as one longer hexadecimal escape.
    EXPECT_EQ(Path_Utf8(std::filesystem::path(lone)), "a\xED\xA0\x80"
                                                      "b");
    EXPECT_EQ(Utf8_Path(Path_Utf8(std::filesystem::path(lone))).native(), lone);
    EXPECT_EQ(Path_Utf8(std::filesystem::path(L"\U0001F600")), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf8_Path("\xF0\x9F\x98\x80").native(), L"\U0001F600");
    // A surrogate's sequence missing its last byte is not restored: the three bad bytes become one
    // U+FFFD apiece.
    EXPECT_EQ(Utf8_Path("a\xFF\xED\xA0").native(), L"a\uFFFD\uFFFD\uFFFD");
#else
    // POSIX names are plain bytes, so even ill-formed UTF-8 must pass unchanged both ways.
    const std::string bytes = "a\xFF\xED\xA0\x80";
    EXPECT_EQ(Path_Utf8(std::filesystem::path(bytes)), bytes);
    EXPECT_EQ(Utf8_Path(bytes).native(), bytes);
#endif
}

} // namespace
} // namespace vellicor
