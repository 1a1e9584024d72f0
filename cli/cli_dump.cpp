#include "audit/bank_dump.hpp"
#include "base/file_io.hpp"
#include "base/text_rules.hpp"
#include "cli/cli.hpp"
#include "cli/cli_command.hpp"

#include <cstdint>
#include <vector>

namespace vellicor {

// FILE "-" reads standard input. Exit codes: 0 a sound bank file, 1 a damaged file or none of the
// banks, 2 a file that cannot be read (and wrong usage).
int Run_Dump(const Cli_Invocation& invocation, Cli_Io& io) {
    const bool json = invocation.Has("--json");
    // The front door has checked that --bank is 1, 2 or 3.
    const int bank = invocation.Has("--bank") ? invocation.Value("--bank")[0] - '0' : 0;
    const std::string& name = invocation.positionals[0];
    const std::filesystem::path path =
        name == Standard_Stream_Name ? std::filesystem::path("standard input") : Utf8_Path(name);
    const Result<std::string> content = Read_Input(name, io.in);
    if (!content) {
        return Report_Failure_Json(content.error(), json, Cli_Trouble, io);
    }
    const std::string& text = content.value();
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    const Result<Bank_Dump> dump = Dump_Bank(bytes, bank, path);
    if (!dump) {
        return Report_Failure_Json(dump.error(), json, Cli_Bad_Input, io);
    }
    io.out << (json ? Dump_Json(dump.value()) : Dump_Text(dump.value()));
    return Cli_Success;
}

} // namespace vellicor
