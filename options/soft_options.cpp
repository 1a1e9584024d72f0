/*
 * Lists the language files of a folder, splits them into pages of six, and turns the dialog's
 * choices into texts and state. Create_Lang_List yields file names with their extension;
 * Update_Lang_Page takes that list and cuts the extension off, which gives the form that
 * Flag_Picture and Load_Language_For expect. The functions keep nothing between calls, so the
 * caller holds the list and the current page and passes both in again.
 */
#include "options/soft_options.hpp"

#include "base/text_rules.hpp"
#include "options/soft_options_texts.hpp"

#include <algorithm>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace vellicor {
namespace {

constexpr std::string_view Language_Extension = ".lng";

bool Has_Language_Extension(std::string_view name) {
    // A file named just ".lng" is refused too, as its language name would be empty. The test also
    // keeps the subtraction below from wrapping around.
    if (name.size() <= Language_Extension.size()) {
        return false;
    }
    const std::string_view tail = name.substr(name.size() - Language_Extension.size());
#if defined(_WIN32)
    // Windows matches "*.lng" without regard to letter case, and so opens the file.
    return Upper_Ascii(tail) == Upper_Ascii(Language_Extension);
#else
    // The loader opens "<name>.lng" exactly; a file it would not open is not offered.
    return tail == Language_Extension;
#endif
}

bool Is_Offered_File(const std::filesystem::directory_entry& entry) {
    std::error_code ec;
    // is_regular_file follows links, so a link to a good file would pass it; links need their own
    // test first.
    if (entry.is_symlink(ec) || !entry.is_regular_file(ec)) {
        return false;
    }
#if defined(_WIN32)
    const DWORD attributes = ::GetFileAttributesW(entry.path().c_str());
    constexpr DWORD excluded = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_TEMPORARY |
                               FILE_ATTRIBUTE_COMPRESSED | FILE_ATTRIBUTE_ENCRYPTED |
                               FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_REPARSE_POINT;
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & excluded) == 0;
#else
    // Read-only here: the owner may not write it. The other markings have no POSIX form.
    const auto permissions = entry.status(ec).permissions();
    // A failed status reports unknown permissions, a value with all bits set, which the mask alone
    // would take for writable.
    return !ec &&
           (permissions & std::filesystem::perms::owner_write) != std::filesystem::perms::none;
#endif
}

} // namespace

std::vector<std::string> Create_Lang_List(const std::filesystem::path& language_dir) {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(language_dir, ec);
    const std::filesystem::directory_iterator end;
    // The error_code forms do not throw: an error on opening or stepping ends the loop and keeps
    // the names read so far.
    for (; !ec && it != end; it.increment(ec)) {
        std::string name = Path_Utf8(it->path().filename());
        if (Has_Language_Extension(name) && Is_Offered_File(*it)) {
            names.push_back(std::move(name));
        }
    }
    std::sort(names.begin(), names.end(), Folded_Before);
    return names;
}

int Lang_Page_Count(std::size_t languages) {
    // Adding 5 before dividing by 6 rounds up: 6 languages give 11 / 6 = 1, 7 give 12 / 6 = 2.
    // None gives 5 / 6 = 0, which is raised to 1.
    const std::size_t pages =
        (languages + Lang_Slots_Per_Page - 1) / static_cast<std::size_t>(Lang_Slots_Per_Page);
    return std::max(1, static_cast<int>(pages));
}

Lang_Page Update_Lang_Page(const std::vector<std::string>& languages, int page) {
    Lang_Page shown;
    shown.page_count = Lang_Page_Count(languages.size());
    // std::clamp needs its upper bound to be no less than 1, which Lang_Page_Count ensures.
    shown.page = std::clamp(page, 1, shown.page_count);
    shown.prev_visible = shown.page != 1;
    shown.next_visible = shown.page != shown.page_count;
    const std::size_t first = static_cast<std::size_t>(shown.page - 1) * Lang_Slots_Per_Page;
    for (std::size_t i = first; i < languages.size() && i < first + Lang_Slots_Per_Page; ++i) {
        // Cuts four characters whatever they are, so "Upper.LNG" becomes "Upper"; each entry must
        // therefore still carry its extension.
        shown.shown_languages.push_back(
            languages[i].substr(0, languages[i].size() - Language_Extension.size()));
    }
    return shown;
}

// A page already past the count is not pulled back: 5 of 2 stays 5 on Next. Update_Lang_Page does
// the clamping.
int Turn_Lang_Page(int page, int page_count, bool forward) {
    if (forward) {
        return page + 1 <= page_count ? page + 1 : page;
    }
    return page > 1 ? page - 1 : page;
}

std::optional<std::filesystem::path> Flag_Picture(const std::filesystem::path& language_dir,
                                                  std::string_view language) {
    std::error_code ec;
    for (const std::string& name :
         {std::string(language) + ".bmp", std::string("DefaultFlag.bmp")}) {
        const std::filesystem::path picture = Join_Path(language_dir, name);
        if (std::filesystem::is_regular_file(picture, ec)) {
            return picture;
        }
    }
    return std::nullopt;
}

std::string Language_Change_Question(const Lang_Strings& strings, std::string_view in_use,
                                     std::string_view chosen) {
    using namespace soft_options_text;
    return strings[Language_Change_From] + std::string(in_use) + strings[Language_Change_To] +
           std::string(chosen) + strings[Language_Change_End];
}

std::string Lang_Page_Text(const Lang_Strings& strings, const Lang_Page& page) {
    using namespace soft_options_text;
    return strings[Page_Label] + Decimal_Text(page.page) + strings[Page_Of] +
           Decimal_Text(page.page_count);
}

void Load_Language_For(App_State& state, std::string_view language) {
    std::string name(language);
    Load_Language(state.Language_Dir, name, state.Lang_Strings);
}

Connection_Controls Update_CheckBox(bool en_con_checked, bool update_checked) {
    return Connection_Controls{en_con_checked, en_con_checked && update_checked};
}

// Lang_Strings is not rebuilt here; a new language's texts come from Load_Language_For.
void Apply_Soft_Options(App_State& state, const Soft_Options_Choice& choice) {
    state.Language_Name = choice.Language_In_Use;
    state.Enable_Internet = choice.En_Con;
    state.Enable_Update = choice.Update;
    state.Enable_Jump_Table = choice.Jump_Table;
    state.Double_Click_Auto_Size = choice.DoubleClick_Auto_Size;
}

} // namespace vellicor
