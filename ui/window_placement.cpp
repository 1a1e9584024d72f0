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
        const QRect frame = place_(window_, window_.size().grownBy(placed_with_));
        const QSize size = frame.size().shrunkBy(placed_with_);
        if (size != window_.size()) {
            window_.resize(size);
        }
        // A window's position, once it exists, is that of its frame.
        window_.move(frame.topLeft());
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

QRect Screen_Area(const QWidget& window) {
    const QScreen* screen =
        window.screen() != nullptr ? window.screen() : QApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
}

QRect Centred_On_Screen(const QWidget& window, QSize frame) {
    return {Centred_In(Screen_Area(window), frame), frame};
}

QRect Beside(QRect anchor, QRect area, QSize wanted, QSize smallest) {
    enum Side { Below, Above, Right, Left };
    struct Room {
        Side side;
        QRect room;
    };
    const Room rooms[] = {
        {Below, QRect(QPoint(area.left(), anchor.bottom() + 1), area.bottomRight())},
        {Above, QRect(area.topLeft(), QPoint(area.right(), anchor.top() - 1))},
        {Right, QRect(QPoint(anchor.right() + 1, area.top()), area.bottomRight())},
        {Left, QRect(area.topLeft(), QPoint(anchor.left() - 1, area.bottom()))},
    };
    // In a room, next to the anchor and lined up with it as far as the room allows.
    const auto placed = [&anchor](const Room& r, QSize size) {
        const int x = Clamped(anchor.left(), size.width(), r.room.left(), r.room.width());
        const int y = Clamped(anchor.top(), size.height(), r.room.top(), r.room.height());
        switch (r.side) {
        case Below:
            return QRect(QPoint(x, r.room.top()), size);
        case Above:
            return QRect(QPoint(x, r.room.bottom() + 1 - size.height()), size);
        case Right:
            return QRect(QPoint(r.room.left(), y), size);
        case Left:
            return QRect(QPoint(r.room.right() + 1 - size.width(), y), size);
        }
        return QRect(QPoint(x, y), size);
    };
    const Room* best = nullptr;
    QSize best_size;
    for (const Room& r : rooms) {
        if (r.room.isEmpty()) {
            continue;
        }
        const QSize fit = wanted.boundedTo(r.room.size());
        if (fit == wanted) {
            return placed(r, fit);
        }
        const bool big_enough =
            fit.width() >= smallest.width() && fit.height() >= smallest.height();
        if (big_enough && (best == nullptr ||
                           fit.width() * fit.height() > best_size.width() * best_size.height())) {
            best = &r;
            best_size = fit;
        }
    }
    if (best != nullptr) {
        return placed(*best, best_size);
    }
    // No side has room: next to each side as far as the area allows, where it covers the least
    // of the anchor.
    const QSize size = wanted.boundedTo(area.size());
    const QPoint nexts[] = {{anchor.left(), anchor.bottom() + 1},
                            {anchor.left(), anchor.top() - size.height()},
                            {anchor.right() + 1, anchor.top()},
                            {anchor.left() - size.width(), anchor.top()}};
    QRect least;
    long long least_cover = -1;
    for (const QPoint& next : nexts) {
        const QRect at(QPoint(Clamped(next.x(), size.width(), area.left(), area.width()),
                              Clamped(next.y(), size.height(), area.top(), area.height())),
                       size);
        const QRect covered = at.intersected(anchor);
        const long long cover =
            covered.isEmpty() ? 0 : static_cast<long long>(covered.width()) * covered.height();
        if (least_cover < 0 || cover < least_cover) {
            least_cover = cover;
            least = at;
        }
    }
    return least;
}

void Start_Each_Showing(QWidget& window, Frame_Placement place, QWidget* first_focus) {
    new Showing_Starter(window, std::move(place), first_focus); // owned by the window
}

} // namespace vellicor
