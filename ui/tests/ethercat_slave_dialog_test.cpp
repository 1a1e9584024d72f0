#include "base/tests/temp_folder.hpp"
#include "ethercat/ethercat_tables.hpp"
#include "ui/ethercat_slave_dialog.hpp"
#include "ui/grid_view.hpp"
#include "ui/main_window.hpp"
#include "ui/qt_text.hpp"
#include "ui/tests/ui_test_support.hpp"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <memory>

namespace fs = std::filesystem;
using vellicor::App_State;
using vellicor::Grid;
using vellicor::Grid_View;
using vellicor::Message_Service;
using vellicor::TFEtherCATSlave;
using vellicor::ui_testing::Child;

namespace {

// Rows A to E: two Bools, an Int16, a String of 20 bytes and an Int8; one Master To Slave row.
const char* const Fixture =
    "<EtherCAT_Slave><EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master>"
    "<row Enable=\"Y\" Type=\"Bool\" Length=\"1\" Name=\"A\" InitValue=\"1\" Position=\"9\" "
    "BitStart=\"9\" Mnemonic=\"first\"/>"
    "<row Enable=\"Y\" Type=\"Bool\" Length=\"1\" Name=\"B\"/>"
    "<row Enable=\"Y\" Type=\"Int16\" Length=\"2\" Name=\"C\" InitValue=\"-2\"/>"
    "<row Enable=\"Y\" Type=\"String\" Length=\"20\" Name=\"S\"/>"
    "<row Enable=\"Y\" Type=\"Int8\" Length=\"1\" Name=\"D\"/>"
    "</EtherCAT_Slave_To_Master><EtherCAT_Master_To_Slave>"
    "<row Enable=\"Y\" Type=\"Int32\" Length=\"4\" Name=\"M\"/>"
    "</EtherCAT_Master_To_Slave></EtherCAT_Slave_Variables></EtherCAT_Slave>";

// A file of `count` Int8 rows in the Slave To Master table.
std::string Int8_Rows(int count) {
    // Only Type is given, so Length and Position are left to the loader. An Int8 takes one byte,
    // which puts row n at position n - 1: row 256 of a full table is at 255.
    std::string rows;
    for (int i = 0; i < count; ++i) {
        rows += "<row Type=\"Int8\"/>";
    }
    return "<EtherCAT_Slave><EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master>" + rows +
           "</EtherCAT_Slave_To_Master></EtherCAT_Slave_Variables></EtherCAT_Slave>";
}

} // namespace

class EtherCAT_Slave_Dialog_Test : public QObject {
    Q_OBJECT

private:
    // Owns the state and the message service that the two raw pointers below refer to; they are
    // valid only from init() to cleanup().
    std::unique_ptr<vellicor::ui_testing::Dialog_Fixture> fixture;
    App_State* state = nullptr;
    Message_Service* messages = nullptr;
    // One dialog serves a whole test and may be shown several times in it, which is how the tests
    // check that a new showing starts from the file again.
    std::unique_ptr<TFEtherCATSlave> dialog;
    // Used only by the main window test; the others go through Show().
    vellicor::ui_testing::Modal_Watch modals;

    fs::path File() const { return state->File_EtherCAT_Slave; }
    QString T(int index) const { return fixture->T(index); }
    Grid_View& Grid_Of(const char* name) { return Child<Grid_View>(*dialog, name); }
    Grid_View& StM() { return Grid_Of("ASG_SlaveMaster"); }
    // Returned by reference to the editor's own table, so a test that needs an earlier state for
    // comparison has to copy the Grid, as the undo test does.
    const Grid& Table() { return dialog->Editor().Slave_To_Master.Table(); }
    // Column comes first, then row, and rows count from 1: Cell(4, 1) is the Name of the first
    // row, "A".
    std::string Cell(int column, int row) { return Table().Text(column, row); }
    void Click(const char* name) {
        QTest::mouseClick(&Child<QPushButton>(*dialog, name), Qt::LeftButton);
    }
    QString Last_Message() const {
        // With no message shown yet this gives an empty string, so a comparison fails cleanly
        // instead of reading through an empty result.
        return messages->lastShown() ? messages->lastShown()->text : QString();
    }
    // Positions and Start Bits of rows 1 to `rows`, "position.bit" joined by blanks.
    std::string Places(int rows) {
        std::string places;
        for (int row = 1; row <= rows; ++row) {
            // Column 6 is Position and column 7 the Start Bit. Two Bools sharing byte 0 come out
            // as "0.0 0.1".
            places += (row > 1 ? " " : "") + Cell(6, row) + "." + Cell(7, row);
        }
        return places;
    }

