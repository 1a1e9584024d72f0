#pragma once

#include "app/app_state.hpp"
#include "tables/row_operations.hpp"
#include "tables/table_editor.hpp"

#include <QColor>
#include <QStringList>
#include <QTableView>

class QLabel;

namespace vellicor {

class Grid_Model;

// The one table control of the editors: shows a Table_Editor's grid and hands the user's edits
// to it, which decides what they change (one undo step each). The grid's header row is the
// view's header (texts and hints per column); its column 0 is the fixed row-number column, which
// stays when the cells scroll; a click there selects the row. Check-box cells toggle with a click
// or the space bar; pick-list cells are edited with a drop-down list that accepts only its items
// (Pick_List_Editor), text cells in place; read-only cells refuse both. Ctrl+Z undoes, Ctrl+Y and
// Ctrl+Shift+Z redo. Enter follows Enter_Key_Jump when `Enable_Jump_Table` is set (also when it
// ends an edit, once), and a double click on a header fits the column by Header_Auto_Size when
// `Double_Click_Auto_Size` is set (both read at the moment of use). Enter never leaves the view.
class Grid_View : public QTableView {
    Q_OBJECT
public:
    // `editor` and `state` must outlive the view.
    Grid_View(Table_Editor& editor, const App_State& state, QWidget* parent = nullptr);
    ~Grid_View() override;

    Table_Editor& Editor() { return editor_; }
    const Grid& Table() const { return editor_.Table(); }

    // Widths and cell looks of every column from the editor's column forms (check boxes
    // centred), and the headers and hints from `strings`.
    void Set_Up_Columns();
    void Set_Headers(const Lang_Strings& strings);

    // Header text and hint of `column` (0 to Column_Count()); others are ignored.
    void Set_Header(int column, const QString& text, const QString& hint);

    // Width of `column`, the row-number column 0 included.
    void Set_Column_Width(int column, int width);
    int Column_Width(int column) const;

    // Colour and alignment of every cell of data column `column`, unless a cell has its own.
    void Set_Column_Look(int column, const QColor& colour, Qt::Alignment alignment);

    // A cell's own colour (an invalid colour gives the cell back its column's) and alignment.
    void Set_Cell_Colour(int column, int row, const QColor& colour);
    void Set_Cell_Alignment(int column, int row, Qt::Alignment alignment);

    // The items of the drop-down list of a cell (column, row); empty for other cells.
    QStringList Pick_List(int column, int row) const;

    // Shows the table again after it changed behind the view, hidden columns included.
    void Refresh();

    // Undoes or redoes one step and shows the result; false when there is none.
    bool Undo();
    bool Redo();

    // Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z redo; true when `event` was one of them (taken).
    bool Undo_Keys(QKeyEvent& event);

    // The current data cell; row 0 when there is none.
    Grid_Position Current_Cell() const;
    int Current_Row() const { return Current_Cell().row; }
    void Set_Current_Cell(Grid_Position cell);

    // Makes `row` the current row, keeping the current column (the first data column when there
    // is none), selects the whole row and scrolls it into the middle of the view, also when the
    // view is shown only later. A row outside the data rows changes nothing.
    void Select_Row(int row);

    // Scrolls the current cell into view, also when the view is shown only later.
    void Show_Current_Cell();

    // Ends an edit that is open in a cell as leaving the cell does: the typed text is taken (or
    // refused) as the editor decides.
    void Commit_Open_Edit();

    // The view's model index of a data cell, for tests that drive the view as a user does.
    QModelIndex Index_Of(int column, int row) const;

    // Applies a user's edit of a cell as the delegate and the check-box clicks do: a typed text,
    // or a pick (`picked`) of an item of the cell's list; false when the editor refuses it.
    bool User_Set_Text(int column, int row, const QString& text, bool picked);
    bool User_Toggle(int column, int row);

    // Enter ended an edit of the current cell (the delegate took the key): moves on by
    // Enter_Key_Jump when the option is set.
    void Enter_Confirmed_Edit();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Header_Double_Click(int column);
    void Jump_From(Grid_Position cell);
    void Scroll_Into_View(const QModelIndex& cell, ScrollHint hint);

    Table_Editor& editor_;
    const App_State& state_;
    Grid_Model* model_;    // owned by the view
    QLabel* corner_label_; // column 0's header text, on the view's corner button
};

} // namespace vellicor
