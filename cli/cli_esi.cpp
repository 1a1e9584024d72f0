/*
 * Composes the ESI text from two files of one configuration and passes the result, text or
 * failure, to Write_Output, which reports a failure and supplies the exit code.
 */
#include "base/text_rules.hpp"
#include "cli/cli_command.hpp"
#include "ethercat/esi_file.hpp"
#include "image/image_build.hpp"

namespace vellicor {

int Run_Esi(const Cli_Invocation& invocation, Cli_Io& io) {
    const Result<std::filesystem::path> folder = Config_Folder(invocation.positionals[0]);
    if (!folder) {
        return Report_Failure(folder.error(), io);
    }
    const Image_Sources files = Image_Sources_Of(folder.value());
    const std::string& out = invocation.positionals[1];
    return Write_Output(
        out, ESI_File_Text(files.File_ParGen, files.File_EtherCAT_Slave, Utf8_Path(out)), io);
}

} // namespace vellicor
