// "ParGen.xml" with the parameter-bank fill: a loaded file saves and reads back the same, and
// the bank is filled and put whatever the file holds.
#include "comm/pargen_settings.hpp"
#include "fuzz/fuzz_support.hpp"
#include "image/parameter_bank.hpp"

#include <array>

using namespace vellicor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = fuzz::Put_Input("ParGen.xml", data, size);
    Parameter_Bank bank;
    Init_Parameter_Bank(bank);
    EtherCAT_Identity identity;
    if (Fill_Parameter_Bank(path, bank, identity)) {
        static std::array<std::uint8_t, 4096> buffer;
        fuzz::Require(Put_Parameter_Bank(bank, 0, buffer) == 2048, "the bank is 2048 bytes");
    }
    const Result<TParGen_Settings> loaded = Load_ParGen(path);
    if (!loaded) {
        return 0;
    }
    const auto copy = fuzz::Scratch_Folder() / "ParGen_saved.xml";
    if (Save_ParGen(copy, loaded.value())) {
        const Result<TParGen_Settings> again = Load_ParGen(copy);
        fuzz::Require(again && again.value() == loaded.value(),
                      "saved settings read back unchanged");
    }
    return 0;
}
