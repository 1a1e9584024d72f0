#include "base/file_io.hpp"
#include "base/text_rules.hpp"
#include "cli/cli.hpp"
#include "cli/cli_command.hpp"
#include "cli/cli_csv_table.hpp"

namespace vellicor {

int Run_Import(const Cli_Invocation& invocation, Cli_Io& io) {
    const std::optional<Csv_Table> table = Csv_Table_Named(invocation.positionals[1]);
    if (!table) {
        return Usage_Error("import takes nmea or ethercat, not '" + invocation.positionals[1] + "'",
                           io);
    }
    const Result<std::filesystem::path> folder = Config_Folder(invocation.positionals[0]);
    if (!folder) {
        return Report_Failure(folder.error(), io);
    }
    const Result<std::string> csv = Read_File(Utf8_Path(invocation.positionals[2]));
    if (!csv) {
        return Report_Failure(csv.error(), io);
    }
    const Status imported =
        Import_Table_Csv(folder.value(), *table, csv.value(), User_Decimal_Separator());
    return imported ? Cli_Success : Report_Failure(imported.error(), io);
}

} // namespace vellicor
