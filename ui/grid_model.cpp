/*
 * Presents the table of a Table_Editor to Qt's views and passes the user's edits back to it. Cell
 * contents are read from the editor on every request; the model itself keeps only headers, hints,
 * colours, alignments and the size last announced. Model columns equal table columns, while model
 * row 0 is table row 1. Edits go through Shown, which ends in Changed_All, so the views are told
 * after each attempt.
 */
#include "ui/grid_model.hpp"

#include "ui/qt_text.hpp"

namespace vellicor {

// Each per-column list has one entry more than Column_Count, as column 0 is included: 5 columns
// give indexes 0 to 5. hints_ and column_looks_ take their size from headers_, which must
// therefore be declared before them.
Grid_Model::Grid_Model(Table_Editor& editor, QObject* parent)
    : QAbstractTableModel(parent), editor_(editor),
      headers_(static_cast<std::size_t>(editor.Table().Column_Count() + 1)),
      hints_(headers_.size()), column_looks_(headers_.size()),
      shown_rows_(editor.Table().Data_Rows()), shown_columns_(editor.Table().Column_Count() + 1) {}

// A valid parent means a cell, and cells of a flat table have no children, hence 0.
int Grid_Model::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : editor_.Table().Data_Rows();
}

int Grid_Model::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : editor_.Table().Column_Count() + 1;
}

QVariant Grid_Model::data(const QModelIndex& index, int role) const {
    const int column = index.column();
    const int row = index.row() + 1;
    const Grid& table = editor_.Table();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // A check column gives no text, so that nothing is written beside its box; its state goes
        // out under CheckStateRole instead.
        return table.Is_Check_Column(column) ? QVariant() : To_Q(table.Text(column, row));
    case Qt::CheckStateRole:
        if (table.Is_Check_Column(column)) {
            return table.Checked(column, row) ? Qt::Checked : Qt::Unchecked;
        }
        return {};
    case Qt::BackgroundRole:
        // An invalid colour means none was set; the empty answer leaves the background to the
        // view.
        if (const QColor colour = Colour_Of(column, row); colour.isValid()) {
            return colour;
        }
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Alignment_Of(column, row));
    default:
        return {};
    }
}

QVariant Grid_Model::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole) {
            // Sections count from 0, so this is the table's own row number: section 0 shows 1.
            return section + 1;
        }
        return role == Qt::TextAlignmentRole ? QVariant::fromValue(Qt::AlignCenter) : QVariant();
    }
    if (section < 0 || static_cast<std::size_t>(section) >= headers_.size()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return headers_[static_cast<std::size_t>(section)];
    }
    if (role == Qt::ToolTipRole && section >= 1) {
        return hints_[static_cast<std::size_t>(section)];
    }
    return {};
}

// The editor decides cell by cell, so two cells of one column can differ. Grid_Delegate draws a
// box without ItemIsUserCheckable as disabled.
Qt::ItemFlags Grid_Model::flags(const QModelIndex& index) const {
    const int column = index.column();
    const int row = index.row() + 1;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editor_.Editable(column, row)) {
        flags |= Qt::ItemIsEditable;
    }
    if (editor_.Toggleable(column, row)) {
        flags |= Qt::ItemIsUserCheckable;
    }
    return flags;
}

// Accepts typed text only; choices from a list and check boxes come in through Pick and Toggle.
// False tells the view that the editor did not take the text.
bool Grid_Model::setData(const QModelIndex& index, const QVariant& value, int role) {
    return role == Qt::EditRole && Type_Text(index.column(), index.row() + 1, value.toString());
}

void Grid_Model::Set_Header(int column, const QString& text, const QString& hint) {
    if (column < 0 || static_cast<std::size_t>(column) >= headers_.size()) {
        return;
    }
    headers_[static_cast<std::size_t>(column)] = text;
    hints_[static_cast<std::size_t>(column)] = hint;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

const QString& Grid_Model::Header(int column) const {
    // Static, because the method returns a reference that must stay valid when the column is out
    // of range.
    static const QString none;
    return column >= 0 && static_cast<std::size_t>(column) < headers_.size()
               ? headers_[static_cast<std::size_t>(column)]
               : none;
}

void Grid_Model::Set_Column_Look(int column, const QColor& colour, Qt::Alignment alignment) {
    if (column < 0 || static_cast<std::size_t>(column) >= column_looks_.size()) {
        return;
    }
    column_looks_[static_cast<std::size_t>(column)] = {colour, alignment};
    Changed_All();
}

// Here row is the table's row, counted from 1. An invalid colour removes the cell's own entry,
// after which Colour_Of falls back to the colour of the column.
void Grid_Model::Set_Cell_Colour(int column, int row, const QColor& colour) {
    if (colour.isValid()) {
        cell_colours_[{column, row}] = colour;
    } else {
        cell_colours_.erase({column, row});
    }
    Changed_All();
}

void Grid_Model::Set_Cell_Alignment(int column, int row, Qt::Alignment alignment) {
    cell_alignments_[{column, row}] = alignment;
    Changed_All();
}

// A cell's own colour wins over its column's; a column out of range yields an invalid colour,
// which data treats as none.
QColor Grid_Model::Colour_Of(int column, int row) const {
    if (const auto own = cell_colours_.find({column, row}); own != cell_colours_.end()) {
        return own->second;
    }
    return column >= 0 && static_cast<std::size_t>(column) < column_looks_.size()
               ? column_looks_[static_cast<std::size_t>(column)].colour
               : QColor();
}

Qt::Alignment Grid_Model::Alignment_Of(int column, int row) const {
    if (const auto own = cell_alignments_.find({column, row}); own != cell_alignments_.end()) {
        return own->second;
    }
    return column >= 0 && static_cast<std::size_t>(column) < column_looks_.size()
               ? column_looks_[static_cast<std::size_t>(column)].alignment
               : Qt::AlignLeft | Qt::AlignVCenter;
}

// The edit has already run when this is called, being its argument. The views are refreshed even
// if it was refused, so they show what the table really holds, and in full, because one edit may
// alter other cells.
bool Grid_Model::Shown(bool taken) {
    Changed_All();
    return taken;
}

bool Grid_Model::Type_Text(int column, int row, const QString& text) {
    return Shown(editor_.Type_Text(column, row, From_Q(text)));
}

bool Grid_Model::Pick(int column, int row, const QString& item) {
    return Shown(editor_.Pick(column, row, From_Q(item)));
}

bool Grid_Model::Toggle(int column, int row) {
    return Shown(editor_.Toggle(column, row));
}

void Grid_Model::Changed_All() {
    const int rows = rowCount();
    const int columns = columnCount();
    // The table already has its new size here, so the change is announced as a reset: going from
    // 10 rows to 11 takes this path, and views lose their selection and current cell. With the
    // size unchanged, dataChanged below keeps both.
    if (rows != shown_rows_ || columns != shown_columns_) {
        beginResetModel();
        shown_rows_ = rows;
        shown_columns_ = columns;
        endResetModel();
        return;
    }
    // An empty table has no first or last cell to name in the signal.
    if (rows > 0 && columns > 0) {
        emit dataChanged(index(0, 0), index(rows - 1, columns - 1));
    }
}

} // namespace vellicor
