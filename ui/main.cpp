// Program entry of the configurator.
#include "app/app_state.hpp"
#include "base/file_io.hpp"
#include "base/program_folder.hpp"
#include "lang/lang_strings.hpp"
#include "ui/main_window.hpp"

#include <QApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    vellicor::Fail_Writes_Past_Size_Limit();
    QApplication application(argc, argv);
    const vellicor::Result<std::filesystem::path> folder = vellicor::Program_Folder();
    if (!folder) {
        std::fprintf(stderr, "vellicor: %s\n",
                     vellicor::Compose_Message(folder.error(), vellicor::Lang_Strings{}).c_str());
        return 1;
    }
    vellicor::App_State state;
    vellicor::TFVarirerazFirmWare window(state, folder.value());
    window.show();
    return application.exec();
}