    // Shows the dialog as the main window does, runs `act` once it is open, then cancels it
    // unless `act` closed it. Returns the dialog's result.
    int Show(const std::function<void()>& act) {
        // Queued before exec(), because exec() does not return until the dialog closes; the timer
        // then fires in the dialog's own loop. The lambda refers to `act` and to this call, so it
        // must have run, or been dropped, before Show() returns.
        QTimer::singleShot(0, dialog.get(), [&] {
            if (!dialog->isVisible()) {
                return; // the dialog never opened
            }
            act();
            // Also reached when a failed check cut `act` short; without the reject() the modal
            // loop would wait for a user. It is the reason a showing that does not end by OK gives
            // Rejected.
            if (dialog->isVisible()) {
                dialog->reject();
            }
        });
        const int result = dialog->exec();
        QCoreApplication::processEvents(); // a dialog that never opened drops the pending act
        return result;
    }

    // Chooses `type` in the Type cell of `row` through its drop-down list.
    void Pick_Type(int row, const QString& type) {
        Grid_View& grid = StM();
        grid.setCurrentIndex(grid.Index_Of(2, row));
        // Opening the cell for editing places the drop-down list in it, where indexWidget() can
        // find it.
        grid.edit(grid.Index_Of(2, row));
        auto* combo = qobject_cast<QComboBox*>(grid.indexWidget(grid.Index_Of(2, row)));
        QVERIFY(combo != nullptr);
        // findText() gives -1 for a type the list does not offer.
        const int item = combo->findText(type);
        QVERIFY(item >= 0);
        combo->setCurrentIndex(item);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user, so
        // it is emitted by hand. It is also the only signal when the item was already the current
        // one, as in the test that picks the same type again.
        emit combo->activated(item);
    }

    // Types `text` into a text cell as a user does.
    void Type_Text(int column, int row, const QString& text) {
        // The cell must take the text as it stands, even a value that OK will refuse later; the
        // tests of broken rules depend on that.
        QVERIFY(StM().User_Set_Text(column, row, text, false));
    }

private slots:
    void init() {
        fixture = std::make_unique<vellicor::ui_testing::Dialog_Fixture>();
        QVERIFY(fixture->folder.isValid());
        state = &fixture->state;
        messages = &fixture->messages;
        // Built before the file is written: the tables are read when the dialog is shown, so a
        // test can replace the file at any time before Show().
        dialog = std::make_unique<TFEtherCATSlave>(*state, *messages);
        vellicor::testing::Write_Text(File(), Fixture);
    }
    void cleanup() {
        // The dialog goes first because it was given the fixture's state and messages.
        dialog.reset();
        fixture.reset();
    }

