// Showing a full table in the editors' grid control, and the EtherCAT editor opening a full
// 256-row file, against the floor of a bare QTableWidget of the same size and cell kinds, filled
// and shown in the same run. Prints the median times and
// their ratio; run offscreen (QT_QPA_PLATFORM=offscreen). Not a test: the ratio is read, not
// asserted.
#include "app/app_state.hpp"
#include "bench/median_time.hpp"
#include "ethercat/ethercat_editor.hpp"
#include "ethercat/ethercat_tables.hpp"
#include "ui/ethercat_slave_dialog.hpp"
#include "ui/grid_view.hpp"
#include "ui/message_service.hpp"

#include <QApplication>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace vellicor {
namespace {

constexpr int Rounds = 15;
const int Widths[] = {40, 50, 120, 100, 280, 100, 100, 100, 100};
const QColor Colours[] = {QColor(),
                          QColor(0xFF, 0xD8, 0xB0),
                          QColor(0xE0, 0xFA, 0xFE),
                          QColor(0xE0, 0xFA, 0xFE),
                          QColor(0xE0, 0xFA, 0xFE),
                          QColor(0xA8, 0xFF, 0xA8),
                          QColor(0xFC, 0xD6, 0xF4),
                          QColor(0xFC, 0xD6, 0xF4),
                          QColor(Qt::white)};

// A Slave To Master table with every one of its 256 rows in use.
void Fill(Variable_Grid& table) {
    for (int row = 1; row <= table.Data_Rows(); ++row) {
        const std::string_view type = VarType[static_cast<std::size_t>(row) % VarType.size()];
        table.Set_Text(2, row, std::string(type));
        VarSetLength(table, row, type);
        table.Set_Text(4, row, "Process_value_" + std::to_string(row));
        table.Set_Text(5, row, std::to_string(row));
        table.Set_Text(8, row, "Mnemonic " + std::to_string(row));
    }
    Calc_Position_Bit(table, true);
}

void Show(QWidget& widget) {
    widget.resize(1200, 268);
    widget.show();
    QCoreApplication::processEvents();
    widget.repaint();
}

} // namespace
} // namespace vellicor

int main(int argc, char** argv) {
    using namespace vellicor;
    QApplication application(argc, argv);
    EtherCAT_Tables tables;
    Fill(tables.Slave_To_Master);
    const Variable_Grid& source = tables.Slave_To_Master;
    const App_State state;

    const double floor = Median_Ms(Rounds, [&] {
        QTableWidget widget(source.Row_Count(), source.Column_Count() + 1);
        for (int column = 0; column <= source.Column_Count(); ++column) {
            widget.setColumnWidth(column, Widths[column]);
            widget.setHorizontalHeaderItem(column, new QTableWidgetItem("Header"));
        }
        for (int row = 1; row <= source.Data_Rows(); ++row) {
            widget.setItem(row - 1, 0, new QTableWidgetItem(QString::number(row)));
            for (int column = 1; column <= source.Column_Count(); ++column) {
                auto* item = new QTableWidgetItem(); // owned by the widget
                if (source.Is_Check_Column(column)) {
                    item->setCheckState(source.Checked(column, row) ? Qt::Checked : Qt::Unchecked);
                } else {
                    item->setText(QString::fromStdString(source.Text(column, row)));
                }
                item->setBackground(Colours[column]);
                widget.setItem(row - 1, column, item);
            }
        }
        Show(widget);
    });

    const double grid = Median_Ms(Rounds, [&] {
        EtherCAT_Table_Editor editor(true, state.Lang_Strings);
        editor.Open_Table(source);
        Grid_View view(editor, state);
        for (int column = 0; column <= source.Column_Count(); ++column) {
            view.Set_Column_Width(column, Widths[column]);
            view.Set_Header(column, "Header", "Hint");
            view.Set_Column_Look(column, Colours[column], Qt::AlignLeft | Qt::AlignVCenter);
        }
        Show(view);
    });

    // The editor as the Step 4 button opens it: the file read, both grids filled, shown.
    QTemporaryDir folder;
    App_State editor_state;
    editor_state.File_EtherCAT_Slave =
        std::filesystem::path(folder.path().toStdString()) / std::string(EtherCAT_Slave_File_Name);
    if (!Save_EtherCAT_Tables(tables, editor_state.File_EtherCAT_Slave)) {
        std::fprintf(stderr, "the benchmark file cannot be written\n");
        return 1;
    }
    Message_Service messages("bench");
    messages.setUnattended(true);
    // Opened as the Step 4 button opens the editor created at start-up, and created anew
    // each time as the floor's table is.
    const auto open = [&](TFEtherCATSlave& editor) {
        bool shown = false;
        QTimer::singleShot(0, &editor, [&] {
            shown = editor.isVisible();
            editor.repaint();
            editor.reject();
        });
        editor.exec();
        if (!shown || messages.shownCount() != 0) {
            std::fprintf(stderr, "the editor did not open on the benchmark file\n");
            std::exit(1);
        }
    };
    TFEtherCATSlave created_once(editor_state, messages);
    const double dialog = Median_Ms(Rounds, [&] { open(created_once); });
    const double dialog_created = Median_Ms(Rounds, [&] {
        TFEtherCATSlave editor(editor_state, messages);
        open(editor);
    });

    std::printf("256-row table shown, median of %d rounds\n", Rounds);
    std::printf("  bare QTableWidget (floor): %8.2f ms\n", floor);
    std::printf("  Grid_View:                 %8.2f ms   ratio %.2f\n", grid, grid / floor);
    std::printf("  EtherCAT editor opened:    %8.2f ms   ratio %.2f\n", dialog, dialog / floor);
    std::printf("  EtherCAT editor created and opened: %8.2f ms   ratio %.2f\n", dialog_created,
                dialog_created / floor);
    return 0;
}
