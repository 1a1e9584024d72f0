/*
 * Drives the NMEA listener editor through its widgets, as a user would, and compares what it
 * shows, reports and saves. A typical test writes an XML file, registers a callback for the moment
 * the dialog is open, then calls Execute, during which the callback clicks, types and checks. The
 * callback also ends the dialog, so Execute returns and the test can compare the result code, the
 * recorded messages and the file's text. Fixture, dialog and modal watch are shared by the
 * helpers, with the first two rebuilt for each test. Cells are addressed as column and row, with
 * rows counted from 1.
 */
#include "base/file_io.hpp"
#include "base/message_ids.hpp"
#include "base/text_rules.hpp"
#include "nmea/nmea_catalogue.hpp"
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
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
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

// Three rows that load differently. GGA needs no Index, VDM carries one and a channel other than
// RS232, and BWC is a sentence the editor does not support, so it shows as an empty row 3. VDM at
// position 5 with a 1-byte field ends at 6, and many expected positions below start from that 6.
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

// Builds one row exactly as the dialog saves it, with the same attribute order, spacing and line
// end, because the saved file is compared as whole text. The values go in unescaped, so callers
// must pass text that is already valid inside an XML attribute.
std::string Row_Xml(const std::string& enable, const std::string& sentence,
                    const std::string& index, const std::string& field, const std::string& post,
                    const std::string& swap_all, const std::string& swap16,
                    const std::string& position, const std::string& mnemonic) {
    // The channel is fixed to RS232: the editor shows and saves that value even for a row that was
    // read with another one, as row 2 of the fixture is.
    return "    <row Enable=\"" + enable + "\" Serial_Channel=\"RS232\" Sentence=\"" + sentence +
           "\" Index=\"" + index + "\" DataField=\"" + field + "\" PortOperation=\"" + post +
           "\" SwapAll=\"" + swap_all + "\" Swap16=\"" + swap16 + "\" Position=\"" + position +
           "\" Mnemonic=\"" + mnemonic + "\" />\n";
}

// Wraps finished rows in the frame the dialog writes, including the trailing version comment. A
// change to the saved layout has to be made here and in Row_Xml together, or the comparison after
// OK fails.
std::string File_Of(const std::string& rows) {
    return "<NMEA_0183>\n  <NMEA_Listener>\n" + rows +
           "  </NMEA_Listener>\n</NMEA_0183>\n<!--SW_VERSION = 1.001-->\n";
}

// A file of `count` enabled GGA rows, two bytes apart.
std::string Full_File(int count) {
    // Positions run 0, 2, 4 and so on while the names count from 1: with count 3 the last row has
    // position 4 and the name "row 3". The name therefore tells which file row ended up in which
    // table row.
    std::string rows;
    for (int i = 0; i < count; ++i) {
        rows += Row_Xml("Y", "GGA", "", "Differential reference station ID [decimal]", "None", "N",
                        "N", std::to_string(2 * i), "row " + std::to_string(i + 1));
    }
    return File_Of(rows);
}

} // namespace

// Qt Test runs each private slot below as a test of its own, with init before it and cleanup after
// it. Execute does not return while the dialog is open, so everything done to an open dialog sits
// in a callback that must be registered before Execute is called.
class NMEA_Dialog_Test : public QObject {
    Q_OBJECT

private:
    // Owns the temporary folder, the state and the message service that the raw pointers below
    // point into. It is declared before the dialog, so it also outlives the dialog when the
    // members are destroyed in reverse order.
    std::unique_ptr<vellicor::ui_testing::Dialog_Fixture> fixture;
    App_State* state = nullptr;
    Message_Service* messages = nullptr;
    std::unique_ptr<TFNMEA_0183_Set_Access2> dialog;
    vellicor::ui_testing::Modal_Watch modals;

    fs::path Dir() const { return fixture->Dir(); }
    QString T(int index) const { return fixture->T(index); }
    Grid_View& View() { return Child<Grid_View>(*dialog, "ASG"); }
    // Returns a reference to the live table. A test that compares before and after has to copy it
    // into a Grid first, or it would compare the table with itself.
    const Grid& Table() { return View().Table(); }

    // QVERIFY returns from the function it stands in, here and in the other helpers: a failure
    // marks the test as failed, but the calling test goes on with its next line.
    void Write(const std::string& content) {
        QVERIFY(vellicor::Write_File_Atomic(state->File_NMEA_Access, content));
    }
    std::string Saved() const { return vellicor::Read_File(state->File_NMEA_Access).value(); }

