#pragma once

// Helpers of the window tests: finding controls by name and answering modal dialogs.

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <utility>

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

// Acts on modal dialogs from inside their own event loops. A dialog still open three seconds
// after the watch was armed is rejected, so that a failing test ends instead of waiting.
class Modal_Watch {
public:
    Modal_Watch() {
        watchdog_.setSingleShot(true);
        QObject::connect(&watchdog_, &QTimer::timeout, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                qWarning("a dialog was left open");
                dialog->reject();
            }
        });
    }

    // Runs `act` on the modal dialog shown next, once its event loop runs; arms the watch.
    void When_Modal(QObject* context, std::function<void(QDialog&)> act) {
        QTimer::singleShot(0, context, [act = std::move(act)] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY2(dialog != nullptr, "no modal dialog is shown");
            act(*dialog);
        });
        Arm();
    }

    // Rejects whatever dialog is still open after three seconds.
    void Arm() { watchdog_.start(3000); }
    void Stop() { watchdog_.stop(); }

private:
    QTimer watchdog_;
};

} // namespace vellicor::ui_testing
