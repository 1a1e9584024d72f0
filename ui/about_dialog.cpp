#include "ui/about_dialog.hpp"

#include "app/app_state.hpp"
#include "options/version_check.hpp"
#include "ui/qt_text.hpp"
#include "ui/window_look.hpp"
#include "ui/window_placement.hpp"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <utility>

namespace vellicor {
namespace {

// The maker's logo, drawn rather than shipped: a grey disc with the maker's initial.
QPixmap Maker_Logo() {
    QPixmap logo(81, 81);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(128, 128, 128));
    // The circle spans 2 to 79 in a square of 81, which leaves two pixels on every side for the
    // smoothed edge.
    painter.drawEllipse(2, 2, 77, 77);
    QFont font("Verdana");
    font.setPixelSize(46);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(248, 247, 237));
    painter.drawText(logo.rect(), Qt::AlignCenter, "T");
    return logo;
}

} // namespace

TFAbout::TFAbout(std::function<void(const QUrl&)> open_url, QWidget* parent)
    : QDialog(parent, Fixed_Window_Flags(Qt::Dialog)), open_url_(std::move(open_url)) {
    setObjectName("TFAbout");
    setModal(true);
    setFixedSize(425, 148);
    setWindowTitle("About...");
    Apply_Window_Look(*this);

    Image2 = Make_Label(*this, "Image2", {32, 24});
    Image2->resize(81, 81);
    Image2->setPixmap(Maker_Logo());
    Image2->setCursor(Qt::PointingHandCursor);
    Image2->installEventFilter(this);

    QLabel* name = Make_Label(*this, "Label1", {136, 24});
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    Set_Label_Text(*name, "Software Vellicor ");
    Set_Label_Text(*Make_Label(*this, "Label2", {136, 42}), To_Q(SW_Desc_Constant));
    const struct {
        const char* caption_name;
        const char* caption;
        const char* value_name;
        QString value;
        int top;
    } rows[] = {
        {"Label6", "Software Code : ", "Label9", To_Q(SW_Code_Constant), 66},
        {"Label3", "Version :", "Label10", To_Q(SW_Version_Text), 84},
        {"Label8", "Document Code :", "Label12", "UM4512A", 102},
    };
    for (const auto& row : rows) {
        Set_Label_Text(*Make_Label(*this, row.caption_name, {136, row.top}), row.caption);
        Set_Label_Text(*Make_Label(*this, row.value_name, {246, row.top}), row.value);
    }

    Label4 = Make_Link_Label(*this, "Label4", {316, 131});
    Set_Link_Text(*Label4, "home", To_Q(Maker_Web_Address_Text()), 425 - 316 - 4);
    connect(Label4, &QLabel::linkActivated, this, &TFAbout::Open_Home_Page);

    LbButton1 =
        Make_Dialog_Button(*this, "LbButton1", {335, 90, 80, 30}, QStyle::SP_DialogOkButton);
    LbButton1->setText("OK");
    connect(LbButton1, &QPushButton::clicked, this, &QDialog::accept);
    Start_Each_Showing(*this, Centred_On_Screen, LbButton1); // its only control
}

bool TFAbout::eventFilter(QObject* watched, QEvent* event) {
    // Acts on the release of the left button only; other events of the picture take their usual
    // way through QDialog.
    if (watched == Image2 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Open_Home_Page();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFAbout::Open_Home_Page() {
    open_url_(QUrl(To_Q(Home_Page_Url())));
}

} // namespace vellicor
