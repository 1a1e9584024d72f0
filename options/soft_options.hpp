#pragma once

#include "app/app_state.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

inline constexpr int Lang_Slots_Per_Page = 6;

// The names of the language files in `language_dir` ("*.lng", with the extension) that the
// options dialog offers: regular files only, never links, folders or read-only files (on
// Windows also none marked temporary, compressed, encrypted or offline), sorted with the letters
// a to z folded, then by bytes. A missing or unreadable folder gives what could be read.
std::vector<std::string> Create_Lang_List(const std::filesystem::path& language_dir);

// The number of language pages: the languages divided by six, rounded up, and at least 1 so
// that an empty folder reads "1 / 1".
int Lang_Page_Count(std::size_t languages);

// What one language page shows.
struct Lang_Page {
    int page = 1;
    int page_count = 1;
    bool prev_visible = false;
    bool next_visible = false;
    // The languages of the shown slots, in slot order (the file name without ".lng"); the
    // other slots are hidden, all six when the page is empty.
    std::vector<std::string> shown_languages;
};

// Page `page` of `languages` (as Create_Lang_List gives them); a page outside 1 to the page
// count is taken as the nearest one.
Lang_Page Update_Lang_Page(const std::vector<std::string>& languages, int page);

// The page after a click on Next (`forward`) or Previous from `page`; it stays when there is no
// such page.
int Turn_Lang_Page(int page, int page_count, bool forward);

// The flag of `language`: "<language>.bmp" in `language_dir`, else "DefaultFlag.bmp", else
// nothing (the slot then shows its label alone).
std::optional<std::filesystem::path> Flag_Picture(const std::filesystem::path& language_dir,
                                                  std::string_view language);

// The confirmation asked before a change of language: 316 + in use + 317 + chosen + 318.
std::string Language_Change_Question(const Lang_Strings& strings, std::string_view in_use,
                                     std::string_view chosen);

// The page label: 305 + page + 306 + page count.
std::string Lang_Page_Text(const Lang_Strings& strings, const Lang_Page& page);

// Rebuilds the string table for `language` while leaving Language_Name as it was; a missing
// file gives the English texts.
void Load_Language_For(App_State& state, std::string_view language);

// The enabled state of the update box and of the check button for the two connection boxes.
// Disabling the update box keeps its mark.
struct Connection_Controls {
    bool update_enabled = false;
    bool check_enabled = false;
};
Connection_Controls Update_CheckBox(bool en_con_checked, bool update_checked);

// The choices of the dialog that OK writes into the state.
struct Soft_Options_Choice {
    std::string Language_In_Use;
    bool En_Con = false;
    bool Update = false; // stored as checked also while the box is disabled
    bool Jump_Table = false;
    bool DoubleClick_Auto_Size = false;
};

// Btn_OKClick: Language_Name and the four flags from the dialog's choices.
void Apply_Soft_Options(App_State& state, const Soft_Options_Choice& choice);

} // namespace vellicor
