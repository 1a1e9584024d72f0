#include "ui/data_array_map_window.hpp"

#include "app/configurations.hpp"
#include "base/file_io.hpp"
#include "base/message_ids.hpp"
#include "base/text_rules.hpp"
#include "lang/lang_strings.hpp"
#include "ui/grid_view.hpp"
#include "ui/qt_text.hpp"
#include "ui/window_look.hpp"
#include "ui/window_placement.hpp"

#include <QFileSystemWatcher>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace vellicor {
namespace {

namespace fs = std::filesystem;

constexpr int Title_Height = 69;
constexpr int Text_Margin = 16;
// The least a map window shrinks to beside its owner before it rather covers part of it.
constexpr int Smallest_Width = 480;
constexpr int Smallest_Height = 240;

} // namespace

TFData_Array_Map::TFData_Array_Map(App_State& state, Mode mode, QWidget* parent)
    : QWidget(parent, Qt::Window), state_(state), mode_(std::move(mode)) {
    setObjectName("TFData_Array_Map");
    Apply_Window_Look(*this);

    auto* column = new QVBoxLayout(this); // owned by the window, as every control below
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(4);
    P_Title = new QWidget(this);
    P_Title->setObjectName("P_Title");
    P_Title->setFixedHeight(Title_Height);
    L_SW_Code = Make_SW_Code_Label(*P_Title, To_Q(state_.SW_Code));
    L_SW_Desc = Make_SW_Desc_Label(*P_Title);
    column->addWidget(P_Title);
    const auto text_line = [this, column](const char* name) {
        QLabel* label = Make_Label(*this, name, {});
        label->setWordWrap(true);
        label->setContentsMargins(Text_Margin, 0, Text_Margin, 0);
        column->addWidget(label);
        return label;
    };
    L_Note = text_line("L_Note");
    L_Legend = text_line("L_Legend");
    L_Findings = text_line("L_Findings");
    P_Map = new QScrollArea(this);
    P_Map->setObjectName("P_Map");
    P_Map->setFrameShape(QFrame::NoFrame);
    I_Map = new Map_Canvas(state_.Lang_Strings, P_Map);
    P_Map->setWidget(I_Map);
    column->addWidget(P_Map, 1);
    L_Details = text_line("L_Details");
    L_Details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    I_Map->On_Click([this](std::size_t box) { Box_Clicked(box); });
    Start_Each_Showing(*this, [this](const QWidget&, QSize frame) { return Placed(frame); });
}

TFData_Array_Map::TFData_Array_Map(App_State& state, std::function<void(Map_Table, int)> open_row,
                                   QWidget* parent)
    : TFData_Array_Map(state, Showing_Saved{std::move(open_row)}, parent) {
    Set_Lang();
}

TFData_Array_Map::TFData_Array_Map(App_State& state, Grid_View& grid, Map_Table table,
                                   Table_Taker take_table, QWidget* parent)
    : TFData_Array_Map(state, Following_Editor{&grid, table, std::move(take_table)}, parent) {
    QAbstractItemModel* model = grid.model();
    connect(model, &QAbstractItemModel::dataChanged, this, [this] { Redraw_Soon(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { Redraw_Soon(); });
    connect(grid.selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) {
                    Select_Row(current.row() + 1);
                }
            });
    Set_Lang();
}

void TFData_Array_Map::Set_Lang() {
    const Lang_Strings& t = state_.Lang_Strings;
    setWindowTitle(To_Q(t[Msg_Map_Title]));
    Set_Label_Text(*L_SW_Code, To_Q(state_.SW_Code));
    Set_Label_Text(*L_SW_Desc, To_Q(t[Msg_Map_Desc]));
    L_Note->setText(To_Q(t[Editor() != nullptr ? Msg_Map_Editing : Msg_Map_Saved]));
    L_Legend->setText(To_Q(t[Msg_Map_Legend]));
    Show_Findings();
    Show_Details();
    I_Map->update(); // the axis heading and the band outside the array
}