    void Window_PagesColumnsAndTexts() {
        QCOMPARE(dialog->size(), QSize(1200, 337));
        QCOMPARE(dialog->windowTitle(), QString("EtherCAT Slave Set Access"));
        QCOMPARE(dialog->findChild<QLabel*>("L_SW_Code")->text(), QString("CX4512A"));
        QCOMPARE(dialog->palette().color(QPalette::Window), QColor(248, 247, 237));
        auto* pages = dialog->findChild<QTabWidget*>("PageControl1");
        QCOMPARE(pages->currentWidget()->objectName(), QString("TS_SlaveToMaster"));
        QVERIFY(!pages->isTabVisible(1));
        QCOMPARE(pages->tabText(0), QString("Slave To Master"));

        // The buttons are 110 wide with a gap of 8, so each x is 118 more than the one before: 16,
        // 134, 252 and so on up to 606.
        const struct {
            const char* name;
            int x;
            const char* caption;
            const char* hint;
        } buttons[] = {
            {"Btn_OK", 16, "OK", ""},
            {"Btn_Cancel", 134, "Cancel", ""},
            {"Btn_DelRow", 252, "Delete Row", "Delete the selected Row in the table"},
            {"Btn_InsRow", 370, "Insert Row", "Insert a Row in the Table"},
            {"Btn_CopyRow", 488, "Copy Row", "Copy all Fields of the Selected Row"},
            {"Btn_PasteRow", 606, "Paste Row", "Paste the Copied Fields in the Selected Row"}};
        for (const auto& b : buttons) {
            auto* button = dialog->findChild<QPushButton*>(b.name);
            QVERIFY2(button != nullptr, b.name);
            QCOMPARE(button->geometry(), QRect(b.x, 6, 110, 28));
            QCOMPARE(button->text(), QString(b.caption));
            QCOMPARE(button->toolTip(), QString(b.hint));
        }

        QAbstractItemModel& stm = *StM().model();
        QCOMPARE(stm.columnCount(), 9);
        // The table has a fixed 256 rows, used or blank; the tests for a full table and for
        // dropped rows build on this number.
        QCOMPARE(stm.rowCount(), 256);
        const int widths[] = {40, 50, 120, 100, 280, 100, 100, 100, 100};
        for (int column = 0; column < 9; ++column) {
            QCOMPARE(StM().Column_Width(column), widths[column]);
        }
        QCOMPARE(stm.headerData(5, Qt::Horizontal).toString(), QString("Init Value"));
        QCOMPARE(stm.headerData(6, Qt::Horizontal, Qt::ToolTipRole).toString(), T(1530));
        // The Position cells have a colour of their own.
        QCOMPARE(StM().Index_Of(6, 1).data(Qt::BackgroundRole).value<QColor>(),
                 QColor(0xFC, 0xD6, 0xF4));
        QAbstractItemModel& mts = *Grid_Of("ASG_MasterSlave").model();
        QCOMPARE(mts.columnCount(), 8);
        // Position is column 5 here but 6 in the other table, where column 5 is Init Value. Column
        // numbers cannot be carried over from one table to the other.
        QCOMPARE(mts.headerData(5, Qt::Horizontal).toString(), QString("Position"));
        QCOMPARE(mts.headerData(3, Qt::Horizontal, Qt::ToolTipRole).toString(), T(1546));

        // Each table takes its Position heading from a text of its own, so both are changed to see
        // that Set_Lang() renews both.
        state->Lang_Strings.Set(1541, "Posizione");
        state->Lang_Strings.Set(1521, "Pos.");
        dialog->Set_Lang();
        QCOMPARE(mts.headerData(5, Qt::Horizontal).toString(), QString("Posizione"));
        QCOMPARE(stm.headerData(6, Qt::Horizontal).toString(), QString("Pos."));
    }

    void Show_LoadsBothTablesAndRecomputesPositions() {
        Show([&] {
            // Row A says 9 and 9 in the file and the other rows say nothing, so these places are
            // computed. A and B share byte 0 as bits 0 and 1, C starts at the next whole byte and
            // takes 1 and 2, S takes 20 bytes from 3, and D follows at 23.
            QCOMPARE(Places(5), std::string("0.0 0.1 1.0 3.0 23.0"));
            QCOMPARE(Cell(8, 1), std::string("first"));
            // A Bool has a fixed length, so its Length cell is locked; Position stays locked even
            // for a String.
            QVERIFY(Table().Read_Only(3, 1));
            QVERIFY(!Table().Read_Only(3, 4)); // String: Length editable
            QVERIFY(Table().Read_Only(6, 4));
            QCOMPARE(dialog->Editor().Master_To_Slave.Table().Text(4, 1), std::string("M"));
            QCOMPARE(messages->shownCount(), 0);
        });
        QCOMPARE(vellicor::testing::Read_Text(File()),
                 std::string(Fixture)); // Cancel writes nothing
    }

