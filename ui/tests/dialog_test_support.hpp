#pragma once

// Helpers of the dialogs' Qt tests, header-only: finding controls by name, a configuration
// folder with the state and message boxes a dialog needs, and running a step inside a modal
// dialog's own event loop.

#include "app/app_state.hpp"
#include "app/configurations.hpp"
#include "base/message_ids.hpp"
#include "ui/main_window.hpp"
#include "ui/message_service.hpp"
#include "ui/qt_text.hpp"

#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <functional>

namespace vellicor::testing {

// The child control named `name`; a missing control ends the test run.
template <class T>
T& Child(QWidget& parent, const char* name) {
    T* child = parent.findChild<T*>(name);
    if (child == nullptr) {
        qFatal("control %s not found", name);
    }
    return *child;
}

// A fresh configuration folder that is the active one, with the configuration's file set, and
// message boxes that are answered without being shown.
struct Dialog_Fixture {
    Dialog_Fixture() : messages("CX4512A") {
        state.SW_Code = "CX4512A";
        state.Active_Conf_Dir = Dir();
        state.File_ParGen = Dir() / "ParGen.xml";
        state.File_NMEA_Access = Dir() / "NMEA_0183_Set_Access.xml";
        messages.setUnattended(true);
    }
    std::filesystem::path Dir() const { return Q_To_Path(folder.path()); }
    QString T(int index) const { return To_Q(state.Lang_Strings[index]); }

    QTemporaryDir folder;
    App_State state;
    Message_Service messages;
};

// Runs a step once a dialog's modal loop runs; a dialog still open `timeout_ms` later is
// rejected, so that a failing test ends instead of waiting for a user.
class Modal_Driver {
public:
    Modal_Driver() { watchdog_.setSingleShot(true); }

    void When_Open(QDialog& dialog, std::function<void()> step, int timeout_ms = 20000) {
        QTimer::singleShot(0, &dialog, [&dialog, step] {
            QVERIFY2(dialog.isVisible(), "the dialog is not shown");
            step();
        });
        QObject::disconnect(&watchdog_, nullptr, nullptr, nullptr);
        QObject::connect(&watchdog_, &QTimer::timeout, &dialog, [&dialog] {
            if (dialog.isVisible()) {
                qWarning("the dialog was left open");
                dialog.reject();
            }
        });
        watchdog_.start(timeout_ms);
    }

private:
    QTimer watchdog_;
};

// Clicks the main window's step button `step` first with no configuration active, which must
// show message 18, then with a new configuration "line1", which must open `dialog`; OK is
// pressed there.
inline void Step_Opens_Dialog(TFVarirerazFirmWare& window, App_State& app, const char* step,
                              QDialog& dialog, Modal_Driver& driver) {
    window.Messages().setUnattended(true);
    window.show();
    QPushButton& button = Child<QPushButton>(window, step);
    QTest::mouseClick(&button, Qt::LeftButton);
    QVERIFY(window.Messages().lastShown());
    QCOMPARE(window.Messages().lastShown()->text, To_Q(app.Lang_Strings[Msg_Project_Not_Valid]));

    QVERIFY(Create_Configuration(app, "line1"));
    bool opened = false;
    driver.When_Open(dialog, [&] {
        opened = true;
        QTest::mouseClick(&Child<QPushButton>(dialog, "Btn_OK"), Qt::LeftButton);
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    QVERIFY(opened);
}

} // namespace vellicor::testing
