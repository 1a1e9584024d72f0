#include "ui/window_look.hpp"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QIconEngine>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QWidget>
#include <optional>

namespace vellicor {
namespace {

const QColor Background{248, 247, 237};
const QColor Grey{128, 128, 128};

void Install_Font_Substitution() {
    static const bool installed = [] {
        QFont::insertSubstitutions("Verdana", {"DejaVu Sans", "Bitstream Vera Sans", "Tahoma",
                                               "Liberation Sans", "Arial"});
        return true;
    }();
    (void)installed;
}

void Make_Grey(QLabel& label) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, Grey);
    label.setPalette(palette);
}

// The icons of the main window, drawn in a few strokes: decoding the style's pictures costs
// more of the start-up than the rest of the window together.
QIcon Drawn_Icon(QStyle::StandardPixmap kind) {
    constexpr int size = 32;
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(70, 90, 120);
    const QColor paper(255, 255, 255);
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const auto sheet = [&p, &paper] {
        QPainterPath page;
        page.moveTo(8, 3);
        page.lineTo(20, 3);
        page.lineTo(26, 9);
        page.lineTo(26, 29);
        page.lineTo(8, 29);
        page.closeSubpath();
        p.fillPath(page, paper);
        p.drawPath(page);
    };
    switch (kind) {
    case QStyle::SP_FileIcon: // a new sheet
        sheet();
        p.drawLine(17, 12, 17, 22);
        p.drawLine(12, 17, 22, 17);
        break;
    case QStyle::SP_DirOpenIcon: // a folder
        p.setBrush(QColor(240, 210, 120));
        p.drawPolygon(QPolygon({{3, 8}, {12, 8}, {15, 11}, {29, 11}, {29, 26}, {3, 26}}));
        break;
    case QStyle::SP_ComputerIcon: // a screen on its stand
        p.setBrush(paper);
        p.drawRect(4, 5, 24, 16);
        p.drawLine(16, 21, 16, 26);
        p.drawLine(10, 27, 22, 27);
        break;
    case QStyle::SP_FileDialogListView: // lines of sentences
        for (int y : {8, 16, 24}) {
            p.drawPoint(5, y);
            p.drawLine(10, y, 27, y);
        }
        break;
    case QStyle::SP_DriveNetIcon: // three nodes on a bus
        p.drawLine(4, 22, 28, 22);
        p.setBrush(paper);
        for (int x : {8, 16, 24}) {
            p.drawLine(x, 22, x, 13);
            p.drawRect(x - 3, 7, 6, 6);
        }
        break;
    case QStyle::SP_DialogSaveButton: // a sheet with an arrow into it
        sheet();
        p.drawLine(17, 10, 17, 23);
        p.drawLine(12, 18, 17, 23);
        p.drawLine(22, 18, 17, 23);
        break;
    case QStyle::SP_ArrowUp: // up into the device
        p.drawLine(16, 27, 16, 6);
        p.drawLine(8, 14, 16, 6);
        p.drawLine(24, 14, 16, 6);
        break;
    case QStyle::SP_MessageBoxInformation: // an "i" in a circle
        p.setBrush(paper);
        p.drawEllipse(3, 3, 26, 26);
        p.drawLine(16, 14, 16, 23);
        p.drawPoint(16, 9);
        break;
    case QStyle::SP_FileDialogDetailedView: // sliders of settings
        for (const auto& [y, x] : {std::pair{9, 11}, std::pair{16, 21}, std::pair{23, 14}}) {
            p.drawLine(4, y, 28, y);
            p.setBrush(paper);
            p.drawEllipse(QPoint(x, y), 3, 3);
        }
        break;
    case QStyle::SP_FileDialogInfoView: // the data array: boxes along two bands
        p.setBrush(paper);
        p.drawRect(3, 6, 12, 8);
        p.drawRect(17, 6, 12, 8);
        p.drawRect(3, 18, 8, 8);
        p.drawRect(13, 18, 16, 8);
        break;
    case QStyle::SP_DialogCloseButton: // a cross
        p.drawLine(8, 8, 24, 24);
        p.drawLine(24, 8, 8, 24);
        break;
    default:
        return {};
    }
    return QIcon(picture);
}

