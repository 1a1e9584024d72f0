#pragma once

#include "tables/table_editor.hpp"

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <map>
#include <utility>
#include <vector>

namespace vellicor {

// A table editor's grid as Qt's model: model row i is data row i + 1, model column c is grid
// column c; column 0 stays hidden, as the view's vertical header shows the row numbers. Nothing
// is copied; every call reads the editor's grid. The model also holds what only the window
// shows: the header texts and hints, the columns' and cells' colours and alignments. The user's
// edits go to the editor, which decides what they change.
class Grid_Model : public QAbstractTableModel {
public:
    // `editor` must outlive the model.
    Grid_Model(Table_Editor& editor, QObject* parent);

    Table_Editor& Editor() { return editor_; }
    const Table_Editor& Editor() const { return editor_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A typed text (EditRole) of a text cell; refused as the editor refuses it.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Header text and hint of `column` (0 to the last data column); others are ignored.
    void Set_Header(int column, const QString& text, const QString& hint);
    const QString& Header(int column) const;

    // Colour and alignment of every cell of `column`, unless a cell has its own; a cell's own
    // colour (an invalid one gives it back its column's) and alignment.
    void Set_Column_Look(int column, const QColor& colour, Qt::Alignment alignment);
    void Set_Cell_Colour(int column, int row, const QColor& colour);
    void Set_Cell_Alignment(int column, int row, Qt::Alignment alignment);

    // The user's edits of a cell, through the editor; false when it refuses them.
    bool Type_Text(int column, int row, const QString& text);
    bool Pick(int column, int row, const QString& item);
    bool Toggle(int column, int row);

    // Everything may have changed behind the model; a grid of another size is shown anew.
    void Changed_All();

private:
    struct Look {
        QColor colour;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    };
    QColor Colour_Of(int column, int row) const;
    Qt::Alignment Alignment_Of(int column, int row) const;
    // Shows the result of an edit the editor took.
    bool Shown(bool taken);

    Table_Editor& editor_;
    std::vector<QString> headers_;
    std::vector<QString> hints_;
    std::vector<Look> column_looks_;
    std::map<std::pair<int, int>, QColor> cell_colours_;
    std::map<std::pair<int, int>, Qt::Alignment> cell_alignments_;
    int shown_rows_;
    int shown_columns_;
};

} // namespace vellicor
