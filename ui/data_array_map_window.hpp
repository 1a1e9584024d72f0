#pragma once

#include "app/app_state.hpp"
#include "audit/configuration_view.hpp"
#include "audit/consistency_check.hpp"
#include "audit/data_array_map.hpp"
#include "base/failure.hpp"

#include <QHash>
#include <QPoint>
#include <QStaticText>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QFileSystemWatcher;
class QLabel;
class QScrollArea;

namespace vellicor {

class Grid_View;

// The drawing of a Data_Array_Map: each band's byte axis with its ticks and numbers, the
// listeners' boxes above it and the variables' below, boxes the check names in red, the mark at
// byte 2000, the band outside the array. Every box is at least one byte wide and shows its row
// (and as much of its name as fits); its tooltip names its bytes and findings. A click on a box
// reports it; the selected box is drawn with a dark frame.
class Map_Canvas : public QWidget {
public:
    Map_Canvas(const Lang_Strings& strings, QWidget* parent);

    // Shows `map`, laid out in this canvas's metrics, with the findings it was laid out with.
    void Show(Data_Array_Map map, std::vector<Finding> findings);
    void Select(std::optional<std::size_t> box);
    // What a click on a box does.
    void On_Click(std::function<void(std::size_t box)> clicked) { clicked_ = std::move(clicked); }

    const Data_Array_Map& Map() const { return map_; }
    // The metrics the canvas draws in: room for a row number in a byte, a line of its type in a
    // lane.
    Map_Metrics Metrics() const;
    const Map_Geometry& Geometry() const { return geometry_; }
    std::optional<std::size_t> Selected() const { return selected_; }
    // The middle of the first piece of `box`, in the canvas's coordinates.
    QPoint Point_Of(std::size_t box) const;
    // The box under a point of the canvas.
    std::optional<std::size_t> Box_Under(QPoint point) const;
    // The label drawn in each piece of the map, by piece.
    const std::vector<QString>& Labels() const { return labels_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    const Lang_Strings& strings_;
    Map_Metrics metrics_;
    Data_Array_Map map_;
    Map_Geometry geometry_;
    std::vector<Finding> findings_;
    // A text as drawn, laid out once: the boxes' labels and the axes' numbers.
    const QStaticText& Drawn(const QString& text);
    // A label fitted to `width`, remembered: most labels stay as they are from one edit to the
    // next, and fitting a text to a width costs more than drawing it.
    const QString& Fitted_Label(const Map_Box& box, double width);

    std::vector<QString> labels_; // by piece, fitted to its box
    QHash<QString, QString> fitted_;
    QHash<QString, QStaticText> drawn_;
    std::optional<std::size_t> selected_;
    std::function<void(std::size_t)> clicked_;
};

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
    // The map that follows `grid`, the editor's table `table`; a child window of the editor, so
    // that it takes input while the editor is modal.
    TFData_Array_Map(App_State& state, Grid_View& grid, Map_Table table, QWidget* parent);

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
    TFData_Array_Map(App_State& state, QWidget* parent);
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
    Grid_View* grid_ = nullptr; // the editor's grid that the map follows; null for the saved map
    Map_Table table_ = Map_Table::Listener;
    std::function<void(Map_Table, int)> open_row_;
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
