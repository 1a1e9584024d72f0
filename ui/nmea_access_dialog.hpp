#pragma once

#include "app/app_state.hpp"
#include "tables/grid.hpp"
#include "ui/message_service.hpp"

#include <QDialog>

class QLabel;
class QPushButton;

namespace vellicor {

class Grid_View;

// The modal NMEA listener editor: the 100 rows of "NMEA_0183_Set_Access.xml" in one grid with
// the row buttons. Created once with the main window and reused; every opening reloads the
// file, OK checks the enabled rows and rewrites it, Cancel discards. Each edit, pick and row
// operation is one undo step.
class TFNMEA_0183_Set_Access2 : public QDialog {
    Q_OBJECT
public:
    TFNMEA_0183_Set_Access2(App_State& state, Message_Service& messages, QWidget* parent = nullptr);

    // Re-reads the caption, labels, buttons, column headers and header hints.
    void Set_Lang();

    // Loads File_NMEA_Access into the table and runs the dialog modally; returns its result.
    // A file with more rows than the table holds is reported in a warning box first. A file
    // that is not well-formed XML (or cannot be read) is reported in an error box and the
    // dialog does not open (Rejected), so nothing can overwrite it.
    int Execute();

private:
    void Init_Table();
    void Btn_DelRowClick();
    void Btn_InsRowClick();
    void Btn_CopyRowClick();
    void Btn_PasteRowClick();
    void Btn_OKClick();
    void Show_Failure(const Failure& failure);

    App_State& state_;
    Message_Service& messages_;
    Grid table_;
    bool Do_Copy = false; // a row was copied in this dialog; kept for the whole run

    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    Grid_View* ASG = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
    QPushButton* Btn_DelRow = nullptr;
    QPushButton* Btn_InsRow = nullptr;
    QPushButton* Btn_CopyRow = nullptr;
    QPushButton* Btn_PasteRow = nullptr;
};

} // namespace vellicor
