#include "ui/grid_view.hpp"

#include "ui/grid_delegate.hpp"
#include "ui/grid_model.hpp"
#include "ui/qt_text.hpp"

#include <QAbstractButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStyleOptionHeader>
#include <QTimer>
#include <QVBoxLayout>

namespace vellicor {
namespace {

constexpr int Row_Height = 20;

} // namespace

Grid_View::Grid_View(Table_Editor& editor, const App_State& state, QWidget* parent)
    : QTableView(parent), editor_(editor), state_(state), model_(new Grid_Model(editor, this)) {
    // The model comes first: setting it also creates the selection model that the current cell and
    // Select_Row rely on.
    setModel(model_);
    setItemDelegate(new Grid_Delegate(*model_, *this)); // owned by the view
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    // The vertical header is the row-number column: it stays in place when the cells scroll,
    // and a click on it selects the row. Its corner shows column 0's header text.
    corner_label_ = new QLabel(this); // placed on the corner button below
    // Qt's table view keeps its corner button as a direct child without a name, hence the search
    // by type. If none is found, the label stays a child of the view, which still owns it.
    if (auto* corner = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        auto* fill = new QVBoxLayout(corner);
        fill->setContentsMargins(0, 0, 0, 0);
        corner_label_->setParent(corner);
        fill->addWidget(corner_label_);
    }
    corner_label_->setAlignment(Qt::AlignCenter);
    // Plain text, so that a header text with characters such as < is shown as written and not read
    // as markup.
    corner_label_->setTextFormat(Qt::PlainText);
    // Clicks pass through the label to the corner button beneath it.
    corner_label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Fixed row heights: the view never measures the cells' contents.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(Row_Height);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            &Grid_View::Header_Double_Click);
    Refresh();
    // In a table without data rows this index is invalid, and the view starts without a current
    // cell.
    Set_Current_Cell({1, 1});
}

Grid_View::~Grid_View() = default;

void Grid_View::Set_Up_Columns() {
    const std::span<const Column_Form> forms = editor_.Forms();
    for (std::size_t column = 0; column < forms.size(); ++column) {
        const Column_Form& form = forms[column];
        const int c = static_cast<int>(column);
        Set_Column_Width(c, form.Width);
        if (c >= 1) {
            // A negative Red marks a column without a colour of its own; the invalid QColor then
            // leaves the ordinary background.
            const QColor colour = form.Colour.Red >= 0
                                      ? QColor(form.Colour.Red, form.Colour.Green, form.Colour.Blue)
                                      : QColor();
            Set_Column_Look(c, colour,
                            form.Kind == Cell_Kind::Check ? Qt::AlignCenter
                                                          : Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
}

// The position of a form in the span is its grid column, so the first form gives the row-number
// header. A negative Hint stands for no hint and clears the tool tip.
void Grid_View::Set_Headers(const Lang_Strings& strings) {
    const std::span<const Column_Form> forms = editor_.Forms();
    for (std::size_t column = 0; column < forms.size(); ++column) {
        const Column_Form& form = forms[column];
        Set_Header(static_cast<int>(column), To_Q(strings[form.Header]),
                   form.Hint >= 0 ? To_Q(strings[form.Hint]) : QString());
    }
}

void Grid_View::Set_Header(int column, const QString& text, const QString& hint) {
    model_->Set_Header(column, text, hint);
    if (column == 0) {
        corner_label_->setText(text);
    }
}

void Grid_View::Set_Column_Width(int column, int width) {
    if (column == 0) {
        // Column 0 is hidden, so a width set on it would not show; the vertical header stands in
        // its place.
        verticalHeader()->setFixedWidth(width);
    } else {
        setColumnWidth(column, width);
    }
}

int Grid_View::Column_Width(int column) const {
    return column == 0 ? verticalHeader()->width() : columnWidth(column);
}

void Grid_View::Set_Column_Look(int column, const QColor& colour, Qt::Alignment alignment) {
    model_->Set_Column_Look(column, colour, alignment);
}

void Grid_View::Set_Cell_Colour(int column, int row, const QColor& colour) {
    model_->Set_Cell_Colour(column, row, colour);
}

void Grid_View::Set_Cell_Alignment(int column, int row, Qt::Alignment alignment) {
    model_->Set_Cell_Alignment(column, row, alignment);
}

QStringList Grid_View::Pick_List(int column, int row) const {
    QStringList items;
    for (const std::string& item : editor_.Pick_List(column, row)) {
        items << To_Q(item);
    }
    return items;
}

// Which columns are hidden is the view's own state, which the model's signals do not carry, so it
// is read from the table again here.
void Grid_View::Refresh() {
    setColumnHidden(0, true);
    for (int column = 1; column <= Table().Column_Count(); ++column) {
        setColumnHidden(column, Table().Hidden(column));
    }
    model_->Changed_All();
}

bool Grid_View::Undo() {
    const bool undone = editor_.Undo();
    model_->Changed_All();
    return undone;
}

bool Grid_View::Redo() {
    const bool redone = editor_.Redo();
    model_->Changed_All();
    return redone;
}

bool Grid_View::User_Set_Text(int column, int row, const QString& text, bool picked) {
    return picked ? model_->Pick(column, row, text) : model_->Type_Text(column, row, text);
}

bool Grid_View::User_Toggle(int column, int row) {
    return model_->Toggle(column, row);
}

// Model row 2 in column 3 becomes {3, 3}: the column is the same on both sides, the row moves by
// one.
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

void Grid_View::Select_Row(int row) {
    if (row < 1 || row > Table().Data_Rows()) {
        return;
    }
    const int column = std::max(Current_Cell().column, 1);
    const QModelIndex cell = Index_Of(column, row);
    setCurrentIndex(cell);
    selectionModel()->select(
        QItemSelection(Index_Of(1, row), Index_Of(Table().Column_Count(), row)),
        QItemSelectionModel::ClearAndSelect);
    Scroll_Into_View(cell, PositionAtCenter);
}

void Grid_View::Show_Current_Cell() {
    Scroll_Into_View(currentIndex(), EnsureVisible);
}

void Grid_View::Scroll_Into_View(const QModelIndex& cell, ScrollHint hint) {
    if (!cell.isValid()) {
        return;
    }
    scrollTo(cell, hint);
    if (!isVisible()) {
        // A hidden view knows its height only once shown.
        QTimer::singleShot(0, this, [this, cell = QPersistentModelIndex(cell), hint] {
            if (cell.isValid()) {
                scrollTo(cell, hint);
            }
        });
    }
}

void Grid_View::Commit_Open_Edit() {
    if (state() != EditingState) {
        return;
    }
    QWidget* editor = indexWidget(currentIndex()); // the open editor of the current cell
    if (editor == nullptr) {
        return;
    }
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// A row outside the data rows, such as 0, gives an invalid index.
QModelIndex Grid_View::Index_Of(int column, int row) const {
    return model_->index(row - 1, column);
}

// Stays put when there is no next cell or it is the same one, which spares a needless change of
// the selection.
void Grid_View::Jump_From(Grid_Position cell) {
    if (const std::optional<Grid_Position> next =
            Enter_Key_Jump(Table(), state_.Enable_Jump_Table, true, cell);
        next && !(*next == cell)) {
        Set_Current_Cell(*next);
    }
}

void Grid_View::Enter_Confirmed_Edit() {
    if (state_.Enable_Jump_Table) {
        Jump_From(Current_Cell());
    }
}

bool Grid_View::Undo_Keys(QKeyEvent& event) {
    const bool redo = event.modifiers() == Qt::ControlModifier && event.key() == Qt::Key_Y;
    const bool redo_shift =
        event.modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) && event.key() == Qt::Key_Z;
    if (event.modifiers() == Qt::ControlModifier && event.key() == Qt::Key_Z) {
        Undo();
    } else if (redo || redo_shift) {
        Redo();
    } else {
        return false;
    }
    event.accept();
    return true;
}

void Grid_View::keyPressEvent(QKeyEvent* event) {
    if (Undo_Keys(*event)) {
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && state_.Enable_Jump_Table) {
        Jump_From(Current_Cell());
        event->accept();
        return;
    }
    if (enter) {
        // Enter opens the current cell's editor, as in any table; passed on, it would reach the
        // dialog and its buttons.
        if (state() != EditingState) {
            edit(currentIndex(), EditKeyPressed, event);
        }
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void Grid_View::Header_Double_Click(int column) {
    // Measured as the header and the delegate lay the texts out when they draw them: with the
    // fonts they draw with and the style's own padding, so that no text is cut.
    QHeaderView& header = *horizontalHeader();
    QStyleOptionViewItem cell_option;
    initViewItemOption(&cell_option);
    // Row 0 measures the header, other rows a cell. A cell whose size hint is 57 wide needs 58
    // when the grid is shown.
    const auto content_width = [&](int row) {
        if (row == 0) {
            QStyleOptionHeader option;
            option.initFrom(&header);
            option.orientation = Qt::Horizontal;
            option.section = column;
            option.text = model_->Header(column);
            option.fontMetrics = header.fontMetrics();
            return header.style()
                ->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), &header)
                .width();
        }
        // The grid line takes one pixel of the column, as in Qt's own fit of a column.
        return itemDelegate()->sizeHint(cell_option, Index_Of(column, row)).width() +
               (showGrid() ? 1 : 0);
    };
    // {column, 0} names the header cell that was clicked; without a width in return the column
    // stays as it is.
    if (const std::optional<int> width =
            Header_Auto_Size(Table(), state_.Double_Click_Auto_Size, {column, 0}, content_width)) {
        setColumnWidth(column, *width);
    }
}

} // namespace vellicor
