#include "ui/soft_options_dialog.hpp"

#include "options/soft_options.hpp"
#include "options/soft_options_texts.hpp"
#include "ui/qt_text.hpp"
#include "ui/window_look.hpp"

#include <QBitmap>
#include <QCheckBox>
#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <utility>

namespace vellicor {
namespace {

// Names in the left column start at x = 80 and so end at 245, just before the right column's
// pictures at 254.
constexpr int Slot_Label_Width = 165;

// A bitmap drawn transparent: its bottom-left pixel's colour lets the background through.
QPixmap Transparent_Picture(const std::filesystem::path& file) {
    const QImage image(Path_To_Q(file));
    // A file that cannot be read as an image gives an empty pixmap, which clears the label it is
    // set on.
    if (image.isNull()) {
        return {};
    }
    QPixmap picture = QPixmap::fromImage(image);
    picture.setMask(
        picture.createMaskFromColor(image.pixelColor(0, image.height() - 1), Qt::MaskInColor));
    return picture;
}

QCheckBox* Make_Check_Box(QWidget& page, const char* name, QPoint position) {
    auto* box = new QCheckBox(&page); // owned by the page
    box->setObjectName(name);
    box->setGeometry(position.x(), position.y(), 460, 20);
    return box;
}

// Compares field by field. An option added to the choice must be added here too, or Escape would
// close the dialog over a change to it.
bool Same_Choice(const Soft_Options_Choice& a, const Soft_Options_Choice& b) {
    return a.Language_In_Use == b.Language_In_Use && a.En_Con == b.En_Con && a.Update == b.Update &&
           a.Jump_Table == b.Jump_Table && a.DoubleClick_Auto_Size == b.DoubleClick_Auto_Size;
}

// The tab gets an empty title, which Set_Lang fills in.
QWidget* Make_Page(QTabWidget& pages, const char* name) {
    auto* page = new QWidget; // owned by the page control once added
    page->setObjectName(name);
    pages.addTab(page, QString());
    return page;
}

} // namespace

TFSoftOptions::TFSoftOptions(App_State& state, Message_Service& messages,
                             std::function<void()> change_language,
                             const Version_Server& version_server,
                             std::function<void(const QUrl&)> open_url, QWidget* parent)
    : QDialog(parent, Fixed_Window_Flags(Qt::Dialog)), state_(state), messages_(messages),
      change_language_(std::move(change_language)), version_server_(version_server),
      open_url_(std::move(open_url)) {
    setObjectName("TFSoftOptions");
    setModal(true);
    setFixedSize(509, 373);
    Apply_Window_Look(*this);
    L_SW_Code = Make_SW_Code_Label(*this, To_Q(state_.SW_Code));
    L_SW_Desc = Make_SW_Desc_Label(*this);

    PC_Options = new QTabWidget(this); // owned by the dialog, as every control below
    PC_Options->setObjectName("PC_Options");
    PC_Options->setGeometry(8, 66, 493, 266);

    TS_Language = Make_Page(*PC_Options, "TS_Language");
    L_Sel_Lang = Make_Label(*TS_Language, "L_Sel_Lang", {12, 11});
    // Slots 1 to 3 run down the left column and 4 to 6 down the right one. The loop below takes
    // its count from I_L, so both tables need an entry for each of its elements.
    const QPoint pictures[6] = {{24, 40}, {26, 94}, {24, 148}, {254, 40}, {254, 94}, {254, 148}};
    const QPoint labels[6] = {{80, 56}, {80, 110}, {80, 164}, {310, 56}, {310, 110}, {310, 164}};
    for (std::size_t k = 0; k < I_L.size(); ++k) {
        const QByteArray number = QByteArray::number(static_cast<int>(k + 1));
        I_L[k] = Make_Label(*TS_Language, QByteArray("I_L" + number).constData(), pictures[k]);
        I_L[k]->resize(48, 48);
        I_L[k]->setAlignment(Qt::AlignLeft | Qt::AlignTop); // not scaled
        L_L[k] = Make_Label(*TS_Language, QByteArray("L_L" + number).constData(), labels[k]);
        for (QLabel* clickable : {I_L[k], L_L[k]}) {
            clickable->setCursor(Qt::PointingHandCursor);
            // A QLabel has no clicked signal, so eventFilter watches for the mouse release on the
            // picture and on the name.
            clickable->installEventFilter(this);
        }
    }
    L_Page_Lang = Make_Label(*TS_Language, "L_Page_Lang", {220, 212});
    Btn_Prev =
        Make_Dialog_Button(*TS_Language, "Btn_Prev", {12, 204, 95, 28}, QStyle::SP_ArrowBack);
    Btn_Next =
        Make_Dialog_Button(*TS_Language, "Btn_Next", {379, 205, 95, 28}, QStyle::SP_ArrowForward);
    connect(Btn_Prev, &QPushButton::clicked, this, [this] { Btn_NextClick(false); });
    connect(Btn_Next, &QPushButton::clicked, this, [this] { Btn_NextClick(true); });

    TS_Con_Options = Make_Page(*PC_Options, "TS_Con_Options");
    CB_En_Con = Make_Check_Box(*TS_Con_Options, "CB_En_Con", {12, 16});
    CB_Update = Make_Check_Box(*TS_Con_Options, "CB_Update", {32, 42});
    Btn_Check_Update = Make_Dialog_Button(*TS_Con_Options, "Btn_Check_Update", {12, 80, 200, 30},
                                          QStyle::SP_BrowserReload);
    LL_Check_Update =
        Make_Link_Label(*TS_Con_Options, "LL_Check_Update", {12, 124}, Link_Look::Link);
    LL_Check_Update->hide();
    connect(Btn_Check_Update, &QPushButton::clicked, this, &TFSoftOptions::Btn_Check_UpdateClick);
    // The link always opens the fixed download page, whatever the label holds.
    connect(LL_Check_Update, &QLabel::linkActivated, this,
            [this] { open_url_(QUrl(To_Q(Download_Page_Url()))); });

    TS_Soft_Settings = Make_Page(*PC_Options, "TS_Soft_Settings");
    CB_Soft_Set_Jump_Table = Make_Check_Box(*TS_Soft_Settings, "CB_Soft_Set_Jump_Table", {12, 16});
    CB_DoubleClick_Auto_Size =
        Make_Check_Box(*TS_Soft_Settings, "CB_DoubleClick_Auto_Size", {12, 42});
    for (QCheckBox* box :
         {CB_En_Con, CB_Update, CB_Soft_Set_Jump_Table, CB_DoubleClick_Auto_Size}) {
        connect(box, &QCheckBox::toggled, this, &TFSoftOptions::Update_CheckBox);
    }

    Btn_OK = Make_Dialog_Button(*this, "Btn_OK", {310, 337, 92, 30}, QStyle::SP_DialogOkButton);
    Btn_Cancel =
        Make_Dialog_Button(*this, "Btn_Cancel", {409, 337, 92, 30}, QStyle::SP_DialogCancelButton);
    connect(Btn_OK, &QPushButton::clicked, this, &TFSoftOptions::Btn_OKClick);
    // Connected to this class's reject, which restores the language before it closes.
    connect(Btn_Cancel, &QPushButton::clicked, this, &TFSoftOptions::reject);
    Set_Lang();
}

void TFSoftOptions::Set_Lang() {
    namespace text = soft_options_text;
    const Lang_Strings& t = state_.Lang_Strings;
    setWindowTitle(To_Q(t[text::Caption]));
    Set_Label_Text(*L_SW_Code, To_Q(state_.SW_Code));
    Set_Label_Text(*L_SW_Desc, To_Q(t[text::L_SW_Desc]));
    // The tab is found through its page, so the titles stay right if the order of the pages
    // changes.
    PC_Options->setTabText(PC_Options->indexOf(TS_Language), To_Q(t[text::TS_Language]));
    PC_Options->setTabText(PC_Options->indexOf(TS_Con_Options), To_Q(t[text::TS_Con_Options]));
    PC_Options->setTabText(PC_Options->indexOf(TS_Soft_Settings), To_Q(t[text::TS_Soft_Settings]));
    Btn_Prev->setText(To_Q(t[text::Btn_Prev]));
    Btn_Next->setText(To_Q(t[text::Btn_Next]));
    CB_En_Con->setText(To_Q(t[text::CB_En_Con]));
    CB_Update->setText(To_Q(t[text::CB_Update]));
    Btn_Check_Update->setText(To_Q(t[text::Btn_Check_Update]));
    CB_Soft_Set_Jump_Table->setText(To_Q(t[text::CB_Soft_Set_Jump_Table]));
    CB_DoubleClick_Auto_Size->setText(To_Q(t[text::CB_DoubleClick_Auto_Size]));
    Btn_OK->setText(To_Q(t[text::Btn_OK]));
    Btn_Cancel->setText(To_Q(t[text::Btn_Cancel]));
    // The language page mixes translated texts with the current list, so it is drawn again and not
    // just given new captions.
    Update_Lang_Page(Show_Page);
}

void TFSoftOptions::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TFSoftOptions::FormShow() {
    // Gives this opening its own number, so that the answer to a query asked in an earlier one can
    // be recognised and dropped.
    ++showing_;
    language_changed_ = false;
    // Holds the language picked so far in this opening; state_.Language_Name keeps the former one
    // for reject to return to.
    Language_In_Use = state_.Language_Name;
    SL_Languages = Create_Lang_List(state_.Language_Dir);
    Show_Page = 1;
    Update_Lang_Page(Show_Page);
    LL_Check_Update->hide();
    PC_Options->setCurrentWidget(TS_Language);
    // The boxes first, then their dependent states, so the enabling follows the boxes as set.
    const QSignalBlocker blocks[] = {QSignalBlocker(CB_En_Con), QSignalBlocker(CB_Update),
                                     QSignalBlocker(CB_Soft_Set_Jump_Table),
                                     QSignalBlocker(CB_DoubleClick_Auto_Size)};
    CB_En_Con->setChecked(state_.Enable_Internet);
    CB_Update->setChecked(state_.Enable_Update);
    CB_Soft_Set_Jump_Table->setChecked(state_.Enable_Jump_Table);
    CB_DoubleClick_Auto_Size->setChecked(state_.Double_Click_Auto_Size);
    // Called directly, because the blocked boxes send no toggled signal.
    Update_CheckBox();
    // Taken after the boxes are set; earlier it would record what the previous opening left in
    // them.
    opened_with_ = Choice();
}

void TFSoftOptions::Update_Lang_Page(int Num_Page) {
    const Lang_Strings& t = state_.Lang_Strings;
    // The prefix picks the free function, which works out the page; the member of the same name
    // only displays it.
    const Lang_Page page = vellicor::Update_Lang_Page(SL_Languages, Num_Page);
    Set_Fitted_Text(*L_Sel_Lang, To_Q(t[soft_options_text::L_Sel_Lang] + Language_In_Use), 460);
    Set_Label_Text(*L_Page_Lang, To_Q(Lang_Page_Text(t, page)));
    Btn_Prev->setVisible(page.prev_visible);
    Btn_Next->setVisible(page.next_visible);
    for (std::size_t k = 0; k < I_L.size(); ++k) {
        // A page with four languages fills slots 1 to 4 and hides 5 and 6.
        const bool shown = k < page.shown_languages.size();
        I_L[k]->setVisible(shown);
        L_L[k]->setVisible(shown);
        if (!shown) {
            continue;
        }
        Set_Fitted_Text(*L_L[k], To_Q(page.shown_languages[k]), Slot_Label_Width);
        const auto flag = Flag_Picture(state_.Language_Dir, page.shown_languages[k]);
        // Without a flag the label gets an empty pixmap, or it would keep the flag of the language
        // shown there before.
        I_L[k]->setPixmap(flag ? Transparent_Picture(*flag) : QPixmap());
    }
}

void TFSoftOptions::Btn_NextClick(bool forward) {
    Show_Page = Turn_Lang_Page(Show_Page, Lang_Page_Count(SL_Languages.size()), forward);
    Update_Lang_Page(Show_Page);
}

bool TFSoftOptions::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (std::size_t k = 0; k < I_L.size(); ++k) {
            if (watched == I_L[k] || watched == L_L[k]) {
                LangClick(static_cast<int>(k + 1));
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFSoftOptions::LangClick(int slot) {
    // Worked out from the same list and page number as the display, so slot k is the language the
    // user sees there: slot 2 is entry 1.
    const Lang_Page page = vellicor::Update_Lang_Page(SL_Languages, Show_Page);
    if (slot < 1 || static_cast<std::size_t>(slot) > page.shown_languages.size()) {
        return;
    }
    const std::string chosen = page.shown_languages[static_cast<std::size_t>(slot - 1)];
    if (!messages_.Confirm(
            this, To_Q(Language_Change_Question(state_.Lang_Strings, Language_In_Use, chosen)))) {
        return;
    }
    Language_In_Use = chosen;
    // The order counts: the new texts must be loaded before the callback makes the windows read
    // them, and Language_In_Use must be set by then, because Set_Lang shows it on the language
    // page.
    Load_Language_For(state_, chosen);
    language_changed_ = true;
    change_language_(); // every window, this one included
    Update_Lang_Page(Show_Page);
}

// Reads the boxes instead of taking a parameter, so it serves both the toggled signals and
// FormShow.
void TFSoftOptions::Update_CheckBox() {
    const Connection_Controls controls =
        vellicor::Update_CheckBox(CB_En_Con->isChecked(), CB_Update->isChecked());
    CB_Update->setEnabled(controls.update_enabled);
    Btn_Check_Update->setEnabled(controls.check_enabled);
}

void TFSoftOptions::Btn_Check_UpdateClick() {
    // The answer goes to this opening, also when it comes from a query that a cancelled
    // opening started and that still runs: a click shows one answer and asks at most once.
    answer_for_ = showing_;
    if (version_check_.Running()) {
        return;
    }
    version_check_.Start(version_server_, [this](bool newer) {
        if (answer_for_ != showing_) {
            return; // asked in an opening that was closed before the answer came
        }
        const Lang_Strings& t = state_.Lang_Strings;
        if (newer) {
            Set_Link_Text(*LL_Check_Update, To_Q(Download_Page_Url()),
                          To_Q(t[soft_options_text::Newer_Version_Link]), 460);
        } else {
            Set_Link_Label_Plain(*LL_Check_Update, To_Q(t[soft_options_text::No_Update]));
        }
        LL_Check_Update->show();
    });
}

// The values are matched to the fields by position. Four of them are bools, so a swapped pair
// would compile without an error.
Soft_Options_Choice TFSoftOptions::Choice() const {
    return {Language_In_Use, CB_En_Con->isChecked(), CB_Update->isChecked(),
            CB_Soft_Set_Jump_Table->isChecked(), CB_DoubleClick_Auto_Size->isChecked()};
}

// Does not pass through reject, so a language picked in this opening stays loaded.
void TFSoftOptions::Btn_OKClick() {
    Apply_Soft_Options(state_, Choice());
    accept();
}

void TFSoftOptions::keyPressEvent(QKeyEvent* event) {
    // Escape closes the dialog only while nothing differs from the opening; after a change the
    // user has to decide with a button. Setting a box back to its first state lets Escape close
    // again.
    if (event->matches(QKeySequence::Cancel) && !Same_Choice(Choice(), opened_with_)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Runs for Cancel, for an Escape that is let through and for the close box, which QDialog also
// turns into reject(). Restoring the texts here therefore covers each way of leaving without OK.
void TFSoftOptions::reject() {
    if (language_changed_) {
        // Language_Name still names the language in use when the dialog opened.
        Load_Language_For(state_, state_.Language_Name);
        language_changed_ = false;
        change_language_();
    }
    QDialog::reject();
}

} // namespace vellicor
