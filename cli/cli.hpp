#pragma once

#include <filesystem>
#include <ostream>
#include <span>
#include <string>

namespace vellicor {

inline constexpr int Cli_Success = 0;
inline constexpr int Cli_Bad_Input = 1;
inline constexpr int Cli_Wrong_Usage = 2;

// The usage text of vellicor-cli.
std::string Cli_Usage();

// Runs vellicor-cli on its arguments (the program name excluded); `program_dir` is the folder
// of the program file, whose "MASTER" folder holds the firmware image (empty when unknown: the
// script subcommand then fails). Returns Cli_Success,
// Cli_Bad_Input (message on `err`, nothing written) or Cli_Wrong_Usage (usage on `err`).
int Run_Cli(std::span<const std::string> args, const std::filesystem::path& program_dir,
            std::ostream& out, std::ostream& err);

} // namespace vellicor
