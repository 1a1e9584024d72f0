/*
 * Checks the language file format from three sides: text built in memory, files written to and
 * read from a temporary folder, and the files the build places in its language folder. The round
 * trips share one pattern: a table is turned into file text, a copy of it is overwritten by
 * Scrambled, the text is loaded over that copy, and the two tables must be equal. An entry the
 * file fails to carry therefore stays "X" and breaks the comparison. The remaining tests pin the
 * exact bytes of the format, the texts it refuses, and the error given when writing fails.
 */
#include "base/file_io.hpp"
#include "base/tests/temp_folder.hpp"
#include "lang/added_messages.hpp"
#include "lang/lang_strings.hpp"
#include "lang/language_template.hpp"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vellicor {
namespace {

using testing::Temp_Folder;

namespace fs = std::filesystem;

// Splits on CR LF pairs only. A closing pair adds no empty line at the end, because start then
// equals the size and the loop stops: "a\r\n\r\nb\r\n" gives "a", "" and "b". Empty text gives no
// lines.
std::vector<std::string> Crlf_Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        // Text after the last pair is still a line, so an unterminated ending is kept.
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// A table whose every non-blank entry reads "X": loading a file over it shows what the file
// carries.
Lang_Strings Scrambled(const Lang_Strings& model) {
    Lang_Strings strings = model;
    for (int i = 0; i < Lang_String_Count; ++i) {
        // An entry of one blank is left out of the file, so loading could not restore it from "X"
        // and the round trips would fail. An empty text differs from " " and is scrambled like the
        // others.
        if (model[i] != " ") {
            strings.Set(i, "X");
        }
    }
    return strings;
}

TEST(LanguageTemplate, RoundTripRestoresTheBuiltinTable) {
    const Lang_Strings english;
    const std::string file = Language_File_Text(english, "English");
    Lang_Strings loaded = Scrambled(english);
    Apply_Language_Text(Language_File_Utf8(file), loaded);
    EXPECT_EQ(loaded, english);
}

TEST(LanguageTemplate, FormatUtf8BomCrlfOneLinePerNonBlankEntry) {
    const Lang_Strings english;
    const std::string file = Language_File_Text(english, "English");
    // The three bytes are the UTF-8 byte order mark. The assertion stops the test here, since the
    // later substr(3) relies on the mark being present.
    ASSERT_TRUE(file.starts_with("\xEF\xBB\xBF"));
    ASSERT_TRUE(file.ends_with("\r\n"));
    // Each LF needs a CR before it and each CR an LF after it, so both kinds of lone break are
    // caught. The file is known to end in LF by now, so a CR is never its last byte and file[i +
    // 1] is a real character.
    for (std::size_t i = 0; i < file.size(); ++i) {
        if (file[i] == '\n') {
            // Guards the next line: at i = 0 the index i - 1 would wrap round.
            ASSERT_GT(i, 0u);
            ASSERT_EQ(file[i - 1], '\r') << "lone LF at " << i;
        }
        if (file[i] == '\r') {
            ASSERT_EQ(file[i + 1], '\n') << "lone CR at " << i;
        }
    }

    int entry_lines = 0;
    int header_lines = 0;
    // Separates the header from the entries. Only non-empty lines before the first STR line must
    // begin with "; "; this loop does not check other lines that come later.
    bool entries_started = false;
    for (const std::string& line : Crlf_Lines(file.substr(3))) {
        if (line.starts_with("STR")) {
            entries_started = true;
            ++entry_lines;
        } else if (!entries_started && !line.empty()) {
            ++header_lines;
            EXPECT_TRUE(line.starts_with("; ")) << line;
        }
    }
    // The count follows Added_Messages by itself. Any other change in how many entries are
    // non-blank needs the 728 adjusted by hand.
    EXPECT_EQ(entry_lines, 728 + static_cast<int>(Added_Messages.size()));
    EXPECT_GE(header_lines, 3);

    // The line breaks on both sides make this a match of the whole line, so extra text before or
    // after the entry would fail it.
    EXPECT_NE(file.find("\r\nSTR0 = Begin\r\n"), std::string::npos);
    // C2 B6 is the pilcrow in UTF-8, so this line also pins the encoding and the blanks around the
    // marks.
    EXPECT_NE(file.find("\r\nSTR9 = \xC2\xB6None Configuration Opened \xC2\xB6\r\n"),
              std::string::npos);
    EXPECT_NE(file.find("\r\nSTR306 = \xC2\xB6 / \xC2\xB6\r\n"), std::string::npos);
    EXPECT_NE(file.find("\r\nSTR1533 = Are you sure to delete the Row number %d\r\n"),
              std::string::npos);
    // The " =" in the search keeps longer numbers such as STR500 from matching.
    EXPECT_EQ(file.find("STR50 ="), std::string::npos); // blank entries are left out
}

TEST(LanguageTemplate, TranslatedTableWithAwkwardTextsRoundTrips) {
    Lang_Strings translated;
    // The empty text must reach the file as an entry of its own, or the "X" that Scrambled puts
    // there would survive the load.
    translated.Set(5, "");
    // Blanks and tabs at either end belong to the text, so the loader must not trim them away.
    translated.Set(6, "  two blanks before");
    translated.Set(7, "after\t");
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the "e" would be read as part of \x9F. The text also holds " = " and "=", so the loader must
    // split the line at the first separator only.
    translated.Set(8, "Gr\xC3\xB6\xC3\x9F"
                      "e = a=b");
    // A three-byte and a four-byte UTF-8 character. The second, U+1D11E, lies beyond 16 bits and
    // needs a surrogate pair wherever the text passes through UTF-16.
    translated.Set(9, "\xE2\x82\xAC\xF0\x9D\x84\x9E");
    const std::string file = Language_File_Text(translated, "Test");
    Lang_Strings loaded = Scrambled(translated);
    Apply_Language_Text(Language_File_Utf8(file), loaded);
    EXPECT_EQ(loaded, translated);
}

TEST(LanguageTemplate, CanCarryRefusesBreaksPilcrowsAndCommentMarks) {
    // Equals signs, format marks and outer blanks are allowed, as the round trip above needs. The
    // refused texts hold a line break, a pilcrow or the "/#/" mark.
    EXPECT_TRUE(Language_File_Can_Carry(" a=b %d "));
    EXPECT_TRUE(Language_File_Can_Carry(""));
    EXPECT_FALSE(Language_File_Can_Carry("two\nlines"));
    EXPECT_FALSE(Language_File_Can_Carry("cr\r"));
    EXPECT_FALSE(Language_File_Can_Carry("mark \xC2\xB6"));
    EXPECT_FALSE(Language_File_Can_Carry("a /#/ b"));
}

// GoogleTest builds a new fixture object for each test, so every test gets its own Temp_Folder
// object.
class TemplateFolder : public ::testing::Test {
protected:
    Temp_Folder temp_;
    // Initialised from temp_, so it must stay declared after it: members are initialised in order
    // of declaration.
    const fs::path dir_ = temp_.path();
};

TEST_F(TemplateFolder, WrittenFileLoadsBackIdentical) {
    const Lang_Strings english;
    const fs::path path = dir_ / "English.lng";
    ASSERT_TRUE(Write_Language_File(path, english, "English"));
    Lang_Strings loaded = Scrambled(english);
    ASSERT_TRUE(Load_Language_File(path, loaded));
    EXPECT_EQ(loaded, english);

    // Loads a second time by folder and language name instead of by full path; the table must
    // again equal the built-in one.
    std::string name = "English";
    Lang_Strings via_fallback;
    Load_Language(dir_, name, via_fallback);
    EXPECT_EQ(via_fallback, english);
}

TEST_F(TemplateFolder, TextThatCannotBeCarriedFailsAndWritesNothing) {
    Lang_Strings strings;
    // The "/#/" makes this one entry impossible to carry. Its number, 42, must then appear in the
    // composed message, so the user can tell which text stopped the write.
    strings.Set(42, "a /#/ b");
    const fs::path path = dir_ / "Bad.lng";
    const Status written = Write_Language_File(path, strings, "Bad");
    // Must come before error() is read, since there is an error to inspect only when the write
    // failed.
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().pieces[0].text_index, Msg_File_Not_Writable);
    EXPECT_NE(Compose_Message(written.error(), strings).find("entry 42"), std::string::npos);
    // A refused table must not leave an empty or partial file behind.
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(TemplateFolder, MissingFolderFailsWithNotWritable) {
    // The parent folder "absent" was never made, so this also requires that the writer does not
    // create missing folders.
    const Status written =
        Write_Language_File(dir_ / "absent" / "English.lng", Lang_Strings{}, "English");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().pieces[0].text_index, Msg_File_Not_Writable);
}

