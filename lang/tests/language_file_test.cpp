/*
 * Checks how language file bytes become entries of the string table, from single lines up to
 * choosing a language by name. Most tests load text into a fresh table and compare it with a
 * constant built-in table, so an expected value lists just the entries that changed. The line
 * rules run in memory; tests of encodings, unreadable files and the English fallback write real
 * files into a temporary folder first. Loading a file changes the table on top of what it holds,
 * while loading a language refills it with the built-in texts beforehand, and tests put stray
 * texts into the table to tell the two apart.
 */
#include "base/tests/temp_folder.hpp"
#include "lang/added_messages.hpp"
#include "lang/lang_strings.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace vellicor {
namespace {

using testing::Temp_Folder;

namespace fs = std::filesystem;

// Built during static initialisation, before main runs, so the table's constructor may not depend
// on namespace-scope objects of other source files that need run-time initialisation.
const Lang_Strings Builtin;

// Entries of `strings` that differ from the built-in table, as "index=text" lines.
std::string Changes(const Lang_Strings& strings) {
    std::string out;
    // Walks the table by index, so expected strings list entries in ascending order whatever the
    // order of lines in the file. An entry set to its own built-in text does not show up.
    for (int i = 0; i < Lang_String_Count; ++i) {
        if (strings[i] != Builtin[i]) {
            out += std::to_string(i) + "=" + strings[i] + "\n";
        }
    }
    return out;
}

struct Line_Case {
    // A view with an explicit length can hold a NUL: the case with "a\0b" passes 18 bytes,
    // counting U+009B as two, where a plain literal would end at the NUL.
    std::string_view text; // one line, or several for the cases about line order
    const char* changes;   // the entries that differ from the built-in table afterwards
};

// "\xC2\xB6" is the pilcrow in UTF-8.
const Line_Case Line_Cases[] = {
    {"STR18 = Errore! Progetto non valido", "18=Errore! Progetto non valido\n"},
    {"STR5 = Hello /#/ greeting", "5=Hello\n"},
    {"STR9 = \xC2\xB6None opened \xC2\xB6", "9=None opened \n"},
    {"STR5 = \xC2\xB6 word \xC2\xB6", "5= word \n"},
    {"STR5 = \xC2\xB6\xC2\xB6", "5=\n"},
    {"STR5 =", ""},
    {"STR5 =    ", ""},
    {"STR5 = \t", ""},
    {"STR5 = a=b", "5=a=b\n"},
    {"STR5 = =", "5==\n"},
    {"STR1600 = x", ""},
    {"STR-1 = x", ""},
    {"str5 = x", ""},
    {"xSTR5 = x", ""},
    {"STR12=x", "12=x\n"}, // the index reaches up to "=", with or without the blank
    {"STR5=x", "5=x\n"},
    {"STR18  =  two blanks", "18=two blanks\n"},
    {"STR 7= blank before the index only", "7=blank before the index only\n"},
    {"STR1 2 = x", ""},
    {"STR=x", ""},
    {"STR = x", ""},
    {"STR5 x", ""},
    {"STRx = y", ""},
    {"STR99999999999 = x", ""},
    {"STR5 = /#/ only a comment", ""},
    {"STR5 = a /#/ b /#/ c", "5=a\n"},
    {"STR5 = \xC2\xB6 kept /#/ cut\xC2\xB6", "5= kept\n"},
    {"STR5 = \xC2\xB6 lead", "5= lead\n"},
    {"STR5 = tail \xC2\xB6 rest", "5=tail \n"},
    {"STR5 = inner  blanks   stay  ", "5=inner  blanks   stay\n"},
    {" \t STR5 = padded \t\x01", "5=padded\n"},
    {"STR 5 = blank before the index", "5=blank before the index\n"},
    {"STR05 = leading zero", "5=leading zero\n"},
    {"STR0 = first", "0=first\n"},
    {"STR1599 = last", "1599=last\n"},
    {"STR$10 = hexadecimal", ""}, // entries are named by decimal numbers only
    {"STR0x10 = hexadecimal", ""},
    {"STR+7 = signed", "7=signed\n"},
    {"STR5\xC3\xA9= accent", ""}, // no character before "=" is dropped unread
    {"STR5 = Gr\u00F6\u00DFe", "5=Gr\u00F6\u00DFe\n"},
    // What a terminal would act on shows as U+FFFD: an escape sequence, a NUL, DEL, a C1 control
    // (CSI); a tab inside stays.
    {"STR5 = red \x1B[31m here", "5=red \uFFFD[31m here\n"},
    {std::string_view("STR5 = a\0b\x7F \u009B2J\tc", 18), "5=a\uFFFDb\uFFFD \uFFFD2J\tc\n"},
    {"; STR5 = header", ""},
    {"", ""},
    {"STR7 = first\nSTR7 = second", "7=second\n"},
    {"[Header]\nremark\n\nSTR18 = Only this one\n; STR19 = commented out", "18=Only this one\n"},
};

// Each case starts from a fresh table, so no case sees another's changes. A case without a line
// feed also goes through Apply_Language_Line directly, where Applied must coincide with a
// non-empty list of changes. "STR5 = " followed by two pilcrows counts as applied: it stores an
// empty text, and the list is "5=" plus a line feed. A new case must therefore not set an entry to
// its built-in text.
TEST(LanguageLine, RulesTable) {
    for (const auto& c : Line_Cases) {
        SCOPED_TRACE(c.text);
        Lang_Strings strings;
        Apply_Language_Text(c.text, strings);
        EXPECT_EQ(Changes(strings), c.changes);
        if (std::string_view(c.text).find('\n') == std::string_view::npos) {
            Lang_Strings fresh;
            EXPECT_EQ(Apply_Language_Line(c.text, fresh) == Line_Effect::Applied,
                      *c.changes != '\0');
        }
    }
}

TEST(LanguageText, SplitsAtCrLfLfAndLoneCr) {
    Lang_Strings strings;
    Apply_Language_Text("STR1 = a\rSTR2 = b\nSTR3 = c\r\nSTR4 = d\r\r\nSTR5 = e", strings);
    EXPECT_EQ(Changes(strings), "1=a\n2=b\n3=c\n4=d\n5=e\n");
}

// GoogleTest creates a new fixture object for each test, so every test gets its own Temp_Folder
// and may reuse file names.
class LanguageFolder : public ::testing::Test {
protected:
    fs::path Write(const std::string& name, const std::string& bytes) const {
        const fs::path path = dir_ / name;
        // Binary mode keeps CR LF and the raw bytes as given on Windows too. The unnamed stream is
        // destroyed at the end of this statement, so the file is flushed and closed before a test
        // reads it.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Loads `bytes` as a language file over the built-in table.
    Lang_Strings Load_Bytes(const std::string& bytes) const {
        Lang_Strings strings;
        // True means the file was read; a warning about texts that are too long would still count
        // as success here.
        EXPECT_TRUE(Load_Language_File(Write("test.lng", bytes), strings));
        return strings;
    }

    // Must stay declared before dir_, which is initialised from it: members are initialised in
    // declaration order.
    Temp_Folder temp_;
    const fs::path dir_ = temp_.path();
};

// Encodes `text` with its byte-order mark in front. U+00F6 becomes the bytes F6 00 in
// little-endian and 00 F6 in big-endian order.
std::string Utf16(std::u16string_view text, bool big_endian) {
    std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += big_endian ? high : low;
        bytes += big_endian ? low : high;
    }
    return bytes;
}

TEST_F(LanguageFolder, Utf8WithByteOrderMark) {
    // The literal is split before "e" because a hexadecimal escape takes in every hex digit that
    // follows: "\x9Fe" would be read as one escape.
    const auto strings = Load_Bytes("\xEF\xBB\xBFSTR5 = Gr\xC3\xB6\xC3\x9F"
                                    "e \xE2\x82\xAC\r\n"
                                    "STR6 = \xC2\xB6 x \xC2\xB6\r\n");
    EXPECT_EQ(Changes(strings), "5=Gr\xC3\xB6\xC3\x9F"
                                "e \xE2\x82\xAC\n6= x \n");
}

TEST_F(LanguageFolder, Utf8IllFormedBytesBecomeReplacementCharacter) {
    // FF can start no sequence, and C3 lacks its second byte because CR follows; the CR must
    // survive as the line end, or STR6 would be lost.
    const auto strings = Load_Bytes("\xEF\xBB\xBFSTR5 = a\xFF"
                                    "b\xC3\r\nSTR6 = \xED\xA0\x80");
    EXPECT_EQ(strings[5], "a\xEF\xBF\xBD"
                          "b\xEF\xBF\xBD");
    EXPECT_EQ(strings[6], "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"); // an encoded surrogate
}

TEST_F(LanguageFolder, Utf16LittleAndBigEndian) {
    // U+1D11E is stored as the pair D834 DD1E and must be joined again: 0x10000 + (0x34 << 10) +
    // 0x11E = 0x1D11E.
    const std::u16string text = u"STR5 = Gr\u00F6\u00DFe \u20AC\r\nSTR6 = \U0001D11E\r"
                                u"STR9 = \u00B6None opened \u00B6";
    const std::string expected = "5=Gr\xC3\xB6\xC3\x9F"
                                 "e \xE2\x82\xAC\n"
                                 "6=\xF0\x9D\x84\x9E\n9=None opened \n";
    EXPECT_EQ(Changes(Load_Bytes(Utf16(text, false))), expected);
    EXPECT_EQ(Changes(Load_Bytes(Utf16(text, true))), expected);
}

TEST_F(LanguageFolder, Utf16LoneSurrogateAndOddByteBecomeReplacementCharacter) {
    // D800 is followed by "b", which is no low surrogate, so D800 alone is replaced and "b" is
    // kept.
    std::string bytes = Utf16(u"STR5 = a\xD800"
                              "b",
                              false);
    bytes += "\x41"; // half a code unit
    const auto strings = Load_Bytes(bytes);
    EXPECT_EQ(strings[5], "a\xEF\xBF\xBD"
                          "b\xEF\xBF\xBD");
}

TEST_F(LanguageFolder, WithoutByteOrderMarkReadAsWindows1252) {
#if defined(_WIN32)
    if (::GetACP() != 1252) {
        GTEST_SKIP() << "Windows reads the system's ANSI code page, here " << ::GetACP();
    }
#endif
    // In Windows-1252, 80 is the euro sign, 9F is U+0178 and 8A is U+0160. B6 is the pilcrow,
    // which the line rules recognise because the conversion to UTF-8 comes first.
    const auto strings = Load_Bytes("STR5 = Gr\xF6\xDF"
                                    "e \x80 \x9F \x8A\r\n"
                                    "STR6 = \xB6 x \xB6\r\n"
                                    "STR7 = \x81\x8D\x8F\x90\x9D\r\n"
                                    "STR8 = \xC3\xA9");
    EXPECT_EQ(strings[5], "Gr\xC3\xB6\xC3\x9F"
                          "e \xE2\x82\xAC \xC5\xB8 \xC5\xA0");
    EXPECT_EQ(strings[6], " x ");
    // The five bytes Windows-1252 leaves undefined are the C1 controls U+0081 to U+009D, which a
    // terminal may act on: they show as U+FFFD.
    EXPECT_EQ(strings[7], "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    // UTF-8 without a byte-order mark is taken byte by byte as Windows-1252.
    EXPECT_EQ(strings[8], "\xC3\x83\xC2\xA9");
}

// Windows reads a file without a byte-order mark in the system's ANSI code page: "Błąd" on a
// Polish system (the Windows stage runs this with one); elsewhere the bytes are Windows-1252.
TEST_F(LanguageFolder, WithoutByteOrderMarkReadInTheAnsiCodePageOnWindows) {
    // B3 and B9 are U+0142 and U+0105 in code page 1250, but the superscripts three and one in
    // Windows-1252.
    const auto strings = Load_Bytes("STR5 = B\xB3\xB9"
                                    "d");
#if defined(_WIN32)
    if (::GetACP() != 1250) {
        GTEST_SKIP() << "needs the Polish ANSI code page, not " << ::GetACP();
    }
    EXPECT_EQ(strings[5], "B\xC5\x82\xC4\x85"
                          "d");
#else
    EXPECT_EQ(strings[5], "B\xC2\xB3\xC2\xB9"
                          "d");
#endif
}

TEST_F(LanguageFolder, EmptyFileAndMarkOnlyChangeNothing) {
    EXPECT_EQ(Changes(Load_Bytes("")), "");
    EXPECT_EQ(Changes(Load_Bytes("\xEF\xBB\xBF")), "");
    EXPECT_EQ(Changes(Load_Bytes("\xFF\xFE")), "");
}

TEST_F(LanguageFolder, FileThatCannotBeReadChangesNothing) {
    Lang_Strings strings;
    // A text that is not built in, so that a table reset to the defaults would be noticed as well
    // as a changed one.
    strings.Set(18, "before");
    const Lang_Strings before = strings;

    const auto missing = Load_Language_File(dir_ / "Missing.lng", strings);
    ASSERT_FALSE(missing);
    ASSERT_FALSE(missing.error().pieces.empty());
    EXPECT_EQ(missing.error().pieces[0].text_index, Msg_File_Not_Readable);
    EXPECT_NE(Compose_Message(missing.error(), strings).find("Missing.lng"), std::string::npos);

    // A folder exists under the name but has no bytes to read, a different failure from a missing
    // file.
    fs::create_directory(dir_ / "Folder.lng");
    EXPECT_FALSE(Load_Language_File(dir_ / "Folder.lng", strings));
    EXPECT_EQ(strings, before);
}

TEST_F(LanguageFolder, TextsLongerThan64KiBAreSkippedWithAWarning) {
    const std::string longest(Max_Language_Text_Size, 'a');
    // The limit holds for the stored text: a long comment or blanks around it do not count.
    Write("Long.lng", "STR5 = " + longest + "\r\nSTR6 = " + longest + "b\r\nSTR7 = x /#/ " +
                          longest + longest + "\r\nSTR8 =   " + longest + "   \r\nSTR9 = " +
                          std::string(4 * 1024 * 1024, 'c') + "\r\nSTR10 = after\r\n");
    std::string name = "Long";
    Lang_Strings strings;
    const std::optional<Failure> warning = Load_Language(dir_, name, strings);
    EXPECT_EQ(strings[5], longest);
    EXPECT_EQ(strings[6], Lang_Strings{}[6]) << "skipped: keeps its text";
    EXPECT_EQ(strings[7], "x");
    EXPECT_EQ(strings[8], longest);
    EXPECT_EQ(strings[9], Lang_Strings{}[9]);
    EXPECT_EQ(strings[10], "after");
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->pieces[0].text_index, Msg_Language_Text_Too_Long);
    const std::string message = Compose_Message(*warning, strings);
    EXPECT_TRUE(message.ends_with("Long.lng, lines 2, 5")) << message.substr(0, 300);

    Write("Short.lng", "STR5 = short\r\n");
    name = "Short";
    EXPECT_FALSE(Load_Language(dir_, name, strings));
}

TEST_F(LanguageFolder, LoadLanguageAppliesChosenFileOverBuiltinTexts) {
    Write("Italiano.lng", "STR18 = Errore! Progetto non valido\r\n");
    std::string name = "Italiano";
    Lang_Strings strings;
    // Load_Language refills the table before it applies the file, so this text must be gone
    // afterwards.
    strings.Set(19, "left over");
    Load_Language(dir_, name, strings);
    EXPECT_EQ(name, "Italiano");
    EXPECT_EQ(Changes(strings), "18=Errore! Progetto non valido\n");
}

TEST_F(LanguageFolder, LoadLanguageMissingFileFallsBackToEnglishFile) {
    Write("English.lng", "STR18 = Project missing\r\n");
    std::string name = "Deutsch";
    Lang_Strings strings;
    Load_Language(dir_, name, strings);
    EXPECT_EQ(name, "English");
    EXPECT_EQ(Changes(strings), "18=Project missing\n");
}

TEST_F(LanguageFolder, LoadLanguageWithoutAnyFileKeepsBuiltinTexts) {
    for (const fs::path& folder : {dir_, dir_ / "absent"}) {
        std::string name = "Deutsch";
        Lang_Strings strings;
        strings.Set(5, "stale");
        Load_Language(folder, name, strings);
        EXPECT_EQ(name, "English");
        EXPECT_EQ(strings, Builtin);
    }
}

TEST_F(LanguageFolder, LoadLanguageMatchesFileNamesExactly) {
    // Differs from the requested name in case only. On a file system that ignores case the
    // fallback to English still has to happen, so the lookup must compare the spelling.
    Write("italiano.lng", "STR18 = lower case file\r\n");
    std::string name = "Italiano";
    Lang_Strings strings;
    Load_Language(dir_, name, strings);
    EXPECT_EQ(name, "English");
    EXPECT_EQ(strings, Builtin);
}

TEST_F(LanguageFolder, LoadLanguageRefusesNamesThatLeaveTheFolder) {
    fs::create_directory(dir_ / "LANGUAGE");
    // Lies one level above the language folder, so "../Outside" would load it if the name were
    // joined to the folder unchecked.
    Write("Outside.lng", "STR18 = outside\r\n");
    for (const char* bad : {"../Outside", "", "sub/x", "sub\\x"}) {
        std::string name = bad;
        Lang_Strings strings;
        Load_Language(dir_ / "LANGUAGE", name, strings);
        EXPECT_EQ(name, "English") << bad;
        EXPECT_EQ(strings, Builtin) << bad;
    }
}

TEST_F(LanguageFolder, SwitchingLanguageRestoresEnglishForEntriesNotNamed) {
    Write("Italiano.lng", "STR18 = Errore\r\nSTR19 = Nuova versione\r\n");
    Write("Francais.lng", "STR18 = Erreur\r\n");
    Lang_Strings strings;
    std::string name = "Italiano";
    Load_Language(dir_, name, strings);
    // Proves that the first language did replace entry 19; otherwise finding the English text at
    // the end would show nothing.
    ASSERT_EQ(strings[19], "Nuova versione");

    name = "Francais";
    Load_Language(dir_, name, strings);
    EXPECT_EQ(name, "Francais");
    EXPECT_EQ(Changes(strings), "18=Erreur\n");
    EXPECT_EQ(strings[19], "New Version Available. Click Here for more Details");
}

} // namespace
} // namespace vellicor
