#include "base/file_io.hpp"
#include "base/text_rules.hpp"
#include "cli/cli.hpp"
#include "cli/cli_command.hpp"
#include "cli/cli_csv_table.hpp"

namespace vellicor {

int Run_Export(const Cli_Invocation& invocation, Cli_Io& io) {
    const std::optional<Csv_Table> table = Csv_Table_Named(invocation.positionals[1]);
    if (!table) {
        return Usage_Error("export takes nmea or ethercat, not '" + invocation.positionals[1] + "'",
                           io);
    }
    const Result<std::filesystem::path> folder = Config_Folder(invocation.positionals[0]);
    if (!folder) {
        return Report_Failure(folder.error(), io);
    }
    const Result<std::string> csv = Export_Table_Csv(folder.value(), *table);
    if (!csv) {
        return Report_Failure(csv.error(), io);
    }
    const Status written = Write_File_Atomic(Utf8_Path(invocation.positionals[2]), csv.value());
    return written ? Cli_Success : Report_Failure(written.error(), io);
}

} // namespace vellicor
