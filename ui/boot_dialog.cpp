#include "ui/boot_dialog.hpp"

#include "lang/lang_strings.hpp"
#include "tables/split_ip_address.hpp"
#include "ui/busy_input.hpp"
#include "ui/qt_text.hpp"
#include "ui/window_look.hpp"
#include "ui/window_placement.hpp"
#include "update/boot_texts.hpp"
#include "update/icmp_echo.hpp"
#include "update/update_outcome.hpp"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace vellicor {
namespace {

constexpr int Dialog_Width = 449;

// A panel spans the whole width, and the controls inside it are placed relative to its own top
// left corner.
QFrame* Make_Panel(QWidget& parent, const char* name, int top, int height) {
    auto* panel = new QFrame(&parent); // owned by the dialog
    panel->setObjectName(name);
    panel->setGeometry(0, top, Dialog_Width, height);
    return panel;
}

} // namespace

TFBoot::TFBoot(App_State& state, Message_Service& messages, QWidget* parent)
    : QDialog(parent, Fixed_Window_Flags(Qt::Dialog)), state_(state), messages_(messages),
      system_echo_(std::make_unique<Icmp_Echo>()), echo_(system_echo_.get()) {
    setObjectName("TFBoot");
    setModal(true);
    Apply_Window_Look(*this);
    L_SW_Code = Make_SW_Code_Label(*this, To_Q(state_.SW_Code));
    L_SW_Desc = Make_SW_Desc_Label(*this);

    // The panels stack under the title area: address, options, buttons.
    P_IP_Address = Make_Panel(*this, "P_IP_Address", 69, 49);
    L_IP_Address = Make_Label(*P_IP_Address, "L_IP_Address", {16, 4});
    const char* const field_names[] = {"E_IP1", "E_IP2", "E_IP3", "E_IP4"};
    const char* const dot_names[] = {"L_Dot1", "L_Dot2", "L_Dot3"};
    for (std::size_t i = 0; i < E_IP.size(); ++i) {
        const int left = 35 + 56 * static_cast<int>(i);
        E_IP[i] = new QLineEdit("0", P_IP_Address);
        E_IP[i]->setObjectName(field_names[i]);
        E_IP[i]->setGeometry(left, 23, 41, 21);
        E_IP[i]->installEventFilter(this);
        if (i + 1 < E_IP.size()) {
            QLabel* dot = Make_Label(*P_IP_Address, dot_names[i], {left + 46, 27});
            Set_Label_Text(*dot, ".");
        }
    }

    P_Options = Make_Panel(*this, "P_Options", 118, 72);
    L_Update_Option = Make_Label(*P_Options, "L_Update_Option", {16, 4});
    CB_Update_Options = new QComboBox(P_Options);
    CB_Update_Options->setObjectName("CB_Update_Options");
    CB_Update_Options->setGeometry(35, 23, 382, 21);
    CB_Update_Option_Read_Back = new QCheckBox(P_Options);
    CB_Update_Option_Read_Back->setObjectName("CB_Update_Option_Read_Back");
    CB_Update_Option_Read_Back->move(16, 50);

    P_Buttons = Make_Panel(*this, "P_Buttons", 190, 40);
    Btn_Cancel = Make_Dialog_Button(*P_Buttons, "Btn_Cancel", {16, 6, 110, 28},
                                    QStyle::SP_DialogCancelButton);
    Btn_Update =
        Make_Dialog_Button(*P_Buttons, "Btn_Update", {132, 6, 228, 28}, QStyle::SP_ArrowUp);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TFBoot::reject);
    connect(Btn_Update, &QPushButton::clicked, this, &TFBoot::Btn_UpdateClick);

    setFixedSize(Dialog_Width, 69 + 49 + 72 + 40);
    QWidget::setTabOrder(E_IP[0], E_IP[1]);
    QWidget::setTabOrder(E_IP[1], E_IP[2]);
    QWidget::setTabOrder(E_IP[2], E_IP[3]);
    QWidget::setTabOrder(E_IP[3], CB_Update_Options);
    QWidget::setTabOrder(CB_Update_Options, CB_Update_Option_Read_Back);
    QWidget::setTabOrder(CB_Update_Option_Read_Back, Btn_Cancel);
    QWidget::setTabOrder(Btn_Cancel, Btn_Update);
    Set_Lang();
    Start_Each_Showing(*this, Centred_On_Screen, E_IP[0]);
}

TFBoot::~TFBoot() = default;

