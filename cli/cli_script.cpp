/*
 * Writes the update script for one device address and one configuration, without running the
 * updater. Folder, address, program folder, firmware image and a still running updater are checked
 * in turn, and the first failure ends the run before any output is written.
 */
#include "app/app_state.hpp"
#include "base/message_ids.hpp"
#include "base/text_rules.hpp"
#include "cli/cli_command.hpp"
#include "update/device_update.hpp"
#include "update/update_script.hpp"

namespace vellicor {

int Run_Script(const Cli_Invocation& invocation, Cli_Io& io) {
    const Result<std::filesystem::path> folder = Config_Folder(invocation.positionals[0]);
    if (!folder) {
        return Report_Failure(folder.error(), io);
    }
    const Result<Ipv4_Address> address = Ip_Option(invocation);
    if (!address) {
        return Report_Failure(address.error(), io);
    }
    // Both the master folder and the updater check below are derived from the program folder.
    if (invocation.program_dir.empty()) {
        return Report_Failure(Failure::Text(Msg_Program_Folder_Unknown), io);
    }
    Update_Script_Input input;
    input.IP_Texts = address.value().Field_Texts();
    const Cli_Update_Choice choice = Update_Choice_Of(invocation);
    input.Option = choice.Option;
    input.Read_Back = choice.Read_Back;
    input.Master_Dir = Join_Path(invocation.program_dir, Master_Folder_Name);
    input.Active_Conf_Dir = folder.value();
    if (const std::optional<Failure> refused = Firmware_Refusal(input.Master_Dir, input.Option)) {
        return Report_Failure(*refused, io);
    }
    // No script is written while an updater beside the program may still be reading its own.
    if (const Status free = Device_Updater{}.Updater_Free(invocation.program_dir); !free) {
        return Report_Failure(free.error(), io);
    }
    // With the firmware option the banks are not looked at; otherwise stale banks only bring a
    // warning and the script is still written.
    if (choice.Option != static_cast<int>(Update_Option::Firmware)) {
        Warn_Of_Stale_Banks(folder.value(), io);
    }
    const std::string& out = invocation.positionals[1];
    return Write_Output(out, Update_Script_Text(input, Utf8_Path(out)), io);
}

} // namespace vellicor
