#include "cli/cli.hpp"

#include "app/app_state.hpp"
#include "app/configurations.hpp"
#include "base/failure.hpp"
#include "base/file_io.hpp"
#include "base/message_ids.hpp"
#include "base/text_rules.hpp"
#include "cli/cli_update.hpp"
#include "ethercat/esi_file.hpp"
#include "image/image_build.hpp"
#include "lang/lang_strings.hpp"
#include "tables/split_ip_address.hpp"
#include "update/device_update.hpp"
#include "update/ipv4_address.hpp"
#include "update/update_script.hpp"

#include <map>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

namespace vellicor {
namespace {

struct Subcommand {
    std::string_view name;
    std::size_t positionals;
    std::vector<std::string_view> options; // each takes one value; all are required
};

const std::vector<Subcommand>& Subcommands() {
    static const std::vector<Subcommand> subcommands = {
        {"build", 1, {}},
        {"esi", 2, {}},
        {"script", 2, {"--ip", "--option", "--read-back"}},
    };
    return subcommands;
}

struct Invocation {
    const Subcommand* subcommand = nullptr;
    std::vector<std::string> positionals;
    std::map<std::string, std::string, std::less<>> options;
};

// Parses the arguments; the text is what is wrong when they do not fit the interface.
std::variant<Invocation, std::string> Parse(std::span<const std::string> args) {
    if (args.empty()) {
        return std::string("no subcommand given");
    }
    Invocation invocation;
    for (const Subcommand& s : Subcommands()) {
        if (args[0] == s.name) {
            invocation.subcommand = &s;
        }
    }
    if (invocation.subcommand == nullptr) {
        return "unknown subcommand '" + args[0] + "'";
    }
    const Subcommand& s = *invocation.subcommand;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // "-" alone stays a name; any other dash text is an option, so that a mistyped flag is
        // never taken for a folder.
        if (!arg.starts_with('-') || arg == "-") {
            invocation.positionals.push_back(arg);
            continue;
        }
        bool known = false;
        for (const std::string_view option : s.options) {
            known = known || arg == option;
        }
        if (!known) {
            return "unknown option '" + arg + "' for " + std::string(s.name);
        }
        if (invocation.options.contains(arg)) {
            return "option '" + arg + "' given twice";
        }
        if (i + 1 >= args.size()) {
            return "option '" + arg + "' needs a value";
        }
        invocation.options.emplace(arg, args[++i]);
    }
    if (invocation.positionals.size() != s.positionals) {
        return std::string(s.name) + " takes " +
               (s.positionals == 1 ? "CONFIG_DIR" : "CONFIG_DIR OUT_FILE");
    }
    for (const std::string_view option : s.options) {
        if (!invocation.options.contains(option)) {
            return "option '" + std::string(option) + "' is missing";
        }
    }
    if (s.name == "script") {
        const std::string& option = invocation.options.find("--option")->second;
        if (option != "0" && option != "1" && option != "2") {
            return "--option takes 0, 1 or 2, not '" + option + "'";
        }
        const std::string& read_back = invocation.options.find("--read-back")->second;
        if (read_back != "0" && read_back != "1") {
            return "--read-back takes 0 or 1, not '" + read_back + "'";
        }
    }
    return invocation;
}

// The configuration folder as a full path, so that the update script names full paths.
std::filesystem::path Full_Path(const std::string& text) {
    const std::filesystem::path path = Utf8_Path(text);
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(path, error);
    return error ? path : full.lexically_normal();
}

// The update step's build: the configuration's file set in, its "bin" folder out.
Status Build(const App_State& state) {
    Image_Build image;
    return Build_Update_Banks(image, state);
}

Status Esi(const App_State& state, const std::filesystem::path& out_file) {
    return Create_ESI_File(state.File_ParGen, state.File_EtherCAT_Slave, out_file);
}

Status Script(const Invocation& invocation, const App_State& state) {
    const std::string& ip = invocation.options.find("--ip")->second;
    Update_Script_Input input;
    // The script names the device by its canonical address, as the update step does.
    std::array<std::string, 4> parts;
    const std::optional<Ipv4_Address> address =
        Split_IP_Address(ip, parts[0], parts[1], parts[2], parts[3]) ? Parse_Ipv4_Fields(parts)
                                                                     : std::nullopt;
    if (!address) {
        return Failure::Text(Msg_Check_Ip_Address).literal(": " + ip);
    }
    input.IP_Texts = address->Field_Texts();
    if (state.Master_Dir.empty()) {
        return Failure::Text(Msg_Program_Folder_Unknown);
    }
    input.Option = invocation.options.find("--option")->second[0] - '0';
    input.Read_Back = invocation.options.find("--read-back")->second == "1";
    input.Master_Dir = state.Master_Dir;
    input.Active_Conf_Dir = state.Active_Conf_Dir;
    return Compile_XML_Parameter_New_Boot(input, Utf8_Path(invocation.positionals[1]));
}

} // namespace