    void Edits_MoveOnlyWhatThePartsSay() {
        Show([&] {
            Pick_Type(3, "Int32");
            QCOMPARE(Cell(3, 3), std::string("4"));
            QVERIFY(Table().Read_Only(3, 3));
            // C now takes bytes 1 to 4, so S moves from 3 to 5 and D from 23 to 25.
            QCOMPARE(Places(5), std::string("0.0 0.1 1.0 5.0 25.0"));
            Pick_Type(3, "String");
            // Changing to String sets a length of 10 and unlocks the cell, so that the user can
            // alter it.
            QCOMPARE(Cell(3, 3), std::string("10"));
            QVERIFY(!Table().Read_Only(3, 3));
            Type_Text(3, 3, "20");
            // With C 20 bytes long from byte 1, S starts at 21 and D at 21 + 20 = 41.
            QCOMPARE(Places(5), std::string("0.0 0.1 1.0 21.0 41.0"));
            StM().Set_Current_Cell({4, 3});
            QTest::keyClick(&StM(), Qt::Key_Return);
            QVERIFY2(dialog->isVisible(), "Enter in the grid must not press OK");
            // Enter opened an editor in the Name cell. Escape goes to that editor, not to the
            // dialog, and closes it before the next text is set.
            QTest::keyClick(StM().indexWidget(StM().Index_Of(4, 3)), Qt::Key_Escape);
            Type_Text(4, 3, "renamed"); // Name moves nothing
            QCOMPARE(Places(5), std::string("0.0 0.1 1.0 21.0 41.0"));
            // Unchecking the first Bool: it shows 0.0 and the second takes its bit.
            QVERIFY(StM().User_Toggle(1, 1));
            // A gives up bit 0 of byte 0, so B goes from 0.1 to 0.0.
            QCOMPARE(Places(2), std::string("0.0 0.0"));
        });
    }

    void RowButtons_DeleteInsertCopyPaste() {
        Show([&] {
            StM().Set_Current_Cell({4, 1});
            // The answer is set before the click because the question is answered at once, inside
            // the click.
            messages->setNextAnswer(Message_Service::Answer::No);
            // Puts a wrong Position straight into the table as one undo step, with no recomputing
            // after it, so that a later recompute can be seen.
            StM().Editor().Edit_Step([](Grid& g) { g.Set_Text(6, 5, "stale"); });
            Click("Btn_DelRow");
            QCOMPARE(Last_Message(), QString("Are you sure to delete the Row number 1"));
            QCOMPARE(Cell(4, 1), std::string("A"));
            QCOMPARE(Cell(6, 5), std::string("23")); // No still recomputes
            QVERIFY(StM().Undo()); // but records no step: the one undone is the stale text
            QCOMPARE(Cell(6, 5), std::string("23"));
            // The stale text was the only step, so nothing is left to undo.
            QVERIFY(!StM().Undo());

            messages->setNextAnswer(Message_Service::Answer::Yes);
            Click("Btn_DelRow");
            QCOMPARE(Cell(4, 1), std::string("B"));
            // Without A, byte 0 is still held by B, now at bit 0, so C, S and D keep their
            // positions.
            QCOMPARE(Places(4), std::string("0.0 1.0 3.0 23.0"));

            // A blank row between rows 2 and 3: no position moves, nothing is lost.
            StM().Set_Current_Cell({4, 3});
            Click("Btn_InsRow");
            QCOMPARE(Cell(2, 3), std::string());
            // An inserted row is blank but already enabled.
            QVERIFY(Table().Checked(1, 3));
            QCOMPARE(Cell(4, 4), std::string("S"));
            QVERIFY(!Table().Read_Only(3, 4)); // the lock moved with the String

            // Paste before a copy in this showing: 902.
            Click("Btn_PasteRow");
            QCOMPARE(Last_Message(), T(902));

            StM().Set_Current_Cell({4, 4});
            Click("Btn_CopyRow");
            StM().Set_Current_Cell({4, 3});
            const int before = messages->shownCount();
            Click("Btn_PasteRow");
            QCOMPARE(messages->shownCount(), before); // a blank row: no question
            QCOMPARE(Cell(3, 3), std::string("20"));  // the pasted Length is kept
            QVERIFY(!Table().Read_Only(3, 3));
            // The copy of S fills the blank row at 3 and takes 20 bytes, which pushes the first S
            // from 3 to 23 and D from 23 to 43.
            QCOMPARE(Places(5), std::string("0.0 1.0 3.0 23.0 43.0"));

            // Over a used row the question comes; No changes nothing.
            StM().Set_Current_Cell({4, 1});
            messages->setNextAnswer(Message_Service::Answer::No);
            Click("Btn_PasteRow");
            QCOMPARE(Last_Message(), T(900));
            QCOMPARE(Cell(4, 1), std::string("B"));
        });
    }

