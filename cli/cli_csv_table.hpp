#pragma once

#include "audit/table_csv.hpp"
#include "cli/cli_command.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vellicor {

// The table that export and import name on the command line: "nmea" or "ethercat".
inline std::optional<Csv_Table> Csv_Table_Named(const std::string& name) {
    if (name == "nmea") {
        return Csv_Table::NMEA;
    }
    if (name == "ethercat") {
        return Csv_Table::EtherCAT;
    }
    return std::nullopt;
}

// Runs `act(table, folder)` for the table and the configuration folder that the first two words
// of `command` (export or import) name, and returns its exit code; a table name other than the
// two is a usage error and a folder that is not there a failure, both reported on `io`.
template <class Act>
int With_Csv_Table(const Cli_Invocation& invocation, std::string_view command, Cli_Io& io,
                   Act act) {
    const std::optional<Csv_Table> table = Csv_Table_Named(invocation.positionals[1]);
    if (!table) {
        return Usage_Error(std::string(command) + " takes nmea or ethercat, not '" +
                               invocation.positionals[1] + "'",
                           io);
    }
    const Result<std::filesystem::path> folder = Config_Folder(invocation.positionals[0]);
    if (!folder) {
        return Report_Failure(folder.error(), io);
    }
    return act(*table, folder.value());
}

} // namespace vellicor