    // Registers what to do at the next opening of the dialog. The callback is copied into the
    // stored lambda, but what it captures by reference must live until Execute has returned.
    void When_Open(std::function<void(TFNMEA_0183_Set_Access2&)> act) {
        modals.When_Open(*dialog, [this, act] { act(*dialog); });
    }
    void Click(const char* name) {
        QTest::mouseClick(&Child<QPushButton>(*dialog, name), Qt::LeftButton);
    }
    // Picks `item` in the drop-down list of a cell as a user does.
    void Pick(int column, int row, const QString& item) {
        Grid_View& view = View();
        // The cell is made current before its editor is opened, and indexWidget then hands back
        // the open editor. The cast gives null when the cell opened no editor or one that is not a
        // drop-down list.
        view.setCurrentIndex(view.Index_Of(column, row));
        view.edit(view.Index_Of(column, row));
        auto* combo = qobject_cast<QComboBox*>(view.indexWidget(view.Index_Of(column, row)));
        QVERIFY2(combo != nullptr, "no drop-down list");
        // The search wants the whole item in the same case, so a misspelt item stops here and its
        // name is printed.
        const int at = combo->findText(item);
        QVERIFY2(at >= 0, qPrintable(item));
        combo->setCurrentIndex(at);
        // A combo box emits activated for a user's choice but not for setCurrentIndex, so the
        // signal is sent by hand. It also goes out when the item was already the current one,
        // which the test of picking the shown item again depends on.
        emit combo->activated(at);
    }
    // Any change as one step, as if the user had made it.
    void Change(const std::function<void(Grid&)>& change) {
        View().Editor().Edit_Step(change);
        View().Refresh();
    }
    // Keys as a keyboard sends them: each to whatever has the focus.
    void Type_Keys(const QString& keys) {
        for (const QChar key : keys) {
            // The focus is looked up again for each key, because the first key typed on a closed
            // cell opens its editor and the rest must go there. toLatin1 limits the keys to
            // Latin-1 characters.
            QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
        }
    }
    // Types `keys` into the closed cell (column, row) and ends the edit with Enter.
    void Type_Into(int column, int row, const QString& keys) {
        // The focus widget can only be relied on once the window is active; before that, the keys
        // would have no proper receiver.
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        View().Set_Current_Cell({column, row});
        View().setFocus();
        Type_Keys(keys);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Qt closes a cell editor with a delay, so this waits until the cell has no widget left.
        // Without the wait, the next step could still find the old editor open.
        QTRY_VERIFY(View().indexWidget(View().Index_Of(column, row)) == nullptr);
    }
    // Asks the model's flags instead of trying to open an editor, so the question leaves the focus
    // and the current cell as they are.
    bool Editable(int column, int row) {
        return View().model()->flags(View().Index_Of(column, row)) & Qt::ItemIsEditable;
    }

private slots:
    // Every test starts with a new folder, state and dialog, so no file, undo step or message is
    // carried over from an earlier one. The fixture comes first because the dialog is built from
    // its state and messages.
    void init() {
        fixture = std::make_unique<vellicor::ui_testing::Dialog_Fixture>();
        QVERIFY(fixture->folder.isValid());
        state = &fixture->state;
        messages = &fixture->messages;
        dialog = std::make_unique<TFNMEA_0183_Set_Access2>(*state, *messages);
    }
    void cleanup() {
        // The dialog goes first, since it was constructed with the state and messages that
        // disappear with the fixture.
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
            // The three arrays are indexed by column, so a new or moved column needs its entry at
            // the same place in each. A hint of -1 stands for a column without a tooltip.
            const int widths[] = {40, 50, 120, 120, 50, 280, 120, 60, 60, 60, 160};
            const int headers[] = {1014, 1015, 1016, 1017, 1040, 1018,
                                   1019, 1020, 1021, 1022, 1023};
            const int hints[] = {-1, 1024, 1025, 1026, 1041, 1027, 1028, 1029, 1030, 1031, 1032};
            for (int c = 0; c <= 10; ++c) {
                QCOMPARE(view.model()->headerData(c, Qt::Horizontal).toString(), T(headers[c]));
                QCOMPARE(view.model()->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString(),
                         hints[c] < 0 ? QString() : T(hints[c]));
                // The hidden column's width is left out of the comparison, while its header text
                // and tooltip are still checked.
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
                // One row is taken as a sample for the whole column, on a table that is still
                // empty because no file was written.
                QCOMPARE(view.Index_Of(column, 7).data(Qt::BackgroundRole).value<QColor>(), colour);
            }
            // Header sections count from 0 while the numbers shown count from 1, so section 99
            // reads 100.
            QCOMPARE(view.model()->headerData(99, Qt::Vertical).toInt(), 100);
            const std::tuple<const char*, int, int> buttons[] = {
                {"Btn_OK", 1002, -1},        {"Btn_Cancel", 1003, -1},
                {"Btn_DelRow", 1004, 1010},  {"Btn_InsRow", 1005, 1011},
                {"Btn_CopyRow", 1006, 1012}, {"Btn_PasteRow", 1007, 1013}};
            // Starting at -1 lets the first button stand at 0. Each later one must lie strictly to
            // the right of the one before it, which ties the order of the array to the order on
            // screen.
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
        // Opening without a file and cancelling must not create one.
        QVERIFY(!fs::exists(state->File_NMEA_Access));
    }

