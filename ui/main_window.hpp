#pragma once

#include "app/app_state.hpp"
#include "audit/data_array_map.hpp"
#include "image/image_build.hpp"
#include "options/version_check.hpp"
#include "ui/message_service.hpp"
#include "ui/save_dialog_service.hpp"
#include "ui/version_check_runner.hpp"

#include <QUrl>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace vellicor {

class TFAbout;
class TFBoot;
class TFData_Array_Map;
class TFEtherCATSlave;
class TFNew_Project;
class TFOpenConf;
class TFNMEA_0183_Set_Access2;
class TFParGen;
class TFSoftOptions;

// The main window: the workflow steps, the active configuration and the Information, Options
// and Close buttons. Its creation runs the start-up sequence for the workspace in `exe_dir`;
// closing it writes the settings file.
class TFVarirerazFirmWare : public QWidget {
    Q_OBJECT
public:
    TFVarirerazFirmWare(App_State& state, const std::filesystem::path& exe_dir,
                        QWidget* parent = nullptr);

    // Re-reads every caption and hint from the string table and refreshes the
    // active-configuration line.
    void Set_Lang();

    // Set_Lang of every window that exists, the main window first.
    void Change_Language();

    // The message boxes and save dialogs of every window (tests answer them in advance).
    Message_Service& Messages() { return messages_; }
    Save_Dialog_Service& Save_Dialogs() { return save_dialogs_; }

    // Opens a web page in the system's browser; tests replace it so that nothing is launched.
    void Set_Url_Opener(std::function<void(const QUrl&)> opener) { open_url_ = std::move(opener); }

    // Where the version check of the timer and of the options dialog goes (the maker's server
    // unless a test points it at its own).
    void Set_Version_Server(Version_Server server) { version_server_ = std::move(server); }

    // The dialogs, each created on its first use in the current language and then kept until
    // the window goes.
    TFNew_Project& New_Project_Dialog();
    TFOpenConf& Open_Conf_Dialog();
    TFParGen& ParGen_Dialog();
    TFBoot& Boot_Dialog();
    TFEtherCATSlave& EtherCAT_Slave_Dialog();
    TFSoftOptions& Soft_Options_Dialog();
    TFAbout& About_Dialog();
    TFNMEA_0183_Set_Access2& NMEA_Dialog();
    // The map of the saved configuration, once Btn_Data_Array_Map has opened it; null before.
    TFData_Array_Map* Data_Array_Map() const { return FData_Array_Map; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Lay_Out();
    void Show_Product_Texts();
    void Show_Conf_Line();
    void Set_Update_Timer(bool enabled);
    void Btn_Click(QObject* Sender);
    void Create_New_Project();
    void Open_Project();
    void Show_Soft_Options();
    void Export_ESI_File();
    void Update_Device();
    void Show_Data_Array_Map();
    void Open_Editor_At_Row(Map_Table table, int row);
    void Timer_UpdateTimer();
    void Show_Update_Link();
    void LL_UpdateLinkClick();
    void L_TessaroClick();
    void Open_Url(const QUrl& url) { open_url_(url); }

    App_State& state_;
    Message_Service messages_;
    Save_Dialog_Service save_dialogs_;
    std::function<void(const QUrl&)> open_url_;
    Version_Server version_server_ = Maker_Version_Server();
    Version_Check_Runner version_check_;
    bool newer_version_found_ = false;

    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    QLabel* L_Begin = nullptr;
    QFrame* Shape2 = nullptr;
    QLabel* L_Name_Conf = nullptr;
    QLabel* L_Name_Conf_L2 = nullptr;
    QLabel* L_Step_1 = nullptr;
    QLabel* L_Step_2 = nullptr;
    QLabel* L_Step_3 = nullptr;
    QLabel* L_Step_4 = nullptr;
    QLabel* L_Step_5 = nullptr;
    QLabel* L_Step_6 = nullptr;
    QPushButton* Btn_New = nullptr;
    QPushButton* Btn_Open = nullptr;
    QPushButton* Btn_Prm_Gen = nullptr;
    QPushButton* Btn_NMEA0183_Access = nullptr;
    QPushButton* Btn_EtherCAT_Set_Access = nullptr;
    QPushButton* Btn_EtherCAT_ESI_File = nullptr;
    QPushButton* Btn_CreateBin = nullptr;
    QPushButton* Btn_Data_Array_Map = nullptr;
    QLabel* L_Tessaro = nullptr;
    QFrame* Shape1 = nullptr;
    QPushButton* Btn_Info = nullptr;
    QPushButton* Btn_Opz = nullptr;
    QPushButton* Btn_Close = nullptr;
    QLabel* LL_Update = nullptr;
    QTimer* Timer_Update = nullptr;

    TFNew_Project* FNew_Project = nullptr; // children of the window, created on first use
    TFOpenConf* FOpenConf = nullptr;
    TFParGen* FParGen = nullptr;
    TFNMEA_0183_Set_Access2* FNMEA_0183_Set_Access2 = nullptr;
    TFEtherCATSlave* FEtherCATSlave = nullptr;
    TFBoot* FBoot = nullptr;
    TFSoftOptions* FSoftOptions = nullptr;
    TFAbout* FAbout = nullptr;
    TFData_Array_Map* FData_Array_Map = nullptr; // made when first asked for

    // The bank records (half a megabyte), made at the first build and kept for the whole run.
    std::unique_ptr<Image_Build> image_build_;
};

} // namespace vellicor
