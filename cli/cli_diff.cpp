/*
 * Compares two configuration folders and prints the differences as text or, with --json, as JSON.
 * Both folder names are resolved before the comparison reads any settings, and the failures share
 * one exit code, so a script can tell "different" from "could not compare".
 */
#include "audit/configuration_diff.hpp"
#include "audit/configuration_view.hpp"
#include "base/text_rules.hpp"
#include "cli/cli.hpp"
#include "cli/cli_command.hpp"

namespace vellicor {

// Exit codes as diff's: 0 the same for the device, 1 different, 2 a configuration that cannot
// be read.
int Run_Diff(const Cli_Invocation& invocation, Cli_Io& io) {
    const bool json = invocation.Has("--json");
    const Result<std::filesystem::path> a = Config_Folder(invocation.positionals[0]);
    const Result<std::filesystem::path> b = Config_Folder(invocation.positionals[1]);
    // With two bad names the first is reported and the second is not looked at.
    for (const Result<std::filesystem::path>* folder : {&a, &b}) {
        if (!*folder) {
            return Report_Failure_Json(folder->error(), json, Cli_Trouble, io);
        }
    }
    const Result<Configuration_Diff> diff = Diff_Configurations(
        Image_Sources_Of(a.value()), Image_Sources_Of(b.value()), User_Decimal_Separator());
    if (!diff) {
        return Report_Failure_Json(diff.error(), json, Cli_Trouble, io);
    }
    io.out << (json ? Diff_Json(diff.value()) : Diff_Text(diff.value()));
    // Cli_Bad_Input is the 1 for "different" here, not a failure: the answer has been written by
    // then.
    return diff.value().Same_For_Device ? Cli_Success : Cli_Bad_Input;
}

} // namespace vellicor
