#include "ui/grid_delegate.hpp"

#include "tables/pick_list_search.hpp"
#include "ui/grid_model.hpp"
#include "ui/grid_view.hpp"
#include "ui/qt_text.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace vellicor {
namespace {

// Qt reports the main key as Key_Return and the keypad's as Key_Enter; both must confirm.
bool Is_Enter(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

} // namespace

Pick_List_Editor::Pick_List_Editor(const QStringList& items, QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    addItems(items);
    for (const QString& item : items) {
        // Kept in the order of the combo box, so that an index found by the search is also the
        // index to select.
        items_.push_back(From_Q(item));
    }
}

// Gathers keys typed in quick succession into one search text. The clock restarts at each key, so
// the limit is the pause between two keys, not the length of the whole word: "1" and "2" typed
// quickly search for "12", but after a longer pause for "2" alone. Without a match the selection
// and chosen_ stay as they were.
void Pick_List_Editor::Search(const QString& text) {
    if (!since_key_.isValid() || since_key_.elapsed() > QApplication::keyboardInputInterval()) {
        typed_.clear();
    }
    since_key_.restart();
    typed_ += From_Q(text);
    if (const int found = Pick_List_Search(items_, typed_, currentIndex()); found >= 0) {
        setCurrentIndex(found);
        chosen_ = true;
    }
}

void Pick_List_Editor::keyPressEvent(QKeyEvent* event) {
    // Shift and the keypad flag are dropped so that capitals and keypad digits count as plain
    // typing; Ctrl and Alt combinations still fall through.
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    const QString text = event->text();
    // A space belongs to the search only while one is under way, as inside an item of two words;
    // otherwise it goes on to the combo box.
    const bool searching = since_key_.isValid() && !typed_.empty() &&
                           since_key_.elapsed() <= QApplication::keyboardInputInterval();
    if (modifiers == Qt::NoModifier && !text.isEmpty() && text.front().isPrint() &&
        (text != " " || searching)) {
        Search(text);
        event->accept();
        return;
    }
    int step = 0;
    switch (event->key()) {
    case Qt::Key_Up:
        step = -1;
        break;
    case Qt::Key_Down:
        step = 1;
        break;
    case Qt::Key_PageUp:
    case Qt::Key_Home:
        step = -count();
        break;
    case Qt::Key_PageDown:
    case Qt::Key_End:
        step = count();
        break;
    default:
        break;
    }
    if (step != 0 && modifiers == Qt::NoModifier) {
        // Home and End step by the whole count and rely on the clamp: with 5 items at index 3, End
        // gives 3 + 5 = 8, cut to 4, and Home gives -2, raised to 0. The clamp needs at least one
        // item, which createEditor ensures by making no editor for an empty list.
        setCurrentIndex(std::clamp(currentIndex() + step, 0, count() - 1));
        chosen_ = true;
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event); // opens the list (Alt+Down, F4, the space bar)
}

void Pick_List_Editor::wheelEvent(QWheelEvent* event) {
    event->ignore(); // the wheel scrolls the table, it does not pick
}

Grid_Delegate::Grid_Delegate(Grid_Model& model, Grid_View& view)
    : QStyledItemDelegate(&view), model_(model), view_(view) {}

void Grid_Delegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    if (model_.Editor().Kind(index.column()) != Cell_Kind::Check) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    QStyle* style = cell.widget != nullptr ? cell.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);

    // Its own option for each box: the view's style object would make a style that animates
    // state changes (the Windows one) take every box for one control and draw another's state.
    QStyleOptionViewItem box = option;
    box.styleObject = nullptr;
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

// Acts on the release of the left button anywhere in the cell, not just on the box, or on the
// space bar or Select key. Returning true tells the view that the event is used up.
bool Grid_Delegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (model_.Editor().Kind(index.column()) != Cell_Kind::Check) {
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
    const bool click = event->type() == QEvent::MouseButtonRelease &&
                       static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
                       option.rect.contains(static_cast<QMouseEvent*>(event)->position().toPoint());
    const bool key = event->type() == QEvent::KeyPress &&
                     (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space ||
                      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Select);
    if (click || key) {
        model_.Toggle(index.column(), index.row() + 1);
        return true;
    }
    // A double click must not toggle twice or start an editor.
    return event->type() == QEvent::MouseButtonDblClick;
}

QWidget* Grid_Delegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    const int column = index.column();
    const int row = index.row() + 1;
    // A pick list without items opens no editor: nothing to pick, and no free text either.
    if (!model_.Editor().Editable(column, row)) {
        return nullptr;
    }
    if (model_.Editor().Kind(column) == Cell_Kind::Text) {
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    QStringList items;
    for (const std::string& item : model_.Editor().Pick_List(column, row)) {
        items << To_Q(item);
    }
    auto* list = new Pick_List_Editor(items, parent); // owned by the view while it edits
    // A choice in the open list ends the edit at once, as the user expects of a drop-down cell.
    connect(list, &QComboBox::activated, list, [this, list] {
        list->Choose();
        auto* self = const_cast<Grid_Delegate*>(this);
        emit self->commitData(list);
        emit self->closeEditor(list, QAbstractItemDelegate::NoHint);
    });
    return list;
}

void Grid_Delegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* list = qobject_cast<Pick_List_Editor*>(editor)) {
        // A cell text that is not in the list gives index -1, so nothing is selected. Setting the
        // index here does not count as a choice.
        list->setCurrentIndex(list->findText(index.data(Qt::EditRole).toString()));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void Grid_Delegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                 const QModelIndex& index) const {
    if (auto* list = qobject_cast<Pick_List_Editor*>(editor)) {
        // A choice runs what a pick runs, also for the item the cell already shows.
        if (list->Chosen() && list->currentIndex() >= 0) {
            model_.Pick(index.column(), index.row() + 1, list->currentText());
        }
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

// Handles Enter completely in one step: commit the value, close the editor, then tell the view.
// The commit must come first, while the editor still holds the value.
bool Grid_Delegate::eventFilter(QObject* object, QEvent* event) {
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor != nullptr && event->type() == QEvent::KeyPress &&
        Is_Enter(*static_cast<QKeyEvent*>(event))) {
        // Taken here and at once: passed on, the key would also reach the table (a second move)
        // and the dialog (its default button), and Qt's delayed close would come after both.
        if (auto* list = qobject_cast<Pick_List_Editor*>(editor)) {
            // Enter accepts the item shown even if the user never moved the selection.
            list->Choose();
        }
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
        view_.Enter_Confirmed_Edit();
        return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace vellicor
