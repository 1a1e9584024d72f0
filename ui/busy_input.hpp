#pragma once

#include <QObject>

class QEvent;

namespace vellicor {

// While it lives, the user's input to every window of the program (keys, mouse buttons, wheel,
// touch) is dropped; when it ends, so is the input that queued up meanwhile (a click made while
// the updater ran reaches the program only after the wait), before the windows take input
// again. So nothing typed or clicked while a window was busy is replayed afterwards. No message
// box may be shown while it lives: nobody could answer it.
class Busy_Input_Guard : public QObject {
public:
    Busy_Input_Guard();
    Busy_Input_Guard(const Busy_Input_Guard&) = delete;
    Busy_Input_Guard& operator=(const Busy_Input_Guard&) = delete;
    ~Busy_Input_Guard() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace vellicor
