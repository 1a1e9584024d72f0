#include "app/app_state.hpp"
#include "app/configurations.hpp"
#include "audit/json_text.hpp"
#include "base/file_io.hpp"
#include "base/message_ids.hpp"
#include "base/text_rules.hpp"
#include "cli/cli_command.hpp"
#include "lang/lang_strings.hpp"
#include "update/device_update.hpp"
#include "update/icmp_echo.hpp"
#include "update/update_outcome.hpp"
#include "update/update_script.hpp"

#include <charconv>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

namespace vellicor {
namespace {

// One device of a run: its address, the configuration it gets and the name its line gives.
struct Fleet_Device {
    Ipv4_Address Address;
    std::size_t Folder = 0; // in Fleet::Folders
    std::string Name;
};

// The devices of a run; each configuration folder once, in the order of first use.
struct Fleet {
    std::vector<std::filesystem::path> Folders;
    std::vector<Fleet_Device> Devices;
};

struct Fleet_Problem {
    Failure Message;
    std::optional<File_Place> Place;
};

// Reads a list of devices: an address file (one address per line; every device gets
// `folders[0]`) or, when `folders` is empty, a fleet file (address, configuration folder relative
// to the file's folder, an optional name after "#"). Blank lines and lines starting with "#" are
// skipped; a byte-order mark (Notepad writes one) is passed over. A repeated address is warned of
// on `io.err` and kept once, as its first line says. Fails at the first bad line, with its place.
std::variant<Fleet, Fleet_Problem>
Read_Devices(const std::string& file_name, std::vector<std::filesystem::path> folders, Cli_Io& io) {
    const bool fleet_file = folders.empty();
    const bool standard_input = file_name == Standard_Stream_Name;
    const std::string shown = standard_input ? std::string("standard input") : file_name;
    const Result<std::string> content = Read_Input(file_name, io.in);
    if (!content) {
        return Fleet_Problem{content.error(), std::nullopt};
    }
    const std::string_view bytes = content.value();
    const bool utf16 = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
    const std::string decoded = utf16 ? Language_File_Utf8(bytes) : std::string();
    std::string_view rest = utf16 ? std::string_view(decoded) : bytes;
    if (rest.starts_with("\xEF\xBB\xBF")) {
        rest.remove_prefix(3);
    }
    const std::filesystem::path base =
        standard_input ? std::filesystem::path{} : Utf8_Path(file_name).parent_path();

    Fleet fleet{std::move(folders), {}};
    std::unordered_map<std::string, std::size_t> folder_of_text; // a folder's text, looked up once
    std::unordered_map<std::uint32_t, int> first_line;           // of each address
    for (int line_number = 1; !rest.empty(); ++line_number) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        const std::size_t start = line.find_first_not_of(" \t");
        const std::string_view trimmed = Without_Blanks_And_Controls(line);
        if (trimmed.empty() || trimmed.starts_with('#')) {
            continue;
        }
        const auto place = [&](std::size_t column) {
            return File_Place{shown, line_number, static_cast<int>(column) + 1};
        };
        // An address file's line is the address; a fleet line's address ends at a blank.
        std::string_view address_text = trimmed;
        std::size_t after_address = 0;
        if (fleet_file) {
            after_address = std::min(trimmed.find_first_of(" \t#"), trimmed.size());
            address_text = std::string_view(trimmed).substr(0, after_address);
        }
        const std::optional<Ipv4_Address> address = Parse_Ipv4_Text(address_text);
        if (!address) {
            return Fleet_Problem{Failure::Text(Msg_Check_Ip_Address)
                                     .literal(": '" + Quoted_Input(address_text) + "'"),
                                 place(start)};
        }
        Fleet_Device device{*address, 0, {}};
        if (fleet_file) {
            std::string_view more = std::string_view(trimmed).substr(after_address);
            if (const std::size_t hash = more.find('#'); hash != std::string_view::npos) {
                device.Name = Trim_Blanks_And_Controls(more.substr(hash + 1));
                more = more.substr(0, hash);
            }
            const std::size_t folder_start = more.find_first_not_of(" \t");
            const std::string folder_text = Trim_Blanks_And_Controls(more);
            const std::size_t folder_column =
                start + after_address + (folder_start == std::string_view::npos ? 0 : folder_start);
            if (folder_text.empty()) {
                return Fleet_Problem{Failure::Text(Msg_Fleet_No_Folder), place(folder_column)};
            }
            auto known = folder_of_text.find(folder_text);
            if (known == folder_of_text.end()) {
                const std::filesystem::path named = Utf8_Path(folder_text);
                const Result<std::filesystem::path> folder =
                    Config_Folder(Path_Utf8(named.is_absolute() ? named : base / named));
                if (!folder) {
                    return Fleet_Problem{folder.error(), place(folder_column)};
                }
                // The same folder under another name (a link, "..") is built once too.
                std::size_t index = 0;
                while (index < fleet.Folders.size() &&
                       !Names_One_Entry(fleet.Folders[index], folder.value())) {
                    ++index;
                }
                if (index == fleet.Folders.size()) {
                    fleet.Folders.push_back(folder.value());
                }
                known = folder_of_text.emplace(folder_text, index).first;
            }
            device.Folder = known->second;
        }
        const std::uint32_t key = (std::uint32_t{address->Octets[0]} << 24) |
                                  (std::uint32_t{address->Octets[1]} << 16) |
                                  (std::uint32_t{address->Octets[2]} << 8) | address->Octets[3];
        if (const auto [seen, added] = first_line.emplace(key, line_number); !added) {
            io.err << Error_Line(Failure::Text(Msg_Address_Repeated)
                                     .literal(Decimal_Text(seen->second))
                                     .text(Msg_Address_Repeated_End),
                                 io, place(start))
                   << "\n";
            continue;
        }
        fleet.Devices.push_back(std::move(device));
    }
    if (fleet.Devices.empty()) {
        return Fleet_Problem{Failure::Text(Msg_No_Device_Address).literal(shown), std::nullopt};
    }
    return fleet;
}

// What came of one device: fixed words for scripts, in the table and as JSON.
struct Device_Result {
    std::string Words;     // the table's RESULT
    std::string_view Word; // the JSON's "result"
    bool Succeeded = false;
    std::optional<int> Exit_Code;
    std::optional<Failure> Message;
};

Device_Result Result_Of(const Update_Outcome& outcome) {
    Device_Result result;
    result.Exit_Code = outcome.Exit_Code;
    if (const std::optional<Update_Message> message =
            Update_Outcome_Message(outcome, Update_Audience::Command_Line)) {
        result.Message = message->Text;
    }
    switch (outcome.Result) {
    case Update_Result::Updater_Ran:
        if (!outcome.Exit_Code) {
            result.Words = "updater still running";
            result.Word = "updater_running";
        } else if (*outcome.Exit_Code == 0) {
            result.Words = "updated";
            result.Word = "updated";
            result.Succeeded = true;
        } else {
            result.Words = "updater failed (exit " + Decimal_Text(*outcome.Exit_Code) + ")";
            result.Word = "updater_failed";
        }
        break;
    case Update_Result::Updater_Busy:
        result.Words = "not started: updater busy";
        result.Word = "updater_busy";
        break;
    case Update_Result::Lock_Blocked:
        result.Words = "not started: lock blocked";
        result.Word = "lock_blocked";
        break;
    case Update_Result::Device_Not_Found:
        result.Words = "not found";
        result.Word = "not_found";
        break;
    case Update_Result::Address_Error:
        result.Words = "echo failed";
        result.Word = "echo_failed";
        break;
    case Update_Result::Script_Not_Written:
        result.Words = "script not written";
        result.Word = "script_not_written";
        break;
    case Update_Result::Updater_Not_Started:
        result.Words = "updater not started";
        result.Word = "updater_not_started";
        break;
    }
    return result;
}

// A dry run's answer of one device: only the echo.
Device_Result Result_Of(const Ping_Outcome& ping) {
    Update_Outcome outcome;
    outcome.Result = ping.Result == Ping_Result::Not_Found ? Update_Result::Device_Not_Found
                                                           : Update_Result::Address_Error;
    outcome.Echo_Reason = ping.Reason;
    outcome.Echo_Not_Permitted = ping.Not_Permitted;
    if (ping.Result == Ping_Result::Answered) {
        return {"answers", "answers", true, std::nullopt, std::nullopt};
    }
    return Result_Of(outcome);
}

// Seconds with `decimals` digits after a ".", whatever the locale: machine output.
std::string Seconds_Text(double seconds, int decimals) {
    char text[32];
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed, decimals);
    return error == std::errc{} ? std::string(text, end) : std::string("0");
}

