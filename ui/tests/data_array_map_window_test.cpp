#include "app/configurations.hpp"
#include "audit/tests/audit_fixtures.hpp"
#include "base/file_io.hpp"
#include "base/message_ids.hpp"
#include "ethercat/ethercat_tables.hpp"
#include "nmea/nmea_listener.hpp"
#include "ui/data_array_map_window.hpp"
#include "ui/ethercat_slave_dialog.hpp"
#include "ui/grid_view.hpp"
#include "ui/main_window.hpp"
#include "ui/nmea_access_dialog.hpp"
#include "ui/qt_text.hpp"
#include "ui/tests/ui_test_support.hpp"
#include "ui/window_placement.hpp"

#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>
#include <memory>

namespace fs = std::filesystem;
using namespace vellicor;
using namespace vellicor::testing;
using vellicor::ui_testing::Child;

namespace {

const std::vector<Listener_Row> Listeners = {{"GGA", Lat_Minutes, "0"}, {"GGA", Station_Id, "4"}};
const std::vector<Variable_Row> Variables = {{"Float32", "Lat"}, {"Int16", "Station"}};

std::optional<std::size_t> Box(const Map_Canvas& canvas, Map_Table table, int row) {
    return Box_Of_Row(canvas.Map(), table, row);
}

std::int64_t First_Byte(const Map_Canvas& canvas, Map_Table table, int row) {
    const std::optional<std::size_t> box = Box(canvas, table, row);
    return box ? canvas.Map().Boxes[*box].First_Byte : -1;
}

void Click_Box(Map_Canvas& canvas, Map_Table table, int row) {
    const std::optional<std::size_t> box = Box(canvas, table, row);
    QVERIFY(box);
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, canvas.Point_Of(*box));
}

