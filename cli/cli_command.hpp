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
};

// Writes the failure's message on `err` and returns Cli_Bad_Input.
int Report_Failure(const Failure& failure, Cli_Io& io);

// Writes the failure's message on `err` and, when `json`, the object {"error": message} on `out`
// (so that a script reading the JSON learns why too); returns `exit_code`.
int Report_Failure_Json(const Failure& failure, bool json, int exit_code, Cli_Io& io);

// Writes the problem and the usage on `err` and returns Cli_Wrong_Usage.
int Usage_Error(std::string_view problem, Cli_Io& io);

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
// errors for the configuration in `folder` on `err` as a warning (the build goes on: the
// configurator asks, the command line says); nothing when it finds neither (the build says why
// when it cannot read a file).
void Warn_Of_Check_Errors(const std::filesystem::path& folder, Cli_Io& io);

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

} // namespace vellicor
