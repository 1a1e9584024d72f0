#include "app/app_state.hpp"
#include "app/configurations.hpp"
#include "cli/cli_command.hpp"
#include "image/image_build.hpp"
#include "update/device_update.hpp"

namespace vellicor {

// The update step's build: the configuration's file set in, its "bin" folder out; refused
// while an updater beside the program may be reading the banks.
int Run_Build(const Cli_Invocation& invocation, Cli_Io& io) {
    const Result<std::filesystem::path> folder = Config_Folder(invocation.positionals[0]);
    if (!folder) {
        return Report_Failure(folder.error(), io);
    }
    if (Show_Check_Errors(folder.value(), invocation.Has("--checked"), io)) {
        return Cli_Bad_Input;
    }
    App_State state;
    state.Exe_Dir = invocation.program_dir;
    state.Active_Conf_Dir = folder.value();
    Set_Files(state);
    Image_Build image;
    const Status status = Device_Updater{}.Build_Update_Banks(image, state);
    return status ? Cli_Success : Report_Failure(status.error(), io);
}

} // namespace vellicor
