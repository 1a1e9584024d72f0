/*
 * Drops the user's input for the whole program through an event filter on the application object,
 * which sees events before their receivers do. The constructor installs the filter. The destructor
 * processes pending events while the filter is still in place, and only then removes it.
 */
#include "ui/busy_input.hpp"

#include <QCoreApplication>
#include <QEvent>

namespace vellicor {
namespace {

// Close events, mouse moves, paints and timers are not listed and pass, so a busy window must
// refuse its own closing.
bool Is_User_Input(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace

Busy_Input_Guard::Busy_Input_Guard() {
    QCoreApplication::instance()->installEventFilter(this);
}

Busy_Input_Guard::~Busy_Input_Guard() {
    // What the window system queued during a blocking wait arrives now, and is dropped too.
    QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(this);
}

bool Busy_Input_Guard::eventFilter(QObject* watched, QEvent* event) {
    if (Is_User_Input(event->type())) {
        // True ends the delivery here.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vellicor
