#include "ui/grid_view.hpp"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QtTest>
#include <functional>
#include <memory>

using vellicor::App_State;
using vellicor::Cell_Kind;
using vellicor::Column_Form;
using vellicor::Grid;
using vellicor::Grid_Position;
using vellicor::Grid_View;

namespace {

// A grid of 4 rows: 1 Enable box, 2 a pick list, 3 text, 4 hidden text, 5 a read-only box.
constexpr Column_Form Test_Forms[] = {
    {0, -1, 40, {}, Cell_Kind::Text}, {0, -1, 50, {}, Cell_Kind::Check},
    {0, -1, 80, {}, Cell_Kind::Pick}, {0, -1, 80, {}, Cell_Kind::Text},
    {0, -1, 80, {}, Cell_Kind::Text}, {0, -1, 50, {}, Cell_Kind::Check},
};

Grid Blank_Grid() {
    // The five flags belong to columns 1 to 5, and true makes a check-box column, so 1 and 5 must
    // agree with the Check entries of Test_Forms, which also has an entry for column 0.
    Grid table(4, std::vector<bool>{true, false, false, false, true});
    // The tests count on this start: texts are empty, and the boxes of column 1 are checked, so a
    // first toggle clears them.
    table.Clear(true);
    table.Set_Hidden(4, true);
    // Hiding applies to a whole column, but read-only is set cell by cell, hence the loop over the
    // rows.
    for (int row = 1; row <= 4; ++row) {
        table.Set_Read_Only(5, row, true);
    }
    return table;
}

// The owner's rules: column 2 picks a type, and column 3 of the row shows its length.
class Test_Editor : public vellicor::Table_Editor {
public:
    explicit Test_Editor(const vellicor::Lang_Strings& strings)
        : Table_Editor(Blank_Grid(), Test_Forms, strings) {}
    // The row is ignored, so all rows offer the same items. Their first letters b, i and s differ,
    // which lets the typing test tell them apart by one key.
    std::vector<std::string> Pick_List(int column, int) const override {
        return column == 2 ? std::vector<std::string>{"Bool", "Int8", "String"}
                           : std::vector<std::string>{};
    }

protected:
    // Derives column 3 from the pick: String gives 10, Bool and Int8 give 1. Tests use this write
    // as proof that a pick ran, and expect it to be undone together with the pick.
    void Item_Picked(Grid& table, int, int row) override {
        table.Set_Text(3, row, table.Text(2, row) == "String" ? "10" : "1");
    }
    // No test here deletes a row, so this wording is not checked.
    std::string Delete_Question(int) const override { return "delete?"; }
};

// The same grid whose pick list offers nothing.
class Empty_List_Editor : public vellicor::Table_Editor {
public:
    // Pick_List is left to the base class while Test_Forms still marks column 2 as
    // Cell_Kind::Pick. That combination is the case under test.
    explicit Empty_List_Editor(const vellicor::Lang_Strings& strings)
        : Table_Editor(Blank_Grid(), Test_Forms, strings) {}

protected:
    std::string Delete_Question(int) const override { return "delete?"; }
};

} // namespace

class Grid_View_Test : public QObject {
    Q_OBJECT

private:
    // The order matters: members are destroyed in reverse, so the view goes before the editor and
    // the state it was built from. cleanup keeps the same order.
    std::unique_ptr<App_State> state;
    std::unique_ptr<Test_Editor> editor;
    std::unique_ptr<Grid_View> view;

    const Grid& Table() const { return editor->Table(); }
    // The change bypasses the view, so the view is refreshed explicitly before a test looks at it.
    void Change(const std::function<void(Grid&)>& change) {
        editor->Edit_Step(change);
        view->Refresh();
    }

    // Ask for the index anew at each use instead of storing it, since a QModelIndex may go stale
    // when the model changes.
    QModelIndex At(int column, int row) const { return view->Index_Of(column, row); }
    // visualRect gives viewport coordinates, so clicks aimed here must be sent to
    // view->viewport(), not to the view.
    QPoint Centre(int column, int row) const { return view->visualRect(At(column, row)).center(); }

