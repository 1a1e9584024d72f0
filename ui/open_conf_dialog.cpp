#include "ui/open_conf_dialog.hpp"

#include "app/configurations.hpp"
#include "app/project_dialog_texts.hpp"
#include "lang/lang_strings.hpp"
#include "ui/qt_text.hpp"
#include "ui/window_look.hpp"
#include "ui/window_placement.hpp"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace vellicor {

TFOpenConf::TFOpenConf(App_State& state, QWidget* parent)
    : QDialog(parent, Fixed_Window_Flags(Qt::Dialog)), state_(state) {
    setObjectName("TFOpenConf");
    setModal(true);
    setFixedSize(377, 351);
    Apply_Window_Look(*this);
    L_SW_Code = Make_SW_Code_Label(*this, To_Q(state_.SW_Code));
    L_SW_Desc = Make_SW_Desc_Label(*this);
    Label1 = Make_Label(*this, "Label1", {16, 72});
    ListBox1 = new QListWidget(this); // owned by the dialog
    ListBox1->setObjectName("ListBox1");
    ListBox1->setGeometry(16, 90, 345, 213);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    Btn_OK = Make_Dialog_Button(*this, "Btn_OK", {185, 311, 85, 30}, QStyle::SP_DialogOkButton);
    Btn_Cancel =
        Make_Dialog_Button(*this, "Btn_Cancel", {276, 311, 85, 30}, QStyle::SP_DialogCancelButton);
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListBox1, &QListWidget::currentRowChanged, this, &TFOpenConf::ListBox1Click);
    // A double click on a name opens it, as OK would.
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    Set_Lang();
    Start_Each_Showing(*this, Centred_On_Screen, ListBox1);
}

void TFOpenConf::Set_Lang() {
    namespace text = open_conf_text;
    const Lang_Strings& t = state_.Lang_Strings;
    setWindowTitle(To_Q(t[text::Caption]));
    Set_Label_Text(*L_SW_Code, To_Q(state_.SW_Code));
    Set_Label_Text(*L_SW_Desc, To_Q(t[text::L_SW_Desc]));
    Set_Label_Text(*Label1, To_Q(t[text::Label1]));
    ListBox1->setToolTip(To_Q(t[text::ListBox1_Hint]));
    Btn_OK->setText(To_Q(t[text::Btn_OK]));
    Btn_OK->setToolTip(To_Q(t[text::Btn_OK_Hint]));
    Btn_Cancel->setText(To_Q(t[text::Btn_Cancel]));
    Btn_Cancel->setToolTip(To_Q(t[text::Btn_Cancel_Hint]));
}

void TFOpenConf::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TFOpenConf::FormShow() {
    SL = Load_Existing_Configuration(state_.Projects_Dir);
    Name_Conf_.clear();
    {
        const QSignalBlocker quiet(ListBox1);
        ListBox1->clear();
        for (const std::string& name : SL) {
            ListBox1->addItem(To_Q(name));
        }
    }
    const int found = Search_Open_Conf(SL, state_.Conf_Active() ? state_.Active_Conf_Name : "");
    if (found >= 0) {
        ListBox1->setCurrentRow(found);
    } else if (!SL.empty()) {
        ListBox1->setCurrentRow(0);
    }
}

void TFOpenConf::ListBox1Click(int row) {
    // Qt reports -1 when no row is current; the name then stays as it was. The sign is tested
    // before the cast, which would turn -1 into a huge index.
    if (row >= 0 && static_cast<std::size_t>(row) < SL.size()) {
        Name_Conf_ = SL[static_cast<std::size_t>(row)];
    }
}

} // namespace vellicor