std::string Cli_Usage() {
    return "Usage:\n"
           "  vellicor-cli build CONFIG_DIR\n"
           "  vellicor-cli esi CONFIG_DIR OUT_FILE\n"
           "  vellicor-cli script CONFIG_DIR OUT_FILE --ip TEXT --option 0|1|2 --read-back 0|1\n" +
           Cli_Update_Usage() +
           "  vellicor-cli --help\n"
           "\n"
           "  build    compiles the configuration folder CONFIG_DIR and writes\n"
           "           CONFIG_DIR/bin/bank1.bin, bank2.bin and bank3.bin\n"
           "  esi      writes the EtherCAT Slave Information file of CONFIG_DIR to OUT_FILE\n"
           "  script   writes the updater's operation script for CONFIG_DIR to OUT_FILE; it names\n"
           "           MASTER/Img4512A.sim beside this program and the bank files of\n"
           "           CONFIG_DIR/bin\n"
           "           --ip TEXT         the device's dotted IPv4 address\n"
           "           --option 0|1|2    0 Firmware + Configuration, 1 Firmware, 2 Configuration\n"
           "           --read-back 0|1   1 lets the updater read the written data back\n"
           "  update   builds the banks of CONFIG_DIR once, then updates each device in\n"
           "           turn: checks that it answers the echo, writes Ethernet_Update.xml\n"
           "           beside this program and runs Ethernet_Update.exe beside it; a table of\n"
           "           the results on standard output, progress on standard error\n"
           "           --ip A.B.C.D      one device (four decimal octets)\n"
           "           --ips FILE        one address per line; blank lines and lines starting\n"
           "                             with # are skipped; every line is checked first\n"
           "           --option, --read-back as for script; defaults 0 and 0\n"
           "\n"
           "Exit codes: 0 success, 1 bad input (nothing is written) or, for update, a device\n"
           "that was not updated, 2 wrong usage.\n";
}

int Run_Cli(std::span<const std::string> args, const std::filesystem::path& program_dir,
            std::ostream& out, std::ostream& err) {
    for (const std::string& arg : args) {
        if (arg == "--help") {
            out << Cli_Usage();
            return Cli_Success;
        }
    }
    if (!args.empty() && args[0] == "update") {
        return Run_Cli_Update(args, program_dir, out, err);
    }
    auto parsed = Parse(args);
    if (const std::string* problem = std::get_if<std::string>(&parsed)) {
        err << "vellicor-cli: " << *problem << "\n" << Cli_Usage();
        return Cli_Wrong_Usage;
    }
    const Invocation& invocation = std::get<Invocation>(parsed);

    // The workspace as the configurator sees it, without creating any of its folders.
    App_State state;
    if (!program_dir.empty()) {
        state.Exe_Dir = program_dir;
        state.Master_Dir = Join_Path(program_dir, Master_Folder_Name);
    }
    state.Active_Conf_Dir = Full_Path(invocation.positionals[0]);
    Set_Files(state);

    Status status;
    if (!Folder_Exists(state.Active_Conf_Dir)) {
        status = Failure::Text(Msg_Project_Not_Valid).literal(": " + invocation.positionals[0]);
    } else if (invocation.subcommand->name == "build") {
        status = Build(state);
    } else if (invocation.subcommand->name == "esi") {
        status = Esi(state, Utf8_Path(invocation.positionals[1]));
    } else {
        status = Script(invocation, state);
    }
    if (!status) {
        err << Compose_Message(status.error(), state.Lang_Strings) << "\n"; // built-in English
        return Cli_Bad_Input;
    }
    return Cli_Success;
}

} // namespace vellicor
