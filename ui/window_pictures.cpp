// Renders the main window, every dialog it creates and the map of the internal data array of a
// small and of a full configuration offscreen to PNG files, for the README:
//
//   vellicor-window-pictures OUT_DIR
//
// The windows show a sample configuration in a temporary workspace, with the language files
// of the program's own "LANGUAGE" folder; nothing else is written.
#include "app/app_state.hpp"
#include "app/configurations.hpp"
#include "audit/tests/audit_fixtures.hpp"
#include "base/program_folder.hpp"
#include "ui/about_dialog.hpp"
#include "ui/boot_dialog.hpp"
#include "ui/data_array_map_window.hpp"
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
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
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

// The map window grown to show its whole map, saved as TFData_Array_Map_`name`.png.
bool Save_Map_Picture(vellicor::TFData_Array_Map& map, const QString& folder, const QString& name) {
    QApplication::processEvents();
    const QWidget& canvas = map.Canvas();
    const QWidget& viewport = *canvas.parentWidget();
    map.resize(map.width() + canvas.width() - viewport.width(),
               map.height() + canvas.height() - viewport.height());
    QApplication::processEvents();
    const QString file = QDir(folder).filePath(map.objectName() + "_" + name + ".png");
    const bool saved = map.grab().save(file);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(file));
    map.hide();
    return saved;
}

// The map of a small configuration as the listener editor shows it, row 2 current, and the map
// of a full configuration (100 listeners, 256 variables) as the main window shows it.
bool Save_Map_Pictures(vellicor::TFVarirerazFirmWare& window, const vellicor::App_State& state,
                       const QString& folder) {
    using namespace vellicor::testing;
    Write_Configuration(
        state.Active_Conf_Dir,
        {{"GGA", Lat_Minutes, "0"}, {"GGA", Lon_Minutes, "2"}, {"GGA", Station_Id, "1999"}},
        {{"Float32", "Lat"}, {"Bool", "Fix"}, {"Bool", "Valid"}});
    vellicor::TFNMEA_0183_Set_Access2& editor = window.NMEA_Dialog();
    bool small = false;
    QTimer::singleShot(0, &editor, [&] {
        editor.findChild<QPushButton*>("Btn_Data_Array_Map")->click();
        small = editor.Data_Array_Map() != nullptr &&
                Save_Map_Picture(*editor.Data_Array_Map(), folder, "small");
        editor.reject();
    });
    editor.Execute_At_Row(2);

    const Full_Configuration full = Make_Full_Configuration();
    Write_Configuration(state.Active_Conf_Dir, full.Listeners, full.Variables);
    window.findChild<QPushButton*>("Btn_Data_Array_Map")->click();
    return small && window.Data_Array_Map() != nullptr &&
           Save_Map_Picture(*window.Data_Array_Map(), folder, "full");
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
    all_saved = Save_Map_Pictures(window, state, out) && all_saved;
    // Closing would write the settings file into the temporary workspace only.
    return all_saved ? 0 : 1;
}
