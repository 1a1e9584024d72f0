/*
 * Writes one table of a configuration as CSV; With_Csv_Table settles the table and folder first,
 * so the lambda runs only with both valid.
 */
#include "base/text_rules.hpp"
#include "cli/cli.hpp"
#include "cli/cli_command.hpp"
#include "cli/cli_csv_table.hpp"

namespace vellicor {

int Run_Export(const Cli_Invocation& invocation, Cli_Io& io) {
    return With_Csv_Table(
        invocation, "export", io, [&](Csv_Table table, const std::filesystem::path& folder) {
            return Write_Output(invocation.positionals[2], Export_Table_Csv(folder, table), io);
        });
}

} // namespace vellicor