// Reads four bytes, lowest first, whatever the byte order of the machine: 30 00 00 00 (hex) gives
// 48. The caller must make sure that offset + 4 does not pass the end of the text.
std::uint32_t U32_At(const std::string& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        // The cast to unsigned char comes first because a plain char may be signed; byte F0 would
        // otherwise widen to FFFFFFF0 and spoil the higher bytes.
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + k]))
                 << (8 * k);
    }
    return value;
}

// The folder that the build places beside the programs.
TEST(LanguageFolderOfBuild, EnglishFileIsTheTemplateOfTheBuiltinTable) {
    const fs::path folder = VELLICOR_LANGUAGE_OUTPUT_DIR;
    const auto english = Read_File(folder / "English.lng");
    ASSERT_TRUE(english);
    // Compares byte for byte, mark and line ends included, so a change to the built-in table fails
    // here until the build has written the file again.
    EXPECT_EQ(english.value(), Language_File_Text(Lang_Strings{}, "English"));
}

TEST(LanguageFolderOfBuild, FlagPicturesAre24BitBitmaps) {
    const fs::path folder = VELLICOR_LANGUAGE_OUTPUT_DIR;
    for (const char* name : {"English.bmp", "DefaultFlag.bmp"}) {
        SCOPED_TRACE(name);
        const auto picture = Read_File(folder / name);
        ASSERT_TRUE(picture);
        const std::string& bytes = picture.value();
        // A bitmap's file header (14 bytes) and basic info header (40) make 54. Every fixed offset
        // read below lies inside them, so this must stop the test before those reads.
        ASSERT_GE(bytes.size(), 54u);
        EXPECT_EQ(bytes.substr(0, 2), "BM");
        EXPECT_EQ(U32_At(bytes, 2), bytes.size());      // file size
        const std::uint32_t width = U32_At(bytes, 18);  // header offset 18
        const std::uint32_t height = U32_At(bytes, 22); // header offset 22
        EXPECT_EQ(width, 48u);
        EXPECT_EQ(height, 32u);
        EXPECT_EQ(static_cast<unsigned char>(bytes[28]), 24); // bits per pixel
        // Pixel data starts at the offset stored at byte 10 and must fill the rest of the file: 48
        // * 3 * 32 = 4608 bytes, or 4662 in all with a 54-byte header. Bitmap rows are padded to a
        // multiple of 4 bytes; 48 * 3 = 144 already is one, so the formula needs no padding term.
        // Another width might.
        EXPECT_EQ(U32_At(bytes, 10) + width * 3 * height, bytes.size());
    }
}

} // namespace
} // namespace vellicor
