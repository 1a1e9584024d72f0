// A second program that runs one update step, so that tests see the updater's lock across
// processes. Its working folder serves as the program's folder (where the stand-in updater
// lies): it updates 127.0.0.1, which a scripted echo answers, with the option "Configuration",
// waits for the updater at most the milliseconds of its one argument and exits with the step's
// Update_Result as its code, leaving an updater that outlives the wait running.

#include "app/app_state.hpp"
#include "base/program_folder.hpp"
#include "base/text_rules.hpp"
#include "update/device_update.hpp"
#include "update/tests/scripted_echo.hpp"

#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace vellicor;
    using namespace std::chrono_literals;
    const std::vector<std::string> arguments = Program_Arguments(argc, argv);
    const std::chrono::milliseconds limit(arguments.empty() ? 0 : std::stoll(arguments[0]));
    App_State state;
    state.Exe_Dir = std::filesystem::current_path();
    state.Master_Dir = Join_Path(state.Exe_Dir, "MASTER");
    state.Active_Conf_Dir = Join_Path(Join_Path(state.Exe_Dir, "PROJECTS"), "line1");
    testing::Scripted_Echo echo;
    echo.Hosts = {{testing::Loopback(1), Echo_Reply::With_Data}};
    Device_Updater updater;
    const Update_Outcome outcome =
        updater.Execute_Update(state, {{"127", "0", "0", "1"}, 2, false}, echo, {},
                               {{20ms, 100ms, 10ms}, limit, Program_Output::Inherited});
    return static_cast<int>(outcome.Result);
}
