/*
 * Asks for a name and creates a configuration under it. The constructor builds the widgets once,
 * Set_Lang fills in their texts and can run again after a language change, and showEvent empties
 * the name field. OK passes the typed text to Create_Configuration and closes the dialog only on
 * success, while Cancel closes it without creating anything.
 */
#include "ui/new_project_dialog.hpp"

#include "app/configurations.hpp"
#include "app/project_dialog_texts.hpp"
#include "lang/lang_strings.hpp"
#include "ui/qt_text.hpp"
#include "ui/window_look.hpp"
#include "ui/window_placement.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vellicor {

// Keeps references to `state` and `messages`, so both must outlive the dialog.
TFNew_Project::TFNew_Project(App_State& state, Message_Service& messages, QWidget* parent)
    : QDialog(parent, Fixed_Window_Flags(Qt::Dialog)), state_(state), messages_(messages) {
    setObjectName("TFNew_Project");
    setModal(true);
    setFixedSize(331, 162);
    Apply_Window_Look(*this);
    L_SW_Code = Make_SW_Code_Label(*this, To_Q(state_.SW_Code));
    L_SW_Desc = Make_SW_Desc_Label(*this);
    Label1 = Make_Label(*this, "Label1", {16, 72});
    E_New_Proj = new QLineEdit(this); // owned by the dialog
    E_New_Proj->setObjectName("E_New_Proj");
    E_New_Proj->setGeometry(16, 90, 299, 22);
    Btn_OK = Make_Dialog_Button(*this, "Btn_OK", {139, 122, 85, 30}, QStyle::SP_DialogOkButton);
    Btn_Cancel =
        Make_Dialog_Button(*this, "Btn_Cancel", {230, 122, 85, 30}, QStyle::SP_DialogCancelButton);
    // Enter in the name field presses OK, the only default button of the program: creating a
    // folder under the typed name is what the dialog is for, and it overwrites nothing.
    Btn_OK->setDefault(true);
    connect(Btn_OK, &QPushButton::clicked, this, &TFNew_Project::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Writes to the labels, the buttons and the name field, so it has to follow their creation.
    Set_Lang();
    Start_Each_Showing(*this, Centred_On_Screen, E_New_Proj);
}

void TFNew_Project::Set_Lang() {
    namespace text = new_project_text;
    const Lang_Strings& t = state_.Lang_Strings;
    setWindowTitle(To_Q(t[text::Caption]));
    Set_Label_Text(*L_SW_Code, To_Q(state_.SW_Code));
    Set_Label_Text(*L_SW_Desc, To_Q(t[text::L_SW_Desc]));
    Set_Label_Text(*Label1, To_Q(t[text::Label1]));
    E_New_Proj->setToolTip(To_Q(t[text::E_New_Proj_Hint]));
    Btn_OK->setText(To_Q(t[text::Btn_OK]));
    Btn_OK->setToolTip(To_Q(t[text::Btn_OK_Hint]));
    Btn_Cancel->setText(To_Q(t[text::Btn_Cancel]));
    Btn_Cancel->setToolTip(To_Q(t[text::Btn_Cancel_Hint]));
}

// The dialog object can be shown repeatedly; clearing here keeps the previous name from
// reappearing.
void TFNew_Project::showEvent(QShowEvent* event) {
    E_New_Proj->clear();
    QDialog::showEvent(event);
}

void TFNew_Project::Btn_OKClick() {
    // The text goes on as typed, with no check here, so an empty or unusable name is for
    // Create_Configuration to judge.
    const Status created = Create_Configuration(state_, From_Q(E_New_Proj->text()));
    if (!created) {
        messages_.Error(this, created.error(), state_.Lang_Strings);
        // The dialog stays open with the name intact, ready to be corrected.
        E_New_Proj->setFocus();
        return;
    }
    accept();
}

} // namespace vellicor
