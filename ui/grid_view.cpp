#include "ui/grid_view.hpp"

#include "ui/qt_text.hpp"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace vellicor {

// The grid as Qt's model: model row i is data row i + 1, model column c is grid column c; column
// 0 stays hidden, as the vertical header shows the row numbers. Nothing is copied; every call
// reads the grid.
class Grid_Model : public QAbstractTableModel {
public:
    explicit Grid_Model(Grid_View& view) : QAbstractTableModel(&view), view_(view) {}

    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : view_.table_.Data_Rows();
    }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : view_.table_.Column_Count() + 1;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        const int column = index.column();
        const int row = index.row() + 1;
        const Grid& table = view_.table_;
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return table.Is_Check_Column(column) ? QVariant() : To_Q(table.Text(column, row));
        case Qt::CheckStateRole:
            if (table.Is_Check_Column(column)) {
                return table.Checked(column, row) ? Qt::Checked : Qt::Unchecked;
            }
            return {};
        case Qt::BackgroundRole:
            if (const QColor colour = view_.Colour_Of(column, row); colour.isValid()) {
                return colour;
            }
            return {};
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(view_.Alignment_Of(column, row));
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Vertical) {
            if (role == Qt::DisplayRole) {
                return section + 1;
            }
            return role == Qt::TextAlignmentRole ? QVariant::fromValue(Qt::AlignCenter)
                                                 : QVariant();
        }
        if (section < 0 || static_cast<std::size_t>(section) >= view_.headers_.size()) {
            return {};
        }
        if (role == Qt::DisplayRole) {
            return view_.headers_[static_cast<std::size_t>(section)];
        }
        if (role == Qt::ToolTipRole && section >= 1) {
            return view_.hints_[static_cast<std::size_t>(section)];
        }
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        const int column = index.column();
        const int row = index.row() + 1;
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (column >= 1 && !view_.table_.Read_Only(column, row)) {
            flags |=
                view_.table_.Is_Check_Column(column) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
        }
        return flags;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole) {
            return false;
        }
        return view_.User_Set_Text(index.column(), index.row() + 1, value.toString(), false);
    }

    // Everything may have changed; a grid of another size is shown anew.
    void Changed_All() {
        const int rows = rowCount({});
        const int columns = columnCount({});
        if (rows != shown_rows_ || columns != shown_columns_) {
            beginResetModel();
            shown_rows_ = rows;
            shown_columns_ = columns;
            endResetModel();
            return;
        }
        emit dataChanged(index(0, 0), index(rows - 1, columns - 1));
    }
    void Headers_Changed() { emit headerDataChanged(Qt::Horizontal, 0, columnCount({}) - 1); }

private:
    Grid_View& view_;
    int shown_rows_ = view_.table_.Data_Rows();
    int shown_columns_ = view_.table_.Column_Count() + 1;
};

namespace {

// Draws check boxes centred in their cells and gives a drop-down list to cells with a pick
// list; every other cell keeps the plain delegate.
class Grid_Delegate : public QStyledItemDelegate {
public:
    explicit Grid_Delegate(Grid_View& view) : QStyledItemDelegate(&view), view_(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (!view_.Table().Is_Check_Column(index.column())) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        QStyle* style = cell.widget != nullptr ? cell.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);

        QStyleOptionViewItem box = option;
        const int size = style->pixelMetric(QStyle::PM_IndicatorWidth, &option, option.widget);
        box.rect = QRect(option.rect.center() - QPoint(size / 2, size / 2), QSize(size, size));
        box.state &= ~QStyle::State_HasFocus;
        box.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On
                                                                           : QStyle::State_Off;
        if (!(index.flags() & Qt::ItemIsUserCheckable)) {
            box.state &= ~QStyle::State_Enabled;
        }
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, option.widget);
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        if (!view_.Table().Is_Check_Column(index.column())) {
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        }
        const bool click =
            event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
            option.rect.contains(static_cast<QMouseEvent*>(event)->position().toPoint());
        const bool key = event->type() == QEvent::KeyPress &&
                         (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space ||
                          static_cast<QKeyEvent*>(event)->key() == Qt::Key_Select);
        if (click || key) {
            view_.User_Toggle(index.column(), index.row() + 1);
            return true;
        }
        // A double click must not toggle twice or start an editor.
        return event->type() == QEvent::MouseButtonDblClick;
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        const QStringList items = view_.Pick_List(index.column(), index.row() + 1);
        if (items.isEmpty()) {
            return QStyledItemDelegate::createEditor(parent, option, index);
        }
        auto* combo = new QComboBox(parent); // owned by the view while it edits
        combo->setEditable(false);
        combo->addItems(items);
        // A choice ends the edit at once, as the user expects of a drop-down cell.
        connect(combo, &QComboBox::activated, combo, [this, combo] {
            auto* self = const_cast<Grid_Delegate*>(this);
            emit self->commitData(combo);
            emit self->closeEditor(combo, QAbstractItemDelegate::NoHint);
        });
        return combo;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString()));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            if (combo->currentIndex() >= 0 &&
                combo->currentText() != index.data(Qt::EditRole).toString()) {
                view_.User_Set_Text(index.column(), index.row() + 1, combo->currentText(), true);
            }
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    Grid_View& view_;
};