    void Open_FixtureThenPickSentenceAndFieldSetPosition() {
        Write(Fixture);
        When_Open([this](TFNMEA_0183_Set_Access2& d) {
            QCOMPARE(Table().Text(Col_Sentence, 2), std::string("VDM"));
            QVERIFY(Editable(Col_Index, 2)); // as after picking "VDM"
            QVERIFY(!Editable(Col_Index, 1));
            QCOMPARE(Table().Text(Col_Sentence, 3), std::string("")); // unsupported "BWC"
            // The file gives RS485 2 for this row, but the table holds RS232.
            QCOMPARE(Table().Text(Col_Serial_Channel, 2), std::string("RS232"));

            // A pick of a sentence also fills in its first data field and a position. The position
            // follows the nearest used row above, so the empty row 3 is passed over and row 4
            // continues after VDM.
            Pick(Col_Sentence, 4, "XDR");
            QCOMPARE(Table().Text(Col_DataField, 4), std::string("Transducer type [character]"));
            QCOMPARE(Table().Text(Col_Position, 4), std::string("7")); // 5 + 1, then + 1
            QVERIFY(Editable(Col_Index, 4));
            Pick(Col_DataField, 4, "Measurement data [floating point]");
            // This field gets no extra byte, so the position is 5 + 1 = 6, one less than with the
            // 1-byte field the sentence pick had chosen.
            QCOMPARE(Table().Text(Col_Position, 4), std::string("6"));
            Pick(Col_Sentence, 4, "GGA");
            QVERIFY(!Editable(Col_Index, 4));
            // Shown at once: 5 + 1 after the VDM row, then + 1 for the 1-byte first field.
            QCOMPARE(View().Index_Of(Col_Position, 4).data().toString(), QString("7"));
            d.reject();
        });
        QCOMPARE(dialog->Execute(), int(QDialog::Rejected));
        // Cancelling leaves the file byte for byte as it was, although three picks were made in
        // the table.
        QCOMPARE(Saved(), Fixture);
    }

    void Ok_WritesEveryRowWithASentenceInOrder() {
        Write(Fixture);
        When_Open([this](TFNMEA_0183_Set_Access2&) {
            // Row 3 stays empty; row 4 must not be lost behind it.
            Pick(Col_Sentence, 4, "DBT");
            Pick(Col_PostOpe, 4, "x 100");
            // An unused row starts with Enable checked, so one toggle clears it and the row is
            // expected in the file with Enable "N".
            View().User_Toggle(Col_Enable, 4);
            Click("Btn_OK");
        });
        QCOMPARE(dialog->Execute(), int(QDialog::Accepted));
        // Only the warning of opening: row 3's sentence "BWC" cannot be shown.
        QCOMPARE(messages->shownCount(), 1);
        QCOMPARE(messages->lastShown()->kind, Message_Service::Kind::Warning);
        // The file gets three rows, not four: the empty row 3 is skipped and DBT follows VDM
        // directly. DBT has position 6, which is VDM's 5 plus its one byte, with nothing added for
        // its own floating point field.
        QCOMPARE(Saved(),
                 File_Of(Row_Xml("Y", "GGA", "", "Latitude, Minutes [floating point]", "None", "N",
                                 "Y", "0", "lat") +
                         Row_Xml("Y", "VDM", "3", "Sentence number [decimal]", ": 10", "Y", "N",
                                 "5", "ais") +
                         Row_Xml("N", "DBT", "", "Water depth, feet, Number [floating point]",
                                 "x 100", "N", "N", "6", "")));
    }

    // Puts one broken row at a time into the table and presses OK. Each time exactly one error
    // must appear, composed of a prefix, the row number and the broken rule, some with a limit at
    // the end, and the dialog must stay open.
    void Ok_EachBrokenRuleShowsItsComposedMessage() {
        struct Case {
            std::function<void(Grid&)> fill;
            QString text;
        };
        // Fills a row directly, so values that no pick would produce can be set. The operation is
        // "None" by default, because an empty one is a broken rule of its own and would blur the
        // other cases.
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
                 // Index 40 lies outside this sentence's 1 to 36. The next case leaves the Index
                 // empty for a sentence that needs one, which is answered with that sentence's own
                 // range, 1 to 32.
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
                 // Clears what the helper has just set, so the missing operation is the one thing
                 // wrong with this row.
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
                // Empties the table before each case; otherwise the broken row of an earlier case
                // would still be there when OK checks the rows.
                Change([](Grid& g) { // the editor's table, a listener table
                    vellicor::Reset_NMEA_Listener_Grid(static_cast<vellicor::Listener_Grid&>(g));
                });
                Change(c.fill);
                // Counts from here instead of from zero, so messages of earlier cases, or of the
                // opening, do not matter.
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
        // The comparisons above build their expected text from the same string table as the
        // dialog. This one spells the sentence out, so a wrong or missing entry in that table is
        // noticed too.
        QCOMPARE(T(vellicor::Msg_Listener_Error_Row) + "3" + T(vellicor::Msg_Index_1_To_36),
                 QString("Error row 3!! Index Must be Between 1 and 36"));
    }