    void InsertRow_OnAFullTableRefuses() {
        vellicor::testing::Write_Text(File(), Int8_Rows(256));
        Show([&] {
            StM().Set_Current_Cell({4, 2});
            Click("Btn_InsRow");
            QCOMPARE(Last_Message(), T(904));
            // The last row is still there and still at byte 255: the insert did not push it off
            // the end.
            QCOMPARE(Cell(2, 256), std::string("Int8"));
            QCOMPARE(Cell(6, 256), std::string("255"));
        });
    }

    void Ok_RefusesEachBrokenRuleWithItsMessage() {
        // The lengths lie just outside both ends of 1 to 255. 300 is beyond an Int8, which ends at
        // 127, and 1.5 is no whole number for an Int16.
        const struct {
            int column;
            int row;
            const char* text;
            const char* message;
        } cases[] = {
            {3, 4, "0", "Error EtherCAT Slave row 4!! String Length must be between 1 and 255."},
            {3, 4, "256", "Error EtherCAT Slave row 4!! String Length must be between 1 and 255."},
            {5, 5, "300",
             "Error EtherCAT Slave row 5!! Init Value is not a number of its Type or does not "
             "fit it (real numbers take \".\" or the decimal separator of the system)."},
            {5, 3, "1.5",
             "Error EtherCAT Slave row 3!! Init Value is not a number of its Type or does not "
             "fit it (real numbers take \".\" or the decimal separator of the system)."},
        };
        for (const auto& c : cases) {
            // The same dialog is shown again for each case and must load the file anew; a broken
            // length left in row 4 would spoil the cases that follow.
            const int result = Show([&] {
                Type_Text(c.column, c.row, c.text);
                Click("Btn_OK");
                QCOMPARE(messages->lastShown()->kind, Message_Service::Kind::Error);
                QCOMPARE(Last_Message(), QString(c.message));
                QVERIFY(dialog->isVisible());
            });
            // The refused OK left the dialog open, so it was Show() that rejected it.
            QCOMPARE(result, int(QDialog::Rejected));
            QCOMPARE(vellicor::testing::Read_Text(File()), std::string(Fixture));
        }
    }

    void Ok_WritesTheTableShownAndMasterToSlaveEmpty() {
        const int result = Show([&] {
            // A blank row inserted at row 2 stays a gap: every row below is still saved.
            StM().Set_Current_Cell({4, 2});
            Click("Btn_InsRow");
            // The blank row moved C from row 3 to row 4. 0x7FFF is 32767, the largest Int16, and
            // is saved as typed, not turned into decimal.
            Type_Text(5, 4, "0x7FFF");
            Click("Btn_OK");
        });
        QCOMPARE(result, int(QDialog::Accepted));
        // The blank row leaves no element, the 9 and 9 of row A are replaced by the computed 0 and
        // 0, and row M of the file is not written back.
        QCOMPARE(vellicor::testing::Read_Text(File()),
                 std::string("<EtherCAT_Slave>\n"
                             "  <EtherCAT_Slave_Variables>\n"
                             "    <EtherCAT_Slave_To_Master>\n"
                             "      <row Enable=\"Y\" Type=\"Bool\" Length=\"1\" Name=\"A\" "
                             "InitValue=\"1\" Position=\"0\" BitStart=\"0\" Mnemonic=\"first\" />\n"
                             "      <row Enable=\"Y\" Type=\"Bool\" Length=\"1\" Name=\"B\" "
                             "InitValue=\"\" Position=\"0\" BitStart=\"1\" Mnemonic=\"\" />\n"
                             "      <row Enable=\"Y\" Type=\"Int16\" Length=\"2\" Name=\"C\" "
                             "InitValue=\"0x7FFF\" Position=\"1\" BitStart=\"0\" Mnemonic=\"\" />\n"
                             "      <row Enable=\"Y\" Type=\"String\" Length=\"20\" Name=\"S\" "
                             "InitValue=\"\" Position=\"3\" BitStart=\"0\" Mnemonic=\"\" />\n"
                             "      <row Enable=\"Y\" Type=\"Int8\" Length=\"1\" Name=\"D\" "
                             "InitValue=\"\" Position=\"23\" BitStart=\"0\" Mnemonic=\"\" />\n"
                             "    </EtherCAT_Slave_To_Master>\n"
                             "    <EtherCAT_Master_To_Slave />\n"
                             "  </EtherCAT_Slave_Variables>\n"
                             "</EtherCAT_Slave>\n"
                             "<!--SW_VERSION = 1.001-->\n"));
    }

