#pragma once

#include "base/failure.hpp"
#include "lang/lang_strings.hpp"

#include <filesystem>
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
    std::ostream& out;
    std::ostream& err;
    Lang_Strings strings; // built-in English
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

// Refuses an OUT_FILE that would overwrite what the configuration in `folder` is built from, or
// anything in its "bin" that the updater flashes from (Msg_File_Not_Writable with the reason).
Status Refuse_Configuration_File(const std::filesystem::path& folder,
                                 const std::filesystem::path& out_file);

// The subcommands; each returns the exit code.
int Run_Build(const Cli_Invocation& invocation, Cli_Io& io);
int Run_Esi(const Cli_Invocation& invocation, Cli_Io& io);
int Run_Script(const Cli_Invocation& invocation, Cli_Io& io);
int Run_Check(const Cli_Invocation& invocation, Cli_Io& io);
int Run_Dump(const Cli_Invocation& invocation, Cli_Io& io);
int Run_Diff(const Cli_Invocation& invocation, Cli_Io& io);
int Run_Export(const Cli_Invocation& invocation, Cli_Io& io);
int Run_Import(const Cli_Invocation& invocation, Cli_Io& io);
int Run_Report(const Cli_Invocation& invocation, Cli_Io& io);

} // namespace vellicor
