#include "ui/main_window.hpp"

#include "app/configurations.hpp"
#include "app/settings.hpp"
#include "app/start_up.hpp"
#include "base/file_io.hpp"
#include "ethercat/esi_file.hpp"
#include "lang/lang_strings.hpp"
#include "ui/ethercat_slave_dialog.hpp"
#include "ui/new_project_dialog.hpp"
#include "ui/nmea_access_dialog.hpp"
#include "ui/open_conf_dialog.hpp"
#include "ui/pargen_dialog.hpp"
#include "ui/qt_text.hpp"
#include "ui/window_look.hpp"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <iostream>
#include <utility>

namespace vellicor {
namespace {

// The maker's web server (a build setting) and its home page.
constexpr const char* Maker_Web_Host = VELLICOR_MAKER_WEB_HOST;
constexpr const char* Home_Page_Path = "/HOME/default.asp?frompg=CX4512A";

constexpr int First_Check_Interval_Ms = 60000;
constexpr int Text_ESI_Button = 36;
constexpr int Next_Check_Interval_Ms = 7200000;

struct Button_Text {
    QPushButton* TFVarirerazFirmWare::*button;
    int caption; // -1: an icon button without a caption
    int hint;
};

} // namespace

TFVarirerazFirmWare::TFVarirerazFirmWare(App_State& state, const std::filesystem::path& exe_dir,
                                         QWidget* parent)
    : QWidget(parent, Fixed_Window_Flags(Qt::Window)), state_(state),
      messages_(To_Q(SW_Code_Constant)),
      open_url_([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
    setObjectName("TFVarirerazFirmWare");
    Start_Up_Steps steps;
    steps.Lay_Out_Window = [this] { Lay_Out(); };
    steps.Set_Update_Timer = [this](bool enabled) { Set_Update_Timer(enabled); };
    steps.Show_Product_Texts = [this] { Show_Product_Texts(); };
    steps.Apply_Texts = [this] { Set_Lang(); };
    const Status settings = Start_Up(state_, exe_dir, steps);
    if (!settings) {
        std::cerr << "vellicor: the settings file was ignored: "
                  << Compose_Message(settings.error(), state_.Lang_Strings) << '\n';
    }
    FNew_Project = new TFNew_Project(state_, messages_, this);
    FOpenConf = new TFOpenConf(state_, this);
    FParGen = new TFParGen(state_, messages_, this);
    FNMEA_0183_Set_Access2 = new TFNMEA_0183_Set_Access2(state_, messages_, this);
    FEtherCATSlave = new TFEtherCATSlave(state_, messages_, this);
    Centre_On_Screen(*this);
}

void TFVarirerazFirmWare::Lay_Out() {
    setFixedSize(694, 484);
    Apply_Window_Look(*this);
    L_SW_Code = Make_SW_Code_Label(*this, {});
    L_SW_Desc = Make_SW_Desc_Label(*this);
    L_Begin = Make_Grey_Bold_Label(*this, "L_Begin", {16, 84});
    Shape2 = new QFrame(this); // owned by the window, as every control below
    Shape2->setObjectName("Shape2");
    Shape2->setFrameShape(QFrame::Box);
    Shape2->setGeometry(80, 70, 348, 36);
    L_Name_Conf = Make_Label(*this, "L_Name_Conf", {87, 75});
    L_Name_Conf_L2 = Make_Label(*this, "L_Name_Conf_L2", {87, 88});

    struct Step {
        QLabel* TFVarirerazFirmWare::*label;
        const char* label_name;
        QPushButton* TFVarirerazFirmWare::*button;
        const char* button_name;
        QStyle::StandardPixmap icon;
    };
    const Step steps[] = {
        {&TFVarirerazFirmWare::L_Step_1, "L_Step_1", &TFVarirerazFirmWare::Btn_New, "Btn_New",
         QStyle::SP_FileIcon},
        {&TFVarirerazFirmWare::L_Step_2, "L_Step_2", &TFVarirerazFirmWare::Btn_Prm_Gen,
         "Btn_Prm_Gen", QStyle::SP_ComputerIcon},
        {&TFVarirerazFirmWare::L_Step_3, "L_Step_3", &TFVarirerazFirmWare::Btn_NMEA0183_Access,
         "Btn_NMEA0183_Access", QStyle::SP_FileDialogListView},
        {&TFVarirerazFirmWare::L_Step_4, "L_Step_4", &TFVarirerazFirmWare::Btn_EtherCAT_Set_Access,
         "Btn_EtherCAT_Set_Access", QStyle::SP_DriveNetIcon},
        {&TFVarirerazFirmWare::L_Step_5, "L_Step_5", &TFVarirerazFirmWare::Btn_EtherCAT_ESI_File,
         "Btn_EtherCAT_ESI_File", QStyle::SP_DialogSaveButton},
        {&TFVarirerazFirmWare::L_Step_6, "L_Step_6", &TFVarirerazFirmWare::Btn_CreateBin,
         "Btn_CreateBin", QStyle::SP_ArrowUp},
    };
    int top = 112; // the step rows lie 44 pixels apart; each label 16 pixels below its row
    for (const Step& step : steps) {
        this->*step.label = Make_Grey_Bold_Label(*this, step.label_name, {16, top + 16});
        this->*step.button = Make_Step_Button(*this, step.button_name, {80, top}, step.icon);
        top += 44;
    }
    Btn_Open = Make_Step_Button(*this, "Btn_Open", {258, 112}, QStyle::SP_DirOpenIcon);

    L_Tessaro = Make_Link_Label(*this, "L_Tessaro", {565, 348});
    // The address as shown: the host without "www.", which the space beside Step 6 holds.
    QString address = QString::fromLatin1(Maker_Web_Host);
    if (address.startsWith("www.")) {
        address.remove(0, 4);
    }
    Set_Link_Text(*L_Tessaro, "home", address);
    connect(L_Tessaro, &QLabel::linkActivated, this, &TFVarirerazFirmWare::L_TessaroClick);

    Shape1 = new QFrame(this);
    Shape1->setObjectName("Shape1");
    Shape1->setFrameShape(QFrame::HLine);
    Shape1->setFrameShadow(QFrame::Plain);
    Shape1->setGeometry(10, 383, 674, 1);

    const auto icon_button = [this](const char* name, int left, QStyle::StandardPixmap icon) {
        QPushButton* button = Make_Button(*this, name, {left, 8, 50, 50}, icon);
        button->setIconSize(QSize(32, 32));
        return button;
    };
    Btn_Info = icon_button("Btn_Info", 516, QStyle::SP_MessageBoxInformation);
    Btn_Opz = icon_button("Btn_Opz", 574, QStyle::SP_FileDialogDetailedView);
    Btn_Close = icon_button("Btn_Close", 632, QStyle::SP_DialogCloseButton);

    LL_Update = Make_Link_Label(*this, "LL_Update", {208, 19});
    LL_Update->hide();
    connect(LL_Update, &QLabel::linkActivated, this, &TFVarirerazFirmWare::LL_UpdateLinkClick);
    Timer_Update = new QTimer(this);
    Timer_Update->setObjectName("Timer_Update");
    Timer_Update->setInterval(First_Check_Interval_Ms);
    connect(Timer_Update, &QTimer::timeout, this, &TFVarirerazFirmWare::Timer_UpdateTimer);

    for (QPushButton* button :
         {Btn_New, Btn_Open, Btn_Prm_Gen, Btn_NMEA0183_Access, Btn_EtherCAT_Set_Access,
          Btn_EtherCAT_ESI_File, Btn_CreateBin, Btn_Info, Btn_Opz, Btn_Close}) {
        connect(button, &QPushButton::clicked, this, [this, button] { Btn_Click(button); });
    }
}

void TFVarirerazFirmWare::Show_Product_Texts() {
    setWindowTitle(To_Q(state_.Title_Text));
    Set_Label_Text(*L_SW_Code, To_Q(state_.SW_Code));
    Set_Label_Text(*L_SW_Desc, To_Q(state_.SW_Desc));
}

void TFVarirerazFirmWare::Set_Lang() {
    const Lang_Strings& t = state_.Lang_Strings;
    Set_Label_Text(*L_Begin, To_Q(t[0]));
    QLabel* const step_labels[] = {L_Step_1, L_Step_2, L_Step_3, L_Step_4, L_Step_5, L_Step_6};
    for (int i = 0; i < 6; ++i) {
        Set_Label_Text(*step_labels[i], To_Q(t[i + 1]));
    }
    const Button_Text buttons[] = {
        {&TFVarirerazFirmWare::Btn_New, 15, 22},
        {&TFVarirerazFirmWare::Btn_Open, 16, 23},
        {&TFVarirerazFirmWare::Btn_Prm_Gen, 20, 24},
        {&TFVarirerazFirmWare::Btn_NMEA0183_Access, 21, 25},
        {&TFVarirerazFirmWare::Btn_EtherCAT_Set_Access, 34, 35},
        {&TFVarirerazFirmWare::Btn_EtherCAT_ESI_File, 36, 37},
        {&TFVarirerazFirmWare::Btn_CreateBin, 17, 26},
        {&TFVarirerazFirmWare::Btn_Info, -1, 12},
        {&TFVarirerazFirmWare::Btn_Opz, -1, 13},
        {&TFVarirerazFirmWare::Btn_Close, -1, 14},
    };
    for (const Button_Text& b : buttons) {
        QPushButton* button = this->*b.button;
        if (b.caption >= 0) {
            button->setText(To_Q(t[b.caption]));
        }
        button->setToolTip(To_Q(t[b.hint]));
    }
    Show_Conf_Line();
}

void TFVarirerazFirmWare::Show_Conf_Line() {
    const Lang_Strings& t = state_.Lang_Strings;
    if (state_.Conf_Active()) {
        Set_Label_Text(*L_Name_Conf, To_Q(t[11]));
        Set_Label_Text(*L_Name_Conf_L2, To_Q(state_.Active_Conf_Name));
    } else {
        Set_Label_Text(*L_Name_Conf, To_Q(t[9]));
        Set_Label_Text(*L_Name_Conf_L2, To_Q(t[10]));
    }
}

void TFVarirerazFirmWare::Change_Language() {
    Set_Lang();
    if (FNew_Project != nullptr) {
        FNew_Project->Set_Lang();
    }
    if (FOpenConf != nullptr) {
        FOpenConf->Set_Lang();
    }
    if (FParGen != nullptr) {
        FParGen->Set_Lang();
    }
    if (FNMEA_0183_Set_Access2 != nullptr) {
        FNMEA_0183_Set_Access2->Set_Lang();
    }
    if (FEtherCATSlave != nullptr) {
        FEtherCATSlave->Set_Lang();
    }
}

void TFVarirerazFirmWare::Set_Update_Timer(bool enabled) {
    if (enabled) {
        Timer_Update->start();
    } else {
        Timer_Update->stop();
    }
}

void TFVarirerazFirmWare::Timer_UpdateTimer() {
    Timer_Update->stop();
    // The version check is not linked in yet: nothing newer is known.
    LL_Update->hide();
    Timer_Update->setInterval(Next_Check_Interval_Ms);
    Timer_Update->start();
}

void TFVarirerazFirmWare::LL_UpdateLinkClick(const QString& link) {
    open_url_(QUrl(link));
}

void TFVarirerazFirmWare::L_TessaroClick() {
    open_url_(QUrl(QString("http://") + QString::fromLatin1(Maker_Web_Host) +
                   QString::fromLatin1(Home_Page_Path)));
}

void TFVarirerazFirmWare::Btn_Click(QObject* Sender) {
    if (Sender == Btn_New) {
        Create_New_Project();
        return;
    }
    if (Sender == Btn_Open) {
        Open_Project();
        return;
    }
    if (Sender == Btn_Close) {
        close();
        return;
    }
    if (Sender == Btn_Info || Sender == Btn_Opz) {
        return; // the About box and the options dialog join later
    }
    if (!state_.Conf_Active()) {
        messages_.Error(this, To_Q(state_.Lang_Strings[Msg_Project_Not_Valid]));
        return;
    }
    if (Sender == Btn_Prm_Gen) {
        FParGen->Execute(); // the file is the only outcome
        return;
    }
    if (Sender == Btn_NMEA0183_Access) {
        FNMEA_0183_Set_Access2->Execute();
        return;
    }
    if (Sender == Btn_EtherCAT_Set_Access) {
        FEtherCATSlave->exec();
        return;
    }
    if (Sender == Btn_EtherCAT_ESI_File) {
        Export_ESI_File();
    }
    // Update Device joins later.
}

void TFVarirerazFirmWare::Export_ESI_File() {
    const std::optional<std::filesystem::path> chosen =
        save_dialogs_.Ask(this, To_Q(state_.Lang_Strings[Text_ESI_Button]), state_.Active_Conf_Dir,
                          QString::fromLatin1(ESI_File_Filter));
    if (!chosen) {
        return;
    }
    const std::filesystem::path file = ESI_File_Name(*chosen);
    if (File_Exists(file) &&
        !messages_.Confirm(this, To_Q(state_.Lang_Strings[Msg_File_Exists_Overwrite]))) {
        return;
    }
    const Status created = Create_ESI_File(state_.File_ParGen, state_.File_EtherCAT_Slave, file);
    if (!created) {
        messages_.Error(this, To_Q(Compose_Message(created.error(), state_.Lang_Strings)));
    }
}

void TFVarirerazFirmWare::Create_New_Project() {
    if (FNew_Project->exec() == QDialog::Accepted) {
        Show_Conf_Line();
    }
}

void TFVarirerazFirmWare::Open_Project() {
    if (FOpenConf->exec() != QDialog::Accepted) {
        return;
    }
    const Status opened = vellicor::Open_Project(state_, FOpenConf->Name_Conf());
    if (!opened) {
        messages_.Error(this, To_Q(Compose_Message(opened.error(), state_.Lang_Strings)));
    }
    Show_Conf_Line();
}

void TFVarirerazFirmWare::closeEvent(QCloseEvent* event) {
    const Status saved = Save_Setting(state_);
    if (!saved) {
        std::cerr << "vellicor: " << Compose_Message(saved.error(), state_.Lang_Strings) << '\n';
    }
    event->accept();
}

} // namespace vellicor
