// vellicor-cli dump on arbitrary bytes: every bank decoder either decodes or names the damage,
// and what it decodes prints as text and as JSON.
#include "audit/bank_dump.hpp"
#include "fuzz/fuzz_support.hpp"

#include <span>

using namespace vellicor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    for (int bank = 0; bank <= 3; ++bank) {
        const Result<Bank_Dump> dump = Dump_Bank(bytes, bank, "fuzz.bin");
        if (dump) {
            fuzz::Require(bank == 0 || dump.value().Bank == bank, "the named bank is decoded");
            fuzz::Require(dump.value().Size == size, "the dump covers the file");
            (void)Dump_Text(dump.value());
            (void)Dump_Json(dump.value());
        } else {
            fuzz::Require(!dump.error().pieces.empty(), "a refusal says why");
        }
    }
    return 0;
}
