#include "base/file_io.hpp"
#include "base/text_rules.hpp"
#include "cli/cli_command.hpp"
#include "image/image_build.hpp"

namespace vellicor {

// The update step's build: the configuration's file set in, its "bin" folder out.
int Run_Build(const Cli_Invocation& invocation, Cli_Io& io) {
    const Result<std::filesystem::path> folder = Config_Folder(invocation.positionals[0]);
    if (!folder) {
        return Report_Failure(folder.error(), io);
    }
    if (Show_Check_Errors(folder.value(), invocation.Has("--checked"), io)) {
        return Cli_Bad_Input;
    }
    Image_Build image;
    Status status = image.Build_Banks(Image_Sources_Of(folder.value()), User_Decimal_Separator());
    if (status) {
        status = image.Write_Bank_Files(Join_Path(folder.value(), Bin_Folder_Name));
    }
    return status ? Cli_Success : Report_Failure(status.error(), io);
}

} // namespace vellicor