// A button whose caption stands left beside its icon, as the step buttons show it, without a
// style sheet (which costs every button a parse).
class Left_Aligned_Button : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        painter.drawControl(QStyle::CE_PushButtonBevel, option);
        constexpr int padding = 8;
        const QRect inside = rect().adjusted(padding, 0, -padding, 0);
        const QSize icon = iconSize();
        const QRect icon_place(inside.left(), (height() - icon.height()) / 2, icon.width(),
                               icon.height());
        painter.drawItemPixmap(icon_place, Qt::AlignCenter,
                               this->icon().pixmap(icon, devicePixelRatio(),
                                                   isEnabled() ? QIcon::Normal : QIcon::Disabled));
        const QRect text_place = inside.adjusted(icon.width() + 6, 0, 0, 0);
        painter.drawItemText(text_place, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(),
                             text(), QPalette::ButtonText);
        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = rect().adjusted(3, 3, -3, -3);
            painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        }
    }
};

// A dialog's button: it is never the dialog's default, so Enter in a field presses nothing, and
// Enter presses it only while it has the focus (as Space does). A held Enter presses it once.
class Dialog_Button : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (!event->isAutoRepeat()) {
                click();
            }
            event->accept();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

// The style's icon of `kind`, asked for only when it is first drawn: the style decodes its
// pictures when asked, and most dialogs are not shown in a run.
class Deferred_Style_Icon : public QIconEngine {
public:
    explicit Deferred_Style_Icon(QStyle::StandardPixmap kind) : kind_(kind) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().actualSize(size, mode, state);
    }
    QIconEngine* clone() const override { return new Deferred_Style_Icon(kind_); }

private:
    const QIcon& Icon() {
        if (!icon_) {
            icon_ = QApplication::style()->standardIcon(kind_);
        }
        return *icon_;
    }

    QStyle::StandardPixmap kind_;
    std::optional<QIcon> icon_;
};

// The icon of `kind`: drawn where the main window uses it, else the style's own on demand.
QIcon Button_Icon(QStyle::StandardPixmap kind) {
    QIcon drawn = Drawn_Icon(kind);
    return drawn.isNull() ? QIcon(new Deferred_Style_Icon(kind)) : drawn; // QIcon owns the engine
}

void Set_Up_Button(QPushButton& button, const char* name, QRect geometry, QIcon icon) {
    button.setObjectName(name);
    button.setGeometry(geometry);
    button.setIcon(icon);
    button.setAutoDefault(false);
}

} // namespace

void Apply_Window_Look(QWidget& window) {
    Install_Font_Substitution();
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Background);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    QFont font("Verdana");
    font.setPixelSize(11);
    window.setFont(font);
}

Qt::WindowFlags Fixed_Window_Flags(Qt::WindowType kind) {
    return kind | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
           Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint;
}

QLabel* Make_Label(QWidget& parent, const char* name, QPoint position) {
    auto* label = new QLabel(&parent); // owned by the parent
    label->setObjectName(name);
    // Names of folders and texts of language files are never markup.
    label->setTextFormat(Qt::PlainText);
    label->move(position);
    return label;
}

namespace {

// A label that offers one link: its text as it stands, in the link's look, and a left click on
// it emits linkActivated with the target. A rich-text label would do the same, but it brings the
// whole text-document engine into the start of the main window (some 0.7 MB of its memory).
class Link_Label : public QLabel {
public:
    Link_Label(QWidget& parent, Link_Look look) : QLabel(&parent), look_(look) {}

    void Set_Target(const QString& target) {
        target_ = target;
        if (look_ == Link_Look::Link) {
            QFont underlined = font();
            underlined.setUnderline(!target_.isEmpty());
            setFont(underlined);
            if (target_.isEmpty()) {
                setPalette(QPalette()); // the window's text colour again
            } else {
                QPalette link = palette();
                link.setColor(QPalette::WindowText, link.color(QPalette::Link));
                setPalette(link);
            }
        }
    }
    const QString& Target() const { return target_; }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        pressed_ = event->button() == Qt::LeftButton;
        QLabel::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        const bool click = pressed_ && event->button() == Qt::LeftButton &&
                           rect().contains(event->position().toPoint()) && !target_.isEmpty();
        pressed_ = false;
        QLabel::mouseReleaseEvent(event);
        if (click) {
            emit linkActivated(target_);
        }
    }

private:
    Link_Look look_;
    QString target_;
    bool pressed_ = false;
};

