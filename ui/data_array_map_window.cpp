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

#include <QApplication>
#include <QFileSystemWatcher>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace vellicor {
namespace {

namespace fs = std::filesystem;

QColor To_Colour(Map_Colour colour) {
    return {colour.Red, colour.Green, colour.Blue};
}

const QColor Mark = To_Colour(Map_Mark);

constexpr int Title_Height = 69;
constexpr int Text_Margin = 16;
// The least a map window shrinks to beside its owner before it rather covers part of it.
constexpr int Smallest_Width = 480;
constexpr int Smallest_Height = 240;

// Room for a three-digit row in a box of one byte, and for a line of the window's type in a
// lane and under the axis; never smaller than the report's picture.
Map_Metrics Metrics_For(const QFontMetrics& fm) {
    Map_Metrics m;
    m.Byte_Width = std::max(m.Byte_Width, std::ceil(fm.horizontalAdvance("000") + 6.0));
    m.Lane_Height = std::max(m.Lane_Height, fm.height() + 6.0);
    m.Axis_Height = std::max(m.Axis_Height, fm.height() + 7.0);
    m.Fold_Height = std::max(m.Fold_Height, fm.height() + 2.0);
    m.Left_Margin = std::max(m.Left_Margin, fm.horizontalAdvance("0000") + 12.0);
    m.Top = fm.height() + 10.0;
    return m;
}

QRectF To_Rect(const Map_Rect& r) {
    return {r.X, r.Y, r.Width, r.Height};
}

// The row and as much of the name as fits the box, cut with "…"; the row alone where no
// character of the name fits beside it, nothing where not even the row does (the tooltip
// names the box).
QString Label_Of(const Map_Box& box, double width, const QFontMetrics& fm) {
    const int room = static_cast<int>(width) - 3;
    const QString row = QString::number(box.Row);
    if (fm.horizontalAdvance(row) > room) {
        return {};
    }
    const QString full = row + ' ' + To_Q(box.Name);
    if (fm.horizontalAdvance(full) <= room) {
        return full;
    }
    const QString cut = fm.elidedText(full, Qt::ElideRight, room);
    return cut.size() > row.size() + 2 && cut.startsWith(row + ' ') ? cut : row;
}

} // namespace

Map_Canvas::Map_Canvas(const Lang_Strings& strings, QWidget* parent)
    : QWidget(parent), strings_(strings), metrics_(Metrics_For(fontMetrics())) {
    setObjectName("I_Map");
    setMouseTracking(true); // the hand over a box
    setAttribute(Qt::WA_OpaquePaintEvent);
}

Map_Metrics Map_Canvas::Metrics() const {
    return Metrics_For(fontMetrics());
}

void Map_Canvas::Show(Data_Array_Map map, std::vector<Finding> findings) {
    metrics_ = Metrics_For(fontMetrics());
    map_ = std::move(map);
    findings_ = std::move(findings);
    geometry_ = Lay_Out_Map_Geometry(map_, metrics_);
    // Remembered texts of earlier maps stay as long as they stay few.
    constexpr qsizetype Remembered = 4096;
    if (fitted_.size() > Remembered || drawn_.size() > Remembered) {
        fitted_.clear();
        drawn_.clear();
    }
    labels_.clear();
    labels_.reserve(map_.Pieces.size());
    for (std::size_t p = 0; p < map_.Pieces.size(); ++p) {
        labels_.push_back(
            Fitted_Label(map_.Boxes[map_.Pieces[p].Box], geometry_.Piece_Rects[p].Width));
    }
    if (selected_ && *selected_ >= map_.Boxes.size()) {
        selected_.reset();
    }
    const QSize size(static_cast<int>(std::ceil(geometry_.Width)),
                     static_cast<int>(std::ceil(geometry_.Height)));
    if (size != this->size()) {
        setFixedSize(size);
    }
    update();
}

const QString& Map_Canvas::Fitted_Label(const Map_Box& box, double width) {
    const QString key = QString::number(static_cast<int>(width)) + ' ' + QString::number(box.Row) +
                        ' ' + To_Q(box.Name);
    auto found = fitted_.find(key);
    if (found == fitted_.end()) {
        found = fitted_.insert(key, Label_Of(box, width, fontMetrics()));
    }
    return found.value();
}

const QStaticText& Map_Canvas::Drawn(const QString& text) {
    auto found = drawn_.find(text);
    if (found == drawn_.end()) {
        QStaticText laid_out(text);
        laid_out.setTextFormat(Qt::PlainText);
        laid_out.prepare(QTransform(), font());
        found = drawn_.insert(text, laid_out);
    }
    return found.value();
}

