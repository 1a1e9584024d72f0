/*
 * Sets up the process for the command line (number format, console text), hands the arguments and
 * standard streams to Run_Cli and turns an escaping exception into a message and an exit code.
 */
#include "app/app_state.hpp"
#include "base/file_io.hpp"
#include "base/program_folder.hpp"
#include "cli/cli.hpp"
#include "cli/console_text.hpp"

#include <clocale>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Real numbers in the settings files follow the user's number format, as in the configurator.
    std::setlocale(LC_NUMERIC, "");
    vellicor::Fail_Writes_Past_Size_Limit();
    // Declared outside the try block, so it is still alive when the handler writes to std::cerr.
    const vellicor::Console_Text console;
    try {
        const std::vector<std::string> args = vellicor::Program_Arguments(argc, argv);
        const vellicor::Result<std::filesystem::path> program_dir = vellicor::Program_Folder();
        return vellicor::Run_Cli(args, program_dir ? program_dir.value() : std::filesystem::path{},
                                 std::cin, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "vellicor-cli: " << e.what() << "\n";
        return vellicor::Cli_Bad_Input;
    }
}
