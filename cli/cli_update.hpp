#pragma once

#include "app/start_program.hpp"
#include "update/send_ping.hpp"

#include <chrono>
#include <filesystem>
#include <ostream>
#include <span>
#include <string>

namespace vellicor {

// What the update subcommand reaches the devices with; tests replace the echo and shorten the
// times.
struct Cli_Update_Seams {
    Echo_Client* Echo = nullptr; // nullptr: the system's ICMP echo
    Ping_Timing Timing;
    std::chrono::milliseconds Updater_Limit = Start_Program_Limit;
};

// The usage lines of the update subcommand, as Cli_Usage shows them.
std::string Cli_Update_Usage();

// Runs "vellicor-cli update" on its arguments (starting with "update"): builds and writes the
// banks of CONFIG_DIR once, then for each address in turn checks that the device answers,
// writes the script and runs the updater, both beside the program in `program_dir`. Results
// go to `out` as a table, progress and messages to `err`. Returns Cli_Success when every
// device was updated and its updater ended with 0, Cli_Bad_Input otherwise (a bad address,
// address file or build sends nothing), Cli_Wrong_Usage with the usage on `err`.
int Run_Cli_Update(std::span<const std::string> args, const std::filesystem::path& program_dir,
                   std::ostream& out, std::ostream& err, const Cli_Update_Seams& seams = {});

} // namespace vellicor
