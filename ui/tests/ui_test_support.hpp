#pragma once

// Helpers of the window tests, header-only: finding controls by name, answering modal dialogs
// from inside their own event loops, a configuration folder with the state and message boxes a
// dialog needs, and the check of a main-window step button that opens a dialog.

#include "app/app_state.hpp"
#include "app/configurations.hpp"
#include "base/message_ids.hpp"
#include "ui/main_window.hpp"
#include "ui/message_service.hpp"
#include "ui/qt_text.hpp"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vellicor::ui_testing {

// The child control named `name`; a missing one ends the test run with its name.
template <class T>
T& Child(QWidget& parent, const char* name) {
    T* child = parent.findChild<T*>(name);
    if (child == nullptr) {
        qFatal("control %s not found", name);
    }
    return *child;
}

// Acts on modal dialogs from inside their own event loops. Every dialog still open when the
// watch runs out (three seconds after it was armed unless told otherwise) is rejected, so that
// a failing test ends instead of waiting for a user.
class Modal_Watch {
public:
    Modal_Watch() {
        watchdog_.setSingleShot(true);
        QObject::connect(&watchdog_, &QTimer::timeout, [] {
            // A box shown over a dialog is rejected first, then the dialog below it.
            for (int open = 0; open < 8; ++open) {
                auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (dialog == nullptr) {
                    return;
                }
                qWarning("a dialog was left open");
                dialog->reject();
            }
        });
    }

    // Runs `act` on the modal dialog shown next, once its event loop runs; arms the watch.
    // Events may be processed before the dialog opens (a busy window drops the input queued
    // meanwhile), so the dialog is waited for, up to the watch's three seconds.
    void When_Modal(QObject* context, std::function<void(QDialog&)> act) {
        Act_On_Modal(context, std::move(act), 0, 300);
        Arm();
    }

    // Runs `step` once `dialog`'s modal loop runs; arms the watch for `timeout_ms`.
    void When_Open(QDialog& dialog, std::function<void()> step, int timeout_ms = 20000) {
        QTimer::singleShot(0, &dialog, [&dialog, step = std::move(step)] {
            QVERIFY2(dialog.isVisible(), "the dialog is not shown");
            step();
        });
        Arm(timeout_ms);
    }

    // Rejects whatever dialog is still open after `timeout_ms`.
    void Arm(int timeout_ms = 3000) { watchdog_.start(timeout_ms); }
    void Stop() { watchdog_.stop(); }

private:
    // Runs `act` on the active modal dialog after `delay_ms`, looking again every 10 ms while
    // there is none, `tries` times at most.
    static void Act_On_Modal(QObject* context, std::function<void(QDialog&)> act, int delay_ms,
                             int tries) {
        QTimer::singleShot(delay_ms, context, [context, act = std::move(act), tries] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr && tries > 0) {
                Act_On_Modal(context, act, 10, tries - 1);
                return;
            }
            QVERIFY2(dialog != nullptr, "no modal dialog is shown");
            act(*dialog);
        });
    }

    QTimer watchdog_;
};

// The mouse events of one click on the middle of `widget`, or of a double click (two clicks
// with the double-click event between them), made on the windows' thread and queued later, from
// any thread, as the window system queues a click that comes while a window is busy: they reach
// the widget only when events are next processed.
class Queued_Click {
public:
    Queued_Click(QWidget& widget, bool double_click) : widget_(&widget) {
        const QPointF at = widget.rect().center();
        const QPointF global = widget.mapToGlobal(at);
        const auto add = [&](QEvent::Type type, Qt::MouseButtons buttons) {
            events_.push_back(std::make_unique<QMouseEvent>(type, at, global, Qt::LeftButton,
                                                            buttons, Qt::NoModifier));
        };
        add(QEvent::MouseButtonPress, Qt::LeftButton);
        add(QEvent::MouseButtonRelease, Qt::NoButton);
        if (double_click) {
            add(QEvent::MouseButtonPress, Qt::LeftButton);
            add(QEvent::MouseButtonDblClick, Qt::LeftButton);
            add(QEvent::MouseButtonRelease, Qt::NoButton);
        }
    }

    // Queues the events; the event queue owns them from then on. Once only.
    void Post() {
        for (std::unique_ptr<QMouseEvent>& event : events_) {
            QCoreApplication::postEvent(widget_, event.release());
        }
        events_.clear();
    }

private:
    QWidget* widget_;
    std::vector<std::unique_ptr<QMouseEvent>> events_;
};

// A fresh configuration folder that is the active one, with the configuration's files set, and
// message boxes that are answered without being shown.
struct Dialog_Fixture {
    Dialog_Fixture() : messages("CX4512A") {
        state.SW_Code = "CX4512A";
        state.Active_Conf_Dir = Dir();
        state.File_ParGen = Dir() / "ParGen.xml";
        state.File_NMEA_Access = Dir() / "NMEA_0183_Set_Access.xml";
        state.File_EtherCAT_Slave = Dir() / "EtherCAT_Slave.xml";
        messages.setUnattended(true);
    }
    std::filesystem::path Dir() const { return Q_To_Path(folder.path()); }
    QString T(int index) const { return To_Q(state.Lang_Strings[index]); }

    QTemporaryDir folder;
    App_State state;
    Message_Service messages;
};

// Clicks the main window's step button `step` first with no configuration active, which must
// show message 18, then with a new configuration "line1", which must open `dialog`; OK is
// pressed there.
inline void Step_Opens_Dialog(TFVarirerazFirmWare& window, App_State& app, const char* step,
                              QDialog& dialog, Modal_Watch& watch) {
    window.Messages().setUnattended(true);
    window.show();
    QPushButton& button = Child<QPushButton>(window, step);
    QTest::mouseClick(&button, Qt::LeftButton);
    QVERIFY(window.Messages().lastShown());
    QCOMPARE(window.Messages().lastShown()->text, To_Q(app.Lang_Strings[Msg_Project_Not_Valid]));

    QVERIFY(Create_Configuration(app, "line1"));
    bool opened = false;
    watch.When_Open(dialog, [&] {
        opened = true;
        QTest::mouseClick(&Child<QPushButton>(dialog, "Btn_OK"), Qt::LeftButton);
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    QVERIFY(opened);
}

} // namespace vellicor::ui_testing
