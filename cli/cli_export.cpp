/*
 * Writes one table of a configuration as CSV to the file named by the third word; With_Csv_Table
 * resolves the first two.
 */
#include "base/file_io.hpp"
#include "base/text_rules.hpp"
#include "cli/cli.hpp"
#include "cli/cli_command.hpp"
#include "cli/cli_csv_table.hpp"

namespace vellicor {

int Run_Export(const Cli_Invocation& invocation, Cli_Io& io) {
    return With_Csv_Table(
        invocation, "export", io, [&](Csv_Table table, const std::filesystem::path& folder) {
            const Result<std::string> csv = Export_Table_Csv(folder, table);
            if (!csv) {
                return Report_Failure(csv.error(), io);
            }
            // The whole CSV is in memory before the output path is touched, so a failed export
            // writes nothing.
            const Status written =
                Write_File_Atomic(Utf8_Path(invocation.positionals[2]), csv.value());
            return written ? Cli_Success : Report_Failure(written.error(), io);
        });
}

} // namespace vellicor
