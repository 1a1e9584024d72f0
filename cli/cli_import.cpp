/*
 * Reads CSV text from a file or standard input and imports it into one table of a configuration,
 * once With_Csv_Table has settled which table and folder are meant.
 */
#include "base/file_io.hpp"
#include "base/text_rules.hpp"
#include "cli/cli.hpp"
#include "cli/cli_command.hpp"
#include "cli/cli_csv_table.hpp"

namespace vellicor {

int Run_Import(const Cli_Invocation& invocation, Cli_Io& io) {
    return With_Csv_Table(
        invocation, "import", io, [&](Csv_Table table, const std::filesystem::path& folder) {
            const Result<std::string> csv = Read_Input(invocation.positionals[2], io.in);
            if (!csv) {
                return Report_Failure(csv.error(), io);
            }
            const Result<std::vector<Failure>> imported =
                Import_Table_Csv(folder, table, csv.value(), User_Decimal_Separator());
            if (!imported) {
                return Report_Failure(imported.error(), io);
            }
            // A successful import can still carry warnings; they go to `err` and leave the exit
            // code at 0.
            for (const Failure& warning : imported.value()) {
                io.err << Compose_Message(warning, io.strings) << "\n";
            }
            return Cli_Success;
        });
}

} // namespace vellicor