    void Show_RefusesAMalformedFileAndWarnsOfDroppedRows() {
        vellicor::testing::Write_Text(File(), "<EtherCAT_Slave><unclosed></EtherCAT_Slave>");
        bool opened = false;
        QCOMPARE(Show([&] { opened = true; }), int(QDialog::Rejected));
        QVERIFY(!opened);
        QCOMPARE(messages->lastShown()->kind, Message_Service::Kind::Error);
        QVERIFY(Last_Message().startsWith(T(1560)));
        QCOMPARE(vellicor::testing::Read_Text(File()),
                 std::string("<EtherCAT_Slave><unclosed></EtherCAT_Slave>"));

        vellicor::testing::Write_Text(File(), Int8_Rows(257));
        // -1 stands for a step that never ran, which no message count can equal.
        int shown_before_open = -1;
        Show([&] { shown_before_open = messages->shownCount(); });
        // The count runs on through the whole test: the error of the first showing plus one
        // warning. It is read inside the step, so the warning came before the user could edit.
        QCOMPARE(shown_before_open, 2);
        QCOMPARE(messages->lastShown()->kind, Message_Service::Kind::Warning);
        QVERIFY(Last_Message().startsWith(T(1574)));

        // Behind a declaration nothing is read: OK would write an empty table over the file.
        vellicor::testing::Write_Text(File(), "<?xml version=\"1.0\"?>\n" + Int8_Rows(2));
        Show([&] { shown_before_open = messages->shownCount(); });
        QCOMPARE(shown_before_open, 3);
        QCOMPARE(messages->lastShown()->kind, Message_Service::Kind::Warning);
        QVERIFY(Last_Message().startsWith(T(vellicor::Msg_Root_Not_First)));
        QVERIFY(Last_Message().endsWith(", first node: <?xml version=\"1.0\"?>"));
    }

    void Undo_StepsBackToTheOpenedTable() {
        Show([&] {
            // A copy, not a reference, or it would change along with the edits.
            const Grid opened = Table();
            Pick_Type(1, "Int32");
            QVERIFY(StM().User_Toggle(1, 2));
            Type_Text(3, 4, "7");
            StM().Set_Current_Cell({4, 2});
            messages->setNextAnswer(Message_Service::Answer::Yes);
            Click("Btn_DelRow");
            Click("Btn_InsRow");
            StM().Set_Current_Cell({4, 4});
            Click("Btn_CopyRow");
            StM().Set_Current_Cell({4, 2});
            Click("Btn_PasteRow");
            const Grid edited = Table();
            QVERIFY(!(edited == opened));
            QCOMPARE(dialog->focusWidget(), &StM()); // a row button gives the focus back
            int steps = 0;
            // The limit of 20 ends the loop if undo never gets back to the opened table.
            while (Table() != opened && steps < 20) {
                QTest::keyClick(&StM(), Qt::Key_Z, Qt::ControlModifier);
                ++steps;
            }
            // Type, Enable, Length, delete, insert and paste are one step each; copying a row
            // changes nothing and records none.
            QCOMPARE(steps, 6);
            QVERIFY(!StM().Undo());
            // Redoing as many steps as were undone must give the edited table again.
            for (int i = 0; i < steps; ++i) {
                QTest::keyClick(&StM(), Qt::Key_Y, Qt::ControlModifier);
            }
            QVERIFY(Table() == edited);
        });
    }

