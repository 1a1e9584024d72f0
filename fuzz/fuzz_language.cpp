// Language files: any bytes decode and apply, every entry stays within its bound.
#include "fuzz/fuzz_support.hpp"
#include "lang/lang_strings.hpp"

using namespace vellicor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Lang_Strings strings;
    Build_Default_Strings(strings);
    (void)Apply_Language_Text(Language_File_Utf8(fuzz::As_Text(data, size)), strings);
    for (int i = 0; i < Lang_String_Count; ++i) {
        fuzz::Require(strings[i].size() <= Max_Language_Text_Size, "entries stay bounded");
    }
    return 0;
}
