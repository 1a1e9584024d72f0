// Program entry of the configurator: the one file outside ui/ that touches the toolkit.
#include "app/app_state.hpp"
#include "ui/main_window.hpp"

#include <QApplication>
#include <iostream>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const vellicor::Result<std::filesystem::path> folder = vellicor::Program_Folder();
    if (!folder) {
        std::cerr << "vellicor: " << folder.error().pieces.front().literal << '\n';
        return 1;
    }
    vellicor::App_State state;
    vellicor::TFVarirerazFirmWare window(state, folder.value());
    window.show();
    return application.exec();
}
