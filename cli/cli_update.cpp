#include "cli/cli_update.hpp"

#include "app/app_state.hpp"
#include "app/configurations.hpp"
#include "base/file_io.hpp"
#include "base/message_ids.hpp"
#include "base/text_rules.hpp"
#include "cli/cli.hpp"
#include "lang/lang_strings.hpp"
#include "update/device_update.hpp"
#include "update/icmp_echo.hpp"

#include <cstdio>
#include <map>
#include <optional>
#include <system_error>
#include <variant>
#include <vector>

namespace vellicor {
namespace {

struct Update_Invocation {
    std::string Config_Dir;
    std::optional<std::string> Ip;       // --ip
    std::optional<std::string> Ips_File; // --ips
    int Option = 0;
    bool Read_Back = false;
};

// Parses the arguments after "update"; the text is what is wrong when they do not fit.
std::variant<Update_Invocation, std::string> Parse_Update(std::span<const std::string> args) {
    std::map<std::string, std::string, std::less<>> options;
    std::vector<std::string> positionals;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!arg.starts_with('-') || arg == "-") {
            positionals.push_back(arg);
            continue;
        }
        if (arg != "--ip" && arg != "--ips" && arg != "--option" && arg != "--read-back") {
            return "unknown option '" + arg + "' for update";
        }
        if (options.contains(arg)) {
            return "option '" + arg + "' given twice";
        }
        if (i + 1 >= args.size()) {
            return "option '" + arg + "' needs a value";
        }
        options.emplace(arg, args[++i]);
    }
    if (positionals.size() != 1) {
        return std::string("update takes CONFIG_DIR");
    }
    Update_Invocation invocation;
    invocation.Config_Dir = positionals[0];
    if (options.contains("--ip") == options.contains("--ips")) {
        return std::string("update takes either --ip A.B.C.D or --ips FILE");
    }
    if (const auto ip = options.find("--ip"); ip != options.end()) {
        invocation.Ip = ip->second;
    }
    if (const auto file = options.find("--ips"); file != options.end()) {
        invocation.Ips_File = file->second;
    }
    if (const auto option = options.find("--option"); option != options.end()) {
        if (option->second != "0" && option->second != "1" && option->second != "2") {
            return "--option takes 0, 1 or 2, not '" + option->second + "'";
        }
        invocation.Option = option->second[0] - '0';
    }
    if (const auto read_back = options.find("--read-back"); read_back != options.end()) {
        if (read_back->second != "0" && read_back->second != "1") {
            return "--read-back takes 0 or 1, not '" + read_back->second + "'";
        }
        invocation.Read_Back = read_back->second == "1";
    }
    return invocation;
}

// The addresses of an address file: one per line; blank lines and lines starting with "#"
// are skipped. Fails at the first bad line, naming the file and the line number.
Result<std::vector<Ipv4_Address>> Read_Address_File(const std::string& file_name) {
    const Result<std::string> content = Read_File(Utf8_Path(file_name));
    if (!content) {
        return content.error();
    }
    std::vector<Ipv4_Address> addresses;
    std::string_view rest = content.value();
    for (int line_number = 1; !rest.empty(); ++line_number) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        const std::string text = Trim_Blanks_And_Controls(line);
        if (text.empty() || text.starts_with('#')) {
            continue;
        }
        const std::optional<Ipv4_Address> address = Parse_Ipv4_Text(text);
        if (!address) {
            return Failure::Literal(file_name + ":" + Decimal_Text(line_number) + ": ")
                .text(Msg_Check_Ip_Address)
                .literal(": '" + text + "'");
        }
        addresses.push_back(*address);
    }
    if (addresses.empty()) {
        return Failure::Literal(file_name + ": no device address in the file");
    }
    return addresses;
}

// The result of one device, as the summary shows it.
struct Device_Row {
    std::string Address;
    std::string Result;
    double Seconds = 0.0;
    bool Succeeded = false;
};

Device_Row Describe(const Ipv4_Address& address, const Update_Outcome& outcome,
                    const Lang_Strings& strings, std::string& message) {
    Device_Row row{address.Text(), {}, 0.0, false};
    switch (outcome.Result) {
    case Update_Result::Updater_Ran:
        if (!outcome.Exit_Code) {
            row.Result = "updater still running";
            message = "the updater still runs after the time limit; it is left running";
        } else if (*outcome.Exit_Code == 0) {
            row.Result = "updated";
            row.Succeeded = true;
        } else {
            row.Result = "updater failed (exit " + Decimal_Text(*outcome.Exit_Code) + ")";
            message = "the updater ended with exit code " + Decimal_Text(*outcome.Exit_Code);
        }
        break;
    case Update_Result::Updater_Busy:
        row.Result = "not started: updater busy";
        message = strings[Msg_Updater_Still_Running];
        break;
    case Update_Result::Device_Not_Found:
        row.Result = "not found";
        message = strings[Msg_Device_Not_Found];
        break;
    case Update_Result::Address_Error:
        row.Result = "echo failed";
        message = strings[Msg_Check_Ip_Address] +
                  (outcome.Echo_Reason.empty() ? "" : ": " + outcome.Echo_Reason);
        break;
    case Update_Result::Script_Not_Written:
        row.Result = "script not written";
        message = Compose_Message(outcome.Failure, strings);
        break;
    case Update_Result::Updater_Not_Started:
        row.Result = "updater not started";
        message = Compose_Message(outcome.Failure, strings);
        break;
    }
    return row;
}

