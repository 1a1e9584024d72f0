#include "audit/configuration_diff.hpp"
#include "audit/configuration_view.hpp"
#include "audit/revision_folder.hpp"
#include "base/text_rules.hpp"
#include "cli/cli.hpp"
#include "cli/cli_command.hpp"

#include <optional>

namespace vellicor {
namespace {

// The folder a side of the comparison names: a folder, or "REV:PATH" of the git repository the
// current folder lies in, whose files `revision` then holds.
Result<std::filesystem::path> Side_Folder(const std::string& argument,
                                          std::optional<Revision_Folder>& revision) {
    if (!Names_Revision_Folder(argument)) {
        return Config_Folder(argument);
    }
    Result<Revision_Folder> read = Read_Revision_Folder(argument, {});
    if (!read) {
        return read.error();
    }
    revision.emplace(std::move(read.value()));
    return revision->Folder();
}

} // namespace

// Exit codes as diff's: 0 the same for the device, 1 different, 2 a configuration that cannot
// be read.
int Run_Diff(const Cli_Invocation& invocation, Cli_Io& io) {
    const bool json = invocation.Has("--json");
    std::optional<Revision_Folder> revision_a;
    std::optional<Revision_Folder> revision_b;
    const Result<std::filesystem::path> a = Side_Folder(invocation.positionals[0], revision_a);
    if (!a) {
        return Report_Failure_Json(a.error(), json, Cli_Trouble, io);
    }
    const Result<std::filesystem::path> b = Side_Folder(invocation.positionals[1], revision_b);
    if (!b) {
        return Report_Failure_Json(b.error(), json, Cli_Trouble, io);
    }
    const Result<Configuration_Diff> diff = Diff_Configurations(
        Image_Sources_Of(a.value()), Image_Sources_Of(b.value()), User_Decimal_Separator());
    if (!diff) {
        return Report_Failure_Json(diff.error(), json, Cli_Trouble, io);
    }
    io.out << (json ? Diff_Json(diff.value()) : Diff_Text(diff.value()));
    return diff.value().Same_For_Device ? Cli_Success : Cli_Bad_Input;
}

} // namespace vellicor
