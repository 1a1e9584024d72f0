#pragma once

#include "app/app_state.hpp"
#include "nmea/nmea_editor.hpp"
#include "ui/message_service.hpp"
#include "ui/table_editor_dialog.hpp"

class QLabel;

namespace vellicor {

class Grid_View;

// The modal NMEA listener editor: the 100 rows of "NMEA_0183_Set_Access.xml" in one grid with
// the row buttons, wired to the NMEA_Editor that decides what each edit does. Created once with
// the main window and reused; every opening reloads the file, OK checks the enabled rows and
// rewrites it, Cancel discards. Each edit, pick and row operation is one undo step.
class TFNMEA_0183_Set_Access2 : public Table_Editor_Dialog {
    Q_OBJECT
public:
    TFNMEA_0183_Set_Access2(App_State& state, Message_Service& messages, QWidget* parent = nullptr);

    // Re-reads the caption, labels, buttons, column headers and header hints.
    void Set_Lang();

    // Loads File_NMEA_Access into the table and runs the dialog modally, centred on the screen;
    // returns its result. What the load warns of (rows past the table, rows whose texts the
    // editor cannot show) is shown in warning boxes first. A file that is not well-formed XML
    // (or cannot be read) is reported in an error box and the dialog does not open (Rejected),
    // so nothing can overwrite it.
    int Execute();

private:
    Grid_View& Active_Grid() override { return *ASG; }
    int Open_Modal() override { return Execute(); }
    Grid_View& Map_Grid() override { return *ASG; }
    Map_Table Mapped_Table() const override { return Map_Table::Listener; }
    void Take_Table(Configuration_View& view) const override;
    bool Has_Changes() const override { return editor_.Changed(); }
    std::optional<Cell_Refusal> Check_Table() const override;
    Status Save_Table() const override;

    NMEA_Editor editor_;
    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    Grid_View* ASG = nullptr;
};

} // namespace vellicor