// Fills up to `width` with spaces, but puts one after a text that is as long or longer, so columns
// do not run together: "ADDRESS" at 17 gets 10 spaces, a text of 30 at 28 gets 1.
std::string Padded(const std::string& text, std::size_t width) {
    return text + std::string(text.size() < width ? width - text.size() : 1, ' ');
}

// The results as each device ends, so that memory stays flat in the fleet's size: a table, or
// one JSON document of the devices and a summary.
class Result_Writer {
public:
    Result_Writer(std::ostream& out, bool json, const Lang_Strings& strings)
        : out_(out), json_(json), strings_(strings) {
        out_ << (json_ ? std::string("{\"devices\": [")
                       : Padded("ADDRESS", Address_Width) + Padded("RESULT", Result_Width) +
                             "SECONDS\n");
    }

    void Write(const Fleet_Device& device, const std::filesystem::path& folder,
               const Device_Result& result, double seconds) {
        ++devices_;
        succeeded_ += result.Succeeded ? 1 : 0;
        if (!json_) {
            out_ << Padded(device.Address.Text(), Address_Width)
                 << Padded(result.Words, Result_Width) << Seconds_Text(seconds, 1) << "\n";
            return;
        }
        out_ << (devices_ > 1 ? ",\n  " : "\n  ") << "{\"address\": \"" << device.Address.Text()
             << "\", \"name\": " << Json_String(device.Name)
             << ", \"configuration\": " << Json_String(Path_Utf8(folder)) << ", \"result\": \""
             << result.Word << "\", \"exit_code\": "
             << (result.Exit_Code ? Decimal_Text(*result.Exit_Code) : "null")
             << ", \"seconds\": " << Seconds_Text(seconds, 3) << ", \"message\": "
             << (result.Message ? Json_String(Compose_Message(*result.Message, strings_)) : "null")
             << "}";
    }

