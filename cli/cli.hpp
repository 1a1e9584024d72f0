#pragma once

#include "app/start_program.hpp"
#include "update/send_ping.hpp"

#include <chrono>
#include <filesystem>
#include <istream>
#include <ostream>
#include <span>
#include <string>

namespace vellicor {

inline constexpr int Cli_Success = 0;
inline constexpr int Cli_Bad_Input = 1;
inline constexpr int Cli_Wrong_Usage = 2;
// check, diff and dump: 1 for findings, a difference or damage, and this for trouble (a missing
// folder, a file that cannot be read or is not well-formed), as diff and grep share it with
// wrong usage.
inline constexpr int Cli_Trouble = 2;
// update: nothing was sent to any device (wrong usage, a bad address or fleet file, a refused
// configuration, an updater that still runs), apart from 1 for a device that failed after the
// run started.
inline constexpr int Cli_Nothing_Sent = 2;

// What the update subcommand reaches the devices with; tests replace the echo and shorten the
// times.
struct Cli_Update_Seams {
    Echo_Client* Echo = nullptr; // nullptr: the system's ICMP echo
    Ping_Timing Timing;
    std::chrono::milliseconds Updater_Limit = Start_Program_Limit;
};

// The usage text of vellicor-cli.
std::string Cli_Usage();

// Runs vellicor-cli on its arguments (the program name excluded); `program_dir` is the folder
// of the program file, whose "MASTER" folder holds the firmware image, beside which update
// writes the script and runs the updater, and whose settings file names the language of the
// messages (empty when unknown: English, and script and update fail). `in` is what a file named
// "-" reads. Returns Cli_Success, Cli_Bad_Input (message on `err`, nothing written; for check:
// an error was found, or with --strict any finding, for diff: the configurations differ, for
// dump: the file is damaged or no bank file, for update: a device not updated after the run
// started; also when `out` cannot be written) or Cli_Wrong_Usage (one line on `err`); check,
// diff and dump return Cli_Trouble when a folder or file cannot be read, update
// Cli_Nothing_Sent when it sent nothing.
int Run_Cli(std::span<const std::string> args, const std::filesystem::path& program_dir,
            std::istream& in, std::ostream& out, std::ostream& err,
            const Cli_Update_Seams& update_seams = {});

} // namespace vellicor
