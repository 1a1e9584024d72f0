#pragma once

// The stand-in for the device's updater program that the update tests run in its place.

#include "base/tests/temp_folder.hpp"
#include "update/device_update.hpp"

#include <filesystem>
#include <string_view>
#include <sys/stat.h>

namespace vellicor::testing {

// Writes the shell script `text` as the updater program into `program_folder` and makes it
// executable, so that an update runs it instead of the real updater.
inline void Install_Stand_In_Updater(const std::filesystem::path& program_folder,
                                     std::string_view text) {
    const std::filesystem::path updater = program_folder / Updater_Program_Name;
    Write_Text(updater, text);
    ::chmod(updater.c_str(), 0755);
}

} // namespace vellicor::testing
