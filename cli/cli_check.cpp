#include "audit/consistency_check.hpp"
#include "base/text_rules.hpp"
#include "cli/cli.hpp"
#include "cli/cli_command.hpp"

namespace vellicor {

int Run_Check(const Cli_Invocation& invocation, Cli_Io& io) {
    const Result<std::filesystem::path> folder = Config_Folder(invocation.positionals[0]);
    if (!folder) {
        return Report_Failure(folder.error(), io);
    }
    const Result<std::vector<Finding>> findings =
        Check_Image_Sources_Of(Image_Sources_Of(folder.value()), User_Decimal_Separator());
    if (!findings) {
        return Report_Failure(findings.error(), io);
    }
    if (invocation.Has("--json")) {
        io.out << Findings_Json(findings.value(), io.strings);
    } else {
        std::size_t errors = 0;
        for (const Finding& f : findings.value()) {
            errors += f.Level == Severity::Error ? 1 : 0;
        }
        io.out << Findings_Text(findings.value(), io.strings) << errors << " error(s), "
               << findings.value().size() - errors << " warning(s)\n";
    }
    return Has_Errors(findings.value()) ? Cli_Bad_Input : Cli_Success;
}

} // namespace vellicor