    // The summary; true when every device succeeded.
    bool Finish(double seconds) {
        if (json_) {
            out_ << (devices_ > 0 ? "\n" : "") << "], \"summary\": {\"devices\": " << devices_
                 << ", \"succeeded\": " << succeeded_ << ", \"failed\": " << devices_ - succeeded_
                 << ", \"seconds\": " << Seconds_Text(seconds, 3) << "}}\n";
        }
        return succeeded_ == devices_;
    }

private:
    static constexpr std::size_t Address_Width = 17;
    static constexpr std::size_t Result_Width = 28;
    std::ostream& out_;
    bool json_;
    const Lang_Strings& strings_;
    std::size_t devices_ = 0;
    std::size_t succeeded_ = 0;
};

// The devices the command line names: --fleet, --ips or --ip (the last two with CONFIG_DIR).
std::variant<Fleet, Fleet_Problem> Devices_Of(const Cli_Invocation& invocation, Cli_Io& io) {
    if (invocation.Has("--fleet")) {
        return Read_Devices(invocation.Value("--fleet"), {}, io);
    }
    const Result<std::filesystem::path> folder = Config_Folder(invocation.positionals[0]);
    if (!folder) {
        return Fleet_Problem{folder.error(), std::nullopt};
    }
    if (invocation.Has("--ips")) {
        return Read_Devices(invocation.Value("--ips"), {folder.value()}, io);
    }
    const Result<Ipv4_Address> address = Ip_Option(invocation);
    if (!address) {
        return Fleet_Problem{address.error(), std::nullopt};
    }
    return Fleet{{folder.value()}, {{address.value(), 0, {}}}};
}

// Points `state` at the configuration in `folder`.
void Activate(App_State& state, const std::filesystem::path& folder) {
    state.Active_Conf_Dir = folder;
    Set_Files(state);
}

} // namespace