    // Enter presses only a focused button: on the tab bar and in the grid it writes nothing.
    // Escape closes as Cancel only when nothing changed; after a change it asks (No: stays).
    // The hidden Master To Slave page is out of reach: the grid takes the first focus, Tab
    // never reaches the tab bar, and neither its keys, the page control's keys nor the wheel
    // turn to the hidden page.
    void HiddenPage_OutOfReachOfKeysAndWheel() {
        Show([&] {
            auto* pages = dialog->findChild<QTabWidget*>("PageControl1");
            QTabBar* bar = pages->tabBar();
            QCOMPARE(dialog->focusWidget(), &StM());
            QWidget* focus = &StM();
            for (int step = 0; step < 20; ++step) {
                focus = focus->nextInFocusChain();
                QVERIFY(focus != bar || bar->focusPolicy() == Qt::NoFocus);
            }
            for (QWidget* target : {static_cast<QWidget*>(bar), static_cast<QWidget*>(pages)}) {
                QTest::keyClick(target, Qt::Key_Right);
                QTest::keyClick(target, Qt::Key_End);
                QTest::keyClick(target, Qt::Key_Tab, Qt::ControlModifier);
                QTest::keyClick(target, Qt::Key_PageDown, Qt::ControlModifier);
                QWheelEvent wheel(QPointF(5, 5), bar->mapToGlobal(QPointF(5, 5)), QPoint(),
                                  QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                                  false);
                QCoreApplication::sendEvent(bar, &wheel);
                QCOMPARE(pages->currentWidget()->objectName(), QString("TS_SlaveToMaster"));
            }
        });
    }