    // Opens the in-place editor of a cell as a double click does.
    QWidget* Open_Editor(int column, int row) {
        // The result may be null or of another widget type, so callers cast it with qobject_cast
        // and check it before use.
        view->setCurrentIndex(At(column, row));
        view->edit(At(column, row));
        return view->indexWidget(At(column, row)) != nullptr ? view->indexWidget(At(column, row))
                                                             : view->viewport()->focusWidget();
    }

private slots:
    void init() {
        state = std::make_unique<App_State>();
        editor = std::make_unique<Test_Editor>(state->Lang_Strings);
        view = std::make_unique<Grid_View>(*editor, *state);
        view->setObjectName("ASG");
        const char* headers[] = {"N", "Enable", "Type", "Name", "Hidden", "Locked"};
        for (int column = 0; column <= 5; ++column) {
            view->Set_Header(column, headers[column], QString("hint %1").arg(column));
        }
        view->Set_Column_Look(2, QColor(0xE0, 0xFA, 0xFE), Qt::AlignLeft | Qt::AlignVCenter);
        view->resize(600, 200);
        view->show();
        // Clicks and visualRect need a window that is laid out and on screen, so no test starts
        // before it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }
    void cleanup() {
        view.reset();
        editor.reset();
        state.reset();
    }

    void Shows_HeadersRowNumbersHiddenColumnsAndLook() {
        QAbstractItemModel& model = *view->model();
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.columnCount(), 6);
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QString("Type"));
        QCOMPARE(model.headerData(5, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QString("hint 5"));
        // init gave column 0 the text "hint 0", yet the model reports no tooltip for it.
        QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
        // Section 2 counts from 0 and therefore shows row number 3.
        QCOMPARE(model.headerData(2, Qt::Vertical).toInt(), 3);
        QVERIFY(view->isColumnHidden(0)); // the vertical header is the row-number column
        // Column 0 is hidden, so its header text "N" appears in a label inside the view instead.
        QCOMPARE(view->findChild<QLabel*>()->text(), QString("N"));
        QVERIFY(view->isColumnHidden(4));
        QVERIFY(!view->isColumnHidden(3));
        QCOMPARE(At(2, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(0xE0, 0xFA, 0xFE));
        // A look set on one cell overrides that of its column: row 1 turns red, while row 2 keeps
        // the column colour set in init.
        view->Set_Cell_Colour(2, 1, Qt::red);
        view->Set_Cell_Alignment(2, 1, Qt::AlignRight);
        QCOMPARE(At(2, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
        QCOMPARE(At(2, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight));
        QCOMPARE(At(2, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(0xE0, 0xFA, 0xFE));
        QCOMPARE(At(1, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QVERIFY(At(3, 1).flags() & Qt::ItemIsEditable);
        Change([](Grid& g) { g.Set_Read_Only(3, 1, true); });
        QVERIFY(!(At(3, 1).flags() & Qt::ItemIsEditable));
    }

    void TextEdit_IsOneStepUndoneAndRedoneByTheKeys() {
        auto* line = qobject_cast<QLineEdit*>(Open_Editor(3, 2));
        QVERIFY(line != nullptr);
        line->setText("Speed");
        QTest::keyClick(line, Qt::Key_Return);
        QCOMPARE(Table().Text(3, 2), std::string("Speed"));
        // Qt deletes a closed editor later, from the event loop, so the check has to retry instead
        // of looking once.
        QTRY_VERIFY(view->indexWidget(At(3, 2)) == nullptr);

        QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Table().Text(3, 2), std::string());
        QTest::keyClick(view.get(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(Table().Text(3, 2), std::string("Speed"));
        QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
        // Ctrl+Shift+Z is a second redo key. The undo just before it gives it a step to restore.
        QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(Table().Text(3, 2), std::string("Speed"));

        Change([](Grid& g) { g.Set_Read_Only(3, 3, true); });
        // The last argument tells a pick from typed text: calls here pass true for a list item and
        // false for text. A read-only cell refuses the text and stays as it was.
        QVERIFY(!view->User_Set_Text(3, 3, "x", false));
        QCOMPARE(Table().Text(3, 3), std::string());
        // Int8 is on the list of column 2, but it is offered here as typed text and so is refused.
        QVERIFY2(!view->User_Set_Text(2, 3, "Int8", false), "a pick-list cell takes no text");
    }

    void PickList_OffersOnlyItsItemsAndUndoTakesTheRecomputationBack() {
        auto* combo = qobject_cast<QComboBox*>(Open_Editor(2, 1));
        QVERIFY(combo != nullptr);
        QVERIFY(!combo->isEditable());
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->itemText(2), QString("String"));
        combo->setCurrentIndex(2);
        // QComboBox sends activated for a user's choice, not for setCurrentIndex, so the test has
        // to emit it to make the pick happen.
        emit combo->activated(2);
        QCOMPARE(Table().Text(2, 1), std::string("String"));
        QCOMPARE(Table().Text(3, 1), std::string("10"));
        QTRY_VERIFY(view->indexWidget(At(2, 1)) == nullptr);

        QVERIFY(view->Undo());
        QCOMPARE(Table().Text(2, 1), std::string());
        QCOMPARE(Table().Text(3, 1), std::string()); // the recomputed cell belongs to the step
        // A single Undo cleared both cells, and none is left: the pick and its derived length were
        // one step.
        QVERIFY(!view->Undo());
        QVERIFY(!view->User_Set_Text(2, 1, "Word", true)); // not an item of the list
        QCOMPARE(Table().Text(2, 1), std::string());
        QVERIFY2(qobject_cast<QLineEdit*>(Open_Editor(3, 1)) != nullptr,
                 "cells without a pick list edit as text");
    }

    // Keys typed into a closed pick-list cell, each to whatever has the focus, as a keyboard
    // sends them; the edit then ends as the case says.
    void PickList_TypingSelectsByPrefixAndPicksOnceWhenTheEditEnds() {
        struct Case {
            const char* typed;
            Qt::Key end; // Key_Return, Key_Tab (focus leaves) or Key_Escape
            const char* picked;
            const char* length; // column 3: what the pick ran, once
        };
        const Case cases[] = {
            {"String", Qt::Key_Return, "String", "10"},
            {"in", Qt::Key_Return, "Int8", "1"}, // letter case aside
            {"st", Qt::Key_Tab, "String", "10"}, // taken when the focus leaves
            {"bb", Qt::Key_Return, "Bool", "1"}, // one item starts with b: it stays
            {"xyz", Qt::Key_Return, "", ""},     // nothing starts with x: no choice
            {"Int8", Qt::Key_Escape, "", ""},    // Escape picks nothing
        };
        // The pattern matches all text, so a single Qt warning during the cases fails the test.
        QTest::failOnWarning(QRegularExpression(".*"));
        for (const Case& c : cases) {
            // A fresh fixture per case gives empty cells and an empty undo history, on which the
            // step checks below depend.
            init();
            view->Set_Current_Cell({2, 3});
            view->setFocus();
            for (const QChar key : QString(c.typed)) {
                // The focus is looked up again for each key because the first one can open the
                // list and move the focus from the view into it.
                QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
            }
            QVERIFY2(view->indexWidget(At(2, 3)) != nullptr || *c.picked == '\0',
                     "typing keeps the list open");
            // Typing may move the choice in the open list, but column 3 stays empty because
            // Item_Picked has not run yet.
            QVERIFY2(Table().Text(3, 3).empty(), c.typed); // nothing picked yet
            QTest::keyClick(QApplication::focusWidget(), c.end);
            QTRY_VERIFY(view->indexWidget(At(2, 3)) == nullptr);
            QVERIFY2(Table().Text(2, 3) == c.picked, c.typed);
            QVERIFY2(Table().Text(3, 3) == c.length, c.typed);
            // Undo succeeds exactly when the case expects a pick: true for "in", which picks Int8,
            // and false for "xyz" and for the Escape case.
            QVERIFY2(view->Undo() == (*c.picked != '\0'), c.typed);
            QVERIFY2(!view->Undo(), c.typed); // one pick, one step
            cleanup();
        }
        // The last case ended in cleanup, so this leaves live objects behind again, as the slot
        // found them.
        init();
    }

    void PickList_ChoosingTheShownItemRunsThePickAgain() {
        QVERIFY(view->User_Set_Text(2, 2, "Int8", true));
        // Overwriting the derived length makes a second run visible: picking Int8 again must turn
        // "stale" back into "1".
        Change([](Grid& g) { g.Set_Text(3, 2, "stale"); });
        auto* combo = qobject_cast<QComboBox*>(Open_Editor(2, 2));
        QVERIFY(combo != nullptr);
        QCOMPARE(combo->currentText(), QString("Int8"));
        // Return on the unchanged item counts as a choice, although the text of the cell does not
        // change.
        QTest::keyClick(combo, Qt::Key_Return);
        QTRY_VERIFY(view->indexWidget(At(2, 2)) == nullptr);
        QCOMPARE(Table().Text(3, 2), std::string("1"));

        // Opened and left without a choice: nothing runs.
        Change([](Grid& g) { g.Set_Text(3, 2, "stale"); });
        Open_Editor(2, 2);
        // Moving to another cell closes the list. No key or choice was made in it, so "stale" must
        // survive.
        view->Set_Current_Cell({3, 1});
        QTRY_VERIFY(view->indexWidget(At(2, 2)) == nullptr);
        QCOMPARE(Table().Text(3, 2), std::string("stale"));
    }

    void PickList_WithoutItemsOpensNoEditor() {
        auto* empty = new Empty_List_Editor(state->Lang_Strings);
        Grid_View other(*empty, *state);
        other.show();
        other.Set_Current_Cell({2, 1});
        other.setFocus();
        // Both ways in are tried, a typed letter and a direct edit call, and neither may leave an
        // editor on the cell.
        QTest::keyClick(&other, Qt::Key_A);
        other.edit(other.Index_Of(2, 1));
        QVERIFY(other.indexWidget(other.Index_Of(2, 1)) == nullptr);
        QCOMPARE(empty->Table().Text(2, 1), std::string());
        // Having no items does not turn a pick cell into a text cell: typed text is still refused.
        QVERIFY(!other.User_Set_Text(2, 1, "free text", false));
        delete empty;
    }

    void CheckBoxes_ToggleByClickAndSpaceButNotWhenReadOnly() {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, Centre(1, 2));
        QVERIFY(!Table().Checked(1, 2));
        view->setCurrentIndex(At(1, 3));
        QTest::keyClick(view.get(), Qt::Key_Space);
        QVERIFY(!Table().Checked(1, 3));
        // Column 5 is read-only, so this click must neither change the box nor add an undo step.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, Centre(5, 2));
        QVERIFY(!Table().Checked(5, 2));
        // Undo runs backwards: first the Space toggle in row 3, then the click in row 2. The third
        // call fails, which also shows that the read-only click left no step.
        QVERIFY(view->Undo());
        QVERIFY(Table().Checked(1, 3));
        QVERIFY(view->Undo());
        QVERIFY(!view->Undo()); // two toggles, two steps
    }

    // Every box shows its own cell's state, also in a style that animates a control's changes
    // (the Windows one), which must not take all the boxes for one control.
    void CheckBoxes_EachShowsItsOwnState() {
        Change([](Grid& g) { g.Set_Checked(1, 2, false); });
        view->selectionModel()->setCurrentIndex(At(3, 1), QItemSelectionModel::NoUpdate);
        view->clearSelection();
        QTest::qWait(500); // past any transition of the style
        view->viewport()->repaint();
        const QImage shot = view->viewport()->grab().toImage();
        const auto box = [&](int row) { return shot.copy(view->visualRect(At(1, row))); };
        QCOMPARE(box(3), box(1));
        QCOMPARE(box(4), box(1));
        QVERIFY(box(2) != box(1));
    }

    void EnterKey_JumpsOnlyWithTheOption() {
        view->Set_Current_Cell({3, 4});
        QTest::keyClick(view.get(), Qt::Key_Return);
        QCOMPARE(view->Current_Cell(), (Grid_Position{3, 4})); // option off
        QWidget* editor_of_enter = view->indexWidget(At(3, 4));
        QVERIFY2(editor_of_enter != nullptr, "Enter opens the cell's editor");
        // The editor must be closed first, so that the next Return reaches the view and not the
        // open editor.
        QTest::keyClick(editor_of_enter, Qt::Key_Escape);
        QTRY_VERIFY(view->indexWidget(At(3, 4)) == nullptr);
        // The option is changed after the view was built and must take effect at the next key
        // press.
        state->Enable_Jump_Table = true;
        QTest::keyClick(view.get(), Qt::Key_Return);
        // From column 3 the jump passes hidden column 4 and lands on 5: a read-only cell is still
        // a stop.
        QCOMPARE(view->Current_Cell(), (Grid_Position{5, 4})); // the hidden column is skipped
        QTest::keyClick(view.get(), Qt::Key_Return);
        QCOMPARE(view->Current_Cell(), (Grid_Position{1, 1})); // after the last row: row 1
        QVERIFY(view->indexWidget(At(1, 1)) == nullptr);       // Enter started no edit
    }

    // Enter after typing in a cell moves exactly once, also after Qt's delayed close of the
    // editor has run, and without a warning of Qt's.
    void EnterKey_AfterTypingMovesOnce() {
        QTest::failOnWarning(QRegularExpression(".*"));
        state->Enable_Jump_Table = true;
        const struct {
            Grid_Position cell;
            const char* typed;
            Grid_Position next;
        } cases[] = {
            {{3, 2}, "typed", {5, 2}}, // text, the hidden column skipped
            {{2, 3}, "Bool", {3, 3}},  // a pick list
            {{3, 4}, "x", {5, 4}},
        };
        // The cases share one view, so each types into a cell of its own that is still empty.
        for (const auto& c : cases) {
            view->Set_Current_Cell(c.cell);
            view->setFocus();
            for (const QChar key : QString(c.typed)) {
                QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
            }
            QVERIFY(view->indexWidget(At(c.cell.column, c.cell.row)) != nullptr);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTRY_VERIFY(view->indexWidget(At(c.cell.column, c.cell.row)) == nullptr);
            // A second move could come from events Qt handles after the editor is gone. Without
            // this wait the position would be checked too early to notice it.
            QTest::qWait(50); // whatever Qt posted for the closing editor has run
            QCoreApplication::processEvents();
            QCOMPARE(view->Current_Cell(), c.next);
            QCOMPARE(Table().Text(c.cell.column, c.cell.row), std::string(c.typed));
        }
    }

    void RowNumberClick_SelectsTheRow() {
        QHeaderView& numbers = *view->verticalHeader();
        // sectionViewportPosition(2) is the top edge of row 3, and 5 pixels more puts the click
        // inside that section.
        QTest::mouseClick(numbers.viewport(), Qt::LeftButton, {},
                          QPoint(numbers.width() / 2, numbers.sectionViewportPosition(2) + 5));
        // The selection model is asked because QTableView's own selectedIndexes leaves out hidden
        // cells, here those of columns 0 and 4.
        const QModelIndexList selected = view->selectionModel()->selectedIndexes();
        QCOMPARE(selected.size(), 6); // every cell of row 3, hidden ones included
        for (const QModelIndex& index : selected) {
            QCOMPARE(index.row(), 2);
        }
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, Centre(2, 1));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, Centre(3, 2));
        // Columns 2 to 3 by rows 1 to 2 make 4 cells, so clicking cells selects a block and not
        // whole rows.
        QCOMPARE(view->selectionModel()->selectedIndexes().size(), 4); // a range of cells
    }

    // The header or a cell drawn in a column of `width`, cut to the part that both widths show.
    QImage Drawn(int column, int row, int width) {
        // Row 0 stands for the header. The new width stays set after the call. Qt Test does not
        // run this slot as a test because it takes arguments and returns a value.
        view->setColumnWidth(column, width);
        QCoreApplication::processEvents();
        QWidget& area = row == 0 ? *static_cast<QWidget*>(view->horizontalHeader()->viewport())
                                 : *view->viewport();
        // The rectangle is worked out after the resize, since it depends on the new layout.
        const QRect cell = row == 0
                               ? QRect(view->horizontalHeader()->sectionViewportPosition(column), 0,
                                       width, view->horizontalHeader()->height())
                               : view->visualRect(At(column, row));
        return area.grab(cell).toImage();
    }

    void HeaderDoubleClick_FitsTheWidestTextOfAnyRowOnlyWithTheOption() {
        // Wide glyphs in the header and the longest text in the last row.
        const QString header = QString::fromUtf8("名称 名前 이름 Имя");
        const QString last = QString::fromUtf8("変数の名前 a rather long name 변수");
        view->Set_Header(3, header, QString());
        QVERIFY(view->User_Set_Text(3, 4, last, false));
        QVERIFY(view->User_Set_Text(3, 1, "short", false));
        view->Set_Current_Cell({1, 1});
        view->setColumnWidth(3, 30); // or the style's least width of a section
        const int narrow = view->columnWidth(3);
        QHeaderView& bar = *view->horizontalHeader();
        const QPoint on_header(bar.sectionViewportPosition(3) + narrow / 2, bar.height() / 2);
        QTest::mouseDClick(bar.viewport(), Qt::LeftButton, {}, on_header);
        QCOMPARE(view->columnWidth(3), narrow);

        state->Double_Click_Auto_Size = true;
        QTest::mouseDClick(bar.viewport(), Qt::LeftButton, {}, on_header);
        const int fitted = view->columnWidth(3);
        QVERIFY(fitted > view->fontMetrics().horizontalAdvance(last));
        QVERIFY(fitted < view->fontMetrics().horizontalAdvance(last) + 20); // no extra margin
        // Nothing is cut: drawn at the fitted width, the texts look as they do with room to
        // spare (a cut text ends in an ellipsis). The header centres its text, a cell does not.
        view->resize(fitted + 300, 200);
        for (const int row : {0, 4}) {
            const int spare = 200;
            const QImage tight = Drawn(3, row, fitted);
            const QImage roomy = Drawn(3, row, fitted + spare);
            const int shift = row == 0 ? spare / 2 : 0;
            const QRect inside(2, 0, fitted - 4, tight.height());
            QVERIFY2(tight.copy(inside) == roomy.copy(inside.translated(shift, 0)),
                     row == 0 ? "header" : "last row");
        }
    }
};

// Supplies main with a QApplication. The moc file has to be included below because a class with
// Q_OBJECT is defined in this .cpp file and not in a header.
QTEST_MAIN(Grid_View_Test)
#include "grid_view_test.moc"
