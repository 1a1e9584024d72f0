/*
 * Brings an App_State from empty to ready in one fixed sequence and lets the window join in
 * through optional callbacks. Start_Up drives the helpers above it, which share that one state by
 * reference. Order carries data: the folder paths come before the settings, language table and
 * last configuration that are found through them, and the settings come before the timer, language
 * and configuration steps that use their values. A settings failure is held until the end and
 * returned, while a language warning goes to a callback.
 */
#include "app/start_up.hpp"

#include "app/configurations.hpp"
#include "app/settings.hpp"
#include "base/file_io.hpp"
#include "base/text_rules.hpp"
#include "lang/lang_strings.hpp"
#include "nmea/nmea_catalogue.hpp"

namespace vellicor {

void Set_Workspace_Folders(App_State& state, const std::filesystem::path& exe_dir) {
    state.Exe_Dir = exe_dir;
    state.Master_Dir = Join_Path(exe_dir, Master_Folder_Name);
    state.Projects_Dir = Join_Path(exe_dir, Projects_Folder_Name);
    state.Language_Dir = Join_Path(exe_dir, Language_Folder_Name);
    // A folder that cannot be made is not reported here: what uses it reports its own failure.
    for (const auto* folder : {&state.Master_Dir, &state.Projects_Dir, &state.Language_Dir}) {
        if (!Folder_Exists(*folder)) {
            static_cast<void>(Create_Folder(*folder));
        }
    }
}

void Reset_Session(App_State& state) {
    state.Active_Conf_Name.clear();
    state.Active_Conf_Dir.clear();
    state.Update_Option_Index = 0;
    state.Update_Read_Back = true;
}

bool Update_Timer_Wanted(const App_State& state) {
    return state.Enable_Internet && state.Enable_Update;
}

void Set_Product_Texts(App_State& state) {
    state.Title_Text = Title_Text_Constant;
    state.SW_Code = SW_Code_Constant;
    state.SW_Desc = SW_Desc_Constant;
}

std::optional<Failure> Load_State_Language(App_State& state) {
    // Load_Language itself treats a name that would leave the folder like a missing file.
    return Load_Language(state.Language_Dir, state.Language_Name, state.Lang_Strings);
}

Status Start_Up(App_State& state, const std::filesystem::path& exe_dir,
                const Start_Up_Steps& steps) {
    // Tests the callback first because calling an empty std::function throws
    // std::bad_function_call; this is what lets a caller fill in only some of the steps.
    const auto run = [](const auto& step, auto&&... arguments) {
        if (step) {
            step(arguments...);
        }
    };
    state.Lang_Strings = vellicor::Lang_Strings{};           // 1
    run(steps.Lay_Out_Window);                               // 2
    Set_Workspace_Folders(state, exe_dir);                   // 3
    Reset_Session(state);                                    // 4
    // Has to follow Reset_Session, which would otherwise clear the Active_Conf_Name just read. The
    // status is kept, not returned here, so that the remaining steps still run.
    Status settings = Load_Setting(state);                   // 5
    run(steps.Set_Update_Timer, Update_Timer_Wanted(state)); // 6
    Set_Product_Texts(state);                                // 7
    run(steps.Show_Product_Texts);
    if (const std::optional<Failure> warning = Load_State_Language(state)) { // 8
        run(steps.Show_Warning, *warning);
    }
    Restore_Last_Configuration(state); // 9
    run(steps.Apply_Texts);            // 10
    Set_Files(state);                  // 11
    state.Row_Clip.clear();            // 12
    Build_NMEA_Map();                  // 13
    return settings;
}

} // namespace vellicor