constexpr int Row_Height = 20;

} // namespace

Grid_View::Grid_View(Grid& table, const App_State& state, QWidget* parent)
    : QTableView(parent), table_(table), state_(state), model_(new Grid_Model(*this)),
      headers_(static_cast<std::size_t>(table.Column_Count() + 1)),
      hints_(static_cast<std::size_t>(table.Column_Count() + 1)),
      column_looks_(static_cast<std::size_t>(table.Column_Count() + 1)) {
    setModel(model_);
    setItemDelegate(new Grid_Delegate(*this)); // owned by the view
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    // The vertical header is the row-number column: it stays in place when the cells scroll,
    // and a click on it selects the row. Its corner shows column 0's header text.
    corner_label_ = new QLabel(this); // placed on the corner button below
    if (auto* corner = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        auto* fill = new QVBoxLayout(corner);
        fill->setContentsMargins(0, 0, 0, 0);
        corner_label_->setParent(corner);
        fill->addWidget(corner_label_);
    }
    corner_label_->setAlignment(Qt::AlignCenter);
    corner_label_->setTextFormat(Qt::PlainText);
    corner_label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Fixed row heights: the view never measures the cells' contents.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(Row_Height);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            &Grid_View::Header_Double_Click);
    Refresh();
    Set_Current_Cell({1, 1});
}

Grid_View::~Grid_View() = default;

void Grid_View::Set_Header(int column, const QString& text, const QString& hint) {
    if (column < 0 || column > table_.Column_Count()) {
        return;
    }
    headers_[static_cast<std::size_t>(column)] = text;
    hints_[static_cast<std::size_t>(column)] = hint;
    if (column == 0) {
        corner_label_->setText(text);
    }
    model_->Headers_Changed();
}

void Grid_View::Set_Column_Width(int column, int width) {
    if (column == 0) {
        verticalHeader()->setFixedWidth(width);
    } else {
        setColumnWidth(column, width);
    }
}

int Grid_View::Column_Width(int column) const {
    return column == 0 ? verticalHeader()->width() : columnWidth(column);
}

void Grid_View::Set_Column_Look(int column, const QColor& colour, Qt::Alignment alignment) {
    if (column < 0 || column > table_.Column_Count()) {
        return;
    }
    column_looks_[static_cast<std::size_t>(column)] = {colour, alignment};
    viewport()->update();
}

void Grid_View::Set_Cell_Colour(int column, int row, const QColor& colour) {
    if (colour.isValid()) {
        cell_colours_[{column, row}] = colour;
    } else {
        cell_colours_.erase({column, row});
    }
    viewport()->update();
}

void Grid_View::Set_Cell_Alignment(int column, int row, Qt::Alignment alignment) {
    cell_alignments_[{column, row}] = alignment;
    viewport()->update();
}

QStringList Grid_View::Pick_List(int column, int row) const {
    return pick_lists_ && table_.Has_Cell(column, row) ? pick_lists_(column, row) : QStringList();
}

QColor Grid_View::Colour_Of(int column, int row) const {
    if (const auto own = cell_colours_.find({column, row}); own != cell_colours_.end()) {
        return own->second;
    }
    return column >= 0 && column <= table_.Column_Count()
               ? column_looks_[static_cast<std::size_t>(column)].colour
               : QColor();
}

Qt::Alignment Grid_View::Alignment_Of(int column, int row) const {
    if (const auto own = cell_alignments_.find({column, row}); own != cell_alignments_.end()) {
        return own->second;
    }
    return column >= 0 && column <= table_.Column_Count()
               ? column_looks_[static_cast<std::size_t>(column)].alignment
               : Qt::AlignLeft | Qt::AlignVCenter;
}

