// "Vellicor.xml": whatever it holds, the settings load; what loads saves and reads back the same.
#include "app/settings.hpp"
#include "fuzz/fuzz_support.hpp"

using namespace vellicor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    App_State state;
    state.Exe_Dir = fuzz::Scratch_Folder();
    fuzz::Put_Input(Settings_File_Name, data, size);
    if (!Load_Setting(state)) {
        return 0;
    }
    if (!Save_Setting(state)) {
        return 0; // a value the file cannot hold is refused, never written half
    }
    App_State again;
    again.Exe_Dir = state.Exe_Dir;
    fuzz::Require(Load_Setting(again).ok(), "a saved settings file loads");
    fuzz::Require(again.Active_Conf_Name == state.Active_Conf_Name &&
                      again.Last_IP_Address == state.Last_IP_Address &&
                      again.Language_Name == state.Language_Name &&
                      again.Enable_Internet == state.Enable_Internet &&
                      again.Enable_Update == state.Enable_Update &&
                      again.Enable_Jump_Table == state.Enable_Jump_Table &&
                      again.Double_Click_Auto_Size == state.Double_Click_Auto_Size,
                  "saved settings read back unchanged");
    return 0;
}
