#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>

class QWidget;

namespace vellicor {

// Where a window's frame (title bar and borders included) goes on the desktop, and how large it
// is, given the window and the frame's present size.
using Frame_Placement = std::function<QRect(const QWidget& window, QSize frame)>;

// The frame of `frame` size centred on `area`, and moved whole into it where it fits (else its
// top-left corner stays in the area, so that the title bar can be reached).
QPoint Centred_In(QRect area, QSize frame);

// The available area of the screen `window` opens on.
QRect Screen_Area(const QWidget& window);

// The rule of the windows that open centred: the frame, as large as it is, centred on the
// available area of the screen the window opens on.
QRect Centred_On_Screen(const QWidget& window, QSize frame);

// A frame that wants `wanted` size beside `anchor` (the frame of another window) within `area`:
// below the anchor where the room there takes it whole, else above, right or left of it; else
// shrunk into the side with the most room for it, down to `smallest`; where no side has room for
// `smallest`, as large as the area allows where it covers the least of the anchor.
QRect Beside(QRect anchor, QRect area, QSize wanted, QSize smallest);

// Makes every showing of `window` (a window that lives for the whole run and is shown again and
// again) start the same way: placed by `place`, with the frame's real size (read once the native
// window exists, and read again when the window system reports its frame only after the window
// is mapped, which places it once more), and with the keyboard focus on `first_focus` (null:
// where the window's own showing puts it), never where an earlier showing left it.
void Start_Each_Showing(QWidget& window, Frame_Placement place, QWidget* first_focus = nullptr);

} // namespace vellicor
