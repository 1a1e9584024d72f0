/*
 * Checks the rules behind the options dialog without opening a window. Tests of files work in a
 * Temp_Folder filled with just the files they need, while the paging tests use made-up names. A
 * default Lang_Strings supplies the English texts that the labels and the question are compared
 * with.
 */
#include "base/tests/temp_folder.hpp"
#include "options/soft_options.hpp"

#include <gtest/gtest.h>

namespace vellicor {
namespace {

namespace fs = std::filesystem;
using testing::Temp_Folder;
using testing::Write_Text;

// Names(7) runs from "L0.lng" to "L6.lng", so the last number is one less than the count.
std::vector<std::string> Names(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back("L" + std::to_string(i) + ".lng");
    }
    return names;
}

TEST(Create_Lang_List, OffersWritableLanguageFilesSortedWithoutCase) {
    Temp_Folder folder;
    // Given out of order to exercise the sort; "notes.txt" has the wrong extension and ".lng" has
    // no name before it.
    for (const char* name : {"italiano.lng", "English.lng", "Deutsch.lng", "notes.txt",
                             "ReadOnly.lng", "Upper.LNG", ".lng"}) {
        Write_Text(folder.path() / name, "STR0 = x\n");
    }
    // Its name passes the extension test, so only the file type can keep this folder out.
    fs::create_directory(folder.path() / "Folder.lng");
#if !defined(_WIN32) // Wine makes no symbolic links
    fs::create_symlink(folder.path() / "English.lng", folder.path() / "Link.lng");
#endif
    // Comes after the writing, which a read-only file would refuse.
    fs::permissions(folder.path() / "ReadOnly.lng", fs::perms::owner_write,
                    fs::perm_options::remove);

#if defined(_WIN32) // the file system, and so "*.lng", ignores letter case
    // By plain bytes "Upper.LNG" would come before "italiano.lng", since capitals have lower
    // codes; its place at the end shows the folding.
    EXPECT_EQ(
        Create_Lang_List(folder.path()),
        (std::vector<std::string>{"Deutsch.lng", "English.lng", "italiano.lng", "Upper.LNG"}));
#else
    EXPECT_EQ(Create_Lang_List(folder.path()),
              (std::vector<std::string>{"Deutsch.lng", "English.lng", "italiano.lng"}));
#endif
    // A folder that is not there must give an empty list, not an exception.
    EXPECT_TRUE(Create_Lang_List(folder.path() / "missing").empty());
}

TEST(Update_Lang_Page, SlotsAndPageButtons) {
    struct Case {
        int languages;
        int page;
        int page_count;
        bool prev;
        bool next;
        std::size_t shown_languages;
    };
    // The counts sit on the edges: 6 just fill a page, 7 need a second one, and page 2 of 13 has a
    // neighbour on both sides.
    const Case cases[] = {
        // No language: nothing to page and no slot, and the page reads 1 / 1.
        {0, 1, 1, false, false, 0}, {1, 1, 1, false, false, 1}, {6, 1, 1, false, false, 6},
        {7, 1, 2, false, true, 6},  {7, 2, 2, true, false, 1},  {13, 2, 3, true, true, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.languages) + " languages, page " + std::to_string(c.page));
        const Lang_Page page = Update_Lang_Page(Names(c.languages), c.page);
        EXPECT_EQ(page.page, c.page);
        EXPECT_EQ(page.page_count, c.page_count);
        EXPECT_EQ(page.prev_visible, c.prev);
        EXPECT_EQ(page.next_visible, c.next);
        EXPECT_EQ(page.shown_languages.size(), c.shown_languages);
    }
    const Lang_Page second = Update_Lang_Page(Names(7), 2);
    // Page 2 starts at index (2 - 1) * 6 = 6, the last of seven names, and its extension is gone.
    EXPECT_EQ(second.shown_languages, std::vector<std::string>{"L6"});
    EXPECT_EQ(Lang_Page_Text(Lang_Strings{}, second), "Page 2 / 2");
    EXPECT_EQ(Lang_Page_Text(Lang_Strings{}, Update_Lang_Page({}, 1)), "Page 1 / 1");
}

TEST(Turn_Lang_Page, StaysWithinThePages) {
    EXPECT_EQ(Turn_Lang_Page(1, 2, true), 2);
    EXPECT_EQ(Turn_Lang_Page(2, 2, true), 2);
    EXPECT_EQ(Turn_Lang_Page(2, 2, false), 1);
    EXPECT_EQ(Turn_Lang_Page(1, 2, false), 1);
}

TEST(Flag_Picture, OwnFlagThenDefaultThenNone) {
    Temp_Folder folder;
    // The files are added one at a time, from the last fallback to the first choice, so each step
    // shows which picture wins over the one before.
    EXPECT_FALSE(Flag_Picture(folder.path(), "X"));
    Write_Text(folder.path() / "DefaultFlag.bmp", "BM");
    EXPECT_EQ(Flag_Picture(folder.path(), "X"), folder.path() / "DefaultFlag.bmp");
    Write_Text(folder.path() / "X.bmp", "BM");
    EXPECT_EQ(Flag_Picture(folder.path(), "X"), folder.path() / "X.bmp");
}

TEST(Soft_Options, QuestionCheckBoxesAndOk) {
    EXPECT_EQ(Language_Change_Question(Lang_Strings{}, "English", "Deutsch"),
              "Do you want to change the Language from English to Deutsch?");

    // Unchecking internet access disables both, keeping the update mark.
    EXPECT_EQ(Update_CheckBox(false, true).update_enabled, false);
    EXPECT_EQ(Update_CheckBox(false, true).check_enabled, false);
    EXPECT_EQ(Update_CheckBox(true, false).update_enabled, true);
    EXPECT_EQ(Update_CheckBox(true, false).check_enabled, false);
    EXPECT_EQ(Update_CheckBox(true, true).check_enabled, true);

    App_State state;
    // The braces fill Soft_Options_Choice in the order of its members, so reordering them changes
    // what this line means. The update mark is stored as true although internet access is off.
    Apply_Soft_Options(state, {"Deutsch", false, true, true, false});
    EXPECT_EQ(state.Language_Name, "Deutsch");
    EXPECT_FALSE(state.Enable_Internet);
    EXPECT_TRUE(state.Enable_Update);
    EXPECT_TRUE(state.Enable_Jump_Table);
    EXPECT_FALSE(state.Double_Click_Auto_Size);
}

TEST(Load_Language_For, KeepsTheStoredName) {
    Temp_Folder folder;
    Write_Text(folder.path() / "Deutsch.lng", "STR0 = Anfang\n");
    App_State state;
    state.Language_Dir = folder.path();
    state.Language_Name = "English";
    Load_Language_For(state, "Deutsch");
    EXPECT_EQ(state.Lang_Strings[0], "Anfang");
    EXPECT_EQ(state.Language_Name, "English");
    // Loading a missing file must bring back the English text and not leave "Anfang" from the load
    // before.
    Load_Language_For(state, "Missing");
    EXPECT_EQ(state.Lang_Strings[0], "Begin");
    EXPECT_EQ(state.Language_Name, "English");
}

} // namespace
} // namespace vellicor