    // Each opening shows its current cell, row 1, whatever an earlier one scrolled to; the undo
    // keys work also where a refused OK left the focus.
    void Reopen_ShowsRowOneAndUndoWorksOnTheButtons() {
        vellicor::testing::Write_Text(File(), Int8_Rows(256));
        Show([&] {
            StM().scrollToBottom();
            QVERIFY(StM().rowAt(0) > 100);
        });
        Show([&] {
            QCOMPARE(StM().Current_Cell().row, 1);
            QCOMPARE(StM().rowAt(0), 0); // data row 1 heads the view
            Type_Text(5, 4, "300");
            Click("Btn_OK");
            QVERIFY(dialog->isVisible());
            QPushButton& ok = Child<QPushButton>(*dialog, "Btn_OK");
            ok.setFocus();
            QTest::keyClick(&ok, Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(Cell(5, 4), std::string());
            QTest::keyClick(&ok, Qt::Key_Y, Qt::ControlModifier);
            QCOMPARE(Cell(5, 4), std::string("300"));
        });
    }

    // Enter presses only a focused button: on the tab bar and in the grid it writes nothing.
    // Escape closes as Cancel only when nothing changed; after a change it asks (No: stays).
    void Keys_NeverDropEditsOrWriteTheFileOnTheirOwn() {
        enum class Target { Tab_Bar, Grid, Cancel_Button, OK_Button };
        // `asked` says whether the key must bring up a question and `answer` what it gets; `open`
        // and `written` are what must hold after the key: the dialog still showing, the file
        // changed.
        const struct {
            const char* what;
            bool edited;
            Target target;
            Qt::Key key;
            bool asked;
            Message_Service::Answer answer;
            bool open;
            bool written;
        } cases[] = {
            {"Enter on the tab bar",
             false,
             Target::Tab_Bar,
             Qt::Key_Return,
             false,
             {},
             true,
             false},
            {"Enter on the tab bar after an edit",
             true,
             Target::Tab_Bar,
             Qt::Key_Enter,
             false,
             {},
             true,
             false},
            {"Enter in the grid", true, Target::Grid, Qt::Key_Return, false, {}, true, false},
            {"Enter on the focused OK",
             true,
             Target::OK_Button,
             Qt::Key_Return,
             false,
             {},
             false,
             true},
            {"Enter on the focused Cancel",
             true,
             Target::Cancel_Button,
             Qt::Key_Return,
             false,
             {},
             false,
             false},
            {"Escape, nothing changed",
             false,
             Target::Tab_Bar,
             Qt::Key_Escape,
             false,
             {},
             false,
             false},
            {"Escape after an edit, No", true, Target::Grid, Qt::Key_Escape, true,
             Message_Service::Answer::No, true, false},
            {"Escape after an edit, Yes", true, Target::Tab_Bar, Qt::Key_Escape, true,
             Message_Service::Answer::Yes, false, false},
        };
        for (const auto& c : cases) {
            // Needed for each case, since the one that presses OK rewrites the file.
            vellicor::testing::Write_Text(File(), Fixture);
            bool open = false;
            int asked = 0;
            Show([&] {
                // A widget gets the keyboard focus only in an active window, and which button
                // Enter presses depends on the focus.
                QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
                if (c.edited) {
                    Type_Text(4, 1, "renamed");
                }
                if (c.asked) {
                    messages->setNextAnswer(c.answer);
                }
                QWidget* target = nullptr;
                switch (c.target) {
                case Target::Tab_Bar:
                    target = dialog->findChild<QTabWidget*>("PageControl1")->tabBar();
                    break;
                case Target::Grid:
                    target = &StM();
                    break;
                case Target::OK_Button:
                    target = &Child<QPushButton>(*dialog, "Btn_OK");
                    break;
                case Target::Cancel_Button:
                    target = &Child<QPushButton>(*dialog, "Btn_Cancel");
                    break;
                }
                target->setFocus();
                // Counted after the edit, so that only messages caused by the key are included.
                const int shown = messages->shownCount();
                QTest::keyClick(target, c.key);
                QCoreApplication::processEvents();
                asked = messages->shownCount() - shown;
                // Read here because Show() closes a dialog that is still open as soon as this step
                // ends.
                open = dialog->isVisible();
            });
            QVERIFY2(open == c.open, c.what);
            QVERIFY2(asked == (c.asked ? 1 : 0), c.what);
            // Any save is noticed, even one without edits: the dialog writes indented rows and a
            // version comment, which Fixture does not have.
            const bool written = vellicor::testing::Read_Text(File()) != Fixture;
            QVERIFY2(written == c.written, c.what);
        }
    }

    // A type name typed into the closed Type cell is picked once when the edit ends: its
    // length, and the rows below it move by it, not by whatever its first letters name.
    void TypingIntoTheTypeCell_PicksWhatWasTyped() {
        Show([&] {
            QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
            StM().Set_Current_Cell({2, 3});
            StM().setFocus();
            // The focus widget is looked up anew for each key, because typing the first letter may
            // open an editor that takes the focus from the grid.
            for (const QChar key : QString("UInt32")) {
                QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // The editor is removed by way of the event loop, so the test waits for it to be gone
            // before reading the cells.
            QTRY_VERIFY(StM().indexWidget(StM().Index_Of(2, 3)) == nullptr);
            QCOMPARE(Cell(2, 3), std::string("UInt32"));
            QCOMPARE(Cell(3, 3), std::string("4"));
            QCOMPARE(Places(5), std::string("0.0 0.1 1.0 5.0 25.0"));
            QVERIFY(StM().Undo());
            QCOMPARE(Cell(2, 3), std::string("Int16")); // one pick, one step
        });
    }

    // Picking the type a cell already shows runs the length rule and the positions again.
    void RepickingTheShownType_RecomputesTheRow() {
        Show([&] {
            // Length 7 and Position 99 are wrong for this table and put in without any
            // recomputing. Only a pick that is acted on, though the type stays Int16, brings back
            // 2 and 23.
            StM().Editor().Edit_Step([](Grid& g) {
                g.Set_Text(3, 3, "7");
                g.Set_Text(6, 5, "99");
            });
            Pick_Type(3, "Int16");
            QCOMPARE(Cell(3, 3), std::string("2"));
            QCOMPARE(Places(5), std::string("0.0 0.1 1.0 3.0 23.0"));
        });
    }

    void MainWindow_Step4OpensTheEditorOnlyWithAConfiguration() {
        // Declared before the window that is given it, so that it outlives the window.
        App_State app;
        vellicor::TFVarirerazFirmWare window(app, fixture->Dir());
        vellicor::ui_testing::Step_Opens_Dialog(window, app, "Btn_EtherCAT_Set_Access",
                                                window.EtherCAT_Slave_Dialog(), modals);
        QVERIFY(fs::exists(app.File_EtherCAT_Slave));
        // One message over the whole run, the refusal without a configuration; opening the editor
        // with one adds none.
        QCOMPARE(window.Messages().shownCount(), 1);
    }
};

// Makes the application object that widgets need and runs the private slots, with init() and
// cleanup() around each test. The moc file is included below because the Q_OBJECT class is defined
// in a source file, not in a header.
QTEST_MAIN(EtherCAT_Slave_Dialog_Test)
#include "ethercat_slave_dialog_test.moc"
