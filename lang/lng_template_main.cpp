// vellicor-lng-template OUTPUT: writes the built-in English table as a language file, the
// "English.lng" installed beside the programs and the starting point of every translation.
#include "lang/lang_strings.hpp"
#include "lang/language_template.hpp"

#include <cstdio>
#include <string_view>

namespace {

constexpr const char* Usage = "usage: vellicor-lng-template OUTPUT.lng\n"
                              "Writes the built-in English texts as a language file.\n";

} // namespace

int main(int argc, char** argv) {
    const std::string_view output = argc == 2 ? argv[1] : "";
    if (output == "--help" || output == "-h") {
        std::fputs(Usage, stdout);
        return 0;
    }
    // An option it does not know is never taken for a file name ("./-x" names such a file).
    if (argc != 2 || output.empty() || output.starts_with('-')) {
        std::fputs(Usage, stderr);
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
