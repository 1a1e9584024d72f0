#pragma once

#include "app/app_state.hpp"
#include "ethercat/ethercat_editor.hpp"
#include "ui/message_service.hpp"
#include "ui/table_editor_dialog.hpp"

class QLabel;
class QTabWidget;
class QWidget;

namespace vellicor {

class Grid_View;

// The EtherCAT process-data editor: the Slave To Master table on its page (the Master To Slave
// page exists with its tab hidden), wired to the EtherCAT_Editor that keeps positions up to date
// while the user edits; the row buttons, undo and redo in each grid, and OK saving
// "EtherCAT_Slave.xml". Created once and shown again for every edit; each showing starts from
// the file.
class TFEtherCATSlave : public Table_Editor_Dialog {
    Q_OBJECT
public:
    TFEtherCATSlave(App_State& state, Message_Service& messages, QWidget* parent = nullptr);
    ~TFEtherCATSlave() override;

    // Re-reads the title, captions, headers and hints from the string table.
    void Set_Lang();

    // Loads the file and shows the dialog modally. A file that cannot be read (not well-formed
    // XML) is shown in an error box and the dialog does not open: the result is Rejected. What
    // the load warns of (rows past a table) is shown before the user can edit.
    int exec() override;

    // The tables as the dialog holds them.
    const EtherCAT_Editor& Editor() const { return editor_; }

private:
    bool FormShow();
    bool Slave_To_Master_Active() const;
    Grid_View& Active_Grid() override;
    int Open_Modal() override { return exec(); }
    Grid_View& Map_Grid() override { return *ASG_SlaveMaster; }
    Map_Table Mapped_Table() const override { return Map_Table::Variable; }
    void Take_Table(Configuration_View& view) const override;
    bool Has_Changes() const override { return editor_.Changed(); }
    void Copy_Current_Row() override;
    std::optional<Cell_Refusal> Check_Table() const override;
    Status Save_Table() const override;

    EtherCAT_Editor editor_;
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
};

} // namespace vellicor
