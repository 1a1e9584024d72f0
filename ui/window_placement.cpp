#include "ui/window_placement.hpp"

#include <QApplication>
#include <QEvent>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace vellicor {
namespace {

int Clamped(int start, int length, int area_start, int area_length) {
    return std::clamp(start, area_start, std::max(area_start, area_start + area_length - length));
}

QRect Screen_Area(const QWidget& window) {
    const QScreen* screen =
        window.screen() != nullptr ? window.screen() : QApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
}

// Places its window at each showing and gives the focus to the first control. The frame is
// known on some platforms only after the window is mapped (an X11 window manager reports it
// then): the first move or expose that brings another frame places the window once more.
class Showing_Starter : public QObject {
public:
    Showing_Starter(QWidget& window, Frame_Placement place, QWidget* first_focus)
        : QObject(&window), window_(window), place_(std::move(place)), first_focus_(first_focus) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &window_) {
            return false;
        }
        switch (event->type()) {
        case QEvent::Show:
            if (event->spontaneous()) {
                break; // a window restored from the task bar stays where the user left it
            }
            // Before the native window is mapped, so it appears where it belongs.
            Place();
            replace_pending_ = true;
            if (first_focus_ != nullptr) {
                first_focus_->setFocus(Qt::OtherFocusReason);
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Expose:
            if (replace_pending_ && Margins() != placed_with_) {
                replace_pending_ = false;
                Place();
            }
            break;
        case QEvent::Hide:
            replace_pending_ = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    QMargins Margins() const {
        const QWindow* handle = window_.windowHandle();
        return handle != nullptr ? handle->frameMargins() : QMargins();
    }

    void Place() {
        placed_with_ = Margins();
        const QSize frame = window_.size().grownBy(placed_with_);
        const QPoint top_left = place_(window_, frame);
        // A window's position, once it exists, is that of its frame.
        window_.move(top_left);
    }

    QWidget& window_;
    Frame_Placement place_;
    QPointer<QWidget> first_focus_;
    QMargins placed_with_;
    bool replace_pending_ = false;
};

} // namespace

QPoint Centred_In(QRect area, QSize frame) {
    QRect placed(QPoint(), frame);
    placed.moveCenter(area.center());
    return {Clamped(placed.left(), frame.width(), area.left(), area.width()),
            Clamped(placed.top(), frame.height(), area.top(), area.height())};
}

QPoint Centred_On_Screen(const QWidget& window, QSize frame) {
    return Centred_In(Screen_Area(window), frame);
}

QPoint Beside(QRect anchor, QRect area, QSize frame) {
    const int x_under = Clamped(anchor.left(), frame.width(), area.left(), area.width());
    const int y_beside = Clamped(anchor.top(), frame.height(), area.top(), area.height());
    const QPoint candidates[] = {
        {x_under, anchor.bottom() + 1},            // below
        {x_under, anchor.top() - frame.height()},  // above
        {anchor.right() + 1, y_beside},            // right
        {anchor.left() - frame.width(), y_beside}, // left
    };
    for (const QPoint& at : candidates) {
        if (area.contains(QRect(at, frame))) {
            return at;
        }
    }
    // No side takes it whole: the place within the area that covers the least of the anchor.
    QPoint best;
    long long least = -1;
    for (const QPoint& at : candidates) {
        const QPoint inside(Clamped(at.x(), frame.width(), area.left(), area.width()),
                            Clamped(at.y(), frame.height(), area.top(), area.height()));
        const QRect covered = QRect(inside, frame).intersected(anchor);
        const long long cover =
            covered.isEmpty() ? 0 : static_cast<long long>(covered.width()) * covered.height();
        if (least < 0 || cover < least) {
            least = cover;
            best = inside;
        }
    }
    return best;
}

void Start_Each_Showing(QWidget& window, Frame_Placement place, QWidget* first_focus) {
    new Showing_Starter(window, std::move(place), first_focus); // owned by the window
}

} // namespace vellicor
