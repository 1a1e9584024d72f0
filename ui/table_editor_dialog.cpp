#include "ui/table_editor_dialog.hpp"

#include "base/message_ids.hpp"
#include "lang/lang_strings.hpp"
#include "ui/data_array_map_window.hpp"
#include "ui/grid_view.hpp"
#include "ui/qt_text.hpp"
#include "ui/window_look.hpp"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace vellicor {
namespace {

// Wide enough for its caption beside the icon.
constexpr int Map_Button_Width = 140;

// Names the button by a pointer to member, so one constant table serves every dialog object;
// Make_Buttons stores each new button through it.
struct Button_Form {
    QPushButton* Table_Editor_Dialog::*button;
    const char* name;
    QStyle::StandardPixmap icon;
};

} // namespace

Table_Editor_Dialog::Table_Editor_Dialog(App_State& state, Message_Service& messages,
                                         QWidget* parent)
    : QDialog(parent, Fixed_Window_Flags(Qt::Dialog)), state_(state), messages_(messages) {}

void Table_Editor_Dialog::Make_Buttons(QWidget& parent, QRect first, int step) {
    // In the order of Editor_Button.
    static constexpr Button_Form Buttons[] = {
        {&Table_Editor_Dialog::Btn_OK, "Btn_OK", QStyle::SP_DialogOkButton},
        {&Table_Editor_Dialog::Btn_Cancel, "Btn_Cancel", QStyle::SP_DialogCancelButton},
        {&Table_Editor_Dialog::Btn_DelRow, "Btn_DelRow", QStyle::SP_TrashIcon},
        {&Table_Editor_Dialog::Btn_InsRow, "Btn_InsRow", QStyle::SP_FileDialogNewFolder},
        {&Table_Editor_Dialog::Btn_CopyRow, "Btn_CopyRow", QStyle::SP_FileDialogContentsView},
        {&Table_Editor_Dialog::Btn_PasteRow, "Btn_PasteRow", QStyle::SP_DialogApplyButton},
    };
    // The place moves on after each button, so the loop ends on the seventh position: with x 10
    // and step 50, Btn_OK stands at 10, Btn_PasteRow at 260 and the wider map button at 310.
    QRect place = first;
    for (const Button_Form& form : Buttons) {
        this->*form.button = Make_Dialog_Button(parent, form.name, place, form.icon);
        place.translate(step, 0);
    }
    place.setWidth(Map_Button_Width);
    Btn_Data_Array_Map =
        Make_Dialog_Button(parent, "Btn_Data_Array_Map", place, QStyle::SP_FileDialogInfoView);
    connect(Btn_Data_Array_Map, &QPushButton::clicked, this, [this] { Show_Data_Array_Map(); });
    connect(Btn_OK, &QPushButton::clicked, this, [this] { Btn_OKClick(); });
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The row is read at the moment of the click. The dialog passes itself along as the
    // Editor_Prompts, through which the editor can ask or report.
    connect(Btn_DelRow, &QPushButton::clicked, this, [this] {
        Row_Button([this](Table_Editor& editor, int row) { editor.Delete_Row(row, *this); });
    });
    connect(Btn_InsRow, &QPushButton::clicked, this, [this] {
        Row_Button([this](Table_Editor& editor, int row) { editor.Insert_Row(row, *this); });
    });
    // Copying bypasses Row_Button: it goes through the virtual Copy_Current_Row, which an editor
    // may replace, and does no Refresh.
    connect(Btn_CopyRow, &QPushButton::clicked, this, [this] {
        Active_Grid().setFocus();
        Copy_Current_Row();
    });
    connect(Btn_PasteRow, &QPushButton::clicked, this, [this] {
        Row_Button([this](Table_Editor& editor, int row) {
            editor.Paste_Row(row, state_.Row_Clip, *this);
        });
    });
}

template <class Operation>
void Table_Editor_Dialog::Row_Button(Operation operation) {
    Grid_View& grid = Active_Grid();
    grid.setFocus(); // the undo keys and the arrows act on the grid again
    operation(grid.Editor(), grid.Current_Row());
    grid.Refresh();
}

