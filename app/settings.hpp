#pragma once

#include "app/app_state.hpp"
#include "base/failure.hpp"

#include <filesystem>

namespace vellicor {

// Exe_Dir + "Vellicor.xml".
std::filesystem::path Settings_Path(const App_State& state);

// Reads the seven values of the settings file into the state, each on its own: a missing or
// unreadable value takes its default, a missing file gives every default. A file that is not
// well-formed XML (or cannot be read) also gives every default, and the failure is returned so
// that the caller may mention it; the state is complete either way.
Status Load_Setting(App_State& state);

// Replaces the settings file atomically with the tree built from the state (root
// Conf_Settings, four groups, flags "1"/"0"). Fails with Msg_File_Not_Writable; the old file
// then stays as it was.
Status Save_Setting(const App_State& state);

} // namespace vellicor
