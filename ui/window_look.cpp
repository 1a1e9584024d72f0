#include "ui/window_look.hpp"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <map>
#include <utility>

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

// A style's icon, looked up once per run: a lookup costs about 0.2 ms and every window asks for
// the same few. The application object keeps them, so they go with it.
QIcon Standard_Icon(const QWidget& widget, QStyle::StandardPixmap which) {
    struct Icon_Cache : QObject {
        using QObject::QObject;
        std::map<std::pair<const QStyle*, QStyle::StandardPixmap>, QIcon> icons;
    };
    static QPointer<Icon_Cache> cache;
    if (cache.isNull()) {
        cache = new Icon_Cache(QCoreApplication::instance()); // owned by the application
    }
    const auto key = std::make_pair(widget.style(), which);
    auto found = cache->icons.find(key);
    if (found == cache->icons.end()) {
        found = cache->icons.emplace(key, widget.style()->standardIcon(which)).first;
    }
    return found->second;
}

void Make_Grey(QLabel& label) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, Grey);
    label.setPalette(palette);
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

QLabel* Make_Link_Label(QWidget& parent, const char* name, QPoint position) {
    QLabel* label = Make_Grey_Bold_Label(parent, name, position);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    label->setOpenExternalLinks(false);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

void Set_Link_Text(QLabel& label, const QString& target, const QString& text) {
    const QString colour = label.palette().color(QPalette::WindowText).name();
    Set_Label_Text(label,
                   QString("<a href=\"%1\" style=\"color: %2; text-decoration: none\">%3</a>")
                       .arg(target.toHtmlEscaped(), colour, text.toHtmlEscaped()));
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
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setIcon(Standard_Icon(parent, icon));
    button->setAutoDefault(false);
    return button;
}

QPushButton* Make_Dialog_Button(QWidget& parent, const char* name, QRect geometry,
                                QStyle::StandardPixmap icon) {
    QPushButton* button = Make_Button(parent, name, geometry, icon);
    button->setAutoDefault(true);
    return button;
}

QPushButton* Make_Step_Button(QWidget& parent, const char* name, QPoint position,
                              QStyle::StandardPixmap icon) {
    QPushButton* button = Make_Button(parent, name, QRect(position, QSize(170, 36)), icon);
    button->setIconSize(QSize(22, 22));
    button->setStyleSheet("QPushButton { text-align: left; padding-left: 8px; }");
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
