#pragma once

#include "app/app_state.hpp"

#include <QDialog>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace vellicor {

// The modal dialog that lists the configuration folders and lets the user choose one. Created
// once; the list is rebuilt each time it is shown.
class TFOpenConf : public QDialog {
    Q_OBJECT
public:
    explicit TFOpenConf(App_State& state, QWidget* parent = nullptr);

    // Re-reads the title, texts and hints from the string table.
    void Set_Lang();

    // The chosen name after the dialog closed with OK; empty when the list was empty.
    const std::string& Name_Conf() const { return Name_Conf_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Fills SL, the list control and the pre-selection.
    void FormShow();
    void ListBox1Click(int row);

    App_State& state_;
    std::vector<std::string> SL;
    std::string Name_Conf_;
    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
    QLabel* Label1;
    QListWidget* ListBox1;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
};

} // namespace vellicor
