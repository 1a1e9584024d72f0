/*
 * Reads a configuration once, checks that same view and writes a report built from both. Findings
 * go into the report and do not affect the exit code, which is Write_Output's once the
 * configuration has been read.
 */
#include "audit/configuration_report.hpp"
#include "base/file_io.hpp"
#include "base/text_rules.hpp"
#include "cli/cli.hpp"
#include "cli/cli_command.hpp"

namespace vellicor {

int Run_Report(const Cli_Invocation& invocation, Cli_Io& io) {
    const Result<std::filesystem::path> folder = Config_Folder(invocation.positionals[0]);
    if (!folder) {
        return Report_Failure(folder.error(), io);
    }
    const Result<Configuration_View> view =
        Read_Configuration(Image_Sources_Of(folder.value()), User_Decimal_Separator());
    if (!view) {
        return Report_Failure(view.error(), io);
    }
    const std::vector<Finding> findings =
        Check_Configuration(view.value(), User_Decimal_Separator());
    // Only the last part of the folder's path is used: "/data/alpha" gives "alpha".
    const std::string name = Path_Utf8(folder.value().filename());
    return Write_Output(invocation.positionals[1],
                        Configuration_Report(name, view.value(), findings, io.strings), io);
}

} // namespace vellicor