std::string Padded(const std::string& text, std::size_t width) {
    return text + std::string(text.size() < width ? width - text.size() : 1, ' ');
}

std::string Seconds_Text(double seconds) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f", seconds);
    return text;
}

void Write_Summary(const std::vector<Device_Row>& rows, std::ostream& out) {
    constexpr std::size_t Address_Width = 17;
    constexpr std::size_t Result_Width = 28;
    out << Padded("ADDRESS", Address_Width) << Padded("RESULT", Result_Width) << "SECONDS\n";
    for (const Device_Row& row : rows) {
        out << Padded(row.Address, Address_Width) << Padded(row.Result, Result_Width)
            << Seconds_Text(row.Seconds) << "\n";
    }
}

} // namespace

std::string Cli_Update_Usage() {
    return "  vellicor-cli update CONFIG_DIR --ip A.B.C.D [--option 0|1|2] [--read-back 0|1]\n"
           "  vellicor-cli update CONFIG_DIR --ips FILE [--option 0|1|2] [--read-back 0|1]\n";
}

int Run_Cli_Update(std::span<const std::string> args, const std::filesystem::path& program_dir,
                   std::ostream& out, std::ostream& err, const Cli_Update_Seams& seams) {
    auto parsed = Parse_Update(args);
    if (const std::string* problem = std::get_if<std::string>(&parsed)) {
        err << "vellicor-cli: " << *problem << "\n" << Cli_Usage();
        return Cli_Wrong_Usage;
    }
    const Update_Invocation& invocation = std::get<Update_Invocation>(parsed);

    App_State state; // built-in English, no settings file
    const auto fail = [&](const Failure& failure) {
        err << "vellicor-cli: " << Compose_Message(failure, state.Lang_Strings) << "\n";
        return Cli_Bad_Input;
    };
    // Every address is checked before anything is built or sent.
    std::vector<Ipv4_Address> addresses;
    if (invocation.Ip) {
        const std::optional<Ipv4_Address> address = Parse_Ipv4_Text(*invocation.Ip);
        if (!address) {
            return fail(Failure::Text(Msg_Check_Ip_Address).literal(": '" + *invocation.Ip + "'"));
        }
        addresses.push_back(*address);
    } else {
        Result<std::vector<Ipv4_Address>> listed = Read_Address_File(*invocation.Ips_File);
        if (!listed) {
            return fail(listed.error());
        }
        addresses = std::move(listed.value());
    }
    if (program_dir.empty()) {
        return fail(Failure::Text(Msg_Program_Folder_Unknown));
    }
    state.Exe_Dir = program_dir;
    state.Master_Dir = Join_Path(program_dir, Master_Folder_Name);
    std::error_code ignored;
    const std::filesystem::path conf = Utf8_Path(invocation.Config_Dir);
    const std::filesystem::path full = std::filesystem::absolute(conf, ignored);
    state.Active_Conf_Dir = full.empty() ? conf : full.lexically_normal();
    Set_Files(state);
    if (!Folder_Exists(state.Active_Conf_Dir)) {
        return fail(Failure::Text(Msg_Project_Not_Valid).literal(": " + invocation.Config_Dir));
    }
    Image_Build image;
    if (const Status built = Build_Update_Banks(image, state); !built) {
        return fail(built.error());
    }

    Icmp_Echo system_echo;
    Echo_Client& echo = seams.Echo != nullptr ? *seams.Echo : system_echo;
    Device_Updater updater;
    std::vector<Device_Row> rows;
    bool all_succeeded = true;
    for (const Ipv4_Address& address : addresses) {
        err << "vellicor-cli: " << address.Text() << ": updating\n" << std::flush;
        const auto start = std::chrono::steady_clock::now();
        const Update_Outcome outcome = updater.Execute_Update(
            state, {address.Field_Texts(), invocation.Option, invocation.Read_Back}, echo, {},
            {seams.Timing, seams.Updater_Limit, Program_Output::To_Error});
        std::string message;
        Device_Row row = Describe(address, outcome, state.Lang_Strings, message);
        row.Seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        err << "vellicor-cli: " << address.Text() << ": " << row.Result
            << (message.empty() ? "" : " - " + message) << "\n"
            << std::flush;
        all_succeeded = all_succeeded && row.Succeeded;
        rows.push_back(std::move(row));
    }
    Write_Summary(rows, out);
    return all_succeeded ? Cli_Success : Cli_Bad_Input;
}

} // namespace vellicor
