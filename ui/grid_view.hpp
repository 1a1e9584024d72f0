#pragma once

#include "app/app_state.hpp"
#include "tables/grid.hpp"
#include "tables/row_operations.hpp"
#include "tables/undo_stack.hpp"

#include <QColor>
#include <QStringList>
#include <QTableView>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class QLabel;

namespace vellicor {

class Grid_Model;

// The one table control of the editors: shows a Grid and forwards the user's edits to it. The
// grid's header row is the view's header (texts and hints per column); its column 0 is the
// fixed row-number column, which stays when the cells scroll; a click there selects the row.
// Check-box cells toggle with a click or the space bar; a cell whose pick list is not empty is
// edited with a drop-down list that accepts only its items, any other cell in place as text;
// read-only cells refuse both. Every edit is one undo step, together with what the owning editor
// recomputes in the slot of the edit's signal, which runs before the step ends. Ctrl+Z undoes,
// Ctrl+Y and Ctrl+Shift+Z redo. Enter follows Enter_Key_Jump when `Enable_Jump_Table` is set, and a
// double click on a header fits the column by Header_Auto_Size when `Double_Click_Auto_Size` is set
// (both read at the moment of use).
class Grid_View : public QTableView {
    Q_OBJECT
public:
    // `table` and `state` must outlive the view.
    Grid_View(Grid& table, const App_State& state, QWidget* parent = nullptr);
    ~Grid_View() override;

    Grid& Table() { return table_; }
    const Grid& Table() const { return table_; }

    // Header text and hint of `column` (0 to Column_Count()); others are ignored.
    void Set_Header(int column, const QString& text, const QString& hint);

    // Width of `column`, the row-number column 0 included.
    void Set_Column_Width(int column, int width);
    int Column_Width(int column) const;

    // Colour and alignment of every cell of data column `column`, unless a cell has its own.
    void Set_Column_Look(int column, const QColor& colour, Qt::Alignment alignment);

    // A cell's own colour; an invalid colour gives the cell back its column's.
    void Set_Cell_Colour(int column, int row, const QColor& colour);

    // A cell's own alignment.
    void Set_Cell_Alignment(int column, int row, Qt::Alignment alignment);

    // The items of the drop-down list of a cell (column, row); an empty list means text editing.
    using Pick_List_Source = std::function<QStringList(int column, int row)>;
    void Set_Pick_Lists(Pick_List_Source source) { pick_lists_ = std::move(source); }
    QStringList Pick_List(int column, int row) const;

    // Shows the table again after it changed behind the view, hidden columns included.
    void Refresh();

    // Runs `change` on the table as one undo step and shows the result.
    void Edit_Step(const std::function<void(Grid&)>& change);

    // Undoes or redoes one step and shows the result; false when there is none.
    bool Undo();
    bool Redo();

    // Forgets every undo step, as when the editor loads its file again.
    void Clear_Undo() { undo_.Clear(); }

    // The current data cell; row 0 when there is none.
    Grid_Position Current_Cell() const;
    int Current_Row() const { return Current_Cell().row; }
    void Set_Current_Cell(Grid_Position cell);

    // The view's model index of a data cell, for tests that drive the view as a user does.
    QModelIndex Index_Of(int column, int row) const;

    // Applies a user's edit of a cell as the delegate and the check-box clicks do: one undo
    // step that holds the edit and the slots of its signal. Read-only cells refuse, and so does
    // a pick (`picked`) that is not an item of the cell's list; false then.
    bool User_Set_Text(int column, int row, const QString& text, bool picked);
    bool User_Toggle(int column, int row);

signals:
    // A text cell's edit ended (also without a change of text).
    void Cell_Edited(int column, int row);
    // An item was chosen from a cell's drop-down list; the cell holds it already.
    void Pick_List_Changed(int column, int row);
    // A check-box cell changed its state.
    void Check_Toggled(int column, int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class Grid_Model;
    struct Look {
        QColor colour;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    };
    QColor Colour_Of(int column, int row) const;
    Qt::Alignment Alignment_Of(int column, int row) const;
    void Header_Double_Click(int column);
    void Jump_From(Grid_Position cell);
    template <class Change>
    bool User_Step(Change change);

    Grid& table_;
    const App_State& state_;
    Grid_Model* model_;    // owned by the view
    QLabel* corner_label_; // column 0's header text, on the view's corner button
    Undo_Stack undo_;
    Pick_List_Source pick_lists_;
    std::vector<QString> headers_;
    std::vector<QString> hints_;
    std::vector<Look> column_looks_;
    std::map<std::pair<int, int>, QColor> cell_colours_;
    std::map<std::pair<int, int>, Qt::Alignment> cell_alignments_;
};

} // namespace vellicor
