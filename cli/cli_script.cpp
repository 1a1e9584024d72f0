#include "app/app_state.hpp"
#include "base/message_ids.hpp"
#include "base/text_rules.hpp"
#include "cli/cli.hpp"
#include "cli/cli_command.hpp"
#include "tables/split_ip_address.hpp"
#include "update/update_script.hpp"

namespace vellicor {

int Run_Script(const Cli_Invocation& invocation, Cli_Io& io) {
    const std::string option = invocation.Value("--option");
    if (option != "0" && option != "1" && option != "2") {
        return Usage_Error("--option takes 0, 1 or 2, not '" + option + "'", io);
    }
    const std::string read_back = invocation.Value("--read-back");
    if (read_back != "0" && read_back != "1") {
        return Usage_Error("--read-back takes 0 or 1, not '" + read_back + "'", io);
    }
    const Result<std::filesystem::path> folder = Config_Folder(invocation.positionals[0]);
    if (!folder) {
        return Report_Failure(folder.error(), io);
    }
    const std::string ip = invocation.Value("--ip");
    Update_Script_Input input;
    if (!Split_Strict_IPv4(ip, input.IP_Texts)) {
        return Report_Failure(Failure::Text(Msg_Check_Ip_Address).literal(": " + ip), io);
    }
    if (invocation.program_dir.empty()) {
        return Report_Failure(Failure::Text(Msg_Program_Folder_Unknown), io);
    }
    input.Option = option[0] - '0';
    input.Read_Back = read_back == "1";
    input.Master_Dir = Join_Path(invocation.program_dir, Master_Folder_Name);
    input.Active_Conf_Dir = folder.value();
    const std::filesystem::path out_file = Utf8_Path(invocation.positionals[1]);
    if (Status own = Refuse_Configuration_File(folder.value(), out_file); !own) {
        return Report_Failure(own.error(), io);
    }
    const Status status = Compile_XML_Parameter_New_Boot(input, out_file);
    return status ? Cli_Success : Report_Failure(status.error(), io);
}

} // namespace vellicor
