// The map of the internal data array following an editor in a full configuration (100
// listeners, 256 variables): an edit in the grid, the turn of the event loop in which the map
// checks and lays out the table as OK would save it, and a paint of the whole map, against the
// floor of a bare QWidget that paints the same rectangles into a picture of the same size. Prints
// the median times and their ratio; run offscreen (QT_QPA_PLATFORM=offscreen). Not a test: the
// ratio is read, not asserted.
#include "app/app_state.hpp"
#include "audit/tests/audit_fixtures.hpp"
#include "bench/median_time.hpp"
#include "ethercat/ethercat_editor.hpp"
#include "ethercat/ethercat_tables.hpp"
#include "image/image_build.hpp"
#include "nmea/nmea_editor.hpp"
#include "nmea/nmea_listener.hpp"
#include "ui/data_array_map_window.hpp"
#include "ui/grid_view.hpp"
#include "ui/qt_text.hpp"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace vellicor {
namespace {

constexpr int Rounds = 31;

// The floor: the map's rectangles and nothing else, drawn with a pen and a brush each.
class Bare_Rectangles : public QWidget {
public:
    explicit Bare_Rectangles(std::vector<QRectF> rects) : rects_(std::move(rects)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(248, 247, 237));
        p.setPen(QColor(0x33, 0x55, 0x77));
        p.setBrush(QColor(0xBF, 0xE6, 0xF5));
        for (const QRectF& r : rects_) {
            p.drawRect(r);
        }
    }

private:
    std::vector<QRectF> rects_;
};

void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

// The median of an edit that `edit` makes in round `round`, followed by the turn of the event
// loop in which the map follows it and repaints what its window shows, and a paint of the whole
// map into `picture` (so that a map taller than its window is counted whole).
double Redraw_After_Edit(TFData_Array_Map& map, QImage& picture,
                         const std::function<void(int)>& edit) {
    int round = 0;
    return Median_Ms(Rounds, [&] {
        edit(round++);
        QCoreApplication::processEvents(); // the turn in which the map follows the edit
        map.Canvas().render(&picture);
    });
}

} // namespace
} // namespace vellicor

int main(int argc, char** argv) {
    using namespace vellicor;
    QApplication application(argc, argv);
    testing::Temp_Folder folder;
    const testing::Full_Configuration full = testing::Make_Full_Configuration();
    testing::Write_Configuration(folder.path(), full.Listeners, full.Variables);
    App_State state;
    const Image_Sources files = Image_Sources_Of(folder.path());
    state.Active_Conf_Dir = folder.path();
    state.File_ParGen = files.File_ParGen;
    state.File_NMEA_Access = files.File_NMEA_Access;
    state.File_EtherCAT_Slave = files.File_EtherCAT_Slave;

    // The listener editor's table with its grid and the map that follows it.
    NMEA_Editor listeners(state.Lang_Strings);
    if (!listeners.Open_File(state.File_NMEA_Access)) {
        Fail("the listener file cannot be read");
    }
    Grid_View listener_grid(listeners, state);
    TFData_Array_Map listener_map(
        state, listener_grid, Map_Table::Listener,
        [&](Configuration_View& view) { Take_Listener_Grid(view, listeners.Listeners()); },
        nullptr);
    if (!listener_map.Open()) {
        Fail("the map does not open");
    }
    const Map_Canvas& canvas = listener_map.Canvas();
    const std::size_t pieces = canvas.Map().Pieces.size();
    if (canvas.Map().Boxes.size() != 100 + 256) {
        Fail("the map does not show the full configuration");
    }
    QImage picture(canvas.size(), QImage::Format_ARGB32_Premultiplied);

    // Row 50 moves two bytes and back: its box, the variables it meets and their findings change.
    const std::string position = listeners.Table().Text(Col_Position, 50);
    const std::string moved = std::to_string(std::stoi(position) + 2);
    const double listener_edit = Redraw_After_Edit(listener_map, picture, [&](int round) {
        listener_grid.User_Set_Text(Col_Position, 50, To_Q(round % 2 == 0 ? moved : position),
                                    false);
    });
    const auto box = Box_Of_Row(canvas.Map(), Map_Table::Listener, 50);
    if (!box || canvas.Map().Boxes[*box].First_Byte != std::stoi(moved)) {
        Fail("the map did not follow the edit");
    }

    // The EtherCAT editor's table: disabling row 1 moves every variable below it.
    EtherCAT_Tables tables;
    if (!Load_EtherCAT_Tables(state.File_EtherCAT_Slave, tables)) {
        Fail("the EtherCAT file cannot be read");
    }
    EtherCAT_Table_Editor variables(true, state.Lang_Strings);
    variables.Open_Table(tables.Slave_To_Master);
    Grid_View variable_grid(variables, state);
    TFData_Array_Map variable_map(
        state, variable_grid, Map_Table::Variable,
        [&](Configuration_View& view) {
            Take_Variable_Grid(view, variables.Variables(), User_Decimal_Separator());
        },
        nullptr);
    if (!variable_map.Open()) {
        Fail("the map does not open");
    }
    const double variable_edit = Redraw_After_Edit(variable_map, picture, [&](int) {
        variable_grid.User_Toggle(Slave_To_Master_Columns.Enable, 1);
    });

    // The paint alone, and the floor.
    const double paint = Median_Ms(Rounds, [&] { listener_map.Canvas().render(&picture); });
    std::vector<QRectF> rects;
    for (const Map_Rect& r : canvas.Geometry().Piece_Rects) {
        rects.emplace_back(r.X, r.Y, r.Width, r.Height);
    }
    Bare_Rectangles bare(rects);
    bare.resize(canvas.size());
    const double floor = Median_Ms(Rounds, [&] { bare.render(&picture); });

    std::printf("Map of a full configuration (100 listeners, 256 variables, %zu rectangles, "
                "%dx%d pixels), median of %d rounds\n",
                pieces, canvas.width(), canvas.height(), Rounds);
    std::printf("  bare QWidget painting the rectangles (floor): %8.2f ms\n", floor);
    std::printf("  map painted:                                  %8.2f ms   ratio %.2f\n", paint,
                paint / floor);
    std::printf("  listener edit, map redrawn and painted:       %8.2f ms   ratio %.2f\n",
                listener_edit, listener_edit / floor);
    std::printf("  variable edit, map redrawn and painted:       %8.2f ms   ratio %.2f\n",
                variable_edit, variable_edit / floor);
    return 0;
}
