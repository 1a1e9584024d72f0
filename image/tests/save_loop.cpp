// Saves one kind of file over and over, alternating two versions, until it is killed: the
// crash-safety test kills it at random moments and checks what it finds on disk.
//   vellicor_save_loop xml FILE                   two settings documents through the atomic writer
//   vellicor_save_loop banks BIN FIXTURES         the bank sets of FIXTURES/full and FIXTURES/small
//   vellicor_save_loop banks BIN FIXTURES COUNT   the same COUNT times, then ends; each failed
//                                                 save's reason on standard error, and the exit
//                                                 code 1 when any failed
// Writes one byte to standard output when the loop starts.

#include "base/xml_io.hpp"
#include "image/image_build.hpp"
#include "image/tests/save_loop_versions.hpp"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

void Ready() {
    const char byte = 'r';
    (void)::write(STDOUT_FILENO, &byte, 1);
}

} // namespace

int main(int argc, char** argv) {
    using namespace vellicor;
    const std::string kind = argc > 1 ? argv[1] : "";
    if (kind == "xml" && argc == 3) {
        pugi::xml_document versions[2];
        for (std::size_t v = 0; v < 2; ++v) {
            if (!Load_Xml_Text(testing::Settings_Version(v), "version", versions[v])) {
                return 2;
            }
        }
        Ready();
        for (unsigned n = 0;; ++n) {
            (void)Save_Xml_File(versions[n % 2], argv[2]);
        }
    }
    if (kind == "banks" && (argc == 4 || argc == 5)) {
        Image_Build versions[2];
        for (std::size_t v = 0; v < 2; ++v) {
            if (!versions[v].Build_Banks(testing::Bank_Version_Sources(argv[3], v), '.')) {
                return 2;
            }
        }
        const long count = argc == 5 ? std::stol(argv[4]) : -1;
        int failed = 0;
        Ready();
        for (long n = 0; count < 0 || n < count; ++n) {
            const Status saved = versions[n % 2].Write_Bank_Files(argv[2]);
            if (!saved) {
                ++failed;
                for (const Message_Piece& piece : saved.error().pieces) {
                    const std::string text = piece.text_index < 0
                                                 ? piece.literal
                                                 : "[" + std::to_string(piece.text_index) + "] ";
                    std::fputs(text.c_str(), stderr);
                }
                std::fputs("\n", stderr);
            }
        }
        return failed == 0 ? 0 : 1;
    }
    std::fputs("usage: vellicor_save_loop xml FILE | banks BIN FIXTURES [COUNT]\n", stderr);
    return 2;
}
