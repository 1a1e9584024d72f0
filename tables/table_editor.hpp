#pragma once

#include "lang/lang_strings.hpp"
#include "tables/grid.hpp"
#include "tables/row_clip.hpp"
#include "tables/undo_stack.hpp"

#include <array>
#include <concepts>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vellicor {

// What a cell of a table editor is edited with: typed text, a check box, or a pick list that
// accepts only its items (no free text, even when the list is empty).
enum class Cell_Kind { Text, Check, Pick };

// A colour of a column's cells; `Red` < 0 for none (the row-number column).
struct Cell_Colour {
    int Red = -1;
    int Green = 0;
    int Blue = 0;
};

// One column of a table editor as its window shows it: string-table indices of the header text
// and of its hint (-1: none), the width in pixels, the cells' colour and kind. Column 0 is the
// row-number column.
struct Column_Form {
    int Header;
    int Hint;
    int Width;
    Cell_Colour Colour;
    Cell_Kind Kind;
};

// The string-table indices of a table editor's window: its title and subtitle, and the caption
// and hint (-1: none) of each of its six buttons, in the order of Editor_Button.
enum Editor_Button {
    Button_OK,
    Button_Cancel,
    Button_DelRow,
    Button_InsRow,
    Button_CopyRow,
    Button_PasteRow,
    Editor_Button_Count
};
struct Editor_Texts {
    int Title;
    int Desc;
    std::array<std::array<int, 2>, Editor_Button_Count> Buttons; // caption, hint
};

// The questions and errors a table editor puts to its user; the window implements it with
// message boxes, a test with answers given in advance. Texts come composed in the user's
// language.
class Editor_Prompts {
public:
    virtual ~Editor_Prompts() = default;
    // A question with Yes and No (No the default); true on Yes.
    virtual bool Confirm(const std::string& question) = 0;
    // An error with OK.
    virtual void Error(const std::string& message) = 0;
};

// Which row operation moved rows, for the owning editor's recomputation.
enum class Row_Operation { Delete, Insert, Paste };

// One table of an editor without any widget: the grid, its undo steps and what the user's edits
// and the row buttons do. Each edit is one undo step together with what the owning editor
// recomputes from it; an edit that changes nothing records no step. The owning editor (a
// subclass) says which cells are pick lists, what a pick, a typed text, a box or a row operation
// triggers, and asks its own question before a deletion.
class Table_Editor {
public:
    // `forms` (column 0 to the last data column) and `strings` must outlive the editor; the
    // forms give the cells' kinds, the strings word its questions and errors. The editor's table
    // keeps the type of `table` for its life (a listener or process-data table), so that an
    // owning editor reads it, and the table its hooks are given, as that type.
    template <std::derived_from<Grid> Table_Type>
    Table_Editor(Table_Type table, std::span<const Column_Form> forms, const Lang_Strings& strings)
        : Table_Editor(std::make_unique<Table_Type>(std::move(table)), forms, strings) {}
    virtual ~Table_Editor() = default;
    Table_Editor(const Table_Editor&) = delete;
    Table_Editor& operator=(const Table_Editor&) = delete;

    const Grid& Table() const { return *table_; }

    // Shows `table` as just opened: no undo steps, no change since opening. The columns hidden
    // in the current table stay hidden; the table keeps its type.
    void Open(Grid table);

    // True when the table differs from the one opened (an edit undone again is no change).
    bool Changed() const { return !(*table_ == opened_); }

    // The columns as the window shows them, column 0 first.
    std::span<const Column_Form> Forms() const { return forms_; }

    // How the cells of `column` are edited, by its form; Text for a column without one.
    Cell_Kind Kind(int column) const;

    // The items a Pick cell offers, in their order; empty for other cells.
    virtual std::vector<std::string> Pick_List(int column, int row) const;

    // True when the user may open an editor on the cell: a data cell that is not read-only and
    // not a check box, and for a Pick cell a list that is not empty.
    bool Editable(int column, int row) const;

    // True when the user may change the box of the cell: a check-box data cell that is not
    // read-only.
    bool Toggleable(int column, int row) const;

    // The user's edits; each is refused (false, nothing changed) on a read-only cell or a cell
    // of another kind. Typing ends with the text; a pick takes an item of the cell's list (also
    // the one the cell shows, which still runs what a pick runs); a box changes its state.
    bool Type_Text(int column, int row, std::string text);
    bool Pick(int column, int row, const std::string& item);
    bool Toggle(int column, int row);

    // Runs `change` on the table as one undo step.
    void Edit_Step(const std::function<void(Grid&)>& change);

    // The row buttons at data row `row`; a row outside the data rows does nothing. Delete asks
    // the owning editor's question first; a declined deletion records no undo step. Insert
    // refuses on a full table (Msg_Insert_Row_Table_Full); Paste follows Paste_Row with this
    // table's copy flag, asking before it overwrites a row in use. Errors go to `prompts`.
    void Delete_Row(int row, Editor_Prompts& prompts);
    void Insert_Row(int row, Editor_Prompts& prompts);
    bool Copy_Row(int row, Row_Clip& clip); // false, nothing copied, outside the data rows
    void Paste_Row(int row, const Row_Clip& clip, Editor_Prompts& prompts);

    // A row has been copied from this table (Copy_Row) since the flag was last forgotten.
    bool Copied() const { return copied_; }
    void Forget_Copy() { copied_ = false; }

    // One step back or forward; false when there is none.
    bool Undo() { return undo_.Undo(*table_); }
    bool Redo() { return undo_.Redo(*table_); }

protected:
    const Lang_Strings& Strings() const { return strings_; }

    // What the owning editor recomputes after the user's edit of (column, row), inside its
    // step; the cell already holds the new text or state.
    virtual void Text_Typed(Grid& table, int column, int row);
    virtual void Item_Picked(Grid& table, int column, int row);
    virtual void Box_Toggled(Grid& table, int column, int row);
    // After a row operation changed rows from `row` on, inside its step.
    virtual void Rows_Moved(Grid& table, Row_Operation operation, int row);
    // After the user declined a deletion; outside any step, as the user changed nothing.
    virtual void Deletion_Declined(Grid& table);
    // The question before row `row` is deleted, composed.
    virtual std::string Delete_Question(int row) const = 0;

private:
    Table_Editor(std::unique_ptr<Grid> table, std::span<const Column_Form> forms,
                 const Lang_Strings& strings);
    template <class Change>
    void Step(Change change);

    std::unique_ptr<Grid> table_; // never null
    Grid opened_;
    std::span<const Column_Form> forms_;
    Undo_Stack undo_;
    const Lang_Strings& strings_;
    bool copied_ = false;
};

} // namespace vellicor
