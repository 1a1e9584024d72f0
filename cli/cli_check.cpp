/*
 * Runs the consistency check on one configuration folder and prints its findings, as JSON or as
 * text that ends in a count. The exit code comes from the findings and --strict, not from the
 * output form, so --json does not change it. A folder or file that cannot be read ends the run
 * before any findings are printed.
 */
#include "audit/consistency_check.hpp"
#include "base/text_rules.hpp"
#include "cli/cli.hpp"
#include "cli/cli_command.hpp"

namespace vellicor {

// Exit codes: 0 no error (warnings at most), 1 an error found (with --strict: any finding), 2 a
// folder or file that cannot be read.
int Run_Check(const Cli_Invocation& invocation, Cli_Io& io) {
    const bool json = invocation.Has("--json");
    const Result<std::filesystem::path> folder = Config_Folder(invocation.positionals[0]);
    if (!folder) {
        return Report_Failure_Json(folder.error(), json, Cli_Trouble, io);
    }
    const Result<std::vector<Finding>> findings =
        Check_Configuration_Files(Image_Sources_Of(folder.value()), User_Decimal_Separator());
    if (!findings) {
        return Report_Failure_Json(findings.error(), json, Cli_Trouble, io);
    }
    if (json) {
        io.out << Findings_Json(findings.value(), io.strings);
    } else {
        std::size_t errors = 0;
        for (const Finding& f : findings.value()) {
            // Every finding that is not an error counts as a warning: five findings with two
            // errors end in "2 error(s), 3 warning(s)".
            errors += f.Level == Severity::Error ? 1 : 0;
        }
        io.out << Findings_Text(findings.value(), io.strings) << errors << " error(s), "
               << findings.value().size() - errors << " warning(s)\n";
    }
    // With warnings only, the exit code is 0, or 1 under --strict; an empty list passes either
    // way.
    const bool strict_fails = invocation.Has("--strict") && !findings.value().empty();
    return Has_Errors(findings.value()) || strict_fails ? Cli_Bad_Input : Cli_Success;
}

} // namespace vellicor
