#include "ui/nmea_access_dialog.hpp"

#include "lang/lang_strings.hpp"
#include "nmea/nmea_listener.hpp"
#include "ui/grid_view.hpp"
#include "ui/qt_text.hpp"
#include "ui/window_look.hpp"
#include "ui/window_placement.hpp"

#include <QLabel>
#include <QPushButton>

namespace vellicor {
namespace {

constexpr int Client_Width = 1200;
constexpr int Client_Height = 337;

} // namespace

TFNMEA_0183_Set_Access2::TFNMEA_0183_Set_Access2(App_State& state, Message_Service& messages,
                                                 QWidget* parent)
    : Table_Editor_Dialog(state, messages, parent), editor_(state.Lang_Strings) {
    setObjectName("TFNMEA_0183_Set_Access2");
    setModal(true);
    setFixedSize(Client_Width, Client_Height);
    Apply_Window_Look(*this);
    L_SW_Code = Make_SW_Code_Label(*this, To_Q(state_.SW_Code));
    L_SW_Desc = Make_SW_Desc_Label(*this);

    ASG = new Grid_View(editor_, state_, this); // owned by the dialog, as the buttons
    ASG->setObjectName("ASG");
    ASG->setGeometry(8, 66, Client_Width - 16, Client_Height - 66 - 46);
    ASG->Set_Up_Columns();
    ASG->Refresh();
    Make_Buttons(*this, {8, Client_Height - 38, 110, 30}, 118);
    Set_Lang();
    Start_Each_Showing(*this, Centred_On_Screen, ASG);
}

void TFNMEA_0183_Set_Access2::Set_Lang() {
    const Lang_Strings& t = state_.Lang_Strings;
    setWindowTitle(To_Q(t[NMEA_Editor_Texts.Title]));
    Set_Label_Text(*L_SW_Code, To_Q(state_.SW_Code));
    Set_Label_Text(*L_SW_Desc, To_Q(t[NMEA_Editor_Texts.Desc]));
    Set_Button_Texts(NMEA_Editor_Texts);
    ASG->Set_Headers(t);
}

int TFNMEA_0183_Set_Access2::Execute() {
    const Result<std::vector<Failure>> opened = editor_.Open_File(state_.File_NMEA_Access);
    if (!opened) {
        messages_.Error(parentWidget(), opened.error(), state_.Lang_Strings);
        return QDialog::Rejected;
    }
    ASG->Refresh();
    Show_First_Cell({Col_Enable, 1});
    // Before the user can edit: a save keeps only what the table shows.
    Show_Warnings(opened.value(), parentWidget());
    return exec();
}

std::optional<Cell_Refusal> TFNMEA_0183_Set_Access2::Check_Table() const {
    return editor_.Check();
}

Status TFNMEA_0183_Set_Access2::Save_Table() const {
    return editor_.Save_File(state_.File_NMEA_Access);
}

void TFNMEA_0183_Set_Access2::Take_Table(Configuration_View& view) const {
    Take_Listener_Grid(view, editor_.Listeners());
}

} // namespace vellicor
