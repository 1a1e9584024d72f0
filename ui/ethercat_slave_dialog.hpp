#pragma once

#include "app/app_state.hpp"
#include "ethercat/ethercat_tables.hpp"
#include "ui/message_service.hpp"

#include <QDialog>
#include <QString>
#include <vector>

class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

namespace vellicor {

class Grid_View;

// The EtherCAT process-data editor: the Slave To Master table on its page (the Master To Slave
// page exists with its tab hidden), positions kept up to date while the user edits, the row
// buttons, undo and redo in each grid, and OK saving "EtherCAT_Slave.xml". Created once and
// shown again for every edit; each showing starts from the file.
class TFEtherCATSlave : public QDialog {
    Q_OBJECT
public:
    TFEtherCATSlave(App_State& state, Message_Service& messages, QWidget* parent = nullptr);
    ~TFEtherCATSlave() override;

    // Re-reads the title, captions, headers and hints from the string table.
    void Set_Lang();

    // Loads the file and shows the dialog modally. A file that cannot be read (not well-formed
    // XML) is shown in an error box and the dialog does not open: the result is Rejected. A file
    // with more rows than a table holds is announced by a warning before the user can edit.
    int exec() override;

    // The tables as the dialog holds them.
    const EtherCAT_Tables& Tables() const { return tables_; }

private:
    void Init_Table();
    void Set_Up_Grid(Grid_View& grid, bool slave_to_master);
    bool FormShow();
    bool Slave_To_Master_Active() const;
    Grid_View& Active_Grid();
    void Recompute(Grid_View& grid);
    void Btn_DelRowClick();
    void Btn_InsRowClick();
    void Btn_CopyRowClick();
    void Btn_PasteRowClick();
    void Btn_OKClick();
    void Show_Error(const Failure& failure);

    App_State& state_;
    Message_Service& messages_;
    EtherCAT_Tables tables_;
    std::vector<QString> Hint_StM;
    std::vector<QString> Hint_MtS;
    bool Do_Copy_StM = false;
    bool Do_Copy_MtS = false;
    bool language_changed_ = false; // the Master To Slave headers take their own texts then

    QWidget* P_Title;
    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
    QTabWidget* PageControl1;
    QWidget* TS_SlaveToMaster;
    QWidget* TS_MasterToSlave;
    Grid_View* ASG_SlaveMaster;
    Grid_View* ASG_MasterSlave;
    QWidget* P_Buttons;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
    QPushButton* Btn_DelRow;
    QPushButton* Btn_InsRow;
    QPushButton* Btn_CopyRow;
    QPushButton* Btn_PasteRow;
};

} // namespace vellicor
