#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>

class QWidget;

namespace vellicor {

// Where a window's frame (title bar and borders included) goes: its top-left on the desktop,
// given the window and the frame's size.
using Frame_Placement = std::function<QPoint(const QWidget& window, QSize frame)>;

// The frame of `frame` size centred on `area`, and moved whole into it where it fits (else its
// top-left corner stays in the area, so that the title bar can be reached).
QPoint Centred_In(QRect area, QSize frame);

// The rule of the windows that open centred: the frame centred on the available area of the
// screen the window opens on.
QPoint Centred_On_Screen(const QWidget& window, QSize frame);

// The frame of `frame` size beside `anchor` (the frame of another window) within `area`: below
// it where the room below takes it whole, else above, else right or left of it, else where it
// covers the least of `anchor`; always whole within `area` where it fits.
QPoint Beside(QRect anchor, QRect area, QSize frame);

// Makes every showing of `window` (a window that lives for the whole run and is shown again and
// again) start the same way: placed by `place`, with the frame's real size (read once the native
// window exists, and read again when the window system reports its frame only after the window
// is mapped, which places it once more), and with the keyboard focus on `first_focus` (null:
// where the window's own showing puts it), never where an earlier showing left it.
void Start_Each_Showing(QWidget& window, Frame_Placement place, QWidget* first_focus = nullptr);

} // namespace vellicor
