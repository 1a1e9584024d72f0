#include "ui/ethercat_slave_dialog.hpp"

#include "base/message_ids.hpp"
#include "base/text_rules.hpp"
#include "ethercat/ethercat_editor.hpp"
#include "lang/lang_strings.hpp"
#include "tables/row_operations.hpp"
#include "ui/grid_view.hpp"
#include "ui/qt_text.hpp"
#include "ui/window_look.hpp"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <optional>
#include <utility>

namespace vellicor {
namespace {

constexpr int Text_Title = 1500;
constexpr int Text_Desc = 1501;
constexpr int Text_Tab_Slave_To_Master = 1534;
constexpr int Text_Tab_Master_To_Slave = 1535;

// One column of the Slave To Master grid: its header and hint texts, width and colour. The
// Master To Slave grid has the same columns without Init Value.
struct Column_Form {
    int header;
    int hint; // -1: none
    int width;
    QColor colour;
};
const Column_Form Slave_To_Master_Form[] = {
    {1514, -1, 40, QColor()},
    {1515, 1524, 50, QColor(0xFF, 0xD8, 0xB0)},
    {1516, 1525, 120, QColor(0xE0, 0xFA, 0xFE)},
    {1517, 1526, 100, QColor(0xE0, 0xFA, 0xFE)},
    {1519, 1528, 280, QColor(0xE0, 0xFA, 0xFE)},
    {1520, 1529, 100, QColor(0xA8, 0xFF, 0xA8)},
    {1521, 1530, 100, QColor(0xFC, 0xD6, 0xF4)},
    {1522, 1531, 100, QColor(0xFC, 0xD6, 0xF4)},
    {1523, 1532, 100, QColor(Qt::white)},
};
constexpr int Init_Value_Form = 5; // the entry of Slave_To_Master_Form the other grid lacks
constexpr int Master_To_Slave_Headers = 1536; // N to Mnemonic after a change of language
constexpr int Master_To_Slave_Hints = 1544;   // columns 1 to 7

// The Slave To Master form entry of Master To Slave column `column`.
const Column_Form& Form_Of(bool slave_to_master, int column) {
    const int entry = !slave_to_master && column >= Init_Value_Form ? column + 1 : column;
    return Slave_To_Master_Form[entry];
}

} // namespace

TFEtherCATSlave::TFEtherCATSlave(App_State& state, Message_Service& messages, QWidget* parent)
    : QDialog(parent, Fixed_Window_Flags(Qt::Dialog)), state_(state), messages_(messages) {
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
    PageControl1->setGeometry(0, 69, 1200, 337 - 69 - 40);
    TS_SlaveToMaster = new QWidget;
    TS_SlaveToMaster->setObjectName("TS_SlaveToMaster");
    TS_MasterToSlave = new QWidget;
    TS_MasterToSlave->setObjectName("TS_MasterToSlave");
    PageControl1->addTab(TS_SlaveToMaster, QString());
    PageControl1->addTab(TS_MasterToSlave, QString());
    ASG_SlaveMaster = new Grid_View(tables_.Slave_To_Master, state_, TS_SlaveToMaster);
    ASG_SlaveMaster->setObjectName("ASG_SlaveMaster");
    ASG_MasterSlave = new Grid_View(tables_.Master_To_Slave, state_, TS_MasterToSlave);
    ASG_MasterSlave->setObjectName("ASG_MasterSlave");
    for (auto [page, grid] : {std::pair{TS_SlaveToMaster, ASG_SlaveMaster},
                              std::pair{TS_MasterToSlave, ASG_MasterSlave}}) {
        auto* fill = new QVBoxLayout(page);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(grid);
    }
    PageControl1->setCurrentWidget(TS_SlaveToMaster);
    PageControl1->setTabVisible(PageControl1->indexOf(TS_MasterToSlave), false);

    P_Buttons = new QWidget(this);
    P_Buttons->setObjectName("P_Buttons");
    P_Buttons->setGeometry(0, 337 - 40, 1200, 40);
    const auto button = [this](const char* name, int left, QStyle::StandardPixmap icon) {
        return Make_Dialog_Button(*P_Buttons, name, {left, 6, 110, 28}, icon);
    };
    Btn_OK = button("Btn_OK", 16, QStyle::SP_DialogOkButton);
    Btn_Cancel = button("Btn_Cancel", 134, QStyle::SP_DialogCancelButton);
    Btn_DelRow = button("Btn_DelRow", 252, QStyle::SP_TrashIcon);
    Btn_InsRow = button("Btn_InsRow", 370, QStyle::SP_FileDialogNewFolder);
    Btn_CopyRow = button("Btn_CopyRow", 488, QStyle::SP_FileDialogDetailedView);
    Btn_PasteRow = button("Btn_PasteRow", 606, QStyle::SP_FileDialogContentsView);
    connect(Btn_OK, &QPushButton::clicked, this, &TFEtherCATSlave::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btn_DelRow, &QPushButton::clicked, this, &TFEtherCATSlave::Btn_DelRowClick);
    connect(Btn_InsRow, &QPushButton::clicked, this, &TFEtherCATSlave::Btn_InsRowClick);
    connect(Btn_CopyRow, &QPushButton::clicked, this, &TFEtherCATSlave::Btn_CopyRowClick);
    connect(Btn_PasteRow, &QPushButton::clicked, this, &TFEtherCATSlave::Btn_PasteRowClick);

    Init_Table();
    Set_Lang();
    Centre_On_Screen(*this);
}

TFEtherCATSlave::~TFEtherCATSlave() = default;

void TFEtherCATSlave::Init_Table() {
    Set_Up_Grid(*ASG_SlaveMaster, true);
    Set_Up_Grid(*ASG_MasterSlave, false);
}

void TFEtherCATSlave::Set_Up_Grid(Grid_View& grid, bool slave_to_master) {
    const EtherCAT_Columns& c = EtherCAT_Columns_Of(slave_to_master);
    for (int column = 0; column <= c.Count; ++column) {
        const Column_Form& form = Form_Of(slave_to_master, column);
        grid.Set_Column_Width(column, form.width);
        if (column >= 1) {
            grid.Set_Column_Look(column, form.colour,
                                 column == c.Enable ? Qt::AlignCenter
                                                    : Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    QStringList types;
    for (std::string_view type : VarType) {
        types << To_Q(type);
    }
    grid.Set_Pick_Lists([types, type_column = c.Type](int column, int) {
        return column == type_column ? types : QStringList();
    });
    Lock_Editor_Cells(grid.Table(), slave_to_master);
    grid.Refresh();

    // ComboChange: the length rule for the chosen type, then the positions.
    connect(&grid, &Grid_View::Pick_List_Changed, this,
            [this, &grid, slave_to_master, c](int column, int row) {
                if (column == c.Type) {
                    VarSetLength(grid.Table(), row, grid.Table().Text(c.Type, row));
                    Calc_Position_Bit(grid.Table(), slave_to_master);
                }
            });
    // CheckBoxChange and CellValidate: Enable, Type and Length move positions, nothing else does.
    connect(&grid, &Grid_View::Check_Toggled, this, [this, &grid, c](int column, int) {
        if (column == c.Enable) {
            Recompute(grid);
        }
    });
    connect(&grid, &Grid_View::Cell_Edited, this, [this, &grid, c](int column, int) {
        if (column == c.Enable || column == c.Type || column == c.Length) {
            Recompute(grid);
        }
    });
}

void TFEtherCATSlave::Set_Lang() {
    const Lang_Strings& t = state_.Lang_Strings;
    setWindowTitle(To_Q(t[Text_Title]));
    Set_Label_Text(*L_SW_Code, To_Q(state_.SW_Code));
    Set_Label_Text(*L_SW_Desc, To_Q(t[Text_Desc]));
    PageControl1->setTabText(PageControl1->indexOf(TS_SlaveToMaster),
                             To_Q(t[Text_Tab_Slave_To_Master]));
    PageControl1->setTabText(PageControl1->indexOf(TS_MasterToSlave),
                             To_Q(t[Text_Tab_Master_To_Slave]));
    const struct {
        QPushButton* button;
        int caption;
        int hint; // -1: none
    } buttons[] = {
        {Btn_OK, 1502, -1},       {Btn_Cancel, 1503, -1},    {Btn_DelRow, 1504, 1510},
        {Btn_InsRow, 1505, 1511}, {Btn_CopyRow, 1506, 1512}, {Btn_PasteRow, 1507, 1513},
    };
    for (const auto& b : buttons) {
        b.button->setText(To_Q(t[b.caption]));
        b.button->setToolTip(b.hint >= 0 ? To_Q(t[b.hint]) : QString());
    }

    Hint_StM.clear();
    for (int column = 0; column <= Slave_To_Master_Columns.Count; ++column) {
        const Column_Form& form = Form_Of(true, column);
        if (column >= 1) {
            Hint_StM.push_back(To_Q(t[form.hint]));
        }
        ASG_SlaveMaster->Set_Header(column, To_Q(t[form.header]),
                                    column >= 1 ? Hint_StM.back() : QString());
    }
    Hint_MtS.clear();
    for (int column = 0; column <= Master_To_Slave_Columns.Count; ++column) {
        const int header =
            language_changed_ ? Master_To_Slave_Headers + column : Form_Of(false, column).header;
        if (column >= 1) {
            Hint_MtS.push_back(To_Q(t[Master_To_Slave_Hints + column - 1]));
        }
        ASG_MasterSlave->Set_Header(column, To_Q(t[header]),
                                    column >= 1 ? Hint_MtS.back() : QString());
    }
    language_changed_ = true; // every later call follows a change of language
}

int TFEtherCATSlave::exec() {
    if (!FormShow()) {
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

bool TFEtherCATSlave::FormShow() {
    EtherCAT_Tables loaded;
    const Result<EtherCAT_Load_Report> report =
        Load_EtherCAT_Tables(state_.File_EtherCAT_Slave, loaded);
    if (!report) {
        Show_Error(report.error());
        return false;
    }
    tables_ = std::move(loaded);
    for (Grid_View* grid : {ASG_SlaveMaster, ASG_MasterSlave}) {
        Lock_Editor_Cells(grid->Table(), grid == ASG_SlaveMaster);
        grid->Refresh();
        grid->Clear_Undo();
        grid->Set_Current_Cell({1, 1});
    }
    PageControl1->setCurrentWidget(TS_SlaveToMaster);
    Do_Copy_StM = false;
    Do_Copy_MtS = false;
    if (report.value().Warning) {
        messages_.Warning(this,
                          To_Q(Compose_Message(*report.value().Warning, state_.Lang_Strings)));
    }
    return true;
}

bool TFEtherCATSlave::Slave_To_Master_Active() const {
    return PageControl1->currentWidget() == TS_SlaveToMaster;
}

Grid_View& TFEtherCATSlave::Active_Grid() {
    return Slave_To_Master_Active() ? *ASG_SlaveMaster : *ASG_MasterSlave;
}

void TFEtherCATSlave::Recompute(Grid_View& grid) {
    Calc_Position_Bit(grid.Table(), &grid == ASG_SlaveMaster);
}

void TFEtherCATSlave::Show_Error(const Failure& failure) {
    messages_.Error(this, To_Q(Compose_Message(failure, state_.Lang_Strings)));
}

void TFEtherCATSlave::Btn_DelRowClick() {
    Grid_View& grid = Active_Grid();
    grid.setFocus(); // the undo keys and the arrows act on the grid again
    const int row = grid.Current_Row();
    if (row < 1) {
        return;
    }
    const QString question = To_Q(state_.Lang_Strings[Msg_EtherCAT_Confirm_Delete_Row])
                                 .replace("%d", QString::number(row));
    const bool confirmed = messages_.Confirm(this, question);
    grid.Edit_Step([&](Grid& table) {
        if (confirmed) {
            Delete_Row(table, row, true);
            Lock_Editor_Cells(table, &grid == ASG_SlaveMaster);
        }
        Recompute(grid);
    });
}

void TFEtherCATSlave::Btn_InsRowClick() {
    Grid_View& grid = Active_Grid();
    grid.setFocus();
    const int row = grid.Current_Row();
    if (row < 1) {
        return;
    }
    Status inserted;
    grid.Edit_Step([&](Grid& table) {
        inserted = Insert_Row(table, row, true);
        Lock_Editor_Cells(table, &grid == ASG_SlaveMaster);
    });
    if (!inserted) {
        Show_Error(inserted.error());
    }
}

void TFEtherCATSlave::Btn_CopyRowClick() {
    Grid_View& grid = Active_Grid();
    grid.setFocus();
    if (!Copy_Row(grid.Table(), grid.Current_Row(), state_.Row_Clip)) {
        return;
    }
    const bool slave_to_master = Slave_To_Master_Active();
    Do_Copy_StM = slave_to_master;
    Do_Copy_MtS = !slave_to_master;
}

void TFEtherCATSlave::Btn_PasteRowClick() {
    Grid_View& grid = Active_Grid();
    grid.setFocus();
    const bool copied = Slave_To_Master_Active() ? Do_Copy_StM : Do_Copy_MtS;
    const int row = grid.Current_Row();
    std::optional<Failure> refused;
    grid.Edit_Step([&](Grid& table) {
        const Result<Paste_Outcome> pasted =
            Paste_Row(table, row, copied, state_.Row_Clip, [this](int message) {
                return messages_.Confirm(this, To_Q(state_.Lang_Strings[message]));
            });
        if (!pasted) {
            refused = pasted.error();
            return;
        }
        if (pasted.value() == Paste_Outcome::Pasted) {
            // The pasted Length stays as copied; only its cell's read-only state follows the Type.
            Lock_Editor_Cells(table, &grid == ASG_SlaveMaster);
            Recompute(grid);
        }
    });
    if (refused) {
        Show_Error(*refused);
    }
}

void TFEtherCATSlave::Btn_OKClick() {
    if (const std::optional<Cell_Refusal> refused =
            Controllo_dati(tables_.Slave_To_Master, User_Decimal_Separator())) {
        Show_Error(refused->Message);
        return;
    }
    if (const Status saved = Save_EtherCAT_Tables(tables_, state_.File_EtherCAT_Slave); !saved) {
        Show_Error(saved.error());
        return;
    }
    accept();
}

} // namespace vellicor