void TFData_Array_Map::Show_Findings() {
    const Lang_Strings& t = state_.Lang_Strings;
    if (unreadable_) {
        L_Findings->setText(To_Q(Compose_Message(*unreadable_, t)));
        L_Findings->setToolTip(QString());
    } else {
        L_Findings->setText(To_Q(Findings_Count_Text(findings_, t)));
        L_Findings->setToolTip(To_Q(Findings_Text(findings_, t)));
    }
    QPalette palette = L_Findings->palette();
    palette.setColor(QPalette::WindowText, unreadable_ || Has_Errors(findings_)
                                               ? To_Colour(Map_Mark)
                                               : QColor(Qt::black));
    L_Findings->setPalette(palette);
}

void TFData_Array_Map::Refresh() {
    Result<Configuration_View> view =
        Read_Configuration(Active_Image_Sources(state_), User_Decimal_Separator());
    if (view) {
        saved_ = std::move(view.value());
        unreadable_.reset();
    } else {
        saved_.reset();
        unreadable_ = view.error();
    }
    if (Editor() == nullptr) {
        Watch_Folder(); // the saved files are what this map shows
    }
    Redraw();
}

Status TFData_Array_Map::Open() {
    if (const Following_Editor* editor = Editor();
        editor != nullptr && editor->grid->Current_Row() > 0) {
        selected_ = std::pair{editor->table, editor->grid->Current_Row()};
    }
    Refresh();
    if (unreadable_) {
        return *unreadable_;
    }
    if (!isVisible()) {
        show(); // placed beside the window it belongs to (Placed)
    }
    raise();
    activateWindow();
    return {};
}

QSize TFData_Array_Map::Wanted_Size() const {
    // The whole map without scrolling, with the title and the text lines around it.
    const int others = layout()->sizeHint().height() - P_Map->sizeHint().height();
    return {I_Map->width() + Scroll_Bar_Room(), others + I_Map->height() + 2};
}

int TFData_Array_Map::Scroll_Bar_Room() const {
    return P_Map->verticalScrollBar()->sizeHint().width() + 4;
}

QRect TFData_Array_Map::Placed(QSize frame) const {
    const QSize margins = frame - size();
    const QSize wanted = Wanted_Size() + margins;
    const QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    if (owner == nullptr) {
        return Centred_On_Screen(*this, wanted.boundedTo(Screen_Area(*this).size()));
    }
    return Beside(owner->frameGeometry(), Screen_Area(*this), wanted,
                  QSize(Smallest_Width, Smallest_Height) + margins);
}

void TFData_Array_Map::Redraw() {
    redraw_pending_ = false;
    if (!saved_) {
        findings_.clear();
        I_Map->Show({}, {});
        Show_Findings();
        Show_Details();
        return;
    }
    Configuration_View view = *saved_;
    if (const Following_Editor* editor = Editor()) {
        editor->take_table(view);
    }
    findings_ = Check_Configuration(view, User_Decimal_Separator());
    // As many bytes a band as the screen's width shows without scrolling sideways; the frame's
    // borders take a few pixels more.
    constexpr int Frame_Room = 16;
    const std::int64_t band_bytes = Band_Bytes_To_Fit(
        Screen_Area(*this).width() - Scroll_Bar_Room() - Frame_Room, I_Map->Metrics());
    I_Map->Show(Lay_Out_Data_Array(view, findings_, band_bytes), findings_);
    I_Map->Select(selected_ ? Box_Of_Row(I_Map->Map(), selected_->first, selected_->second)
                            : std::nullopt);
    Show_Findings();
    Show_Details();
}

void TFData_Array_Map::Redraw_Soon() {
    // A hidden window skips the work because Open refreshes it anyway. Requests that come before
    // the timer fires fold into one: fifty changed cells in a single pass of the event loop cost
    // one redraw.
    if (!isVisible() || redraw_pending_) {
        return;
    }
    redraw_pending_ = true;
    QTimer::singleShot(0, this, [this] { Redraw(); });
}