void Table_Editor_Dialog::Btn_OKClick() {
    if (const std::optional<Cell_Refusal> refused = Check_Table()) {
        Show_Error(refused->Message);
        return;
    }
    if (const Status saved = Save_Table(); !saved) {
        Show_Error(saved.error());
        return;
    }
    accept();
}

void Table_Editor_Dialog::Copy_Current_Row() {
    Grid_View& grid = Active_Grid();
    grid.Editor().Copy_Row(grid.Current_Row(), state_.Row_Clip);
}

void Table_Editor_Dialog::Set_Button_Texts(const Editor_Texts& texts) {
    const Lang_Strings& t = state_.Lang_Strings;
    QPushButton* const buttons[] = {Btn_OK,     Btn_Cancel,  Btn_DelRow,
                                    Btn_InsRow, Btn_CopyRow, Btn_PasteRow};
    // The entries of texts must follow the order of the array above and number at most six,
    // because the loop takes its end from texts. A negative hint index clears the tooltip.
    for (std::size_t b = 0; b < texts.Buttons.size(); ++b) {
        const auto [caption, hint] = texts.Buttons[b];
        buttons[b]->setText(To_Q(t[caption]));
        buttons[b]->setToolTip(hint >= 0 ? To_Q(t[hint]) : QString());
    }
    Btn_Data_Array_Map->setText(To_Q(t[Msg_Map_Caption]));
    Btn_Data_Array_Map->setToolTip(To_Q(t[Msg_Map_Editor_Hint]));
    if (map_ != nullptr) {
        map_->Set_Lang();
    }
}

void Table_Editor_Dialog::Show_Data_Array_Map() {
    if (map_ == nullptr) {
        map_ = new TFData_Array_Map( // owned by the dialog
            state_, Map_Grid(), Mapped_Table(),
            [this](Configuration_View& view) { Take_Table(view); }, this);
        connect(this, &QDialog::finished, map_, &QWidget::close);
    }
    if (const Status opened = map_->Open(); !opened) {
        Show_Error(opened.error());
    }
}

// The row is held only while Open_Modal runs; without the reset, the next ordinary opening would
// jump to it again.
int Table_Editor_Dialog::Execute_At_Row(int row) {
    start_row_ = row;
    const int result = Open_Modal();
    start_row_.reset();
    return result;
}

void Table_Editor_Dialog::Show_First_Cell(Grid_Position first) {
    Grid_View& grid = Map_Grid();
    grid.Set_Current_Cell(first);
    grid.Show_Current_Cell();
    if (start_row_) {
        grid.Select_Row(*start_row_);
    }
}

void Table_Editor_Dialog::Show_Warnings(const std::vector<Failure>& warnings, QWidget* parent) {
    for (const Failure& warning : warnings) {
        messages_.Warning(parent, warning, state_.Lang_Strings);
    }
}

void Table_Editor_Dialog::Show_Error(const Failure& failure) {
    messages_.Error(this, failure, state_.Lang_Strings);
}

bool Table_Editor_Dialog::Confirm(const std::string& question) {
    return messages_.Confirm(this, To_Q(question));
}

void Table_Editor_Dialog::Error(const std::string& message) {
    messages_.Error(this, To_Q(message));
}

bool Table_Editor_Dialog::May_Discard() {
    // Text typed into a cell that is still open counts as what it becomes.
    Active_Grid().Commit_Open_Edit();
    return !Has_Changes() ||
           messages_.Confirm(this, To_Q(state_.Lang_Strings[Msg_Discard_Table_Changes]));
}

void Table_Editor_Dialog::keyPressEvent(QKeyEvent* event) {
    // Enter presses only a focused button, which takes it itself (Make_Dialog_Button); no button
    // here is a default one, so Enter elsewhere presses nothing.
    // The undo keys act on the table wherever the focus is (on a button after a refused OK).
    if (Active_Grid().Undo_Keys(*event)) {
        return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        if (May_Discard()) {
            reject();
        }
        return;
    }
    QDialog::keyPressEvent(event);
}

// An ignored close event leaves the window open. Otherwise QDialog takes over and rejects, which
// gives the same result as Cancel.
void Table_Editor_Dialog::closeEvent(QCloseEvent* event) {
    if (!May_Discard()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace vellicor
