#pragma once

#include "base/failure.hpp"

#include <filesystem>

namespace vellicor {

// The folder that holds the running program file, without a trailing separator, found from the
// program file itself (never the working folder). Fails with Msg_Program_Folder_Unknown when
// the system does not tell.
Result<std::filesystem::path> Program_Folder();

} // namespace vellicor
