// vellicor-lng-template OUTPUT: writes the built-in English table as a language file, the
// "English.lng" installed beside the programs and the starting point of every translation.
#include "lang/lang_strings.hpp"
#include "lang/language_template.hpp"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vellicor-lng-template OUTPUT.lng\n");
        return 2;
    }
    const vellicor::Lang_Strings english;
    const auto written =
        vellicor::Write_Language_File(argv[1], english, vellicor::Default_Language_Name);
    if (!written) {
        std::fprintf(stderr, "%s\n", vellicor::Compose_Message(written.error(), english).c_str());
        return 1;
    }
    return 0;
}
