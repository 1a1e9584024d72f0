// "NMEA_0183_Set_Access.xml" with the NMEA bank compiler, the editor's table and the
// integrator tools (the consistency check and the report of the configuration it belongs to).
#include "base/text_rules.hpp"
#include "fuzz/fuzz_configuration.hpp"
#include "fuzz/fuzz_support.hpp"
#include "image/nmea_bank.hpp"
#include "image/parameter_bank.hpp"
#include "nmea/nmea_catalogue.hpp"
#include "nmea/nmea_listener.hpp"

#include <array>

using namespace vellicor;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Build_NMEA_Map();
    // With the communication settings beside it, so that the RS232 port is on and rows compile.
    const std::uint8_t settings[] = "<Par_Gen/>";
    fuzz::Put_Input("ParGen.xml", settings, sizeof settings - 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = fuzz::Put_Input(NMEA_Access_File_Name, data, size);
    Parameter_Bank parameters;
    Init_Parameter_Bank(parameters);
    parameters.Serial_Port_Mask = 0xFF;
    NMEA_Bank bank;
    Clear_NMEA_Bank(bank);
    if (Compile_NMEA_Bank(path, bank, parameters)) {
        static std::array<std::uint8_t, 2048> buffer;
        fuzz::Require(Write_NMEA_Bank(bank, 0, buffer) == 1536, "the bank is 1536 bytes");
    }
    fuzz::Check_And_Report_Configuration();
    Listener_Grid grid;
    if (!Load_NMEA_Listener_Text(fuzz::As_Text(data, size), path, grid)) {
        return 0;
    }
    const auto copy = fuzz::Scratch_Folder() / "NMEA_saved.xml";
    if (!Save_NMEA_Listener(grid, copy)) {
        return 0;
    }
    // The file keeps the rows up to the first one without a sentence.
    int kept = 0;
    while (kept < grid.Data_Rows() &&
           !Trim_Blanks_And_Controls(grid.Text(Col_Sentence, kept + 1)).empty()) {
        ++kept;
    }
    Listener_Grid again;
    fuzz::Require(Load_NMEA_Listener(copy, again).ok(), "a saved listener table loads");
    fuzz::Require(fuzz::Same_Rows(grid, again, kept), "a saved listener table reads back the same");
    return 0;
}
