// Showing the NMEA listener editor with a full 100-row file against the floor of a bare
// QTableWidget of the same size and cell kinds in a dialog of the same size, filled and shown in
// the same run. Each round creates the window, shows it, paints it once and closes it; the
// editor's round also reads and parses the file, as every opening does. Prints the median times
// and their ratio; run offscreen (QT_QPA_PLATFORM=offscreen). Not a test: the ratio is read,
// not asserted.
#include "app/app_state.hpp"
#include "base/file_io.hpp"
#include "base/text_rules.hpp"
#include "bench/median_time.hpp"
#include "nmea/nmea_catalogue.hpp"
#include "nmea/nmea_editor.hpp"
#include "nmea/nmea_listener.hpp"
#include "ui/message_service.hpp"
#include "ui/nmea_access_dialog.hpp"

#include <QApplication>
#include <QDialog>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace vellicor {
namespace {

constexpr int Rounds = 15;

// 100 enabled rows of different sentences, every cell in use.
void Fill(Listener_Grid& table) {
    const std::vector<std::string> sentences = Supported_Sentence_List();
    for (int row = 1; row <= table.Data_Rows(); ++row) {
        const std::string& sentence = sentences[static_cast<std::size_t>(row) % sentences.size()];
        table.Set_Text(Col_Sentence, row, sentence);
        ASGComboChange(table, Col_Sentence, row);
        table.Set_Text(Col_PostOpe, row, "None");
        table.Set_Text(Col_Index, row, "1");
        table.Set_Text(Col_Mnemonic, row, "Listener " + std::to_string(row));
        table.Set_Checked(Col_SwapAll, row, row % 2 == 0);
    }
}

// Runs `window` modally until it has been painted once.
void Show_Once(QDialog& window, const std::function<int()>& run) {
    QTimer::singleShot(0, &window, [&window] {
        window.repaint();
        window.reject();
    });
    run();
}

} // namespace
} // namespace vellicor

int main(int argc, char** argv) {
    using namespace vellicor;
    QApplication application(argc, argv);
    QTemporaryDir folder;
    App_State state;
    state.File_NMEA_Access = Utf8_Path(folder.path().toStdString()) / "NMEA_0183_Set_Access.xml";
    Listener_Grid source;
    Fill(source);
    if (!Save_NMEA_Listener(source, state.File_NMEA_Access)) {
        std::fprintf(stderr, "the listener file cannot be written\n");
        return 1;
    }
    Message_Service messages("CX4512A");
    messages.setUnattended(true);

    const double floor = Median_Ms(Rounds, [&] {
        QDialog window;
        window.setFixedSize(1200, 337);
        QTableWidget widget(source.Row_Count() - 1, source.Column_Count() + 1, &window);
        widget.setGeometry(8, 66, 1184, 225);
        for (int column = 0; column <= source.Column_Count(); ++column) {
            widget.setColumnWidth(column,
                                  NMEA_Column_Forms[static_cast<std::size_t>(column)].Width);
            widget.setHorizontalHeaderItem(column, new QTableWidgetItem("Header"));
        }
        widget.setColumnHidden(Col_Serial_Channel, true);
        for (int row = 1; row <= source.Data_Rows(); ++row) {
            widget.setItem(row - 1, 0, new QTableWidgetItem(QString::number(row)));
            for (int column = 1; column <= source.Column_Count(); ++column) {
                const Cell_Colour& colour =
                    NMEA_Column_Forms[static_cast<std::size_t>(column)].Colour;
                auto* item = new QTableWidgetItem(); // owned by the widget
                if (source.Is_Check_Column(column)) {
                    item->setCheckState(source.Checked(column, row) ? Qt::Checked : Qt::Unchecked);
                } else {
                    item->setText(QString::fromStdString(source.Text(column, row)));
                }
                item->setBackground(QColor(colour.Red, colour.Green, colour.Blue));
                widget.setItem(row - 1, column, item);
            }
        }
        Show_Once(window, [&window] { return window.exec(); });
    });

    const double created_and_shown = Median_Ms(Rounds, [&] {
        TFNMEA_0183_Set_Access2 editor(state, messages);
        Show_Once(editor, [&editor] { return editor.Execute(); });
    });

    TFNMEA_0183_Set_Access2 editor(state, messages);
    const double shown =
        Median_Ms(Rounds, [&] { Show_Once(editor, [&editor] { return editor.Execute(); }); });

    std::printf("NMEA listener editor with a full 100-row file, median of %d rounds\n", Rounds);
    std::printf("  bare QTableWidget in a dialog (floor):  %8.2f ms\n", floor);
    std::printf("  editor created, file loaded and shown:  %8.2f ms   ratio %.2f\n",
                created_and_shown, created_and_shown / floor);
    std::printf("  editor reopened (file loaded, shown):   %8.2f ms   ratio %.2f\n", shown,
                shown / floor);
    return 0;
}
