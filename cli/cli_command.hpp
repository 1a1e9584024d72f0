#pragma once

#include "base/failure.hpp"
#include "cli/cli.hpp"
#include "lang/lang_strings.hpp"
#include "update/ipv4_address.hpp"

#include <filesystem>
#include <istream>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

// What every subcommand of vellicor-cli gets: its arguments, already checked against its
// entry in the dispatch table of cli.cpp, and the streams and texts to report with.

struct Cli_Invocation {
    std::vector<std::string> positionals;
    std::map<std::string, std::string, std::less<>> options; // a flag maps to the empty text
    std::filesystem::path program_dir;                       // empty when unknown

    bool Has(std::string_view option) const { return options.contains(option); }
    // The option's value, or `fallback` when it was not given.
    std::string Value(std::string_view option, std::string fallback = {}) const;
};

struct Cli_Io {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    Lang_Strings strings; // the language of the configurator beside the program, or English
    Cli_Update_Seams update_seams;
    std::string_view command = {}; // the subcommand run, whose help a usage error points to
};

// The name before every error that has no place in a file.
inline constexpr std::string_view Program_Name = "vellicor-cli";

// The file name that stands for standard output (OUT_FILE) or standard input (FILE, IN.csv,
// --ips, --fleet).
inline constexpr std::string_view Standard_Stream_Name = "-";

// Where in a file a refused line is: 1-based, the column counting bytes.
struct File_Place {
    std::string File;
    int Line = 1;
    int Column = 1;
};

// One line of an error: "FILE:LINE:COLUMN: " and the message for one at `place`, otherwise the
// program's name, ": " and the message.
std::string Error_Line(const Failure& failure, const Cli_Io& io,
                       const std::optional<File_Place>& place = std::nullopt);

// Writes the failure's Error_Line on `err` and returns Cli_Bad_Input.
int Report_Failure(const Failure& failure, Cli_Io& io,
                   const std::optional<File_Place>& place = std::nullopt);

// Writes the failure's message on `err` and, when `json`, the object {"error": message} on `out`
// (so that a script reading the JSON learns why too); returns `exit_code`.
int Report_Failure_Json(const Failure& failure, bool json, int exit_code, Cli_Io& io,
                        const std::optional<File_Place>& place = std::nullopt);

// Writes the problem in one line on `err`, with the help to read, and returns Cli_Wrong_Usage.
int Usage_Error(std::string_view problem, Cli_Io& io);

// All of the file `name` (standard input for "-"), at most Max_Input_File_Size bytes. Fails as
// Read_File, or with Msg_File_Not_Readable and "standard input".
Result<std::string> Read_Input(const std::string& name, std::istream& in);

// Writes `content` to the file `name` as the subcommand's output: standard output for "-";
// otherwise as Write_Output_File does. Returns the exit code, the failure reported.
int Write_Output(const std::string& name, const Result<std::string>& content, Cli_Io& io);

// The configuration folder named by `text` as a full path, or the failure that says in plain
// words that it does not exist or is no folder.
Result<std::filesystem::path> Config_Folder(const std::string& text);

// What --option and --read-back choose (0 and 0 where they are not given).
struct Cli_Update_Choice {
    int Option = 0;
    bool Read_Back = false;
};

// The choice of --option 0|1|2 and --read-back 0|1 (their values checked by the parser).
Cli_Update_Choice Update_Choice_Of(const Cli_Invocation& invocation);

// The device address of --ip in the strict form of the command line, or message 837 with the
// text.
Result<Ipv4_Address> Ip_Option(const Cli_Invocation& invocation);

// Writes the files of the set found only in another letter case, then the consistency check's
// errors for the configuration in `folder` on `err`: as a warning
// (the build goes on: the configurator asks, the command line says), or, when `checked`, after
// Msg_Checked_Refused, and then returns true (the caller writes and sends nothing). Nothing when
// it finds no error or cannot read a file (the build then says why).
bool Show_Check_Errors(const std::filesystem::path& folder, bool checked, Cli_Io& io);

// Msg_Checked_Refused for the configuration in `folder`.
Failure Checked_Refusal(const std::filesystem::path& folder);

// Warns on `err` when a bank file of `folder` is missing (Msg_Banks_Not_Built) or older than one
// of its three settings files (Msg_Banks_Older): a script would name what the updater cannot
// find or an outdated configuration.
void Warn_Of_Stale_Banks(const std::filesystem::path& folder, Cli_Io& io);

// The refusal to send the firmware with `option` (0 and 1) while "Img4512A.sim" is no file in
// `master_dir`: Msg_Firmware_Refused, the image's path, Msg_Firmware_Refused_End. Nothing when it
// is there or not sent.
std::optional<Failure> Firmware_Refusal(const std::filesystem::path& master_dir, int option);

// The subcommands; each returns the exit code. A subcommand that writes an OUT file finds it
// already checked against the configuration's own files (Refuse_Configuration_File).
int Run_Build(const Cli_Invocation& invocation, Cli_Io& io);
int Run_Update(const Cli_Invocation& invocation, Cli_Io& io);
int Run_Esi(const Cli_Invocation& invocation, Cli_Io& io);
int Run_Script(const Cli_Invocation& invocation, Cli_Io& io);
int Run_Check(const Cli_Invocation& invocation, Cli_Io& io);
int Run_Dump(const Cli_Invocation& invocation, Cli_Io& io);
int Run_Diff(const Cli_Invocation& invocation, Cli_Io& io);
int Run_Export(const Cli_Invocation& invocation, Cli_Io& io);
int Run_Import(const Cli_Invocation& invocation, Cli_Io& io);
int Run_Report(const Cli_Invocation& invocation, Cli_Io& io);
int Run_Set(const Cli_Invocation& invocation, Cli_Io& io);
int Run_Get(const Cli_Invocation& invocation, Cli_Io& io);

} // namespace vellicor