void TFData_Array_Map::Box_Clicked(std::size_t box) {
    const Map_Box& clicked = I_Map->Map().Boxes[box];
    selected_ = std::pair{clicked.Table, clicked.Row};
    I_Map->Select(box);
    Show_Details();
    if (const Following_Editor* editor = Editor()) {
        // A box of the other table: its editor is not open, so the map only shows what it is.
        if (clicked.Table == editor->table) {
            editor->grid->Select_Row(clicked.Row);
        }
        return;
    }
    if (!opening_row_) {
        opening_row_ = true;
        QTimer::singleShot(0, this, [this, table = clicked.Table, row = clicked.Row] {
            opening_row_ = false;
            if (const auto& open_row = std::get<Showing_Saved>(mode_).open_row) {
                open_row(table, row);
            }
        });
    }
}

void TFData_Array_Map::Select_Row(int row) {
    const Map_Table table = std::get<Following_Editor>(mode_).table; // the editor's row
    selected_ = std::pair{table, row};
    const std::optional<std::size_t> box = Box_Of_Row(I_Map->Map(), table, row);
    I_Map->Select(box);
    if (box) {
        const QPoint at = I_Map->Point_Of(*box);
        P_Map->ensureVisible(at.x(), at.y(), 60, 40);
    }
    Show_Details();
}

void TFData_Array_Map::Show_Details() {
    const std::optional<std::size_t> box = I_Map->Selected();
    if (!box) {
        L_Details->setText(QString());
        return;
    }
    const Map_Box& shown = I_Map->Map().Boxes[*box];
    const Lang_Strings& t = state_.Lang_Strings;
    const Following_Editor* editor = Editor();
    const bool other_table = editor != nullptr && shown.Table != editor->table;
    L_Details->setText(To_Q((other_table ? t[Msg_Map_Other_Table] : std::string()) +
                            Map_Box_Tooltip(shown, findings_, t)));
}

// Runs at each refresh of the saved map: the watcher is made once, then only its list of paths is
// replaced.
void TFData_Array_Map::Watch_Folder() {
    if (watcher_ == nullptr) {
        watcher_ = new QFileSystemWatcher(this);
        const auto changed = [this] {
            // One save can report both the folder and a file; the flag turns such a burst into a
            // single refresh.
            if (isVisible() && !refresh_pending_) {
                refresh_pending_ = true;
                QTimer::singleShot(0, this, [this] {
                    refresh_pending_ = false;
                    Refresh();
                });
            }
        };
        // Saves replace a file by renaming a new one into the folder, which changes the folder;
        // other programs may write a file in place, which changes the file.
        connect(watcher_, &QFileSystemWatcher::directoryChanged, this, changed);
        connect(watcher_, &QFileSystemWatcher::fileChanged, this, changed);
    }
    QStringList watched;
    if (!state_.Active_Conf_Dir.empty()) {
        watched << Path_To_Q(state_.Active_Conf_Dir);
        for (const fs::path& file :
             {state_.File_ParGen, state_.File_NMEA_Access, state_.File_EtherCAT_Slave}) {
            // A file that does not exist yet cannot be watched, but its creation changes the
            // folder, which is.
            if (File_Exists(file)) {
                watched << Path_To_Q(file);
            }
        }
    }
    // A replaced file is a new one: it is watched anew.
    const QStringList now = watcher_->files() + watcher_->directories();
    // Both lists are tested first, because Qt prints a warning when it is given an empty one.
    if (!now.isEmpty()) {
        watcher_->removePaths(now);
    }
    if (!watched.isEmpty()) {
        watcher_->addPaths(watched);
    }
}

void TFData_Array_Map::changeEvent(QEvent* event) {
    // The saved files may have changed behind the map while another window was active.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && Editor() == nullptr) {
        Refresh();
    }
    QWidget::changeEvent(event);
}

void TFData_Array_Map::keyPressEvent(QKeyEvent* event) {
    // A plain QWidget does not close on Escape as a QDialog does, so it is handled here, and only
    // without modifiers.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace vellicor
