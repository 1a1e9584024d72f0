#pragma once

#include <QPoint>
#include <QString>
#include <QStyle>
#include <QWidget>
#include <Qt>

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

// The flags of a fixed-size window of `kind` (Qt::Window, Qt::Dialog): title and close box,
// no minimise or maximise button.
Qt::WindowFlags Fixed_Window_Flags(Qt::WindowType kind);

// A plain label named `name` at `position`. Its text is shown as it stands, never as markup.
QLabel* Make_Label(QWidget& parent, const char* name, QPoint position);

// Sets a label's text and fits its size to it, keeping its position.
void Set_Label_Text(QLabel& label, const QString& text);

// Sets a label's text cut to `max_width` pixels with "…" where it does not fit; a cut text is
// shown whole in the label's tooltip.
void Set_Fitted_Text(QLabel& label, const QString& text, int max_width);

// Sets a button's caption cut to the room beside its icon, and its hint as tooltip; a cut
// caption heads the tooltip whole.
void Set_Fitted_Caption(QPushButton& button, const QString& caption, const QString& hint);

// How a link label shows its link: grey bold, as the maker's address does, or as a link (the
// style's link colour, underlined, regular weight) where it offers something to do.
enum class Link_Look { Grey, Link };

// A label named `name` at `position` that shows one link with a hand cursor, grey bold or (for
// Link_Look::Link) in the regular weight; a left click on it emits the label's linkActivated
// with the link's target.
QLabel* Make_Link_Label(QWidget& parent, const char* name, QPoint position,
                        Link_Look look = Link_Look::Grey);

// Shows `text` (as it stands, never markup) in a label of Make_Link_Label as the link to `target`,
// in the label's look (Link_Look::Link: the style's link colour, underlined), and fits the
// label's size, cut with "…" to `max_width` pixels (shown whole in the tooltip) when it is wider.
void Set_Link_Text(QLabel& label, const QString& target, const QString& text,
                   int max_width = QWIDGETSIZE_MAX);

// Shows `text` (as it stands, no link: a click does nothing) in a label of Make_Link_Label, in
// the window's text colour, and fits the label's size.
void Set_Link_Label_Plain(QLabel& label, const QString& text);

// Where a click on a label of Make_Link_Label leads; empty while it shows no link (or for any
// other label).
QString Link_Target(const QLabel& label);

// A push button named `name` at (left, top) of the given size, with one of the style's icons.
// It never becomes the default button by taking the focus.
QPushButton* Make_Button(QWidget& parent, const char* name, QRect geometry,
                         QStyle::StandardPixmap icon);

// A dialog's button: as Make_Button, never an automatic default button, so that Enter in a
// field presses nothing; Enter presses it while it has the focus (a held Enter once), also where
// the dialog has a default button, so that Enter on Cancel cancels.
QPushButton* Make_Dialog_Button(QWidget& parent, const char* name, QRect geometry,
                                QStyle::StandardPixmap icon);

// A workflow step button: 170 by 36 at `position`, caption left-aligned beside its icon.
QPushButton* Make_Step_Button(QWidget& parent, const char* name, QPoint position,
                              QStyle::StandardPixmap icon);

// Centres a top-level window on its screen.
void Centre_On_Screen(QWidget& window);

} // namespace vellicor