// `text` cut to `max_width` pixels of `metrics` with "…"; `cut` tells whether it was.
QString Fitted(const QFontMetrics& metrics, const QString& text, int max_width, bool& cut) {
    const QString shown = metrics.elidedText(text, Qt::ElideRight, max_width);
    cut = shown != text;
    return shown;
}

} // namespace

QLabel* Make_Link_Label(QWidget& parent, const char* name, QPoint position, Link_Look look) {
    auto* label = new Link_Label(parent, look); // owned by the parent
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->move(position);
    if (look == Link_Look::Grey) {
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        Make_Grey(*label);
    }
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

void Set_Link_Text(QLabel& label, const QString& target, const QString& text, int max_width) {
    auto& link = dynamic_cast<Link_Label&>(label);
    link.Set_Target(target);
    bool cut = false;
    const QString shown = Fitted(label.fontMetrics(), text, max_width, cut);
    label.setToolTip(cut ? text : QString());
    Set_Label_Text(label, shown);
}

void Set_Link_Label_Plain(QLabel& label, const QString& text) {
    dynamic_cast<Link_Label&>(label).Set_Target(QString());
    label.setToolTip(QString());
    Set_Label_Text(label, text);
}

QString Link_Target(const QLabel& label) {
    const auto* link = dynamic_cast<const Link_Label*>(&label);
    return link != nullptr ? link->Target() : QString();
}

void Set_Fitted_Text(QLabel& label, const QString& text, int max_width) {
    bool cut = false;
    const QString shown = Fitted(label.fontMetrics(), text, max_width, cut);
    label.setToolTip(cut ? text : QString());
    Set_Label_Text(label, shown);
}

void Set_Fitted_Caption(QPushButton& button, const QString& caption, const QString& hint) {
    // The room beside the icon: the paddings and the gap of the step buttons.
    constexpr int padding = 8 + 6 + 8;
    const int room = button.width() - button.iconSize().width() - padding;
    bool cut = false;
    button.setText(Fitted(button.fontMetrics(), caption, room, cut));
    button.setToolTip(cut ? caption + "\n" + hint : hint);
}

QLabel* Make_Grey_Bold_Label(QWidget& parent, const char* name, QPoint position) {
    QLabel* label = Make_Label(parent, name, position);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    Make_Grey(*label);
    return label;
}

QLabel* Make_SW_Code_Label(QWidget& parent, const QString& code, QPoint position) {
    QLabel* label = Make_Label(parent, "L_SW_Code", position);
    QFont font = label->font();
    font.setPixelSize(32);
    label->setFont(font);
    Make_Grey(*label);
    Set_Label_Text(*label, code);
    return label;
}

QLabel* Make_SW_Desc_Label(QWidget& parent, QPoint position) {
    return Make_Grey_Bold_Label(parent, "L_SW_Desc", position);
}

void Set_Label_Text(QLabel& label, const QString& text) {
    label.setText(text);
    label.adjustSize();
}

QPushButton* Make_Button(QWidget& parent, const char* name, QRect geometry,
                         QStyle::StandardPixmap icon) {
    auto* button = new QPushButton(&parent); // owned by the parent
    Set_Up_Button(*button, name, geometry, Button_Icon(icon));
    return button;
}

QPushButton* Make_Dialog_Button(QWidget& parent, const char* name, QRect geometry,
                                QStyle::StandardPixmap icon) {
    auto* button = new Dialog_Button(&parent); // owned by the parent
    Set_Up_Button(*button, name, geometry, Button_Icon(icon));
    return button;
}

QPushButton* Make_Step_Button(QWidget& parent, const char* name, QPoint position,
                              QStyle::StandardPixmap icon) {
    auto* button = new Left_Aligned_Button(&parent); // owned by the parent
    Set_Up_Button(*button, name, QRect(position, QSize(170, 36)), Button_Icon(icon));
    button->setIconSize(QSize(22, 22));
    return button;
}

void Centre_On_Screen(QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

} // namespace vellicor
