#pragma once

#include <QPoint>
#include <QString>
#include <QStyle>

class QLabel;
class QPushButton;
class QWidget;

namespace vellicor {

// Gives a window the common look: background RGB 248, 247, 237 and Verdana at 11 pixels (a
// similar sans face where Verdana is missing). Children inherit both.
void Apply_Window_Look(QWidget& window);

// The title area's software-code label: grey, 32-pixel type, at `position`.
QLabel* Make_SW_Code_Label(QWidget& parent, const QString& code, QPoint position = {16, 8});

// The title area's subtitle label: grey bold, at `position`.
QLabel* Make_SW_Desc_Label(QWidget& parent, QPoint position = {16, 42});

// A grey bold label named `name` at `position`.
QLabel* Make_Grey_Bold_Label(QWidget& parent, const char* name, QPoint position);

// A plain label named `name` at `position`.
QLabel* Make_Label(QWidget& parent, const char* name, QPoint position);

// Sets a label's text and fits its size to it, keeping its position.
void Set_Label_Text(QLabel& label, const QString& text);

// A push button named `name` at (left, top) of the given size, with one of the style's icons.
// It never becomes the default button by taking the focus.
QPushButton* Make_Button(QWidget& parent, const char* name, QRect geometry,
                         QStyle::StandardPixmap icon);

// A workflow step button: 170 by 36 at `position`, caption left-aligned beside its icon.
QPushButton* Make_Step_Button(QWidget& parent, const char* name, QPoint position,
                              QStyle::StandardPixmap icon);

// Centres a top-level window on its screen.
void Centre_On_Screen(QWidget& window);

} // namespace vellicor
