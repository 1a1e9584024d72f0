#include "base/file_io.hpp"
#include "base/message_ids.hpp"
#include "nmea/nmea_editor.hpp"
#include "nmea/nmea_listener.hpp"
#include "ui/grid_view.hpp"
#include "ui/main_window.hpp"
#include "ui/nmea_access_dialog.hpp"
#include "ui/qt_text.hpp"
#include "ui/tests/ui_test_support.hpp"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>

namespace fs = std::filesystem;
using vellicor::App_State;
using vellicor::Grid;
using vellicor::Grid_View;
using vellicor::Message_Service;
using vellicor::TFNMEA_0183_Set_Access2;
using vellicor::To_Q;
using namespace vellicor; // the listener grid's column constants

namespace {

using vellicor::ui_testing::Child;

const std::string Fixture =
    "<NMEA_0183><NMEA_Listener>"
    "<row Enable=\"Y\" Serial_Channel=\"RS232\" Sentence=\"GGA\" Index=\"\" "
    "DataField=\"Latitude, Minutes [floating point]\" PortOperation=\"None\" SwapAll=\"N\" "
    "Swap16=\"Y\" Position=\"0\" Mnemonic=\"lat\"/>"
    "<row Enable=\"Y\" Serial_Channel=\"RS485 2\" Sentence=\"VDM\" Index=\"3\" "
    "DataField=\"Sentence number [decimal]\" PortOperation=\": 10\" SwapAll=\"Y\" Swap16=\"N\" "
    "Position=\"5\" Mnemonic=\"ais\"/>"
    "<row Enable=\"N\" Sentence=\"BWC\" DataField=\"x\" Position=\"9\"/>"
    "</NMEA_Listener></NMEA_0183>";

std::string Row_Xml(const std::string& enable, const std::string& sentence,
                    const std::string& index, const std::string& field, const std::string& post,
                    const std::string& swap_all, const std::string& swap16,
                    const std::string& position, const std::string& mnemonic) {
    return "    <row Enable=\"" + enable + "\" Serial_Channel=\"RS232\" Sentence=\"" + sentence +
           "\" Index=\"" + index + "\" DataField=\"" + field + "\" PortOperation=\"" + post +
           "\" SwapAll=\"" + swap_all + "\" Swap16=\"" + swap16 + "\" Position=\"" + position +
           "\" Mnemonic=\"" + mnemonic + "\" />\n";
}

std::string File_Of(const std::string& rows) {
    return "<NMEA_0183>\n  <NMEA_Listener>\n" + rows +
           "  </NMEA_Listener>\n</NMEA_0183>\n<!--SW_VERSION = 1.001-->\n";
}

// A file of `count` enabled GGA rows, two bytes apart.
std::string Full_File(int count) {
    std::string rows;
    for (int i = 0; i < count; ++i) {
        rows += Row_Xml("Y", "GGA", "", "Differential reference station ID [decimal]", "None", "N",
                        "N", std::to_string(2 * i), "row " + std::to_string(i + 1));
    }
    return File_Of(rows);
}

} // namespace

class NMEA_Dialog_Test : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<vellicor::ui_testing::Dialog_Fixture> fixture;
    App_State* state = nullptr;
    Message_Service* messages = nullptr;
    std::unique_ptr<TFNMEA_0183_Set_Access2> dialog;
    vellicor::ui_testing::Modal_Watch modals;

    fs::path Dir() const { return fixture->Dir(); }
    QString T(int index) const { return fixture->T(index); }
    Grid_View& View() { return Child<Grid_View>(*dialog, "ASG"); }
    const Grid& Table() { return View().Table(); }

    void Write(const std::string& content) {
        QVERIFY(vellicor::Write_File_Atomic(state->File_NMEA_Access, content));
    }
    std::string Saved() const { return vellicor::Read_File(state->File_NMEA_Access).value(); }

    void When_Open(std::function<void(TFNMEA_0183_Set_Access2&)> act) {
        modals.When_Open(*dialog, [this, act] { act(*dialog); });
    }
    void Click(const char* name) {
        QTest::mouseClick(&Child<QPushButton>(*dialog, name), Qt::LeftButton);
    }
    // Picks `item` in the drop-down list of a cell as a user does.
    void Pick(int column, int row, const QString& item) {
        Grid_View& view = View();
        view.setCurrentIndex(view.Index_Of(column, row));
        view.edit(view.Index_Of(column, row));
        auto* combo = qobject_cast<QComboBox*>(view.indexWidget(view.Index_Of(column, row)));
        QVERIFY2(combo != nullptr, "no drop-down list");
        const int at = combo->findText(item);
        QVERIFY2(at >= 0, qPrintable(item));
        combo->setCurrentIndex(at);
        emit combo->activated(at);
    }
    bool Editable(int column, int row) {
        return View().model()->flags(View().Index_Of(column, row)) & Qt::ItemIsEditable;
    }

