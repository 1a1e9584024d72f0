#pragma once

#include "base/failure.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace vellicor {

// The folder that holds the running program file, without a trailing separator, found from the
// program file itself (never the working folder). Fails with Msg_Program_Folder_Unknown when
// the system does not tell.
Result<std::filesystem::path> Program_Folder();

// The program's command-line arguments after its own name, in UTF-8 whatever the system's code
// page: on Windows from the command line as the system keeps it (UTF-16), where `argv` would
// hold only what the code page can spell; elsewhere `argv` as it stands.
std::vector<std::string> Program_Arguments(int argc, char** argv);

} // namespace vellicor
