// Renders the main window and every dialog it opens offscreen to PNG files, for the README:
//
//   vellicor-window-pictures OUT_DIR
//
// The windows show a sample configuration in a temporary workspace, with the language files
// of the program's own "LANGUAGE" folder; nothing else is written.
#include "app/app_state.hpp"
#include "app/configurations.hpp"
#include "base/program_folder.hpp"
#include "ui/about_dialog.hpp"
#include "ui/boot_dialog.hpp"
#include "ui/ethercat_slave_dialog.hpp"
#include "ui/main_window.hpp"
#include "ui/new_project_dialog.hpp"
#include "ui/nmea_access_dialog.hpp"
#include "ui/open_conf_dialog.hpp"
#include "ui/pargen_dialog.hpp"
#include "ui/qt_text.hpp"
#include "ui/soft_options_dialog.hpp"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <cstdio>

namespace {

bool Save_Picture(QWidget& window, const QString& folder) {
    window.show();
    QApplication::processEvents();
    const QString file = QDir(folder).filePath(window.objectName() + ".png");
    const bool saved = window.grab().save(file);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(file));
    window.hide();
    return saved;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vellicor-window-pictures OUT_DIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir workspace;
    if (!workspace.isValid() || !QDir().mkpath(out)) {
        return 1;
    }
    const auto program = vellicor::Program_Folder();
    if (program) {
        const QDir languages(vellicor::Path_To_Q(program.value() / "LANGUAGE"));
        const QDir copy(QDir(workspace.path()).filePath("LANGUAGE"));
        QDir().mkpath(copy.path());
        for (const QString& file : languages.entryList(QDir::Files)) {
            QFile::copy(languages.filePath(file), copy.filePath(file));
        }
    }
    vellicor::App_State state;
    vellicor::TFVarirerazFirmWare window(state, vellicor::Q_To_Path(workspace.path()));
    window.Messages().setUnattended(true);
    window.Save_Dialogs().setUnattended(true);
    window.Set_Url_Opener([](const QUrl&) {});
    if (!vellicor::Create_Configuration(state, "Line1").ok()) {
        return 1;
    }
    window.Set_Lang();

    bool all_saved = Save_Picture(window, out);
    // Every dialog the main window opens; each is made on its first use.
    QDialog* const dialogs[] = {&window.New_Project_Dialog(),    &window.Open_Conf_Dialog(),
                                &window.ParGen_Dialog(),         &window.NMEA_Dialog(),
                                &window.EtherCAT_Slave_Dialog(), &window.Boot_Dialog(),
                                &window.Soft_Options_Dialog(),   &window.About_Dialog()};
    for (QDialog* dialog : dialogs) {
        all_saved = Save_Picture(*dialog, out) && all_saved;
    }
    // Closing would write the settings file into the temporary workspace only.
    return all_saved ? 0 : 1;
}