// The tooltip the canvas shows over a point, as a resting mouse asks for it.
QString Tooltip_At(Map_Canvas& canvas, QPoint point) {
    QHelpEvent help(QEvent::ToolTip, point, canvas.mapToGlobal(point));
    QApplication::sendEvent(&canvas, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// A main window shown over a workspace of its own, its message boxes answered unseen.
struct Main_Window_With_Configuration {
    Main_Window_With_Configuration() : window(app, Q_To_Path(workspace.path())) {
        window.Messages().setUnattended(true);
        window.show();
    }
    QTemporaryDir workspace;
    App_State app;
    TFVarirerazFirmWare window;
};

} // namespace

class Data_Array_Map_Test : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ui_testing::Dialog_Fixture> fixture;
    ui_testing::Modal_Watch modals;

    App_State& State() { return fixture->state; }
    QString T(int index) const { return fixture->T(index); }
    void Click(QWidget& parent, const char* name) {
        QTest::mouseClick(&Child<QPushButton>(parent, name), Qt::LeftButton);
    }
    TFData_Array_Map& Open_Map(Table_Editor_Dialog& editor) {
        QPushButton& button = Child<QPushButton>(editor, "Btn_Data_Array_Map");
        QTest::mouseClick(&button, Qt::LeftButton);
        TFData_Array_Map* map = editor.Data_Array_Map();
        if (map == nullptr) {
            qFatal("no map window");
        }
        return *map;
    }

private slots:
    void init() {
        fixture = std::make_unique<ui_testing::Dialog_Fixture>();
        QVERIFY(fixture->folder.isValid());
        Write_Configuration(fixture->Dir(), Listeners, Variables);
    }
    void cleanup() {
        modals.Stop();
        fixture.reset();
    }

    // Opened over the modal listener editor, the map takes clicks and follows every change of
    // the grid in the turn of the event loop that made it; it closes with the editor.
    void Listener_Editor_MapFollowsTheGridBothWays() {
        TFNMEA_0183_Set_Access2 editor(State(), fixture->messages);
        Grid_View& grid = Child<Grid_View>(editor, "ASG");
        TFData_Array_Map* shown = nullptr;
        modals.When_Open(editor, [&] {
            QPushButton& button = Child<QPushButton>(editor, "Btn_Data_Array_Map");
            QCOMPARE(button.text(), T(Msg_Map_Caption));
            QCOMPARE(button.toolTip(), T(Msg_Map_Editor_Hint));
            QVERIFY(button.x() > Child<QPushButton>(editor, "Btn_PasteRow").geometry().right());
            TFData_Array_Map& map = Open_Map(editor);
            shown = &map;
            QVERIFY(map.isVisible() && map.isWindow());
            QCOMPARE(map.parentWidget(), &editor);
            QCOMPARE(map.windowTitle(), T(Msg_Map_Title));
            QCOMPARE(Child<QLabel>(map, "L_SW_Code").text(), QString("CX4512A"));
            QCOMPARE(map.palette().color(QPalette::Window), QColor(248, 247, 237));
            QCOMPARE(map.font().pixelSize(), 11);
            Map_Canvas& canvas = map.Canvas();
            QCOMPARE(canvas.Map().Boxes.size(), 4u);
            // The current row is the selected box.
            QCOMPARE(canvas.Selected(), Box(canvas, Map_Table::Listener, 1));
            QVERIFY(Tooltip_At(canvas, canvas.Point_Of(*Box(canvas, Map_Table::Listener, 1)))
                        .contains("bytes 0-3"));

            // An edit moves its box; the variable over the old place no longer reads a field.
            grid.User_Set_Text(Col_Position, 2, "6", false);
            QCoreApplication::processEvents();
            QCOMPARE(First_Byte(canvas, Map_Table::Listener, 2), 6);
            QVERIFY(!canvas.Map().Boxes[*Box(canvas, Map_Table::Variable, 2)].Findings.empty());
            // A row operation renumbers the boxes as the grid's rows.
            grid.Set_Current_Cell({Col_Enable, 1});
            Click(editor, "Btn_InsRow");
            QCoreApplication::processEvents();
            QCOMPARE(Box(canvas, Map_Table::Listener, 1), std::nullopt);
            QCOMPARE(First_Byte(canvas, Map_Table::Listener, 3), 6);

            // A click on a box selects its row; selecting a row marks its box.
            Click_Box(canvas, Map_Table::Listener, 3);
            QCOMPARE(grid.Current_Row(), 3);
            QCOMPARE(canvas.Selected(), Box(canvas, Map_Table::Listener, 3));
            grid.Set_Current_Cell({Col_Sentence, 2});
            QCOMPARE(canvas.Selected(), Box(canvas, Map_Table::Listener, 2));
            // A box of the other table is only shown: its editor is not open.
            Click_Box(canvas, Map_Table::Variable, 1);
            QCOMPARE(grid.Current_Row(), 2);
            QVERIFY(Child<QLabel>(map, "L_Details").text().startsWith(T(Msg_Map_Other_Table)));

            Click(editor, "Btn_Cancel");
        });
        QCOMPARE(editor.Execute(), int(QDialog::Rejected));
        QVERIFY(shown != nullptr);
        QVERIFY(!shown->isVisible());
    }

    // The map opens beside its editor, or the main window, within the screen and covering
    // none of it; its bands fit the screen's width, and beside an editor a small configuration
    // fits one view.
    void Placement_BesideItsOwnerWithinTheScreen() {
        TFNMEA_0183_Set_Access2 editor(State(), fixture->messages);
        const auto check = [](TFData_Array_Map& map, const QWidget& owner, bool whole) {
            const QRect screen = map.screen()->availableGeometry();
            QCOMPARE(screen.size(), QSize(1280, 1024));
            const QRect frame = map.frameGeometry();
            QVERIFY(screen.contains(frame));
            QVERIFY(!frame.intersects(owner.frameGeometry()));
            auto& area = Child<QScrollArea>(map, "P_Map");
            QCOMPARE(area.horizontalScrollBar()->maximum(), 0); // no band scrolls sideways
            QVERIFY(!whole || area.verticalScrollBar()->maximum() == 0);
        };
        modals.When_Open(editor, [&] {
            TFData_Array_Map& map = Open_Map(editor);
            check(map, editor, true);
            Click(editor, "Btn_Cancel");
        });
        editor.Execute();

        Main_Window_With_Configuration main;
        App_State& app = main.app;
        TFVarirerazFirmWare& window = main.window;
        QVERIFY(Create_Configuration(app, "line1").ok());
        Write_Configuration(app.Active_Conf_Dir, Listeners, Variables);
        Click(window, "Btn_Data_Array_Map");
        QVERIFY(window.Data_Array_Map() != nullptr);
        check(*window.Data_Array_Map(), window, false); // 268 pixels below the main window
    }

    // Where a window goes beside another: below where it fits whole, else above, right, left;
    // else shrunk into the side with most room; else where it covers the least of the other.
    void Beside_TheSideWithRoom() {
        const QRect area(0, 0, 1280, 1024);
        const QRect editor(38, 330, 1204, 365); // centred: 330 above it, 329 below it
        const struct {
            const char* what;
            QRect anchor;
            QSize wanted;
            QRect placed;
        } cases[] = {
            {"below, lined up with it", editor, {1000, 300}, {38, 695, 1000, 300}},
            {"a wide one moved into the area", editor, {1270, 300}, {10, 695, 1270, 300}},
            {"above when only there it fits",
             {38, 600, 1204, 365},
             {1000, 300},
             {38, 300, 1000, 300}},
            {"right of a narrow one", {0, 0, 700, 1024}, {500, 900}, {700, 0, 500, 900}},
            {"shrunk above, with a row more room", editor, {1216, 760}, {38, 0, 1216, 330}},
            {"too little room anywhere: least covered",
             {0, 200, 1280, 700},
             {1216, 760},
             {0, 0, 1216, 760}},
        };
        for (const auto& c : cases) {
            QCOMPARE(Beside(c.anchor, area, c.wanted, {480, 240}), c.placed);
        }
    }

    // The EtherCAT editor's map: a box follows a change of Enable, and the texts follow the
    // language.
    void EtherCAT_Editor_MapFollowsEditsAndLanguage() {
        TFEtherCATSlave editor(State(), fixture->messages);
        modals.When_Open(editor, [&] {
            TFData_Array_Map& map = Open_Map(editor);
            Map_Canvas& canvas = map.Canvas();
            QCOMPARE(First_Byte(canvas, Map_Table::Variable, 2), 4);
            Child<Grid_View>(editor, "ASG_SlaveMaster")
                .User_Toggle(Slave_To_Master_Columns.Enable, 1);
            QCoreApplication::processEvents();
            QCOMPARE(Box(canvas, Map_Table::Variable, 1), std::nullopt);
            QCOMPARE(First_Byte(canvas, Map_Table::Variable, 2), 0);

            State().Lang_Strings.Set(Msg_Map_Title, "Mappa");
            State().Lang_Strings.Set(Msg_Map_Caption, "Mappa dei dati");
            State().Lang_Strings.Set(Msg_Map_Legend, "Sopra gli ascoltatori");
            editor.Set_Lang();
            QCOMPARE(map.windowTitle(), QString("Mappa"));
            QCOMPARE(Child<QLabel>(map, "L_Legend").text(), QString("Sopra gli ascoltatori"));
            QCOMPARE(Child<QPushButton>(editor, "Btn_Data_Array_Map").text(),
                     QString("Mappa dei dati"));
            Click(editor, "Btn_Cancel");
        });
        editor.exec();
        QVERIFY(!editor.Data_Array_Map()->isVisible());
    }

    // A full configuration: every box at least a byte wide and named at least by its row, in
    // the window's type.
    void Full_Configuration_EveryBoxIsNamed() {
        const Full_Configuration full = Make_Full_Configuration();
        Write_Configuration(fixture->Dir(), full.Listeners, full.Variables);
        TFData_Array_Map map(
            State(), [](Map_Table, int) {}, nullptr);
        QVERIFY(map.Open().ok());
        const Map_Canvas& canvas = map.Canvas();
        QCOMPARE(canvas.Map().Boxes.size(), 100u + 256u);
        for (std::size_t p = 0; p < canvas.Map().Pieces.size(); ++p) {
            const Map_Box& box = canvas.Map().Boxes[canvas.Map().Pieces[p].Box];
            QVERIFY2(canvas.Labels()[p].startsWith(QString::number(box.Row)),
                     qPrintable(To_Q(box.Name)));
            QVERIFY(canvas.Geometry().Piece_Rects[p].Width + 2 >=
                    canvas.Geometry().Metrics.Byte_Width);
        }
    }

    // From the main window the map shows the saved configuration and changes none of it; a click
    // on a box opens its table's editor at its row, and the map follows what is saved.
    void Main_Window_MapIsReadOnlyAndOpensTheEditorAtTheRow() {
        Main_Window_With_Configuration main;
        App_State& app = main.app;
        TFVarirerazFirmWare& window = main.window;
        QVERIFY(Create_Configuration(app, "line1").ok());
        Write_Configuration(app.Active_Conf_Dir, Listeners, Variables);
        const std::string listeners_before = Read_Text(app.File_NMEA_Access);
        const std::string variables_before = Read_Text(app.File_EtherCAT_Slave);

        Click(window, "Btn_Data_Array_Map");
        TFData_Array_Map* map = window.Data_Array_Map();
        QVERIFY(map != nullptr && map->isVisible());
        QCOMPARE(Child<QLabel>(*map, "L_Note").text(), T(Msg_Map_Saved));
        Map_Canvas& canvas = map->Canvas();
        QCOMPARE(canvas.Map().Boxes.size(), 4u);

        // The editor opens once the click has ended.
        Click_Box(canvas, Map_Table::Variable, 2);
        int current_row = 0;
        modals.When_Open(window.EtherCAT_Slave_Dialog(), [&] {
            current_row =
                Child<Grid_View>(window.EtherCAT_Slave_Dialog(), "ASG_SlaveMaster").Current_Row();
            Click(window.EtherCAT_Slave_Dialog(), "Btn_Cancel");
        });
        QTRY_COMPARE(current_row, 2);
        QCOMPARE(Read_Text(app.File_NMEA_Access), listeners_before);
        QCOMPARE(Read_Text(app.File_EtherCAT_Slave), variables_before);

        // What is saved behind the map shows in it.
        Write_Configuration(app.Active_Conf_Dir, {{"GGA", Lat_Minutes, "20"}}, Variables);
        QTRY_COMPARE(First_Byte(canvas, Map_Table::Listener, 1), 20);

        app.Lang_Strings.Set(Msg_Map_Title, "Karte");
        window.Change_Language();
        QCOMPARE(map->windowTitle(), QString("Karte"));

        // A file that cannot be read is said in a box.
        Write_Text(app.File_NMEA_Access, "<NMEA_0183><NMEA_Listener>");
        Click(window, "Btn_Data_Array_Map");
        QVERIFY(window.Messages().lastShown());
        QVERIFY(window.Messages().lastShown()->text.startsWith(T(Msg_Xml_Not_Well_Formed)));
    }
};

// On a screen of 1280 by 1024 pixels (the offscreen platform's screen as the file describes
// it), where the editors have room above and below them.
int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + VELLICOR_TEST_SCREEN);
    }
    QApplication application(argc, argv);
    Data_Array_Map_Test test;
    return QTest::qExec(&test, argc, argv);
}

#include "data_array_map_window_test.moc"