private slots:
    void init() {
        fixture = std::make_unique<vellicor::ui_testing::Dialog_Fixture>();
        QVERIFY(fixture->folder.isValid());
        state = &fixture->state;
        messages = &fixture->messages;
        dialog = std::make_unique<TFNMEA_0183_Set_Access2>(*state, *messages);
    }
    void cleanup() {
        dialog.reset();
        fixture.reset();
    }

    void Layout_ColumnsButtonsAndTexts() {
        When_Open([this](TFNMEA_0183_Set_Access2& d) {
            QCOMPARE(d.size(), QSize(1200, 337));
            QCOMPARE(d.windowTitle(), T(1000));
            QCOMPARE(Child<QLabel>(d, "L_SW_Desc").text(), T(1001));
            QCOMPARE(Child<QLabel>(d, "L_SW_Code").text(), QString("CX4512A"));
            Grid_View& view = View();
            QCOMPARE(view.model()->rowCount(), 100);
            QCOMPARE(view.model()->columnCount(), 11);
            const int widths[] = {40, 50, 120, 120, 50, 280, 120, 60, 60, 60, 160};
            const int headers[] = {1014, 1015, 1016, 1017, 1040, 1018,
                                   1019, 1020, 1021, 1022, 1023};
            const int hints[] = {-1, 1024, 1025, 1026, 1041, 1027, 1028, 1029, 1030, 1031, 1032};
            for (int c = 0; c <= 10; ++c) {
                QCOMPARE(view.model()->headerData(c, Qt::Horizontal).toString(), T(headers[c]));
                QCOMPARE(view.model()->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString(),
                         hints[c] < 0 ? QString() : T(hints[c]));
                if (c != Col_Serial_Channel) {
                    QCOMPARE(view.Column_Width(c), widths[c]);
                }
            }
            QVERIFY(view.isColumnHidden(Col_Serial_Channel));
            const std::pair<int, QColor> colours[] = {
                {Col_Enable, {255, 216, 176}},   {Col_Sentence, {224, 250, 254}},
                {Col_Index, {224, 250, 254}},    {Col_DataField, {224, 250, 254}},
                {Col_PostOpe, {255, 255, 168}},  {Col_Swap16, {255, 255, 168}},
                {Col_Position, {252, 214, 244}}, {Col_Mnemonic, {255, 255, 255}}};
            for (const auto& [column, colour] : colours) {
                QCOMPARE(view.Index_Of(column, 7).data(Qt::BackgroundRole).value<QColor>(), colour);
            }
            QCOMPARE(view.model()->headerData(99, Qt::Vertical).toInt(), 100);
            const std::tuple<const char*, int, int> buttons[] = {
                {"Btn_OK", 1002, -1},        {"Btn_Cancel", 1003, -1},
                {"Btn_DelRow", 1004, 1010},  {"Btn_InsRow", 1005, 1011},
                {"Btn_CopyRow", 1006, 1012}, {"Btn_PasteRow", 1007, 1013}};
            int left = -1;
            for (const auto& [name, caption, hint] : buttons) {
                QPushButton& button = Child<QPushButton>(d, name);
                QCOMPARE(button.text(), T(caption));
                QCOMPARE(button.toolTip(), hint < 0 ? QString() : T(hint));
                QVERIFY(button.x() > left); // left to right
                left = button.x();
            }
            d.reject();
        });
        QCOMPARE(dialog->Execute(), int(QDialog::Rejected));
        QVERIFY(!fs::exists(state->File_NMEA_Access));
    }

    void Open_FixtureThenPickSentenceAndFieldSetPosition() {
        Write(Fixture);
        When_Open([this](TFNMEA_0183_Set_Access2& d) {
            QCOMPARE(Table().Text(Col_Sentence, 2), std::string("VDM"));
            QVERIFY(Editable(Col_Index, 2)); // as after picking "VDM"
            QVERIFY(!Editable(Col_Index, 1));
            QCOMPARE(Table().Text(Col_Sentence, 3), std::string("")); // unsupported "BWC"
            QCOMPARE(Table().Text(Col_Serial_Channel, 2), std::string("RS232"));

            Pick(Col_Sentence, 4, "XDR");
            QCOMPARE(Table().Text(Col_DataField, 4), std::string("Transducer type [character]"));
            QCOMPARE(Table().Text(Col_Position, 4), std::string("7")); // 5 + 1, then + 1
            QVERIFY(Editable(Col_Index, 4));
            Pick(Col_DataField, 4, "Measurement data [floating point]");
            QCOMPARE(Table().Text(Col_Position, 4), std::string("6"));
            Pick(Col_Sentence, 4, "GGA");
            QVERIFY(!Editable(Col_Index, 4));
            // Shown at once: 5 + 1 after the VDM row, then + 1 for the 1-byte first field.
            QCOMPARE(View().Index_Of(Col_Position, 4).data().toString(), QString("7"));
            d.reject();
        });
        QCOMPARE(dialog->Execute(), int(QDialog::Rejected));
        QCOMPARE(Saved(), Fixture);
    }

    void Ok_WritesEveryRowWithASentenceInOrder() {
        Write(Fixture);
        When_Open([this](TFNMEA_0183_Set_Access2&) {
            // Row 3 stays empty; row 4 must not be lost behind it.
            Pick(Col_Sentence, 4, "DBT");
            Pick(Col_PostOpe, 4, "x 100");
            View().User_Toggle(Col_Enable, 4);
            Click("Btn_OK");
        });
        QCOMPARE(dialog->Execute(), int(QDialog::Accepted));
        QCOMPARE(messages->shownCount(), 0);
        QCOMPARE(Saved(),
                 File_Of(Row_Xml("Y", "GGA", "", "Latitude, Minutes [floating point]", "None", "N",
                                 "Y", "0", "lat") +
                         Row_Xml("Y", "VDM", "3", "Sentence number [decimal]", ": 10", "Y", "N",
                                 "5", "ais") +
                         Row_Xml("N", "DBT", "", "Water depth, feet, Number [floating point]",
                                 "x 100", "N", "N", "6", "")));
    }

    void Ok_EachBrokenRuleShowsItsComposedMessage() {
        struct Case {
            std::function<void(Grid&)> fill;
            QString text;
        };
        const auto row = [](Grid& g, int r, const char* sentence, const char* field,
                            const char* position, const char* index) {
            g.Set_Text(Col_Sentence, r, sentence);
            g.Set_Text(Col_DataField, r, field);
            g.Set_Text(Col_PostOpe, r, "None");
            g.Set_Text(Col_Position, r, position);
            g.Set_Text(Col_Index, r, index);
        };
        const Case cases[] = {
            {[&](Grid& g) {
                 row(g, 3, "GSV", "Azimuth, degrees True, 000 to 359 [decimal]", "2", "40");
             },
             T(vellicor::Msg_Listener_Error_Row) + "3" + T(vellicor::Msg_Index_1_To_36)},
            {[&](Grid& g) { row(g, 1, "$VTHA3", "Alarm, Value [decimal]", "1", ""); },
             T(vellicor::Msg_Listener_Error_Row) + "1" + T(vellicor::Msg_Index_1_To_32)},
            {[&](Grid& g) { row(g, 2, "GGA", "", "1", ""); },
             T(vellicor::Msg_Listener_Error_Row) + "2" +
                 T(vellicor::Msg_Listener_Data_Field_Missing)},
            {[&](Grid& g) {
                 row(g, 2, "GGA", "Latitude, Degrees [decimal]", "1", "");
                 g.Set_Text(Col_PostOpe, 2, "");
             },
             T(vellicor::Msg_Listener_Error_Row) + "2" +
                 T(vellicor::Msg_Listener_Post_Ope_Missing)},
            {[&](Grid& g) { row(g, 12, "GGA", "Latitude, Degrees [decimal]", "2500", ""); },
             T(vellicor::Msg_Listener_Error_Row) + "12" + T(vellicor::Msg_Listener_Position_Range) +
                 "2000"},
            {[&](Grid& g) { row(g, 1, "GGA", "Latitude, Minutes [floating point]", "1998", ""); },
             T(vellicor::Msg_Listener_Error_Row) + "1" + T(vellicor::Msg_Nmea_Field_Past_Array) +
                 "2000"},
        };
        Write("<NMEA_0183/>");
        When_Open([&](TFNMEA_0183_Set_Access2& d) {
            for (const Case& c : cases) {
                View().Edit_Step([](Grid& g) { vellicor::Reset_NMEA_Listener_Grid(g); });
                View().Edit_Step(c.fill);
                const int shown = messages->shownCount();
                Click("Btn_OK");
                QCOMPARE(messages->shownCount(), shown + 1);
                QCOMPARE(messages->lastShown()->kind, Message_Service::Kind::Error);
                QCOMPARE(messages->lastShown()->text, c.text);
                QVERIFY(d.isVisible());
            }
            d.reject();
        });
        QCOMPARE(dialog->Execute(), int(QDialog::Rejected));
        QCOMPARE(Saved(), std::string("<NMEA_0183/>"));
        QCOMPARE(T(vellicor::Msg_Listener_Error_Row) + "3" + T(vellicor::Msg_Index_1_To_36),
                 QString("Error row 3!! Index Must be Between 1 and 36"));
    }

    void RowButtons_DeleteAsksPasteNeedsACopyInsertRefusesOnAFullTable() {
        Write(Fixture);
        When_Open([this](TFNMEA_0183_Set_Access2&) {
            const Grid opened = Table();
            View().Set_Current_Cell({Col_Sentence, 5});
            messages->setNextAnswer(Message_Service::Answer::No);
            Click("Btn_DelRow");
            QCOMPARE(messages->lastShown()->kind, Message_Service::Kind::Confirmation);
            QCOMPARE(messages->lastShown()->text,
                     T(vellicor::Msg_Listener_Confirm_Delete_Row) + "5");
            QVERIFY(Table() == opened);

            View().Set_Current_Cell({Col_Sentence, 4});
            Click("Btn_PasteRow");
            QCOMPARE(messages->lastShown()->text, T(902));
            QVERIFY(Table() == opened);

            // Copy row 2 (VDM), paste it into row 4: the Index follows the pasted sentence.
            View().Set_Current_Cell({Col_Sentence, 2});
            Click("Btn_CopyRow");
            View().Set_Current_Cell({Col_Sentence, 4});
            const int shown = messages->shownCount();
            Click("Btn_PasteRow");
            QCOMPARE(messages->shownCount(), shown); // row 4 was not in use
            QCOMPARE(Table().Text(Col_Sentence, 4), std::string("VDM"));
            QVERIFY(Editable(Col_Index, 4));

            // Delete row 1 with Yes: VDM moves up, its Index stays editable.
            View().Set_Current_Cell({Col_Sentence, 1});
            messages->setNextAnswer(Message_Service::Answer::Yes);
            Click("Btn_DelRow");
            QCOMPARE(Table().Text(Col_Sentence, 1), std::string("VDM"));
            QVERIFY(Editable(Col_Index, 1));
            QVERIFY(Table().Checked(Col_Enable, 100));
            // The grid has the focus again, so Ctrl+Z there undoes the deletion.
            QTRY_VERIFY(View().hasFocus());
            const Grid deleted = Table();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(Table().Text(Col_Sentence, 1), std::string("GGA"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::ControlModifier);
            QVERIFY(Table() == deleted);

            // Insert at row 1: a blank row with Enable checked, its Index read-only.
            Click("Btn_InsRow");
            QCOMPARE(Table().Text(Col_Sentence, 2), std::string("VDM"));
            QCOMPARE(Table().Text(Col_Sentence, 1), std::string(""));
            QVERIFY(Table().Checked(Col_Enable, 1));
            QVERIFY(!Editable(Col_Index, 1));

            // On a full table Insert refuses and keeps the last row.
            View().Edit_Step([](Grid& g) { g.Set_Text(Col_Mnemonic, 100, "last"); });
            const Grid full = Table();
            Click("Btn_InsRow");
            QCOMPARE(messages->lastShown()->text, T(vellicor::Msg_Insert_Row_Table_Full));
            QVERIFY(Table() == full);
            dialog->reject();
        });
        QCOMPARE(dialog->Execute(), int(QDialog::Rejected));
        QCOMPARE(Saved(), Fixture);
    }

    void Open_MalformedFileIsReportedAndTheDialogDoesNotOpen() {
        Write("<NMEA_0183><NMEA_Listener>");
        QCOMPARE(dialog->Execute(), int(QDialog::Rejected));
        QVERIFY(!dialog->isVisible());
        QCOMPARE(messages->lastShown()->kind, Message_Service::Kind::Error);
        QVERIFY(messages->lastShown()->text.startsWith(T(vellicor::Msg_Xml_Not_Well_Formed)));
        QCOMPARE(Saved(), std::string("<NMEA_0183><NMEA_Listener>"));
    }

    void Open_TooManyRowsWarnsBeforeTheUserEdits() {
        Write(Full_File(101));
        int shown_before_open = -1;
        When_Open([&](TFNMEA_0183_Set_Access2& d) {
            shown_before_open = messages->shownCount();
            QCOMPARE(Table().Text(Col_Mnemonic, 100), std::string("row 100"));
            d.reject();
        });
        QCOMPARE(dialog->Execute(), int(QDialog::Rejected));
        QCOMPARE(shown_before_open, 1);
        QCOMPARE(messages->lastShown()->kind, Message_Service::Kind::Warning);
        QCOMPARE(messages->lastShown()->text,
                 T(vellicor::Msg_Nmea_Rows_Dropped) + vellicor::Path_To_Q(state->File_NMEA_Access));
    }

    void Undo_RandomEditsUndoneStepByStepGiveTheOpenedTable() {
        Write(Full_File(100));
        When_Open([this](TFNMEA_0183_Set_Access2& d) {
            Grid_View& view = View();
            const Grid opened = Table();
            std::mt19937 random(4512);
            const auto pick = [&](int n) {
                return static_cast<int>(random() % static_cast<unsigned>(n));
            };
            const int text_columns[] = {Col_Index, Col_Position, Col_Mnemonic};
            const int pick_columns[] = {Col_Sentence, Col_DataField, Col_PostOpe};
            const int box_columns[] = {Col_Enable, Col_SwapAll, Col_Swap16};
            messages->setUnattended(true);
            for (int step = 0; step < 200; ++step) {
                const int row = 1 + pick(100);
                view.Set_Current_Cell({Col_Sentence, row});
                switch (pick(7)) {
                case 0:
                    view.User_Set_Text(text_columns[pick(3)], row, QString::number(pick(3000)),
                                       false);
                    break;
                case 1: {
                    const int column = pick_columns[pick(3)];
                    const QStringList items = view.Pick_List(column, row);
                    if (!items.isEmpty()) {
                        view.User_Set_Text(column, row, items[pick(int(items.size()))], true);
                    }
                    break;
                }
                case 2:
                    view.User_Toggle(box_columns[pick(3)], row);
                    break;
                case 3:
                    messages->setNextAnswer(Message_Service::Answer::Yes);
                    Click("Btn_DelRow");
                    break;
                case 4:
                    Click("Btn_InsRow");
                    break;
                case 5:
                    Click("Btn_CopyRow");
                    break;
                default:
                    messages->setNextAnswer(Message_Service::Answer::Yes);
                    Click("Btn_PasteRow");
                    break;
                }
            }
            QVERIFY(!(Table() == opened));
            int undone = 0;
            while (view.Undo()) {
                ++undone;
            }
            QVERIFY(undone > 100);
            QVERIFY(Table() == opened);
            QTest::keyClick(&view, Qt::Key_Y, Qt::ControlModifier);
            QVERIFY(!(Table() == opened));
            QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
            QVERIFY(Table() == opened);
            d.reject();
        });
        QCOMPARE(dialog->Execute(), int(QDialog::Rejected));
    }

    void EnterJump_SkipsTheHiddenSerialChannelColumn() {
        state->Enable_Jump_Table = true;
        When_Open([this](TFNMEA_0183_Set_Access2& d) {
            View().Set_Current_Cell({Col_Enable, 1});
            QTest::keyClick(&View(), Qt::Key_Return);
            QCOMPARE(View().Current_Cell().column, Col_Sentence);
            d.reject();
        });
        QCOMPARE(dialog->Execute(), int(QDialog::Rejected));
    }

    void Reopen_ReloadsTheFileAndForgetsTheUndoSteps() {
        Write(Fixture);
        When_Open([this](TFNMEA_0183_Set_Access2& d) {
            Pick(Col_Sentence, 1, "ZDA");
            d.reject();
        });
        QCOMPARE(dialog->Execute(), int(QDialog::Rejected));
        When_Open([this](TFNMEA_0183_Set_Access2& d) {
            QCOMPARE(Table().Text(Col_Sentence, 1), std::string("GGA"));
            QVERIFY(!View().Undo());
            d.reject();
        });
        QCOMPARE(dialog->Execute(), int(QDialog::Rejected));
    }

    void MainWindow_Step3OpensTheEditorOnlyWithAConfiguration() {
        App_State app;
        vellicor::TFVarirerazFirmWare window(app, Dir());
        vellicor::ui_testing::Step_Opens_Dialog(window, app, "Btn_NMEA0183_Access",
                                                window.NMEA_Dialog(), modals);
        QVERIFY(fs::exists(app.File_NMEA_Access));
        app.Lang_Strings.Set(1017, "Frase");
        window.Change_Language();
        QCOMPARE(Child<Grid_View>(window.NMEA_Dialog(), "ASG")
                     .model()
                     ->headerData(Col_Sentence, Qt::Horizontal)
                     .toString(),
                 QString("Frase"));
    }
};

QTEST_MAIN(NMEA_Dialog_Test)
#include "nmea_access_dialog_test.moc"