void Grid_View::Refresh() {
    setColumnHidden(0, true);
    for (int column = 1; column <= table_.Column_Count(); ++column) {
        setColumnHidden(column, table_.Hidden(column));
    }
    model_->Changed_All();
}

template <class Change>
bool Grid_View::User_Step(Change change) {
    undo_.Begin_Step(table_);
    const bool done = change();
    undo_.End_Step(table_);
    model_->Changed_All();
    return done;
}

void Grid_View::Edit_Step(const std::function<void(Grid&)>& change) {
    User_Step([&] {
        change(table_);
        return true;
    });
}

bool Grid_View::User_Set_Text(int column, int row, const QString& text, bool picked) {
    if (!table_.Has_Cell(column, row) || table_.Is_Check_Column(column) ||
        table_.Read_Only(column, row) || (picked && !Pick_List(column, row).contains(text))) {
        return false;
    }
    return User_Step([&] {
        table_.Set_Text(column, row, From_Q(text));
        if (picked) {
            emit Pick_List_Changed(column, row);
        } else {
            emit Cell_Edited(column, row);
        }
        return true;
    });
}

bool Grid_View::User_Toggle(int column, int row) {
    if (!table_.Is_Check_Column(column) || !table_.Has_Cell(column, row) ||
        table_.Read_Only(column, row)) {
        return false;
    }
    return User_Step([&] {
        table_.Set_Checked(column, row, !table_.Checked(column, row));
        emit Check_Toggled(column, row);
        return true;
    });
}

bool Grid_View::Undo() {
    const bool undone = undo_.Undo(table_);
    model_->Changed_All();
    return undone;
}

bool Grid_View::Redo() {
    const bool redone = undo_.Redo(table_);
    model_->Changed_All();
    return redone;
}

Grid_Position Grid_View::Current_Cell() const {
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        return {};
    }
    return {current.column(), current.row() + 1};
}

void Grid_View::Set_Current_Cell(Grid_Position cell) {
    setCurrentIndex(model_->index(cell.row - 1, cell.column));
}

QModelIndex Grid_View::Index_Of(int column, int row) const {
    return model_->index(row - 1, column);
}

void Grid_View::Jump_From(Grid_Position cell) {
    if (const std::optional<Grid_Position> next =
            Enter_Key_Jump(table_, state_.Enable_Jump_Table, true, cell);
        next && !(*next == cell)) {
        Set_Current_Cell(*next);
    }
}

void Grid_View::keyPressEvent(QKeyEvent* event) {
    const bool redo = event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_Y;
    const bool redo_shift = event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) &&
                            event->key() == Qt::Key_Z;
    if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_Z) {
        Undo();
        event->accept();
        return;
    }
    if (redo || redo_shift) {
        Redo();
        event->accept();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && state_.Enable_Jump_Table) {
        Jump_From(Current_Cell());
        event->accept();
        return;
    }
    if (enter) {
        // Enter opens the current cell's editor, as in any table; passed on (also from a
        // closing editor), it would press the dialog's default button and close the window.
        if (state() != EditingState) {
            edit(currentIndex(), EditKeyPressed, event);
        }
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void Grid_View::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Enter confirms the edit; with the jump option it also moves on, as it does outside an edit.
    const bool jump = hint == QAbstractItemDelegate::SubmitModelCache && state_.Enable_Jump_Table;
    QTableView::closeEditor(editor, jump ? QAbstractItemDelegate::NoHint : hint);
    if (jump) {
        Jump_From(Current_Cell());
    }
}

void Grid_View::Header_Double_Click(int column) {
    const QFontMetrics cell_metrics(font());
    const QFontMetrics header_metrics(horizontalHeader()->font());
    // The style's own padding of a cell is part of its content, so the text is not cut.
    const int padding = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    const int box = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
    const auto content_width = [&](int row) {
        if (row == 0) {
            return header_metrics.horizontalAdvance(headers_[static_cast<std::size_t>(column)]) +
                   2 * padding;
        }
        if (table_.Is_Check_Column(column)) {
            return box + padding;
        }
        return cell_metrics.horizontalAdvance(To_Q(table_.Text(column, row))) + padding;
    };
    if (const std::optional<int> width =
            Header_Auto_Size(table_, state_.Double_Click_Auto_Size, {column, 0}, content_width)) {
        setColumnWidth(column, *width);
    }
}

} // namespace vellicor
