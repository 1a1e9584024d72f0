#pragma once

#include "app/app_state.hpp"
#include "ui/message_service.hpp"
#include "ui/save_dialog_service.hpp"

#include <QUrl>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <utility>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace vellicor {

class TFEtherCATSlave;
class TFNew_Project;
class TFOpenConf;
class TFParGen;
class TFNMEA_0183_Set_Access2;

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

    // The dialogs, created once with the window and reused.
    TFNew_Project& New_Project_Dialog() { return *FNew_Project; }
    TFOpenConf& Open_Conf_Dialog() { return *FOpenConf; }
    TFParGen& ParGen_Dialog() { return *FParGen; }
    TFNMEA_0183_Set_Access2& NMEA_Dialog() { return *FNMEA_0183_Set_Access2; }
    TFEtherCATSlave& EtherCAT_Slave_Dialog() { return *FEtherCATSlave; }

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
    void Export_ESI_File();
    void Timer_UpdateTimer();
    void LL_UpdateLinkClick(const QString& link);
    void L_TessaroClick();

    App_State& state_;
    Message_Service messages_;
    Save_Dialog_Service save_dialogs_;
    std::function<void(const QUrl&)> open_url_;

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
    QLabel* L_Tessaro = nullptr;
    QFrame* Shape1 = nullptr;
    QPushButton* Btn_Info = nullptr;
    QPushButton* Btn_Opz = nullptr;
    QPushButton* Btn_Close = nullptr;
    QLabel* LL_Update = nullptr;
    QTimer* Timer_Update = nullptr;

    TFNew_Project* FNew_Project = nullptr; // children of the window, created once
    TFOpenConf* FOpenConf = nullptr;
    TFParGen* FParGen = nullptr;
    TFNMEA_0183_Set_Access2* FNMEA_0183_Set_Access2 = nullptr;
    TFEtherCATSlave* FEtherCATSlave = nullptr;
};

} // namespace vellicor