    void RowButtons_DeleteAsksPasteNeedsACopyInsertRefusesOnAFullTable() {
        Write(Fixture);
        When_Open([this](TFNMEA_0183_Set_Access2&) {
            // A copy by value, used twice below to show that a declined deletion and a refused
            // paste change nothing.
            const Grid opened = Table();
            View().Set_Current_Cell({Col_Sentence, 5});
            // The answer has to be set before the click, because the question is asked and
            // answered while the click is being handled. The question comes even though row 5 is
            // empty.
            messages->setNextAnswer(Message_Service::Answer::No);
            Click("Btn_DelRow");
            QCOMPARE(messages->lastShown()->kind, Message_Service::Kind::Confirmation);
            QCOMPARE(messages->lastShown()->text,
                     T(vellicor::Msg_Listener_Confirm_Delete_Row) + "5");
            QVERIFY(Table() == opened);

            View().Set_Current_Cell({Col_Sentence, 4});
            // Nothing has been copied since the dialog was opened, so Paste shows message 902
            // instead of changing row 4.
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
            // The rows below a deleted one move up, which frees row 100. The blank row that fills
            // it has Enable checked, as any unused row has.
            QVERIFY(Table().Checked(Col_Enable, 100));
            // The grid has the focus again, so Ctrl+Z there undoes the deletion.
            QTRY_VERIFY(View().hasFocus());
            const Grid deleted = Table();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(Table().Text(Col_Sentence, 1), std::string("GGA"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::ControlModifier);
            // Undo brought GGA back to row 1, and redo must give exactly the table that the
            // deletion left, not just the same first row.
            QVERIFY(Table() == deleted);

            // Insert at row 1: a blank row with Enable checked, its Index read-only.
            Click("Btn_InsRow");
            QCOMPARE(Table().Text(Col_Sentence, 2), std::string("VDM"));
            QCOMPARE(Table().Text(Col_Sentence, 1), std::string(""));
            QVERIFY(Table().Checked(Col_Enable, 1));
            QVERIFY(!Editable(Col_Index, 1));

            // On a full table Insert refuses and keeps the last row.
            Change([](Grid& g) { g.Set_Text(Col_Mnemonic, 100, "last"); });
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
        // Both elements are left unclosed, so reading fails and Execute returns by itself. That is
        // why no callback is registered here, unlike in the other tests.
        Write("<NMEA_0183><NMEA_Listener>");
        QCOMPARE(dialog->Execute(), int(QDialog::Rejected));
        QVERIFY(!dialog->isVisible());
        QCOMPARE(messages->lastShown()->kind, Message_Service::Kind::Error);
        QVERIFY(messages->lastShown()->text.startsWith(T(vellicor::Msg_Xml_Not_Well_Formed)));
        // A file that could not be read must stay as it was, so its contents are not lost.
        QCOMPARE(Saved(), std::string("<NMEA_0183><NMEA_Listener>"));
    }

    void Open_TooManyRowsWarnsBeforeTheUserEdits() {
        Write(Full_File(101));
        // Filled in by the callback, so it holds the number of messages at the moment the dialog
        // opened. The -1 would remain if the callback had not run.
        int shown_before_open = -1;
        When_Open([&](TFNMEA_0183_Set_Access2& d) {
            shown_before_open = messages->shownCount();
            // The table takes the first 100 rows of the file in order, so the row that is dropped
            // is the last one, "row 101".
            QCOMPARE(Table().Text(Col_Mnemonic, 100), std::string("row 100"));
            d.reject();
        });
        QCOMPARE(dialog->Execute(), int(QDialog::Rejected));
        QCOMPARE(shown_before_open, 1);
        QCOMPARE(messages->lastShown()->kind, Message_Service::Kind::Warning);
        QCOMPARE(messages->lastShown()->text,
                 T(vellicor::Msg_Nmea_Rows_Dropped) + vellicor::Path_To_Q(state->File_NMEA_Access));
    }

    // Runs 200 random edits of all kinds on a full table and then undoes them one by one. If a
    // single edit recorded too little for its undo step, the end result would differ from the
    // opened table.
    void Undo_RandomEditsUndoneStepByStepGiveTheOpenedTable() {
        Write(Full_File(100));
        When_Open([this](TFNMEA_0183_Set_Access2& d) {
            Grid_View& view = View();
            const Grid opened = Table();
            // The fixed seed makes every run perform the same edits, so a failure can be repeated.
            // The generator's raw output is taken modulo n because the standard fixes that
            // sequence but not the results of its distributions.
            std::mt19937 random(4512);
            const auto pick = [&](int n) {
                // Gives a number from 0 to n - 1. n must be above zero, which is why the empty
                // pick list is tested before an item is drawn from it.
                return static_cast<int>(random() % static_cast<unsigned>(n));
            };
            const int text_columns[] = {Col_Index, Col_Position, Col_Mnemonic};
            const int pick_columns[] = {Col_Sentence, Col_DataField, Col_PostOpe};
            const int box_columns[] = {Col_Enable, Col_SwapAll, Col_Swap16};
            messages->setUnattended(true);
            for (int step = 0; step < 200; ++step) {
                const int row = 1 + pick(100);
                // The row buttons work on the current row, so it is set before the action is
                // drawn.
                view.Set_Current_Cell({Col_Sentence, row});
                switch (pick(7)) {
                case 0:
                    // Numbers up to 2999 go beyond the position limit of 2000 on purpose: undo has
                    // to cope with values that OK would refuse.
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
                    // Set before each click that may ask, here and for Paste, so that a question
                    // does not stop the edit from being made.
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
            // Guards the test itself: without a difference at this point, the comparison after
            // undoing would prove nothing.
            QVERIFY(!(Table() == opened));
            int undone = 0;
            while (view.Undo()) {
                ++undone;
            }
            // Fewer than 200 steps are expected, because copying a row changes no cell and some
            // edits have no effect. Requiring more than 100 still shows that the edits were
            // recorded separately.
            QVERIFY(undone > 100);
            QVERIFY(Table() == opened);
            // After undoing everything, one redo must bring back a visible change and one more
            // undo must remove it again. This also shows that the keys reach the same history as
            // the direct calls to Undo.
            QTest::keyClick(&view, Qt::Key_Y, Qt::ControlModifier);
            QVERIFY(!(Table() == opened));
            QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
            QVERIFY(Table() == opened);
            d.reject();
        });
        QCOMPARE(dialog->Execute(), int(QDialog::Rejected));
    }

    void EnterJump_SkipsTheHiddenSerialChannelColumn() {
        // Enter in the grid moves to the next cell with this option on. From Enable it must land
        // on Sentence, since stopping on the hidden column in between would leave the user without
        // a visible current cell.
        state->Enable_Jump_Table = true;
        When_Open([this](TFNMEA_0183_Set_Access2& d) {
            View().Set_Current_Cell({Col_Enable, 1});
            QTest::keyClick(&View(), Qt::Key_Return);
            QCOMPARE(View().Current_Cell().column, Col_Sentence);
            d.reject();
        });
        QCOMPARE(dialog->Execute(), int(QDialog::Rejected));
    }

    // Opens the same dialog object twice. The first opening's pick is cancelled, so the second
    // must show the file's GGA again and have nothing to undo; an old step applied to the reloaded
    // table would mix two sessions.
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

    // Escape, Enter and the close box, with and without a change since opening: only a focused
    // button is pressed by Enter, and no key drops an edit without asking.
    // The close box with text typed into a cell that is still open: the text counts as a
    // change, so 907 is asked; on No the editor stays open with the text in the table.
    void CloseBox_CountsTheCellStillBeingEdited() {
        Write(Fixture);
        When_Open([&](TFNMEA_0183_Set_Access2& d) {
            Grid_View& view = View();
            const QModelIndex cell = view.Index_Of(Col_Mnemonic, 2);
            view.setCurrentIndex(cell);
            view.edit(cell);
            auto* line = qobject_cast<QLineEdit*>(view.indexWidget(cell));
            QVERIFY(line != nullptr);
            // Selecting the old text makes the typed letters replace "ais" instead of adding to
            // it. No Enter follows, so the edit is still open when the window is closed.
            line->selectAll();
            QTest::keyClicks(line, "XYZ");
            messages->setNextAnswer(Message_Service::Answer::No);
            const int shown = messages->shownCount();
            // close returns false when the dialog refuses to go, which is what the answer No must
            // lead to.
            QVERIFY(!d.close());
            QCOMPARE(messages->shownCount(), shown + 1);
            QCOMPARE(messages->lastShown()->text, T(vellicor::Msg_Discard_Table_Changes));
            QCOMPARE(Table().Text(Col_Mnemonic, 2), std::string("XYZ"));
            // Saving now proves that the refused close left a usable dialog and that the typed
            // text is really part of the table.
            Click("Btn_OK");
        });
        QCOMPARE(dialog->Execute(), int(QDialog::Accepted));
        QVERIFY(Saved().find("Mnemonic=\"XYZ\"") != std::string::npos);
    }

    void Keys_NeverDropEditsOrPressOkOnTheirOwn() {
        // The close box involves no key, so its cases carry Key_unknown, which is not used. The
        // answer likewise matters just in the cases that expect a question.
        enum class Target { Grid, OK_Button, Cancel_Button, Close_Box };
        const struct {
            const char* what;
            bool edited;
            Target target;
            Qt::Key key;
            Message_Service::Answer answer; // to the question, when one comes
            bool asked;
            bool open; // still open afterwards
            // What Execute returns in the end. Cases that leave the dialog open also say Rejected,
            // because the callback then closes it with Cancel.
            int result;
        } cases[] = {
            {"Escape, nothing changed", false, Target::Grid, Qt::Key_Escape,
             Message_Service::Answer::No, false, false, QDialog::Rejected},
            {"Escape after an edit, No", true, Target::Grid, Qt::Key_Escape,
             Message_Service::Answer::No, true, true, QDialog::Rejected},
            {"Escape after an edit, Yes", true, Target::Grid, Qt::Key_Escape,
             Message_Service::Answer::Yes, true, false, QDialog::Rejected},
            {"close box after an edit, No", true, Target::Close_Box, Qt::Key_unknown,
             Message_Service::Answer::No, true, true, QDialog::Rejected},
            {"close box, nothing changed", false, Target::Close_Box, Qt::Key_unknown,
             Message_Service::Answer::No, false, false, QDialog::Rejected},
            {"Enter in the grid after an edit", true, Target::Grid, Qt::Key_Return,
             Message_Service::Answer::No, false, true, QDialog::Rejected},
            {"Enter on the focused Cancel", true, Target::Cancel_Button, Qt::Key_Return,
             Message_Service::Answer::No, false, false, QDialog::Rejected},
            {"Enter on the focused OK", true, Target::OK_Button, Qt::Key_Return,
             Message_Service::Answer::No, false, false, QDialog::Accepted},
        };
        for (const auto& c : cases) {
            // Written anew for each case, so that the word "changed" can be in the file afterwards
            // only if this very case saved it.
            Write(Full_File(3));
            bool open = false;
            int asked = 0;
            When_Open([&](TFNMEA_0183_Set_Access2& d) {
                // The cases depend on which widget has the focus, and setFocus takes real effect
                // once the window is active.
                QVERIFY(QTest::qWaitForWindowActive(&d));
                if (c.edited) {
                    View().User_Set_Text(Col_Mnemonic, 2, "changed", false);
                }
                if (c.asked) {
                    messages->setNextAnswer(c.answer);
                }
                const int shown = messages->shownCount();
                switch (c.target) {
                case Target::Grid:
                    View().setFocus();
                    QTest::keyClick(&View(), c.key);
                    break;
                case Target::OK_Button:
                case Target::Cancel_Button: {
                    QPushButton& button = Child<QPushButton>(
                        d, c.target == Target::OK_Button ? "Btn_OK" : "Btn_Cancel");
                    button.setFocus();
                    QTest::keyClick(&button, c.key);
                    break;
                }
                case Target::Close_Box:
                    d.close();
                    break;
                }
                // Lets queued events run first, so a close or a question that comes late is still
                // counted.
                QCoreApplication::processEvents();
                asked = messages->shownCount() - shown;
                open = d.isVisible();
                if (open) {
                    Click("Btn_Cancel"); // Cancel closes without asking, as it always did
                    QVERIFY(!d.isVisible());
                }
            });
            const int result = dialog->Execute();
            // The findings are kept in locals and checked out here, because a failed check inside
            // the callback would end the callback but not the test. The label names the case that
            // failed.
            QVERIFY2(open == c.open, c.what);
            QVERIFY2(asked == (c.asked ? 1 : 0), c.what);
            if (c.asked) {
                QCOMPARE(messages->lastShown()->text, T(vellicor::Msg_Discard_Table_Changes));
            }
            QVERIFY2(result == c.result, c.what);
            const bool saved = Saved().find("changed") != std::string::npos;
            // Ties saving to the result: of all the ways to leave, the focused OK is the one that
            // may write the edit.
            QVERIFY2(saved == (c.result == QDialog::Accepted), c.what);
        }
    }

    // A sentence name typed into the closed Sentence cell is picked once, when the edit ends:
    // the first sentence in list order that starts with what was typed.
    void TypingIntoTheSentenceCell_PicksWhatWasTyped() {
        Write(Fixture);
        When_Open([this](TFNMEA_0183_Set_Access2& d) {
            const std::vector<std::string> sentences = View().Editor().Pick_List(Col_Sentence, 4);
            // Works out the expected sentence from the editor's own list, taking the first match
            // in list order. It returns an empty text when nothing matches, and unlike the cell it
            // distinguishes upper and lower case.
            const auto first_with = [&](const std::string& prefix) {
                for (const std::string& sentence : sentences) {
                    if (sentence.starts_with(prefix)) {
                        return sentence;
                    }
                }
                return std::string();
            };
            const struct {
                const char* typed;
                // A full name, a prefix that fits more than one sentence, and lower-case letters
                // that must still find GGA.
                std::string sentence;
            } cases[] = {{"XDR", "XDR"}, {"VD", first_with("VD")}, {"gga", "GGA"}};
            // The cases reuse row 4, so each one also shows that a new pick replaces the field and
            // position left by the one before.
            for (const auto& c : cases) {
                Type_Into(Col_Sentence, 4, c.typed);
                QVERIFY2(Table().Text(Col_Sentence, 4) == c.sentence, c.typed);
                // What a pick of it runs: its first field, the position after row 2's VDM field.
                const std::string first = View().Editor().Pick_List(Col_DataField, 4).front();
                QVERIFY2(Table().Text(Col_DataField, 4) == first, c.typed);
                const int sentence = vellicor::GetIndexSentence(c.sentence);
                const int size = vellicor::Field_Dimension(
                    sentence, vellicor::GetIndexDataField(sentence, vellicor::Upper_Ascii(first)));
                // VDM's position 5 plus its one byte gives 6, and a first field of 1 or 3 bytes
                // moves one further. XDR starts with a single character, so it lands on 7.
                const int position = 5 + 1 + ((size == 1 || size == 3) ? 1 : 0);
                QVERIFY2(Table().Text(Col_Position, 4) == std::to_string(position), c.typed);
            }
            QCOMPARE(first_with("VD"), std::string("VDM")); // VDM comes before VDR in the list
            d.reject();
        });
        QCOMPARE(dialog->Execute(), int(QDialog::Rejected));
    }

    // After a Position above changed, picking the item a cell already shows runs the pick again.
    void RepickingTheShownItem_RefreshesAStalePosition() {
        Write(Fixture);
        When_Open([this](TFNMEA_0183_Set_Access2& d) {
            Pick(Col_Sentence, 4, "DBT");
            QCOMPARE(Table().Text(Col_Position, 4), std::string("6"));
            // Moving VDM does not by itself adjust the rows below, so row 4 still holds 6 here
            // while VDM now ends at 21.
            QVERIFY(View().User_Set_Text(Col_Position, 2, "20", false)); // the VDM row moves
            Pick(Col_DataField, 4, QString::fromStdString(Table().Text(Col_DataField, 4)));
            QCOMPARE(Table().Text(Col_Position, 4), std::string("21"));
            QVERIFY(View().User_Set_Text(Col_Position, 2, "30", false));
            // The same is checked for the sentence cell: with VDM at 30, picking DBT again gives
            // 30 + 1 = 31.
            Pick(Col_Sentence, 4, "DBT");
            QCOMPARE(Table().Text(Col_Position, 4), std::string("31"));
            d.reject();
        });
        QCOMPARE(dialog->Execute(), int(QDialog::Rejected));
    }

    // With the Enter-jump option, Enter after typing moves exactly once, also after Qt's delayed
    // close of the editor, and Qt warns of nothing.
    void EnterJump_AfterTypingMovesOnce() {
        // The pattern matches any text, so every Qt warning from here on fails the test. It has to
        // be set before the dialog opens to cover the whole session.
        QTest::failOnWarning(QRegularExpression(".*"));
        state->Enable_Jump_Table = true;
        Write(Fixture);
        When_Open([this](TFNMEA_0183_Set_Access2& d) {
            QVERIFY(QTest::qWaitForWindowActive(&d));
            Type_Into(Col_Mnemonic, 1, "speed");
            // Gives the delayed close of the editor time to run. A second move caused by it would
            // show up in the current cell checked next.
            QTest::qWait(50);
            // Mnemonic is the last column, so the jump goes on to Enable in the next row.
            QCOMPARE(View().Current_Cell(), (vellicor::Grid_Position{Col_Enable, 2}));
            QCOMPARE(Table().Text(Col_Mnemonic, 1), std::string("speed"));
            Type_Into(Col_PostOpe, 2, "x 1");
            QTest::qWait(50);
            // The typed "x 1" is completed to the first operation that starts with it, and the
            // jump goes one cell to the right.
            QCOMPARE(Table().Text(Col_PostOpe, 2), std::string("x 10"));
            QCOMPARE(View().Current_Cell(), (vellicor::Grid_Position{Col_SwapAll, 2}));
            QVERIFY(d.isVisible());
            d.reject();
        });
        QCOMPARE(dialog->Execute(), int(QDialog::Rejected));
    }

    void DataFieldOfARowWithoutSentence_TakesNoText() {
        Write(Fixture);
        When_Open([this](TFNMEA_0183_Set_Access2& d) {
            QVERIFY(QTest::qWaitForWindowActive(&d));
            View().Set_Current_Cell({Col_DataField, 6});
            View().setFocus();
            Type_Keys("free");
            // The fields on offer depend on the sentence, and row 6 has none. The keys must
            // therefore open no editor, rather than leave free text in a cell that is meant to be
            // picked from a list.
            QVERIFY(View().indexWidget(View().Index_Of(Col_DataField, 6)) == nullptr);
            QCOMPARE(Table().Text(Col_DataField, 6), std::string());
            d.reject();
        });
        QCOMPARE(dialog->Execute(), int(QDialog::Rejected));
    }

    void Open_NamesTheRowsWhoseTextsItCannotShowBeforeTheUserEdits() {
        // Rows 1, 3 and 4 each hold a text that matches no list entry: a field in the wrong case,
        // an operation without the blank of ": 10", and an unsupported sentence. Row 2 is correct
        // and must not be named. Rows 1 and 3 are disabled, yet they are reported as well.
        Write(File_Of(Row_Xml("N", "GGA", "", "latitude, minutes [floating point]", "None", "N",
                              "N", "0", "case") +
                      Row_Xml("Y", "GGA", "", "Latitude, Minutes [floating point]", "None", "N",
                              "N", "0", "fine") +
                      Row_Xml("N", "GGA", "", "Latitude, Minutes [floating point]", ":10", "N", "N",
                              "4", "blank") +
                      Row_Xml("Y", "BWC", "", "", "None", "N", "N", "8", "unsupported")));
        int shown_before_open = -1;
        When_Open([&](TFNMEA_0183_Set_Access2& d) {
            shown_before_open = messages->shownCount();
            d.reject();
        });
        QCOMPARE(dialog->Execute(), int(QDialog::Rejected));
        // One warning covers all three rows, and it is there before the callback starts, so the
        // user learns of it before editing.
        QCOMPARE(shown_before_open, 1);
        QCOMPARE(messages->lastShown()->kind, Message_Service::Kind::Warning);
        QCOMPARE(messages->lastShown()->text, T(vellicor::Msg_Listener_Rows_Not_Shown) + "1, 3, 4");
    }

    // Centred on the screen with its frame, not over the main window; on a screen narrower than
    // the editor its left edge (and OK) stays on the screen.
    void Open_IsCentredOnTheScreen() {
        QWidget window; // the main window, away from the screen's centre
        window.setGeometry(0, 0, 400, 300);
        window.show();
        // Declared after its parent window, so it is destroyed first. In the other order the
        // parent would try to delete a child that lives on the stack.
        TFNMEA_0183_Set_Access2 over_main(*state, *messages, &window);
        for (int opening = 0; opening < 2; ++opening) {
            modals.When_Open(over_main, [&] {
                const QRect screen = over_main.screen()->availableGeometry();
                const QRect frame = over_main.frameGeometry();
                QVERIFY(frame.height() > over_main.height()); // the frame is counted
                QCOMPARE(frame.center().y(), screen.center().y());
                // The editor is 1200 wide without its frame. On a screen 1024 wide, centring would
                // put its left edge at a negative offset, so the left edges must meet instead; on
                // one 1920 wide the centres must match.
                if (frame.width() > screen.width()) {
                    QCOMPARE(frame.left(), screen.left());
                } else {
                    QCOMPARE(frame.center().x(), screen.center().x());
                }
                over_main.move(0, 0); // moved away: the next opening is centred again
                over_main.reject();
            });
            over_main.Execute();
        }
    }

    void MainWindow_Step3OpensTheEditorOnlyWithAConfiguration() {
        // Uses a state of its own instead of the fixture's, since the main window is built on it,
        // but keeps its files in the fixture's folder.
        App_State app;
        vellicor::TFVarirerazFirmWare window(app, Dir());
        vellicor::ui_testing::Step_Opens_Dialog(window, app, "Btn_NMEA0183_Access",
                                                window.NMEA_Dialog(), modals);
        QVERIFY(fs::exists(app.File_NMEA_Access));
        // Replaces the heading of the Sentence column and switches the language while the editor
        // is closed. The header must follow at once, without the dialog being opened again.
        app.Lang_Strings.Set(1017, "Frase");
        window.Change_Language();
        QCOMPARE(Child<Grid_View>(window.NMEA_Dialog(), "ASG")
                     .model()
                     ->headerData(Col_Sentence, Qt::Horizontal)
                     .toString(),
                 QString("Frase"));
    }
};

// Provides main with a QApplication and runs the slots. Because the class with Q_OBJECT is defined
// in a source file and not in a header, the generated moc code has to be included after it.
QTEST_MAIN(NMEA_Dialog_Test)
#include "nmea_access_dialog_test.moc"