void Map_Canvas::Select(std::optional<std::size_t> box) {
    if (box && *box >= map_.Boxes.size()) {
        box.reset();
    }
    if (box != selected_) {
        selected_ = box;
        update();
    }
}

QPoint Map_Canvas::Point_Of(std::size_t box) const {
    for (std::size_t p = 0; p < map_.Pieces.size(); ++p) {
        if (map_.Pieces[p].Box == box) {
            return To_Rect(geometry_.Piece_Rects[p]).center().toPoint();
        }
    }
    return {};
}

std::optional<std::size_t> Map_Canvas::Box_Under(QPoint point) const {
    // The middle of the pixel, so that its left and top edges belong to the box they start.
    return Box_At(map_, geometry_, point.x() + 0.5, point.y() + 0.5);
}

bool Map_Canvas::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (const std::optional<std::size_t> box = Box_Under(help->pos())) {
            QToolTip::showText(help->globalPos(),
                               To_Q(Map_Box_Tooltip(map_.Boxes[*box], findings_, strings_)), this);
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

void Map_Canvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (const std::optional<std::size_t> box = Box_Under(event->position().toPoint());
        box && clicked_) {
        clicked_(*box);
    }
    event->accept();
}

void Map_Canvas::mouseMoveEvent(QMouseEvent* event) {
    setCursor(Box_Under(event->position().toPoint()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void Map_Canvas::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect exposed = event->rect();
    p.fillRect(exposed, palette().color(QPalette::Window));
    const QFontMetrics fm = fontMetrics();
    const Map_Metrics& m = geometry_.Metrics;
    const double left = m.Left_Margin;
    const double band_width = static_cast<double>(map_.Band_Bytes) * m.Byte_Width;
    // Texts under an axis: their top 6 pixels below it, past the long ticks.
    const auto under_axis = [&fm](double axis) { return axis + 6 + fm.ascent(); };

    p.setPen(Qt::black);
    p.drawText(QPointF(2, 4 + fm.ascent()), To_Q(strings_[Msg_Report_Byte_Offset]));
    std::vector<QLineF> ticks;
    for (std::size_t b = 0; b < map_.Bands.size(); ++b) {
        const Map_Band& band = map_.Bands[b];
        const double top = geometry_.Band_Top[b];
        const double height = geometry_.Band_Height[b];
        if (top > exposed.bottom() + 1 || top + height < exposed.top() - 1) {
            continue;
        }
        const double axis = geometry_.Axis_Y[b];
        if (band.Folded) {
            // One dashed line for the run, its bytes written over it.
            p.setPen(QPen(Qt::gray, 1, Qt::DashLine));
            p.drawLine(QLineF(left, axis, left + band_width, axis));
            const QString text = To_Q(Map_Folded_Text(band, strings_));
            const QRectF place(left + 4, top, fm.horizontalAdvance(text) + 6, height);
            p.fillRect(place, palette().color(QPalette::Window));
            p.setPen(Qt::darkGray);
            p.drawText(place, Qt::AlignCenter, text);
            continue;
        }
        p.setPen(Qt::black);
        if (band.Outside) {
            p.fillRect(QRectF(left, top, band_width, height), To_Colour(Map_Outside_Fill));
            p.drawText(QRectF(left, axis + 6, band_width - 2, fm.height()),
                       Qt::AlignRight | Qt::AlignTop, To_Q(strings_[Msg_Map_Outside]));
        } else {
            p.drawText(QRectF(0, axis + 6, left - 4, fm.height()), Qt::AlignRight | Qt::AlignTop,
                       QString::number(band.First_Byte));
        }
        ticks.clear();
        ticks.emplace_back(left, axis, geometry_.X_Of(band, band.End_Byte), axis);
        // A tick every byte, a longer one and the byte's number every ten.
        for (std::int64_t byte = band.First_Byte; byte <= band.End_Byte; ++byte) {
            const double x = geometry_.X_Of(band, byte);
            const bool tenth = byte % 10 == 0;
            ticks.emplace_back(x, axis, x, axis + (tenth ? 5 : 2));
            if (tenth && byte < band.End_Byte && !band.Outside) {
                p.drawStaticText(QPointF(x + 2, axis + 6), Drawn(QString::number(byte)));
            }
        }
        p.drawLines(ticks.data(), static_cast<int>(ticks.size()));
        if (band.End_Byte == map_.Array_End || band.Outside) {
            const double x = band.Outside ? left : geometry_.X_Of(band, map_.Array_End);
            p.setPen(QPen(Mark, 2));
            p.drawLine(QLineF(x, top, x, top + height));
            const QString end = QString::number(map_.Array_End);
            const double text_x = band.Outside ? x + 3 : x - 3 - fm.horizontalAdvance(end);
            p.drawText(QPointF(text_x, under_axis(axis)), end);
        }
    }

    for (std::size_t i = 0; i < map_.Pieces.size(); ++i) {
        const QRectF rect = To_Rect(geometry_.Piece_Rects[i]);
        if (!rect.intersects(QRectF(exposed).adjusted(-2, -2, 2, 2))) {
            continue;
        }
        const Map_Box& box = map_.Boxes[map_.Pieces[i].Box];
        const bool listener = box.Table == Map_Table::Listener;
        const bool conflict = !box.Findings.empty();
        const Map_Pen& pen = conflict   ? Map_Conflict_Pen
                             : listener ? Map_Listener_Pen
                                        : Map_Variable_Pen;
        p.setBrush(To_Colour(pen.Fill));
        p.setPen(QPen(To_Colour(pen.Stroke), conflict ? 1.5 : 1.0));
        p.drawRect(rect);
        if (!labels_[i].isEmpty()) {
            p.setPen(Qt::black);
            p.drawStaticText(QPointF(rect.x() + 2, rect.y() + (rect.height() - fm.height()) / 2),
                             Drawn(labels_[i]));
        }
    }
    // The selected box's frame over its neighbours.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 3));
    for (std::size_t i = 0; selected_ && i < map_.Pieces.size(); ++i) {
        if (map_.Pieces[i].Box == *selected_) {
            p.drawRect(To_Rect(geometry_.Piece_Rects[i]));
        }
    }
}

TFData_Array_Map::TFData_Array_Map(App_State& state, QWidget* parent)
    : QWidget(parent, Qt::Window), state_(state) {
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
    : TFData_Array_Map(state, parent) {
    open_row_ = std::move(open_row);
    Set_Lang();
}

TFData_Array_Map::TFData_Array_Map(App_State& state, Grid_View& grid, Map_Table table,
                                   QWidget* parent)
    : TFData_Array_Map(state, parent) {
    grid_ = &grid;
    table_ = table;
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
    L_Note->setText(To_Q(t[grid_ != nullptr ? Msg_Map_Editing : Msg_Map_Saved]));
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
    palette.setColor(QPalette::WindowText,
                     unreadable_ || Has_Errors(findings_) ? Mark : QColor(Qt::black));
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
    if (grid_ == nullptr) {
        Watch_Folder();
    }
    Redraw();
}

Status TFData_Array_Map::Open() {
    if (grid_ != nullptr && grid_->Current_Row() > 0) {
        selected_ = std::pair{table_, grid_->Current_Row()};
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
    if (grid_ != nullptr) {
        if (table_ == Map_Table::Listener) {
            Take_Listener_Grid(view, grid_->Table());
        } else {
            Take_Variable_Grid(view, grid_->Table(), User_Decimal_Separator());
        }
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
    if (grid_ != nullptr) {
        // A box of the other table: its editor is not open, so the map only shows what it is.
        if (clicked.Table == table_) {
            grid_->Select_Row(clicked.Row);
        }
        return;
    }
    if (open_row_ && !opening_row_) {
        opening_row_ = true;
        QTimer::singleShot(0, this, [this, table = clicked.Table, row = clicked.Row] {
            opening_row_ = false;
            open_row_(table, row);
        });
    }
}

void TFData_Array_Map::Select_Row(int row) {
    selected_ = std::pair{table_, row};
    const std::optional<std::size_t> box = Box_Of_Row(I_Map->Map(), table_, row);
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
    const bool other_table = grid_ != nullptr && shown.Table != table_;
    L_Details->setText(To_Q((other_table ? t[Msg_Map_Other_Table] : std::string()) +
                            Map_Box_Tooltip(shown, findings_, t)));
}

void TFData_Array_Map::Watch_Folder() {
    if (watcher_ == nullptr) {
        watcher_ = new QFileSystemWatcher(this);
        const auto changed = [this] {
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
            if (File_Exists(file)) {
                watched << Path_To_Q(file);
            }
        }
    }
    // A replaced file is a new one: it is watched anew.
    const QStringList now = watcher_->files() + watcher_->directories();
    if (!now.isEmpty()) {
        watcher_->removePaths(now);
    }
    if (!watched.isEmpty()) {
        watcher_->addPaths(watched);
    }
}

void TFData_Array_Map::changeEvent(QEvent* event) {
    // The saved files may have changed behind the map while another window was active.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && grid_ == nullptr) {
        Refresh();
    }
    QWidget::changeEvent(event);
}

void TFData_Array_Map::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace vellicor
