#pragma once

#include "app/app_state.hpp"
#include "ui/message_service.hpp"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vellicor {

// The modal dialog that creates a configuration folder and makes it the active one. Created
// once and shown again for every new configuration.
class TFNew_Project : public QDialog {
    Q_OBJECT
public:
    TFNew_Project(App_State& state, Message_Service& messages, QWidget* parent = nullptr);

    // Re-reads the title, texts and hints from the string table.
    void Set_Lang();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Checks the typed name and creates the configuration; a failure keeps the dialog open.
    void Btn_OKClick();

    App_State& state_;
    Message_Service& messages_;
    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
    QLabel* Label1;
    QLineEdit* E_New_Proj;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
};

} // namespace vellicor
