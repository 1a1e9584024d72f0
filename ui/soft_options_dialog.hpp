#pragma once

#include "app/app_state.hpp"
#include "options/soft_options.hpp"
#include "options/version_check.hpp"
#include "ui/message_service.hpp"
#include "ui/version_check_runner.hpp"

#include <QDialog>
#include <QUrl>
#include <array>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

namespace vellicor {

// The software options dialog: the language pages, internet access and the version check,
// and the two table conveniences. Created once and shown again at every opening.
class TFSoftOptions : public QDialog {
    Q_OBJECT
public:
    // `change_language` runs Set_Lang of every window; `version_server` is where the check
    // goes; `open_url` opens a page in the system's browser.
    TFSoftOptions(App_State& state, Message_Service& messages,
                  std::function<void()> change_language, const Version_Server& version_server,
                  std::function<void(const QUrl&)> open_url, QWidget* parent = nullptr);

    // Re-reads the title, texts and hints from the string table.
    void Set_Lang();

    // Cancel, and Escape or the close box where the user agrees: the dialog writes nothing, and
    // a language picked while it was open gives way again to the one in use when it opened.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape and the close box cancel at once while nothing was changed since the opening;
    // after a change they ask Msg_Discard_Option_Changes first and stay open on No, so that no
    // choice is dropped unseen. Cancel drops the changes without asking.
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();
    void Update_Lang_Page(int Num_Page);
    void Btn_NextClick(bool forward);
    void LangClick(int slot);
    void Update_CheckBox();
    void Btn_Check_UpdateClick();
    void Btn_OKClick();
    Soft_Options_Choice Choice() const;
    // True when the dialog may close as Cancel: nothing changed, or the user agreed to drop it.
    bool May_Discard();

    App_State& state_;
    Message_Service& messages_;
    std::function<void()> change_language_;
    const Version_Server& version_server_;
    std::function<void(const QUrl&)> open_url_;
    Version_Check_Runner version_check_;
    int showing_ = 0;    // counts the openings
    int answer_for_ = 0; // the opening whose click waits for the version check's answer

    int Show_Page = 1;
    std::vector<std::string> SL_Languages;
    std::string Language_In_Use;
    bool language_changed_ = false;
    Soft_Options_Choice opened_with_; // what the dialog showed when it opened

    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
    QTabWidget* PC_Options;
    QWidget* TS_Language;
    QLabel* L_Sel_Lang;
    std::array<QLabel*, 6> I_L{};
    std::array<QLabel*, 6> L_L{};
    QLabel* L_Page_Lang;
    QPushButton* Btn_Prev;
    QPushButton* Btn_Next;
    QWidget* TS_Con_Options;
    QCheckBox* CB_En_Con;
    QCheckBox* CB_Update;
    QPushButton* Btn_Check_Update;
    QLabel* LL_Check_Update;
    QWidget* TS_Soft_Settings;
    QCheckBox* CB_Soft_Set_Jump_Table;
    QCheckBox* CB_DoubleClick_Auto_Size;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
};

} // namespace vellicor
