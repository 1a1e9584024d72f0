#pragma once

#include <QComboBox>
#include <QElapsedTimer>
#include <QStyledItemDelegate>
#include <string>
#include <vector>

namespace vellicor {

class Grid_Model;
class Grid_View;

// The drop-down list of a pick-list cell: it offers its items and nothing else. Typing selects
// the first item in list order whose text starts with what was typed (letter case aside) since
// the list opened or since a pause longer than the keyboard-input interval, as a list box does; a
// key typed again and again steps through the items that start with it. Neither typing nor the
// arrow keys end the edit: the choice is taken once, when the edit ends (Enter, Tab, the focus
// leaving) or an item is chosen in the open list.
class Pick_List_Editor : public QComboBox {
    Q_OBJECT
public:
    Pick_List_Editor(const QStringList& items, QWidget* parent);

    // True once the user chose an item: typed, moved with the keys, confirmed with Enter or
    // chosen in the open list. An edit that ends without a choice picks nothing.
    bool Chosen() const { return chosen_; }
    void Choose() { chosen_ = true; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Search(const QString& text);

    std::vector<std::string> items_; // the items as the core's texts
    std::string typed_;              // UTF-8, since the last pause
    QElapsedTimer since_key_;
    bool chosen_ = false;
};

// Draws check boxes centred in their cells and toggles them by click or space bar; gives a
// Pick_List_Editor to pick-list cells (none when the list is empty) and the plain text editor to
// text cells. Enter in an editor takes its value and closes it at once; with the Enter-jump
// option the view then moves on once.
class Grid_Delegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    Grid_Delegate(Grid_Model& model, Grid_View& view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    Grid_Model& model_;
    Grid_View& view_;
};

} // namespace vellicor
