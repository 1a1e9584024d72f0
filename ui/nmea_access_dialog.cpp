#include "ui/nmea_access_dialog.hpp"

#include "base/message_ids.hpp"
#include "lang/lang_strings.hpp"
#include "nmea/nmea_editor.hpp"
#include "nmea/nmea_listener.hpp"
#include "tables/row_operations.hpp"
#include "ui/grid_view.hpp"
#include "ui/qt_text.hpp"
#include "ui/window_look.hpp"

#include <QLabel>
#include <QPushButton>

namespace vellicor {
namespace {

constexpr int Client_Width = 1200;
constexpr int Client_Height = 337;

struct Button_Texts {
    QPushButton* TFNMEA_0183_Set_Access2::*button;
    int caption;
    int hint; // -1: none
};

} // namespace

TFNMEA_0183_Set_Access2::TFNMEA_0183_Set_Access2(App_State& state, Message_Service& messages,
                                                 QWidget* parent)
    : QDialog(parent, Fixed_Window_Flags(Qt::Dialog)), state_(state), messages_(messages),
      table_(Make_NMEA_Listener_Grid()) {
    setObjectName("TFNMEA_0183_Set_Access2");
    setModal(true);
    setFixedSize(Client_Width, Client_Height);
    Apply_Window_Look(*this);
    L_SW_Code = Make_SW_Code_Label(*this, To_Q(state_.SW_Code));
    L_SW_Desc = Make_SW_Desc_Label(*this);

    ASG = new Grid_View(table_, state_, this); // owned by the dialog, as the buttons
    ASG->setObjectName("ASG");
    ASG->setGeometry(8, 66, Client_Width - 16, Client_Height - 66 - 46);
    Init_Table();

    const struct {
        QPushButton* TFNMEA_0183_Set_Access2::*button;
        const char* name;
        QStyle::StandardPixmap icon;
    } buttons[] = {
        {&TFNMEA_0183_Set_Access2::Btn_OK, "Btn_OK", QStyle::SP_DialogOkButton},
        {&TFNMEA_0183_Set_Access2::Btn_Cancel, "Btn_Cancel", QStyle::SP_DialogCancelButton},
        {&TFNMEA_0183_Set_Access2::Btn_DelRow, "Btn_DelRow", QStyle::SP_TrashIcon},
        {&TFNMEA_0183_Set_Access2::Btn_InsRow, "Btn_InsRow", QStyle::SP_FileDialogNewFolder},
        {&TFNMEA_0183_Set_Access2::Btn_CopyRow, "Btn_CopyRow", QStyle::SP_FileDialogContentsView},
        {&TFNMEA_0183_Set_Access2::Btn_PasteRow, "Btn_PasteRow", QStyle::SP_DialogApplyButton},
    };
    int left = 8;
    for (const auto& b : buttons) {
        this->*b.button =
            Make_Dialog_Button(*this, b.name, {left, Client_Height - 38, 110, 30}, b.icon);
        left += 118;
    }
    connect(Btn_OK, &QPushButton::clicked, this, &TFNMEA_0183_Set_Access2::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btn_DelRow, &QPushButton::clicked, this, &TFNMEA_0183_Set_Access2::Btn_DelRowClick);
    connect(Btn_InsRow, &QPushButton::clicked, this, &TFNMEA_0183_Set_Access2::Btn_InsRowClick);
    connect(Btn_CopyRow, &QPushButton::clicked, this, &TFNMEA_0183_Set_Access2::Btn_CopyRowClick);
    connect(Btn_PasteRow, &QPushButton::clicked, this, &TFNMEA_0183_Set_Access2::Btn_PasteRowClick);
    Set_Lang();
}

void TFNMEA_0183_Set_Access2::Init_Table() {
    for (int column = 0; column <= NMEA_Listener_Columns; ++column) {
        const NMEA_Column_Look& look = NMEA_Column_Looks[static_cast<std::size_t>(column)];
        ASG->Set_Column_Width(column, look.Width);
        if (column >= 1) {
            const Qt::Alignment alignment =
                table_.Is_Check_Column(column) ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter;
            ASG->Set_Column_Look(column, QColor(look.Red, look.Green, look.Blue), alignment);
        }
    }
    table_.Set_Hidden(Col_Serial_Channel, true); // this model has one serial port
    ASG->Set_Pick_Lists([this](int column, int row) {
        QStringList items;
        for (const std::string& item : NMEA_Pick_List(table_, column, row)) {
            items << To_Q(item);
        }
        return items;
    });
    // Runs inside the pick's undo step, so the recomputed Position is undone with it.
    connect(ASG, &Grid_View::Pick_List_Changed, this,
            [this](int column, int row) { ASGComboChange(table_, column, row); });
    ASG->Refresh();
}

void TFNMEA_0183_Set_Access2::Set_Lang() {
    const Lang_Strings& t = state_.Lang_Strings;
    setWindowTitle(To_Q(t[1000]));
    Set_Label_Text(*L_SW_Code, To_Q(state_.SW_Code));
    Set_Label_Text(*L_SW_Desc, To_Q(t[1001]));
    const Button_Texts buttons[] = {
        {&TFNMEA_0183_Set_Access2::Btn_OK, 1002, -1},
        {&TFNMEA_0183_Set_Access2::Btn_Cancel, 1003, -1},
        {&TFNMEA_0183_Set_Access2::Btn_DelRow, 1004, 1010},
        {&TFNMEA_0183_Set_Access2::Btn_InsRow, 1005, 1011},
        {&TFNMEA_0183_Set_Access2::Btn_CopyRow, 1006, 1012},
        {&TFNMEA_0183_Set_Access2::Btn_PasteRow, 1007, 1013},
    };
    for (const Button_Texts& b : buttons) {
        (this->*b.button)->setText(To_Q(t[b.caption]));
        (this->*b.button)->setToolTip(b.hint >= 0 ? To_Q(t[b.hint]) : QString());
    }
    for (int column = 0; column <= NMEA_Listener_Columns; ++column) {
        const NMEA_Column_Look& look = NMEA_Column_Looks[static_cast<std::size_t>(column)];
        ASG->Set_Header(column, To_Q(t[look.Header]),
                        look.Hint >= 0 ? To_Q(t[look.Hint]) : QString());
    }
}

int TFNMEA_0183_Set_Access2::Execute() {
    Grid loaded = Make_NMEA_Listener_Grid();
    const Result<NMEA_Load_Result> result = Load_NMEA_Listener(state_.File_NMEA_Access, loaded);
    if (!result) {
        messages_.Error(parentWidget(), To_Q(Compose_Message(result.error(), state_.Lang_Strings)));
        return QDialog::Rejected;
    }
    loaded.Set_Hidden(Col_Serial_Channel, true);
    table_ = std::move(loaded);
    ASG->Clear_Undo();
    ASG->Refresh();
    ASG->Set_Current_Cell({Col_Enable, 1});
    if (result.value().Warning) {
        // Before the user can edit: a save keeps only the rows shown.
        messages_.Warning(parentWidget(),
                          To_Q(Compose_Message(*result.value().Warning, state_.Lang_Strings)));
    }
    return exec();
}

void TFNMEA_0183_Set_Access2::Show_Failure(const Failure& failure) {
    messages_.Error(this, To_Q(Compose_Message(failure, state_.Lang_Strings)));
}

void TFNMEA_0183_Set_Access2::Btn_DelRowClick() {
    ASG->setFocus(); // the undo keys and the arrows act on the grid again
    const int row = ASG->Current_Row();
    if (row < 1) {
        return;
    }
    const QString question =
        To_Q(state_.Lang_Strings[Msg_Listener_Confirm_Delete_Row]) + QString::number(row);
    if (!messages_.Confirm(this, question)) {
        return;
    }
    ASG->Edit_Step([row](Grid& grid) {
        Delete_Row(grid, row, true);
        Apply_Index_Rule_All(grid);
    });
}

void TFNMEA_0183_Set_Access2::Btn_InsRowClick() {
    ASG->setFocus();
    const int row = ASG->Current_Row();
    if (row < 1) {
        return;
    }
    Status inserted;
    ASG->Edit_Step([row, &inserted](Grid& grid) {
        inserted = Insert_Row(grid, row, true);
        Apply_Index_Rule_All(grid);
    });
    if (!inserted) {
        Show_Failure(inserted.error());
    }
}

void TFNMEA_0183_Set_Access2::Btn_CopyRowClick() {
    ASG->setFocus();
    if (Copy_Row(table_, ASG->Current_Row(), state_.Row_Clip)) {
        Do_Copy = true;
    }
}

void TFNMEA_0183_Set_Access2::Btn_PasteRowClick() {
    ASG->setFocus();
    const int row = ASG->Current_Row();
    std::optional<Failure> failure;
    ASG->Edit_Step([&](Grid& grid) {
        const Result<Paste_Outcome> pasted =
            Paste_Row(grid, row, Do_Copy, state_.Row_Clip, [this](int message) {
                return messages_.Confirm(this, To_Q(state_.Lang_Strings[message]));
            });
        if (!pasted) {
            failure = pasted.error();
        }
        Apply_Index_Rule(grid, row);
    });
    if (failure) {
        Show_Failure(*failure);
    }
}

void TFNMEA_0183_Set_Access2::Btn_OKClick() {
    if (const std::optional<Cell_Refusal> refused = Controllo_dati(table_)) {
        Show_Failure(refused->Message);
        return;
    }
    const Status saved = Save_NMEA_Listener(table_, state_.File_NMEA_Access);
    if (!saved) {
        Show_Failure(saved.error());
        return;
    }
    accept();
}

} // namespace vellicor
