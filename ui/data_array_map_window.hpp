#pragma once

#include "app/app_state.hpp"
#include "audit/configuration_view.hpp"
#include "audit/consistency_check.hpp"
#include "audit/data_array_map.hpp"
#include "base/failure.hpp"
#include "ui/map_canvas.hpp"

#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

class QFileSystemWatcher;
class QLabel;
class QScrollArea;

namespace vellicor {

class Grid_View;

// The map of the internal data array in a window of its own. Opened from a table editor, it
// follows that editor's grid live as its OK would save it (the other table and the settings as
// last saved): every change is drawn within one turn of the event loop, a click on a box of the
// editor's table selects its row there, and the editor's current row is the selected box. A
// click on a box of the other table shows what it is below the map. Opened from the main
// window, it shows the saved configuration read-only and follows its folder; a click on a box
// opens the editor of its table at its row. The title area, the background and the type are
// those of every window; the texts follow Set_Lang.
class TFData_Array_Map : public QWidget {
    Q_OBJECT
public:
    // The map of the saved configuration: a click on a box calls `open_row` with its table and
    // row (deferred to the event loop, so that the press ends first).
    TFData_Array_Map(App_State& state, std::function<void(Map_Table, int)> open_row,
                     QWidget* parent);
    // The map that follows `grid`, the editor's table `table`, which `take_table` puts into a
    // view of the saved configuration in place of its saved rows; a child window of the editor,
    // so that it takes input while the editor is modal.
    using Table_Taker = std::function<void(Configuration_View& view)>;
    TFData_Array_Map(App_State& state, Grid_View& grid, Map_Table table, Table_Taker take_table,
                     QWidget* parent);

    // Re-reads the title, the labels and what the map says.
    void Set_Lang();

    // Reads the saved files again and draws the map; a file that cannot be read is named in
    // the findings line and the map shows nothing.
    void Refresh();

    // Refreshes and shows the window beside its owner (the editor or the main window), in view
    // with it where the screen has room, or raises it when it is shown. Fails, and
    // shows nothing, when a file cannot be read (the parser's message, Msg_File_Not_Readable).
    Status Open();

    const Map_Canvas& Canvas() const { return *I_Map; }
    Map_Canvas& Canvas() { return *I_Map; }

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The map's two modes, chosen once by the constructor: following an editor's grid (the
    // editor's table `table`), or showing the saved files (a click opens an editor at a row).
    struct Following_Editor {
        Grid_View* grid;
        Map_Table table;
        Table_Taker take_table;
    };
    struct Showing_Saved {
        std::function<void(Map_Table, int)> open_row;
    };
    using Mode = std::variant<Following_Editor, Showing_Saved>;

    TFData_Array_Map(App_State& state, Mode mode, QWidget* parent);
    // The editor the map follows; null when it shows the saved files.
    const Following_Editor* Editor() const { return std::get_if<Following_Editor>(&mode_); }
    // The map again from the saved view and, for an editor's map, its grid, in bands as wide as
    // the screen shows.
    void Redraw();
    // The size that shows the whole map, and where the frame goes: beside the owner.
    QSize Wanted_Size() const;
    int Scroll_Bar_Room() const;
    QRect Placed(QSize frame) const;
    // A redraw in the next turn of the event loop; several changes in one turn draw once.
    void Redraw_Soon();
    void Box_Clicked(std::size_t box);
    void Select_Row(int row);
    void Show_Findings();
    void Show_Details();
    void Watch_Folder();

    App_State& state_;
    Mode mode_;
    std::optional<Configuration_View> saved_; // nothing when a file cannot be read
    std::optional<Failure> unreadable_;
    std::vector<Finding> findings_;
    // The selected box by what it shows, so that it stays selected while boxes move.
    std::optional<std::pair<Map_Table, int>> selected_;
    bool redraw_pending_ = false;
    bool refresh_pending_ = false;
    bool opening_row_ = false;
    QFileSystemWatcher* watcher_ = nullptr;

    QWidget* P_Title = nullptr;
    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    QLabel* L_Note = nullptr;
    QLabel* L_Legend = nullptr;
    QLabel* L_Findings = nullptr;
    QScrollArea* P_Map = nullptr;
    Map_Canvas* I_Map = nullptr;
    QLabel* L_Details = nullptr;
};

} // namespace vellicor
