#pragma once

// The stand-in for the device's updater program that the update tests run in its place.

#include "base/tests/temp_folder.hpp"
#include "update/device_update.hpp"

#include <filesystem>
#include <string_view>

namespace vellicor::testing {

// Puts the stand-in program (app/tests/stand_in_program.cpp, which says what it records) into
// `program_folder` as the updater, with `steps` as what it does after recording its run, so that
// an update runs it instead of the real updater.
inline void Install_Stand_In_Updater(const std::filesystem::path& program_folder,
                                     std::string_view steps) {
    std::filesystem::copy_file(VELLICOR_STAND_IN_PROGRAM, program_folder / Updater_Program_Name,
                               std::filesystem::copy_options::overwrite_existing);
    Write_Text(program_folder / "stand_in.txt", steps);
}

} // namespace vellicor::testing
