#include "app/app_state.hpp"
#include "app/configurations.hpp"
#include "base/file_io.hpp"
#include "base/message_ids.hpp"
#include "base/text_rules.hpp"
#include "cli/cli_command.hpp"
#include "lang/lang_strings.hpp"
#include "update/device_update.hpp"
#include "update/icmp_echo.hpp"
#include "update/update_outcome.hpp"
#include "update/update_script.hpp"

#include <cstdio>
#include <iterator>
#include <optional>
#include <vector>

namespace vellicor {
namespace {

// The address file name that stands for standard input.
constexpr std::string_view Standard_Input_Name = "-";

// All of `in`, at most Max_Input_File_Size bytes, as the file readers take.
Result<std::string> Read_Standard_Input(std::istream& in) {
    std::string content;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        content.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (content.size() > Max_Input_File_Size) {
            return Failure::Text(Msg_File_Not_Readable)
                .literal("standard input: it holds more than " +
                         Decimal_Text(Max_Input_File_Size / (1024 * 1024)) + " MiB");
        }
    }
    if (in.bad()) {
        return Failure::Text(Msg_File_Not_Readable).literal("standard input");
    }
    return content;
}

// The addresses of an address file (standard input for "-"): one per line; blank lines and
// lines starting with "#" are skipped; a byte-order mark (Notepad writes one) is passed over.
// Fails at the first bad line, naming the file and the line number.
Result<std::vector<Ipv4_Address>> Read_Address_File(const std::string& file_name,
                                                    std::istream& in) {
    const bool standard_input = file_name == Standard_Input_Name;
    const std::string shown = standard_input ? std::string("standard input") : file_name;
    const Result<std::string> content =
        standard_input ? Read_Standard_Input(in) : Read_File(Utf8_Path(file_name));
    if (!content) {
        return content.error();
    }
    std::string_view bytes = content.value();
    const bool utf16 = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
    const std::string text = utf16 ? Language_File_Utf8(bytes) : std::string(bytes);
    std::string_view rest = text;
    if (rest.starts_with("\xEF\xBB\xBF")) {
        rest.remove_prefix(3);
    }
    std::vector<Ipv4_Address> addresses;
    for (int line_number = 1; !rest.empty(); ++line_number) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        const std::string address_text = Trim_Blanks_And_Controls(line);
        if (address_text.empty() || address_text.starts_with('#')) {
            continue;
        }
        const std::optional<Ipv4_Address> address = Parse_Ipv4_Text(address_text);
        if (!address) {
            return Failure::Literal(shown + ":" + Decimal_Text(line_number) + ": ")
                .text(Msg_Check_Ip_Address)
                .literal(": '" + address_text + "'");
        }
        addresses.push_back(*address);
    }
    if (addresses.empty()) {
        return Failure::Text(Msg_No_Device_Address).literal(shown);
    }
    return addresses;
}

// The result of one device, as the summary shows it: fixed words for scripts.
struct Device_Row {
    std::string Address;
    std::string Result;
    double Seconds = 0.0;
    bool Succeeded = false;
};

std::string Result_Words(const Update_Outcome& outcome) {
    switch (outcome.Result) {
    case Update_Result::Updater_Ran:
        if (!outcome.Exit_Code) {
            return "updater still running";
        }
        return *outcome.Exit_Code == 0
                   ? "updated"
                   : "updater failed (exit " + Decimal_Text(*outcome.Exit_Code) + ")";
    case Update_Result::Updater_Busy:
        return "not started: updater busy";
    case Update_Result::Lock_Blocked:
        return "not started: lock blocked";
    case Update_Result::Device_Not_Found:
        return "not found";
    case Update_Result::Address_Error:
        return "echo failed";
    case Update_Result::Script_Not_Written:
        return "script not written";
    case Update_Result::Updater_Not_Started:
        return "updater not started";
    }
    return {};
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

// Builds and writes the banks of CONFIG_DIR once, then for each address in turn checks that
// the device answers, writes the script and runs the updater, both beside the program. Every
// address is checked before anything is built or sent.
int Run_Update(const Cli_Invocation& invocation, Cli_Io& io) {
    if (invocation.Has("--ip") == invocation.Has("--ips")) {
        return Usage_Error("update takes either --ip A.B.C.D or --ips FILE", io);
    }
    const Result<std::filesystem::path> folder = Config_Folder(invocation.positionals[0]);
    if (!folder) {
        return Report_Failure(folder.error(), io);
    }
    std::vector<Ipv4_Address> addresses;
    if (invocation.Has("--ip")) {
        const Result<Ipv4_Address> address = Ip_Option(invocation);
        if (!address) {
            return Report_Failure(address.error(), io);
        }
        addresses.push_back(address.value());
    } else {
        Result<std::vector<Ipv4_Address>> listed =
            Read_Address_File(invocation.Value("--ips"), io.in);
        if (!listed) {
            return Report_Failure(listed.error(), io);
        }
        addresses = std::move(listed.value());
    }
    if (invocation.program_dir.empty()) {
        return Report_Failure(Failure::Text(Msg_Program_Folder_Unknown), io);
    }
    App_State state;
    state.Lang_Strings = io.strings;
    state.Exe_Dir = invocation.program_dir;
    state.Master_Dir = Join_Path(invocation.program_dir, Master_Folder_Name);
    state.Active_Conf_Dir = folder.value();
    Set_Files(state);
    // The script is the update's own file beside the program; only the configuration's are not.
    if (const Status own = Refuse_Configuration_File(state.Active_Conf_Dir, {},
                                                     Join_Path(state.Exe_Dir, Update_Script_Name));
        !own) {
        return Report_Failure(own.error(), io);
    }
    // An updater that another run started may still read the banks and its script.
    Device_Updater updater;
    if (const Status free = updater.Updater_Free(state.Exe_Dir); !free) {
        return Report_Failure(free.error(), io);
    }
    Warn_Of_Check_Errors(state.Active_Conf_Dir, io);
    Image_Build image;
    if (const Status built = updater.Build_Update_Banks(image, state); !built) {
        return Report_Failure(built.error(), io);
    }

    const Cli_Update_Choice choice = Update_Choice_Of(invocation);
    Icmp_Echo system_echo;
    const Cli_Update_Seams& seams = io.update_seams;
    Echo_Client& echo = seams.Echo != nullptr ? *seams.Echo : system_echo;
    std::vector<Device_Row> rows;
    bool all_succeeded = true;
    for (const Ipv4_Address& address : addresses) {
        io.err << address.Text() << ": updating\n" << std::flush;
        const auto start = std::chrono::steady_clock::now();
        const Update_Outcome outcome = updater.Execute_Update(
            state, {address.Field_Texts(), choice.Option, choice.Read_Back}, echo, {},
            {seams.Timing, seams.Updater_Limit, Program_Output::To_Error});
        Device_Row row{address.Text(), Result_Words(outcome), 0.0, false};
        row.Succeeded = outcome.Result == Update_Result::Updater_Ran && outcome.Exit_Code == 0;
        row.Seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::optional<Update_Message> message =
            Update_Outcome_Message(outcome, Update_Audience::Command_Line);
        io.err << address.Text() << ": " << row.Result
               << (message ? " - " + Compose_Message(message->Text, io.strings) : "") << "\n"
               << std::flush;
        all_succeeded = all_succeeded && row.Succeeded;
        rows.push_back(std::move(row));
    }
    Write_Summary(rows, io.out);
    return all_succeeded ? Cli_Success : Cli_Bad_Input;
}

} // namespace vellicor
