#pragma once

#include "app/app_state.hpp"
#include "ui/message_service.hpp"
#include "update/device_update.hpp"

#include <QDialog>
#include <array>
#include <chrono>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vellicor {

// The update dialog: the device's address, what to update and whether to read it back; Update
// checks that the device answers, writes the updater's script and runs the updater. Created once
// and shown again for every update; it keeps the updater it started last.
class TFBoot : public QDialog {
    Q_OBJECT
public:
    TFBoot(App_State& state, Message_Service& messages, QWidget* parent = nullptr);
    ~TFBoot() override;

    // The dialog's mode; the main window sets 1, the Ethernet mode, before showing it.
    int Form_Type = 1;

    // Re-reads every text and hint from the string table and refills the update options.
    void Set_Lang();

    // True while an update runs (the device check, the updater's wait): Update, Cancel, the
    // close box and the address fields take nothing then, and other windows' timed work should
    // wait.
    bool Busy() const { return busy_; }

    // The update steps' guard, which knows the updater this dialog started: an update and a new
    // build of the banks may start only when its Updater_Free succeeds, and the banks are built
    // through its Build_Update_Banks.
    Device_Updater& Updater() { return updater_; }

    // Test seams: the echo that reaches the device (the system's ICMP echo unless set; the
    // client must outlive the dialog), the device check's times and the wait for the updater.
    void Set_Echo(Echo_Client& echo) { echo_ = &echo; }
    void Set_Ping_Timing(const Ping_Timing& timing) { settings_.Timing = timing; }
    void Set_Updater_Limit(std::chrono::milliseconds limit) { settings_.Updater_Limit = limit; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void FormShow();
    void Btn_UpdateClick();
    void Set_Busy(bool busy);

    App_State& state_;
    Message_Service& messages_;
    std::unique_ptr<Echo_Client> system_echo_;
    Echo_Client* echo_;
    Update_Settings settings_;
    Device_Updater updater_;
    bool busy_ = false;

    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    QFrame* P_IP_Address = nullptr;
    QLabel* L_IP_Address = nullptr;
    std::array<QLineEdit*, 4> E_IP{}; // E_IP1 to E_IP4
    QFrame* P_Options = nullptr;
    QLabel* L_Update_Option = nullptr;
    QComboBox* CB_Update_Options = nullptr;
    QCheckBox* CB_Update_Option_Read_Back = nullptr;
    QFrame* P_Buttons = nullptr;
    QPushButton* Btn_Cancel = nullptr;
    QPushButton* Btn_Update = nullptr;
};

} // namespace vellicor