// Builds and writes the banks of each configuration once, then for each device in turn checks
// that it answers, writes the script and runs the updater, both beside the program. Every line,
// configuration and gate is checked before anything is sent: 2 says nothing was.
int Run_Update(const Cli_Invocation& invocation, Cli_Io& io) {
    const int sources = (invocation.Has("--ip") ? 1 : 0) + (invocation.Has("--ips") ? 1 : 0) +
                        (invocation.Has("--fleet") ? 1 : 0);
    if (sources != 1) {
        return Usage_Error("update takes one of --ip A.B.C.D, --ips FILE and --fleet FILE", io);
    }
    if (invocation.Has("--fleet") != invocation.positionals.empty()) {
        return Usage_Error(invocation.Has("--fleet") ? "update --fleet takes no CONFIG_DIR"
                                                     : "update takes CONFIG_DIR",
                           io);
    }
    // With --json the reason also comes as {"error": ...}, so that a script reading the JSON
    // learns why nothing was sent.
    const bool json = invocation.Has("--json");
    const auto nothing_sent = [&io, json](const Failure& failure,
                                          const std::optional<File_Place>& place = std::nullopt) {
        return Report_Failure_Json(failure, json, Cli_Nothing_Sent, io, place);
    };
    std::variant<Fleet, Fleet_Problem> read = Devices_Of(invocation, io);
    if (const Fleet_Problem* problem = std::get_if<Fleet_Problem>(&read)) {
        return nothing_sent(problem->Message, problem->Place);
    }
    const Fleet fleet = std::move(std::get<Fleet>(read));
    if (invocation.program_dir.empty()) {
        return nothing_sent(Failure::Text(Msg_Program_Folder_Unknown));
    }
    const bool dry_run = invocation.Has("--dry-run");
    const Cli_Update_Choice choice = Update_Choice_Of(invocation);
    App_State state;
    state.Lang_Strings = io.strings;
    state.Exe_Dir = invocation.program_dir;
    state.Master_Dir = Join_Path(invocation.program_dir, Master_Folder_Name);
    if (const std::optional<Failure> refused = Firmware_Refusal(state.Master_Dir, choice.Option)) {
        return nothing_sent(*refused);
    }
    // The script is the update's own file beside the program; only the configurations' are not.
    for (const std::filesystem::path& folder : fleet.Folders) {
        if (const Status own =
                Refuse_Configuration_File(folder, {}, Join_Path(state.Exe_Dir, Update_Script_Name));
            !own) {
            return nothing_sent(own.error());
        }
    }
    // An updater that another run started may still read the banks and its script.
    Device_Updater updater;
    if (const Status free = dry_run ? Status{} : updater.Updater_Free(state.Exe_Dir); !free) {
        return nothing_sent(free.error());
    }
    Image_Build image;
    for (const std::filesystem::path& folder : fleet.Folders) {
        if (Show_Check_Errors(folder, invocation.Has("--checked"), io)) {
            if (json) {
                io.out << "{\"error\": "
                       << Json_String(Compose_Message(Checked_Refusal(folder), io.strings))
                       << "}\n";
            }
            return Cli_Nothing_Sent;
        }
        Activate(state, folder);
        const Status built =
            dry_run ? image.Build_Banks(Active_Image_Sources(state), User_Decimal_Separator())
                    : updater.Build_Update_Banks(image, state);
        if (!built) {
            return nothing_sent(built.error());
        }
    }

    Icmp_Echo system_echo;
    const Cli_Update_Seams& seams = io.update_seams;
    Echo_Client& echo = seams.Echo != nullptr ? *seams.Echo : system_echo;
    const Update_Settings settings{seams.Timing, seams.Updater_Limit, Program_Output::To_Error};
    Result_Writer results(io.out, json, io.strings);
    const auto run_start = std::chrono::steady_clock::now();
    for (const Fleet_Device& device : fleet.Devices) {
        const std::filesystem::path& folder = fleet.Folders[device.Folder];
        if (state.Active_Conf_Dir != folder) {
            Activate(state, folder);
        }
        const std::string address = device.Address.Text();
        io.err << address << (dry_run ? ": echo\n" : ": updating\n") << std::flush;
        const auto start = std::chrono::steady_clock::now();
        const Device_Result result =
            dry_run ? Result_Of(Send_Ping(device.Address.Field_Texts(), echo, {}, seams.Timing))
                    : Result_Of(updater.Execute_Update(
                          state, {device.Address.Field_Texts(), choice.Option, choice.Read_Back},
                          echo, {}, settings));
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        io.err << address << ": " << result.Words
               << (result.Message ? " - " + Compose_Message(*result.Message, io.strings) : "")
               << "\n"
               << std::flush;
        results.Write(device, folder, result, seconds.count());
    }
    const std::chrono::duration<double> total = std::chrono::steady_clock::now() - run_start;
    return results.Finish(total.count()) ? Cli_Success : Cli_Bad_Input;
}

} // namespace vellicor
