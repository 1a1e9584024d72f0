#pragma once

#include "app/app_state.hpp"
#include "audit/configuration_view.hpp"
#include "audit/data_array_map.hpp"
#include "base/failure.hpp"
#include "tables/cell_refusal.hpp"
#include "tables/row_operations.hpp"
#include "tables/table_editor.hpp"
#include "ui/message_service.hpp"

#include <QDialog>
#include <QRect>
#include <array>
#include <optional>
#include <vector>

class QPushButton;

namespace vellicor {

class Grid_View;
class TFData_Array_Map;

// What the table editors' windows share: their six buttons (the same names and icons in every
// editor) wired to the active grid's editor, the message boxes the editors' questions and errors
// go to, and the keys. Enter presses only a focused button and nothing else (the grid handles
// its own Enter). Escape and the window's close box close the window as Cancel when nothing
// changed since it opened; after changes they ask Msg_Discard_Table_Changes (No the default) and
// stay open on No; a cell still being edited counts as it will be once its edit ends. Cancel
// itself closes without asking. The undo keys of the active grid work anywhere in the window.
//
// Btn_Data_Array_Map, after the six, opens the map of the internal data array over the editor
// (TFData_Array_Map), which follows the editor's table while it edits and closes with it.
class Table_Editor_Dialog : public QDialog, private Editor_Prompts {
    Q_OBJECT
public:
    // Opens the editor as its step button does (loading its file), with row `row` of its table
    // current, selected and in view; returns the dialog's result.
    int Execute_At_Row(int row);

    // The map window, once Btn_Data_Array_Map has opened it; null before.
    TFData_Array_Map* Data_Array_Map() const { return map_; }

protected:
    Table_Editor_Dialog(App_State& state, Message_Service& messages, QWidget* parent);

    // Creates Btn_OK, Btn_Cancel, Btn_DelRow, Btn_InsRow, Btn_CopyRow and Btn_PasteRow on
    // `parent`, left to right from `first`, `step` pixels apart, then Btn_Data_Array_Map, and
    // connects them.
    void Make_Buttons(QWidget& parent, QRect first, int step);

    // Sets the buttons' captions and hints from the string table, and the map's texts.
    void Set_Button_Texts(const Editor_Texts& texts);

    // Opens the dialog modally as its step button does; returns its result.
    virtual int Open_Modal() = 0;
    // The grid of the table the map shows, and which table that is.
    virtual Grid_View& Map_Grid() = 0;
    virtual Map_Table Mapped_Table() const = 0;
    // Puts the table as it stands into `view` in place of its saved rows, for the map.
    virtual void Take_Table(Configuration_View& view) const = 0;
    // Once the table is loaded: makes `first` the current cell of the map's grid and shows it
    // (no showing keeps the scrolling of an earlier one), then makes the row asked for by
    // Execute_At_Row current, selected and in view.
    void Show_First_Cell(Grid_Position first);

    // Shows each warning in turn in a warning box over `parent`.
    void Show_Warnings(const std::vector<Failure>& warnings, QWidget* parent);

    // Shows `failure` in an error box over the dialog.
    void Show_Error(const Failure& failure);

    // The grid the row buttons act on, and whether anything changed since the window opened.
    virtual Grid_View& Active_Grid() = 0;
    virtual bool Has_Changes() const = 0;
    // Copy Row of the active grid's current row into the shared row clipboard.
    virtual void Copy_Current_Row();
    // The editor's check before saving, and its save of the configuration's file.
    virtual std::optional<Cell_Refusal> Check_Table() const = 0;
    virtual Status Save_Table() const = 0;

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    App_State& state_;
    Message_Service& messages_;

    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
    QPushButton* Btn_DelRow = nullptr;
    QPushButton* Btn_InsRow = nullptr;
    QPushButton* Btn_CopyRow = nullptr;
    QPushButton* Btn_PasteRow = nullptr;
    QPushButton* Btn_Data_Array_Map = nullptr;

private:
    // OK: check, save and close, or say why not and stay open.
    void Btn_OKClick();
    void Show_Data_Array_Map();

    bool Confirm(const std::string& question) override;
    void Error(const std::string& message) override;
    // True when the window may close as Cancel: nothing changed, or the user agreed to drop it.
    bool May_Discard();
    // Runs a row button on the active grid, which gets the focus back for the keys.
    template <class Operation>
    void Row_Button(Operation operation);

    TFData_Array_Map* map_ = nullptr; // a child window, made when first asked for
    std::optional<int> start_row_;
};

} // namespace vellicor
