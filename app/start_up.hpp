#pragma once

#include "app/app_state.hpp"
#include "base/failure.hpp"

#include <filesystem>
#include <functional>
#include <optional>

namespace vellicor {

// The steps of the start-up that belong to the window or to other subsystems. An empty step is
// skipped.
struct Start_Up_Steps {
    std::function<void()> Lay_Out_Window;               // step 2
    std::function<void(bool enabled)> Set_Update_Timer; // step 6
    std::function<void()> Show_Product_Texts;           // step 7
    std::function<void()> Apply_Texts;                  // step 10: Set_Lang of the window
    std::function<void(const Failure&)> Show_Warning;   // step 8: language texts were skipped
};

// Step 3: Exe_Dir and the three workspace folders inside it, each created when missing (one
// level; a folder that cannot be created is not reported).
void Set_Workspace_Folders(App_State& state, const std::filesystem::path& exe_dir);

// Step 4: no configuration remembered yet; the update dialog's choices back at their start.
void Reset_Session(App_State& state);

// Step 6: the update-check timer runs exactly when internet access and the update check are
// both allowed.
bool Update_Timer_Wanted(const App_State& state);

// Step 7: Title_Text, SW_Code and SW_Desc from the constants of the build.
void Set_Product_Texts(App_State& state);

// Step 8: the string table for Language_Name with the English fallback. A name that is not a
// plain file name is treated like one whose file is missing. Returns the warning about texts
// too long for the table, which were skipped.
std::optional<Failure> Load_State_Language(App_State& state);

// The whole sequence in its order for the program's folder `exe_dir`, calling `steps` where
// the window and the other subsystems take over. Returns the failure of reading the settings
// file (not well-formed, not readable), which has then been treated like a missing file; the
// start-up completes in every case.
Status Start_Up(App_State& state, const std::filesystem::path& exe_dir,
                const Start_Up_Steps& steps);

} // namespace vellicor
