#pragma once

#include "app/app_state.hpp"
#include "comm/pargen_settings.hpp"
#include "ui/message_service.hpp"

#include <QDialog>
#include <map>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace vellicor {

// The modal communication settings dialog: four collapsible category panels in a scrolling
// column over the fields of "ParGen.xml". Created once with the main window and reused; every
// opening reloads the file, OK checks and saves it, Cancel and the close box discard.
class TFParGen : public QDialog {
    Q_OBJECT
public:
    TFParGen(App_State& state, Message_Service& messages, QWidget* parent = nullptr);

    // Re-reads every caption, hint and panel caption from the string table.
    void Set_Lang();

    // Loads File_ParGen into the controls and runs the dialog modally; returns its result.
    // A file that is not well-formed XML (or cannot be read) is reported in an error box and
    // the dialog does not open (Rejected), so nothing can overwrite it.
    int Execute();

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Panel {
        QWidget* panel;
        QToolButton* header;
        const char* number; // "1. " to "4. ", before the panel's text
        int text;
    };
    // The four category panels, each with its rows and their texts; the "." chains of the
    // octet edits.
    Panel Make_Ethernet_Connection_Panel(QWidget& column);
    Panel Make_EtherCAT_Slave_Panel(QWidget& column);
    Panel Make_Ethernet_Panel(QWidget& column);
    Panel Make_RS232_Panel(QWidget& column);
    void Chain_Octets();
    // A row label whose caption Set_Lang sets; a control's caption and hint; a row of both.
    QLabel* Row_Label(QWidget& body, const char* name, int caption);
    void Add_Texts(QWidget* control, int caption, int hint);
    void Add_Row(QGridLayout& rows, int at, const char* label_name, int caption, QWidget* control,
                 int hint);

    void Order_TAB_Panels();
    void Move_GroupBoxs();
    bool Controllo_Dati();
    void Btn_OKClick();
    void FormMouseWheel(int delta);
    void FormActivate();
    bool Octet_KeyPress(QLineEdit& edit);

    void Put_Settings(const TParGen_Settings& settings);
    TParGen_Settings Collect_Settings() const;

    App_State& state_;
    Message_Service& messages_;
    TParGen_Settings loaded_; // the fields without a control pass through from here

    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    QScrollArea* CPG_ParGen = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;

    std::vector<Panel> panels_;

    // Row labels and the check boxes and edits that carry a caption or a hint.
    struct Texted {
        QWidget* control;
        int caption; // -1: none
        int hint;    // -1: none
    };
    std::vector<Texted> texted_;

    QLineEdit* E_EthConn_Device_Name = nullptr;
    QCheckBox* CB_EthConn_En_DHCP_Cable = nullptr;
    QCheckBox* CB_EthConn_En_DHCP_WiFi = nullptr;
    QCheckBox* CB_EthConn_Enable_DNS = nullptr;
    QLineEdit* E_EthConn_Pri_DNS_IP[4] = {};
    QLineEdit* E_EthConn_Sec_DNS_IP[4] = {};
    QLineEdit* E_EtherCAT_Slave_Revision_Number = nullptr;
    QLineEdit* E_EtherCAT_Slave_Name = nullptr;
    QLineEdit* E_EtherCAT_Slave_Node_Address = nullptr;
    QLineEdit* E_Ethernet_IP[4] = {};
    QLineEdit* E_Ethernet_SM[4] = {};
    QCheckBox* CB_Ethernet_En_GAT = nullptr;
    QLineEdit* E_Ethernet_GAT[4] = {};
    QComboBox* CB_RS232_Baud = nullptr;
    QComboBox* CB_RS232_Parity = nullptr;
    QComboBox* CB_RS232_Stop_Bits = nullptr;

    std::map<QLineEdit*, QLineEdit*> next_octet_; // the "." key chains; the last has none
    std::vector<QLineEdit*> digit_edits_;         // edits that take typed digits only
};

} // namespace vellicor
