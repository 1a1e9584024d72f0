#include "ui/grid_view.hpp"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using vellicor::App_State;
using vellicor::Grid;
using vellicor::Grid_Position;
using vellicor::Grid_View;

// A grid of 4 rows: 1 Enable box, 2 a pick list, 3 text, 4 hidden text, 5 a read-only box.
class Grid_View_Test : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<App_State> state;
    std::unique_ptr<Grid> table;
    std::unique_ptr<Grid_View> view;

    QModelIndex At(int column, int row) const { return view->Index_Of(column, row); }
    QPoint Centre(int column, int row) const { return view->visualRect(At(column, row)).center(); }

    // Opens the in-place editor of a cell as a double click does.
    QWidget* Open_Editor(int column, int row) {
        view->setCurrentIndex(At(column, row));
        view->edit(At(column, row));
        return view->indexWidget(At(column, row)) != nullptr ? view->indexWidget(At(column, row))
                                                             : view->viewport()->focusWidget();
    }

private slots:
    void init() {
        state = std::make_unique<App_State>();
        table = std::make_unique<Grid>(4, std::vector<bool>{true, false, false, false, true});
        table->Clear(true);
        table->Set_Hidden(4, true);
        for (int row = 1; row <= 4; ++row) {
            table->Set_Read_Only(5, row, true);
        }
        view = std::make_unique<Grid_View>(*table, *state);
        view->setObjectName("ASG");
        const char* headers[] = {"N", "Enable", "Type", "Name", "Hidden", "Locked"};
        for (int column = 0; column <= 5; ++column) {
            view->Set_Header(column, headers[column], QString("hint %1").arg(column));
        }
        view->Set_Column_Look(2, QColor(0xE0, 0xFA, 0xFE), Qt::AlignLeft | Qt::AlignVCenter);
        view->Set_Pick_Lists([](int column, int) {
            return column == 2 ? QStringList{"Bool", "Int8", "String"} : QStringList{};
        });
        // The owner's recomputation: column 3 of the row shows the picked type's length.
        connect(view.get(), &Grid_View::Pick_List_Changed, view.get(), [this](int, int row) {
            table->Set_Text(3, row, table->Text(2, row) == "String" ? "10" : "1");
        });
        view->resize(600, 200);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }
    void cleanup() {
        view.reset();
        table.reset();
        state.reset();
    }

    void Shows_HeadersRowNumbersHiddenColumnsAndLook() {
        QAbstractItemModel& model = *view->model();
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.columnCount(), 6);
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QString("Type"));
        QCOMPARE(model.headerData(5, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QString("hint 5"));
        QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
        QCOMPARE(model.headerData(2, Qt::Vertical).toInt(), 3);
        QVERIFY(view->isColumnHidden(0)); // the vertical header is the row-number column
        QCOMPARE(view->findChild<QLabel*>()->text(), QString("N"));
        QVERIFY(view->isColumnHidden(4));
        QVERIFY(!view->isColumnHidden(3));
        QCOMPARE(At(2, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(0xE0, 0xFA, 0xFE));
        view->Set_Cell_Colour(2, 1, Qt::red);
        view->Set_Cell_Alignment(2, 1, Qt::AlignRight);
        QCOMPARE(At(2, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
        QCOMPARE(At(2, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight));
        QCOMPARE(At(2, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(0xE0, 0xFA, 0xFE));
        QCOMPARE(At(1, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QVERIFY(At(3, 1).flags() & Qt::ItemIsEditable);
        table->Set_Read_Only(3, 1, true);
        QVERIFY(!(At(3, 1).flags() & Qt::ItemIsEditable));
    }

    void TextEdit_IsOneStepUndoneAndRedoneByTheKeys() {
        QSignalSpy edited(view.get(), &Grid_View::Cell_Edited);
        auto* editor = qobject_cast<QLineEdit*>(Open_Editor(3, 2));
        QVERIFY(editor != nullptr);
        editor->setText("Speed");
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(table->Text(3, 2), std::string("Speed")); // the delegate commits queued
        QCOMPARE(edited.count(), 1);
        QCOMPARE(edited.at(0).at(0).toInt(), 3);
        QCOMPARE(edited.at(0).at(1).toInt(), 2);

        QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(table->Text(3, 2), std::string());
        QTest::keyClick(view.get(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(table->Text(3, 2), std::string("Speed"));
        QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(table->Text(3, 2), std::string("Speed"));

        table->Set_Read_Only(3, 3, true);
        QVERIFY(!view->User_Set_Text(3, 3, "x", false));
        QCOMPARE(table->Text(3, 3), std::string());
    }

    void PickList_OffersOnlyItsItemsAndUndoTakesTheRecomputationBack() {
        QSignalSpy picked(view.get(), &Grid_View::Pick_List_Changed);
        auto* combo = qobject_cast<QComboBox*>(Open_Editor(2, 1));
        QVERIFY(combo != nullptr);
        QVERIFY(!combo->isEditable());
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->itemText(2), QString("String"));
        combo->setCurrentIndex(2);
        emit combo->activated(2);
        QCOMPARE(picked.count(), 1);
        QCOMPARE(table->Text(2, 1), std::string("String"));
        QCOMPARE(table->Text(3, 1), std::string("10"));
        QVERIFY(view->indexWidget(At(2, 1)) == nullptr);

        QVERIFY(view->Undo());
        QCOMPARE(table->Text(2, 1), std::string());
        QCOMPARE(table->Text(3, 1), std::string()); // the recomputed cell belongs to the step
        QVERIFY(!view->Undo());
        QVERIFY(!view->User_Set_Text(2, 1, "Word", true)); // not an item of the list
        QCOMPARE(table->Text(2, 1), std::string());
        QVERIFY2(qobject_cast<QLineEdit*>(Open_Editor(3, 1)) != nullptr,
                 "cells without a pick list edit as text");
    }

    void CheckBoxes_ToggleByClickAndSpaceButNotWhenReadOnly() {
        QSignalSpy toggled(view.get(), &Grid_View::Check_Toggled);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, Centre(1, 2));
        QVERIFY(!table->Checked(1, 2));
        view->setCurrentIndex(At(1, 3));
        QTest::keyClick(view.get(), Qt::Key_Space);
        QVERIFY(!table->Checked(1, 3));
        QCOMPARE(toggled.count(), 2);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, Centre(5, 2));
        QVERIFY(!table->Checked(5, 2));
        QCOMPARE(toggled.count(), 2);
        QVERIFY(view->Undo());
        QVERIFY(table->Checked(1, 3));
    }

    void EnterKey_JumpsOnlyWithTheOption() {
        view->Set_Current_Cell({3, 4});
        QTest::keyClick(view.get(), Qt::Key_Return);
        QCOMPARE(view->Current_Cell(), (Grid_Position{3, 4})); // option off
        QWidget* editor_of_enter = view->indexWidget(At(3, 4));
        QVERIFY2(editor_of_enter != nullptr, "Enter opens the cell's editor");
        QTest::keyClick(editor_of_enter, Qt::Key_Escape);
        QTRY_VERIFY(view->indexWidget(At(3, 4)) == nullptr);
        state->Enable_Jump_Table = true;
        QTest::keyClick(view.get(), Qt::Key_Return);
        QCOMPARE(view->Current_Cell(), (Grid_Position{5, 4})); // the hidden column is skipped
        QTest::keyClick(view.get(), Qt::Key_Return);
        QCOMPARE(view->Current_Cell(), (Grid_Position{1, 1})); // after the last row: row 1
        QVERIFY(view->indexWidget(At(1, 1)) == nullptr);       // Enter started no edit

        auto* editor = qobject_cast<QLineEdit*>(Open_Editor(3, 2));
        QVERIFY(editor != nullptr);
        editor->setText("typed");
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(table->Text(3, 2), std::string("typed"));
        QCOMPARE(view->Current_Cell(), (Grid_Position{5, 2})); // Enter confirms and moves on
    }

    void RowNumberClick_SelectsTheRow() {
        QHeaderView& numbers = *view->verticalHeader();
        QTest::mouseClick(numbers.viewport(), Qt::LeftButton, {},
                          QPoint(numbers.width() / 2, numbers.sectionViewportPosition(2) + 5));
        const QModelIndexList selected = view->selectionModel()->selectedIndexes();
        QCOMPARE(selected.size(), 6); // every cell of row 3, hidden ones included
        for (const QModelIndex& index : selected) {
            QCOMPARE(index.row(), 2);
        }
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, Centre(2, 1));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, Centre(3, 2));
        QCOMPARE(view->selectionModel()->selectedIndexes().size(), 4); // a range of cells
    }

    void HeaderDoubleClick_FitsTheColumnOnlyWithTheOption() {
        table->Set_Text(3, 2, "a rather long name of a variable");
        view->setColumnWidth(3, 30);
        QHeaderView& header = *view->horizontalHeader();
        const QPoint on_header(header.sectionViewportPosition(3) + 15, header.height() / 2);
        QTest::mouseDClick(header.viewport(), Qt::LeftButton, {}, on_header);
        QCOMPARE(view->columnWidth(3), 30);
        state->Double_Click_Auto_Size = true;
        QTest::mouseDClick(header.viewport(), Qt::LeftButton, {}, on_header);
        const int text = view->fontMetrics().horizontalAdvance("a rather long name of a variable");
        QVERIFY(view->columnWidth(3) >= text);
        QVERIFY(view->columnWidth(3) < text + 20);
    }
};

QTEST_MAIN(Grid_View_Test)
#include "grid_view_test.moc"
