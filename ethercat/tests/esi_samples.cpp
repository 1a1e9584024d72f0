// Writes sample ESI files for the schema check: esi_samples INPUT_DIR OUTPUT_DIR NAME...
// Each NAME is a folder of INPUT_DIR that may hold "ParGen.xml" and "EtherCAT_Slave.xml";
// a folder that is absent stands for a configuration without settings files.
#include "ethercat/esi_file.hpp"

#include <filesystem>
#include <iostream>
#include <system_error>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: esi_samples INPUT_DIR OUTPUT_DIR NAME...\n";
        return 2;
    }
    const std::filesystem::path input = argv[1];
    const std::filesystem::path output = argv[2];
    std::error_code error;
    std::filesystem::create_directories(output, error);
    int failures = 0;
    for (int i = 3; i < argc; ++i) {
        const std::string name = argv[i];
        const vellicor::Status status = vellicor::Create_ESI_File(
            input / name / "ParGen.xml", input / name / "EtherCAT_Slave.xml",
            output / (name + ".xml"));
        if (!status) {
            std::cerr << name << ": ESI file not written\n";
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
