// The version server's reply: any bytes are read as a version or as none, never trusted further.
#include "base/text_rules.hpp"
#include "fuzz/fuzz_support.hpp"
#include "options/version_check.hpp"

using namespace vellicor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view reply = fuzz::As_Text(data, size);
    fuzz::Require(Conv_Version(reply) >= -1, "a version is -1 or a value");
    // A reply reports a newer version only when it holds one above the program's own.
    if (Reply_Reports_Newer(reply, "1.001")) {
        fuzz::Require(Conv_Version(Trim_Blanks_And_Controls(reply)) > 1001,
                      "only a version above 1.001 is newer");
    }
    return 0;
}