void TFBoot::Set_Lang() {
    namespace text = boot_text;
    const Lang_Strings& t = state_.Lang_Strings;
    setWindowTitle(To_Q(t[text::Caption]));
    Set_Label_Text(*L_SW_Code, To_Q(state_.SW_Code));
    Set_Label_Text(*L_SW_Desc, To_Q(t[text::L_SW_Desc]));
    Set_Label_Text(*L_IP_Address, To_Q(t[text::L_IP_Address]));
    for (std::size_t i = 0; i < E_IP.size(); ++i) {
        // The four hints must stand next to each other in the string table, starting at
        // E_IP1_Hint.
        E_IP[i]->setToolTip(To_Q(t[text::E_IP1_Hint + static_cast<int>(i)]));
    }
    Set_Label_Text(*L_Update_Option, To_Q(t[text::L_Update_Option]));
    // addItems appends, so without clearing the list would grow from three entries to six at the
    // next call.
    CB_Update_Options->clear();
    // The order matters: the index of the chosen entry is passed on as the update option, 0 for
    // both, 1 for firmware, 2 for configuration.
    CB_Update_Options->addItems({To_Q(t[text::Option_Firmware_And_Configuration]),
                                 To_Q(t[text::Option_Firmware]),
                                 To_Q(t[text::Option_Configuration])});
    CB_Update_Options->setCurrentIndex(0);
    CB_Update_Options->setToolTip(To_Q(t[text::CB_Update_Options_Hint]));
    CB_Update_Option_Read_Back->setText(To_Q(t[text::CB_Update_Option_Read_Back]));
    CB_Update_Option_Read_Back->adjustSize();
    CB_Update_Option_Read_Back->setToolTip(To_Q(t[text::CB_Update_Option_Read_Back_Hint]));
    Btn_Cancel->setText(To_Q(t[text::Btn_Cancel]));
    Btn_Cancel->setToolTip(To_Q(t[text::Btn_Cancel_Hint]));
    Btn_Update->setText(To_Q(t[text::Btn_Update]));
    Btn_Update->setToolTip(To_Q(t[text::Btn_Update_Hint]));
}

void TFBoot::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TFBoot::FormShow() {
    Set_Lang();
    std::array<std::string, 4> parts;
    if (!state_.Last_IP_Address.empty() &&
        Split_IP_Address(state_.Last_IP_Address, parts[0], parts[1], parts[2], parts[3])) {
        for (std::size_t i = 0; i < E_IP.size(); ++i) {
            E_IP[i]->setText(To_Q(parts[i]));
        }
    }
    if (state_.Update_Option_Index >= 0 &&
        state_.Update_Option_Index < CB_Update_Options->count()) {
        CB_Update_Options->setCurrentIndex(state_.Update_Option_Index);
    }
    CB_Update_Option_Read_Back->setChecked(state_.Update_Read_Back);
}

bool TFBoot::eventFilter(QObject* watched, QEvent* event) {
    for (std::size_t i = 0; i < E_IP.size(); ++i) {
        if (watched != E_IP[i]) {
            continue;
        }
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) {
            // After the click (into the field or into the field that has the focus already) has
            // placed the cursor, so that typing replaces the whole text.
            QTimer::singleShot(0, E_IP[i], &QLineEdit::selectAll);
        } else if (event->type() == QEvent::KeyPress &&
                   static_cast<QKeyEvent*>(event)->text() == ".") {
            if (i + 1 < E_IP.size()) {
                E_IP[i + 1]->setFocus(Qt::TabFocusReason);
            }
            return true; // a dot never enters a field
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFBoot::Set_Busy(bool busy) {
    busy_ = busy;
    Btn_Update->setEnabled(!busy);
    Btn_Cancel->setEnabled(!busy);
    for (QLineEdit* field : E_IP) {
        // Read-only rather than disabled: a disabled field would lose the focus.
        field->setReadOnly(busy);
    }
    CB_Update_Options->setEnabled(!busy);
    CB_Update_Option_Read_Back->setEnabled(!busy);
}

void TFBoot::closeEvent(QCloseEvent* event) {
    if (busy_) { // the close box waits for the device check like Cancel does
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// The Escape key ends up here as well as Cancel, so this one test covers both.
void TFBoot::reject() {
    if (!busy_) {
        QDialog::reject();
    }
}

void TFBoot::Btn_UpdateClick() {
    if (busy_) {
        return;
    }
    Update_Choice choice;
    for (std::size_t i = 0; i < E_IP.size(); ++i) {
        choice.IP_Fields[i] = From_Q(E_IP[i]->text());
    }
    choice.Option = CB_Update_Options->currentIndex();
    choice.Read_Back = CB_Update_Option_Read_Back->isChecked();
    const Lang_Strings& t = state_.Lang_Strings;
    // Asked only when an update can start; a running updater is refused below.
    if (updater_.Updater_Free(state_.Exe_Dir)) {
        if (const std::optional<Failure> question =
                Missing_Firmware_Question(state_.Master_Dir, choice.Option);
            question && !messages_.Confirm(this, *question, t)) {
            return;
        }
    }

    Update_Outcome outcome;
    Set_Busy(true);
    {
        // Clicks and keys during the echo and the updater's run are dropped, never replayed.
        const Busy_Input_Guard guard;
        outcome = updater_.Execute_Update(
            state_, choice, *echo_, [] { QCoreApplication::processEvents(); }, settings_);
    }
    Set_Busy(false);
    // The disabled button lost the focus, and on Windows the updater the shell started took the
    // foreground: the dialog takes both back, so that keys reach it without a click.
    activateWindow();
    Btn_Update->setFocus(Qt::OtherFocusReason);

    if (const std::optional<Update_Message> message =
            Update_Outcome_Message(outcome, Update_Audience::Configurator)) {
        if (message->Warning) {
            messages_.Warning(this, message->Text, t);
        } else {
            messages_.Error(this, message->Text, t);
        }
    }
}

} // namespace vellicor
