/*
 * Builds a fixed-size modal editor around two grids that work on the tables of one shared
 * EtherCAT_Editor, and prepares each showing of it. The constructor creates the controls once and
 * fills in their texts last, through Set_Lang. For every showing, exec first has the file loaded
 * into editor_ and both grids refreshed, and opens the dialog only if that succeeded. Copying a
 * row, checking, saving and feeding the map are overrides that pass the work on to editor_.
 */
#include "ui/ethercat_slave_dialog.hpp"

#include "base/text_rules.hpp"
#include "lang/lang_strings.hpp"
#include "ui/grid_view.hpp"
#include "ui/qt_text.hpp"
#include "ui/window_look.hpp"
#include "ui/window_placement.hpp"

#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <optional>
#include <utility>

namespace vellicor {

TFEtherCATSlave::TFEtherCATSlave(App_State& state, Message_Service& messages, QWidget* parent)
    : Table_Editor_Dialog(state, messages, parent), editor_(state.Lang_Strings) {
    setObjectName("TFEtherCATSlave");
    setModal(true);
    setFixedSize(1200, 337);
    Apply_Window_Look(*this);

    P_Title = new QWidget(this); // owned by the dialog, as every control below
    P_Title->setObjectName("P_Title");
    P_Title->setGeometry(0, 0, 1200, 69);
    L_SW_Code = Make_SW_Code_Label(*P_Title, To_Q(state_.SW_Code));
    L_SW_Desc = Make_SW_Desc_Label(*P_Title);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    // The pages get the height left between title and buttons: 337 - 69 - 40 = 228, so they span
    // 69 to 297, where P_Buttons begins. A change to one of these heights has to be made in all
    // three geometries.
    PageControl1->setGeometry(0, 69, 1200, 337 - 69 - 40);
    TS_SlaveToMaster = new QWidget;
    TS_SlaveToMaster->setObjectName("TS_SlaveToMaster");
    TS_MasterToSlave = new QWidget;
    TS_MasterToSlave->setObjectName("TS_MasterToSlave");
    // addTab makes the page a child of the tab widget, which is why the pages are created without
    // a parent. The empty captions are filled by Set_Lang.
    PageControl1->addTab(TS_SlaveToMaster, QString());
    PageControl1->addTab(TS_MasterToSlave, QString());
    ASG_SlaveMaster = new Grid_View(editor_.Slave_To_Master, state_, TS_SlaveToMaster);
    ASG_SlaveMaster->setObjectName("ASG_SlaveMaster");
    ASG_MasterSlave = new Grid_View(editor_.Master_To_Slave, state_, TS_MasterToSlave);
    ASG_MasterSlave->setObjectName("ASG_MasterSlave");
    for (auto [page, grid] : {std::pair{TS_SlaveToMaster, ASG_SlaveMaster},
                              std::pair{TS_MasterToSlave, ASG_MasterSlave}}) {
        auto* fill = new QVBoxLayout(page);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(grid);
        grid->Set_Up_Columns();
        grid->Refresh();
    }
    PageControl1->setCurrentWidget(TS_SlaveToMaster);
    // Out of reach of the keys, the wheel and the mouse: hidden and disabled, and the tab bar
    // never takes the focus.
    const int master_to_slave = PageControl1->indexOf(TS_MasterToSlave);
    PageControl1->setTabVisible(master_to_slave, false);
    PageControl1->setTabEnabled(master_to_slave, false);
    PageControl1->tabBar()->setFocusPolicy(Qt::NoFocus);

    P_Buttons = new QWidget(this);
    P_Buttons->setObjectName("P_Buttons");
    P_Buttons->setGeometry(0, 337 - 40, 1200, 40);
    Make_Buttons(*P_Buttons, {16, 6, 110, 28}, 118);

    // Must follow the creation of every control, since Set_Lang dereferences the labels, the tabs
    // and both grids.
    Set_Lang();
    Start_Each_Showing(*this, Centred_On_Screen, ASG_SlaveMaster);
}

TFEtherCATSlave::~TFEtherCATSlave() = default;

void TFEtherCATSlave::Set_Lang() {
    const Lang_Strings& t = state_.Lang_Strings;
    setWindowTitle(To_Q(t[EtherCAT_Editor_Texts.Title]));
    Set_Label_Text(*L_SW_Code, To_Q(state_.SW_Code));
    Set_Label_Text(*L_SW_Desc, To_Q(t[EtherCAT_Editor_Texts.Desc]));
    PageControl1->setTabText(PageControl1->indexOf(TS_SlaveToMaster),
                             To_Q(t[Txt_EtherCAT_Tab_Slave_To_Master]));
    PageControl1->setTabText(PageControl1->indexOf(TS_MasterToSlave),
                             To_Q(t[Txt_EtherCAT_Tab_Master_To_Slave]));
    Set_Button_Texts(EtherCAT_Editor_Texts);
    ASG_SlaveMaster->Set_Headers(t);
    ASG_MasterSlave->Set_Headers(t);
    // The first call, from the constructor, skips this block and leaves the headers as Set_Headers
    // put them. Later calls replace the Master To Slave headers, so the block has to stay after
    // Set_Headers, which would otherwise overwrite them. A negative form.Hint means the column has
    // no hint; it must not be used as an index into the texts.
    if (language_changed_) {
        for (std::size_t column = 0; column < Master_To_Slave_Forms.size(); ++column) {
            const Column_Form& form = Master_To_Slave_Forms[column];
            ASG_MasterSlave->Set_Header(static_cast<int>(column),
                                        To_Q(t[Master_To_Slave_Language_Headers[column]]),
                                        form.Hint >= 0 ? To_Q(t[form.Hint]) : QString());
        }
    }
    language_changed_ = true; // every later call follows a change of language
}

// Loading comes before QDialog::exec, so after a failed load the caller gets Rejected without the
// window having appeared.
int TFEtherCATSlave::exec() {
    if (!FormShow()) {
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

// Loads the file and puts the dialog into its starting state; false means that the error was
// already shown. A successful result can still carry failures, which are the warnings shown at the
// end.
bool TFEtherCATSlave::FormShow() {
    const Result<std::vector<Failure>> opened = editor_.Open_File(state_.File_EtherCAT_Slave);
    if (!opened) {
        Show_Error(opened.error());
        return false;
    }
    // editor_ has changed underneath the grids, so both are refreshed before a cell is made
    // current. The hidden page is reset too, so no position from an earlier showing remains there.
    ASG_MasterSlave->Refresh();
    ASG_MasterSlave->Set_Current_Cell({1, 1});
    ASG_SlaveMaster->Refresh();
    PageControl1->setCurrentWidget(TS_SlaveToMaster);
    Show_First_Cell({1, 1});
    Show_Warnings(opened.value(), this);
    return true;
}

bool TFEtherCATSlave::Slave_To_Master_Active() const {
    return PageControl1->currentWidget() == TS_SlaveToMaster;
}

Grid_View& TFEtherCATSlave::Active_Grid() {
    return Slave_To_Master_Active() ? *ASG_SlaveMaster : *ASG_MasterSlave;
}

// The table flag and the row number come from the same page test, so the row belongs to the table
// it is copied from. The copy goes into the application state, not the dialog, and therefore
// outlasts this showing.
void TFEtherCATSlave::Copy_Current_Row() {
    editor_.Copy_Row(Slave_To_Master_Active(), Active_Grid().Current_Row(), state_.Row_Clip);
}

std::optional<Cell_Refusal> TFEtherCATSlave::Check_Table() const {
    return editor_.Check(User_Decimal_Separator());
}

// Writes to the same path FormShow reads, so the next showing starts from what was saved here.
Status TFEtherCATSlave::Save_Table() const {
    return editor_.Save_File(state_.File_EtherCAT_Slave);
}

// Takes the variables from the grid as it stands now, not from the file, so edits not yet saved
// are included. The Master To Slave table is not part of it.
void TFEtherCATSlave::Take_Table(Configuration_View& view) const {
    Take_Variable_Grid(view, editor_.Slave_To_Master.Variables(), User_Decimal_Separator());
}

} // namespace vellicor
