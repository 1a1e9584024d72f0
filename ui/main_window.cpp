#include "ui/main_window.hpp"

#include "app/configurations.hpp"
#include "app/main_window_texts.hpp"
#include "app/settings.hpp"
#include "app/start_up.hpp"
#include "audit/consistency_check.hpp"
#include "base/file_io.hpp"
#include "base/message_ids.hpp"
#include "ethercat/esi_file.hpp"
#include "lang/lang_strings.hpp"
#include "ui/about_dialog.hpp"
#include "ui/boot_dialog.hpp"
#include "ui/busy_input.hpp"
#include "ui/data_array_map_window.hpp"
#include "ui/ethercat_slave_dialog.hpp"
#include "ui/new_project_dialog.hpp"
#include "ui/nmea_access_dialog.hpp"
#include "ui/open_conf_dialog.hpp"
#include "ui/pargen_dialog.hpp"
#include "ui/qt_text.hpp"
#include "ui/soft_options_dialog.hpp"
#include "ui/window_look.hpp"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <utility>

namespace vellicor {
namespace {

namespace text = main_window_text;

// One minute after the timer starts comes the first check, then two hours pass between an answer
// and the next one.
constexpr int First_Check_Interval_Ms = 60000;
constexpr int Next_Check_Interval_Ms = 7200000;
// How soon a tick that found the update dialog waiting for an echo comes again.
constexpr int Check_Retry_While_Busy_Ms = 1000;

// The room of the texts that share the window with other controls.
constexpr int Step_Label_Width = 80 - 16 - 4;    // up to the step buttons
// Right limit less left edge less a gap. Shape2 begins at 80 and is 348 wide, so it ends at 428;
// the text begins at 87, which leaves 337 pixels. Whoever moves a control in Lay_Out must change
// these numbers too.
constexpr int Conf_Line_Width = 428 - 87 - 4;    // inside the frame Shape2
constexpr int Update_Link_Width = 516 - 208 - 8; // up to Btn_Info
constexpr int Maker_Link_Width = 694 - 565 - 4;  // up to the window's edge

// One row of the table in Set_Lang. The button is named by a pointer to member, which is resolved
// against the window when the row is used.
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
    steps.Show_Warning = [this](const Failure& warning) {
        messages_.Warning(this, To_Q(Compose_Message(warning, state_.Lang_Strings)));
    };
    const Status settings = Start_Up(state_, exe_dir, steps);
    if (!settings) {
        // stdio, not iostreams: their start-up costs every run of the program.
        std::fprintf(stderr, "vellicor: the settings file was ignored: %s\n",
                     Compose_Message(settings.error(), state_.Lang_Strings).c_str());
    }
    // The dialogs are made when first used: most runs open few of them, and the editors with
    // their grids would cost every start.
    Btn_New->setFocus(); // the first step takes the keyboard first
    Centre_On_Screen(*this);
}

// Makes the dialog on the first call and returns the same object later, so it keeps its state
// between openings. The window is its parent and deletes it. The accessors below follow the same
// pattern.
TFNew_Project& TFVarirerazFirmWare::New_Project_Dialog() {
    if (FNew_Project == nullptr) {
        FNew_Project = new TFNew_Project(state_, messages_, this);
    }
    return *FNew_Project;
}

TFOpenConf& TFVarirerazFirmWare::Open_Conf_Dialog() {
    if (FOpenConf == nullptr) {
        FOpenConf = new TFOpenConf(state_, this);
    }
    return *FOpenConf;
}

TFParGen& TFVarirerazFirmWare::ParGen_Dialog() {
    if (FParGen == nullptr) {
        FParGen = new TFParGen(state_, messages_, this);
    }
    return *FParGen;
}

TFNMEA_0183_Set_Access2& TFVarirerazFirmWare::NMEA_Dialog() {
    if (FNMEA_0183_Set_Access2 == nullptr) {
        FNMEA_0183_Set_Access2 = new TFNMEA_0183_Set_Access2(state_, messages_, this);
    }
    return *FNMEA_0183_Set_Access2;
}

TFBoot& TFVarirerazFirmWare::Boot_Dialog() {
    if (FBoot == nullptr) {
        FBoot = new TFBoot(state_, messages_, this);
    }
    return *FBoot;
}

TFEtherCATSlave& TFVarirerazFirmWare::EtherCAT_Slave_Dialog() {
    if (FEtherCATSlave == nullptr) {
        FEtherCATSlave = new TFEtherCATSlave(state_, messages_, this);
    }
    return *FEtherCATSlave;
}

TFSoftOptions& TFVarirerazFirmWare::Soft_Options_Dialog() {
    if (FSoftOptions == nullptr) {
        // The dialog gets callbacks instead of the window itself: a new language is applied
        // through Change_Language while the dialog is still open or after it, whenever it calls.
        // version_server_ is the same object that Timer_UpdateTimer passes to its checks.
        FSoftOptions = new TFSoftOptions(
            state_, messages_, [this] { Change_Language(); }, version_server_,
            [this](const QUrl& url) { Open_Url(url); }, this);
    }
    return *FSoftOptions;
}

TFAbout& TFVarirerazFirmWare::About_Dialog() {
    if (FAbout == nullptr) {
        FAbout = new TFAbout([this](const QUrl& url) { Open_Url(url); }, this);
    }
    return *FAbout;
}

// Makes the controls at fixed pixel positions and connects their signals. Texts in the user's
// language are left to Set_Lang, so that a change of language need not rebuild anything.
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

    // Pairs each step's label and button with their object names, so that the loop below can
    // assign both members through pointers to members. The order of the rows is the order on the
    // screen, from the top down.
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
    // Second column of the step area. Btn_Open shares the first row at 112; the map button shares
    // the sixth, which lies at 112 + 5 * 44 = 332.
    Btn_Open = Make_Step_Button(*this, "Btn_Open", {258, 112}, QStyle::SP_DirOpenIcon);
    // Beside the last step: the whole configuration at a glance before the device is updated.
    Btn_Data_Array_Map =
        Make_Step_Button(*this, "Btn_Data_Array_Map", {258, 332}, QStyle::SP_FileDialogInfoView);

    L_Tessaro = Make_Link_Label(*this, "L_Tessaro", {565, 348});
    // The link target "home" is not used: the click handler takes no argument and opens the
    // address from Home_Page_Url.
    Set_Link_Text(*L_Tessaro, "home", To_Q(Maker_Web_Address_Text()), Maker_Link_Width);
    connect(L_Tessaro, &QLabel::linkActivated, this, &TFVarirerazFirmWare::L_TessaroClick);

    Shape1 = new QFrame(this);
    Shape1->setObjectName("Shape1");
    Shape1->setFrameShape(QFrame::HLine);
    Shape1->setFrameShadow(QFrame::Plain);
    Shape1->setGeometry(10, 383, 674, 1);

    // The three icon buttons differ in name, icon and left edge. They lie 58 pixels apart, 50 of
    // them the button, and the last ends at 682 in the 694 pixels of the window.
    const auto icon_button = [this](const char* name, int left, QStyle::StandardPixmap icon) {
        QPushButton* button = Make_Button(*this, name, {left, 8, 50, 50}, icon);
        button->setIconSize(QSize(32, 32));
        return button;
    };
    Btn_Info = icon_button("Btn_Info", 516, QStyle::SP_MessageBoxInformation);
    Btn_Opz = icon_button("Btn_Opz", 574, QStyle::SP_FileDialogDetailedView);
    Btn_Close = icon_button("Btn_Close", 632, QStyle::SP_DialogCloseButton);

    // In the regular weight, so that the English text fits whole beside the icon buttons.
    LL_Update = Make_Link_Label(*this, "LL_Update", {208, 19}, Link_Look::Link);
    // Stays hidden until a check has found a newer version; Show_Update_Link then fills and shows
    // it.
    LL_Update->hide();
    connect(LL_Update, &QLabel::linkActivated, this, [this] { LL_UpdateLinkClick(); });
    // Created but not started: Set_Update_Timer starts it, as do the other places that look at the
    // settings.
    Timer_Update = new QTimer(this);
    Timer_Update->setObjectName("Timer_Update");
    Timer_Update->setInterval(First_Check_Interval_Ms);
    connect(Timer_Update, &QTimer::timeout, this, &TFVarirerazFirmWare::Timer_UpdateTimer);

    // Tab follows the steps in their order; Enter presses the button that has the focus.
    QPushButton* const in_order[] = {Btn_New,
                                     Btn_Open,
                                     Btn_Prm_Gen,
                                     Btn_NMEA0183_Access,
                                     Btn_EtherCAT_Set_Access,
                                     Btn_EtherCAT_ESI_File,
                                     Btn_CreateBin,
                                     Btn_Data_Array_Map,
                                     Btn_Info,
                                     Btn_Opz,
                                     Btn_Close};
    // setTabOrder links two widgets at a time, so the loop remembers the one before. The same loop
    // connects the clicks, so a button missing from the list would neither join this chain nor
    // reach Btn_Click.
    QWidget* previous = nullptr;
    for (QPushButton* button : in_order) {
        button->setAutoDefault(true);
        connect(button, &QPushButton::clicked, this, [this, button] { Btn_Click(button); });
        if (previous != nullptr) {
            setTabOrder(previous, button);
        }
        previous = button;
    }
}

void TFVarirerazFirmWare::Show_Product_Texts() {
    setWindowTitle(To_Q(state_.Title_Text));
    Set_Label_Text(*L_SW_Code, To_Q(state_.SW_Code));
    Set_Label_Text(*L_SW_Desc, To_Q(state_.SW_Desc));
}

// Writes the window's texts from the current language. It runs at start and again from
// Change_Language, so it must be repeatable and may not depend on what the controls showed before.
void TFVarirerazFirmWare::Set_Lang() {
    const Lang_Strings& t = state_.Lang_Strings;
    Set_Fitted_Text(*L_Begin, To_Q(t[text::L_Begin]), Step_Label_Width);
    QLabel* const step_labels[] = {L_Step_1, L_Step_2, L_Step_3, L_Step_4, L_Step_5, L_Step_6};
    // Relies on the six step texts having consecutive numbers: i = 2 reads L_Step_1 + 2 for the
    // third label.
    for (int i = 0; i < 6; ++i) {
        Set_Fitted_Text(*step_labels[i], To_Q(t[text::L_Step_1 + i]), Step_Label_Width);
    }
    using W = TFVarirerazFirmWare;
    const Button_Text buttons[] = {
        {&W::Btn_New, text::Btn_New, text::Btn_New_Hint},
        {&W::Btn_Open, text::Btn_Open, text::Btn_Open_Hint},
        {&W::Btn_Prm_Gen, text::Btn_Prm_Gen, text::Btn_Prm_Gen_Hint},
        {&W::Btn_NMEA0183_Access, text::Btn_NMEA0183_Access, text::Btn_NMEA0183_Access_Hint},
        {&W::Btn_EtherCAT_Set_Access, text::Btn_EtherCAT_Set_Access,
         text::Btn_EtherCAT_Set_Access_Hint},
        {&W::Btn_EtherCAT_ESI_File, text::Btn_EtherCAT_ESI_File, text::Btn_EtherCAT_ESI_File_Hint},
        {&W::Btn_CreateBin, text::Btn_CreateBin, text::Btn_CreateBin_Hint},
        {&W::Btn_Data_Array_Map, Msg_Map_Caption, Msg_Map_Main_Hint},
        {&W::Btn_Info, -1, text::Btn_Info_Hint},
        {&W::Btn_Opz, -1, text::Btn_Opz_Hint},
        {&W::Btn_Close, -1, text::Btn_Close_Hint},
    };
    for (const Button_Text& b : buttons) {
        QPushButton* button = this->*b.button;
        // Rows with caption -1 must not reach the lookup of a caption; an icon button gets its
        // tool tip alone.
        if (b.caption >= 0) {
            Set_Fitted_Caption(*button, To_Q(t[b.caption]), To_Q(t[b.hint]));
        } else {
            button->setToolTip(To_Q(t[b.hint]));
        }
    }
    // Both also contain words in the user's language, so they are written anew although neither
    // the version nor the configuration has changed.
    Show_Update_Link();
    Show_Conf_Line();
}

// Fills the two lines in the frame from state_. Callers run it after whatever may have changed the
// active configuration, and this also brings an open map up to date.
void TFVarirerazFirmWare::Show_Conf_Line() {
    const Lang_Strings& t = state_.Lang_Strings;
    if (state_.Conf_Active()) {
        Set_Fitted_Text(*L_Name_Conf, To_Q(t[text::L_Name_Conf_Opened]), Conf_Line_Width);
        Set_Fitted_Text(*L_Name_Conf_L2, To_Q(state_.Active_Conf_Name), Conf_Line_Width);
    } else {
        Set_Fitted_Text(*L_Name_Conf, To_Q(t[text::L_Name_Conf_None]), Conf_Line_Width);
        Set_Fitted_Text(*L_Name_Conf_L2, To_Q(t[text::L_Name_Conf_L2_None]), Conf_Line_Width);
    }
    // The map shows the active configuration, whichever it now is.
    if (FData_Array_Map != nullptr && FData_Array_Map->isVisible()) {
        FData_Array_Map->Refresh();
    }
}

// A null pointer means that the dialog has not been made yet, and it is passed over so that a
// change of language creates none. The kept dialogs hold texts of their own and need the call even
// while hidden.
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
    if (FBoot != nullptr) {
        FBoot->Set_Lang();
    }
    if (FEtherCATSlave != nullptr) {
        FEtherCATSlave->Set_Lang();
    }
    if (FSoftOptions != nullptr) {
        FSoftOptions->Set_Lang();
    }
    if (FData_Array_Map != nullptr) {
        FData_Array_Map->Set_Lang();
    }
}

void TFVarirerazFirmWare::Set_Update_Timer(bool enabled) {
    if (enabled) {
        // Starting a timer that already runs begins its interval again from zero.
        Timer_Update->start();
    } else {
        Timer_Update->stop();
    }
}

void TFVarirerazFirmWare::Timer_UpdateTimer() {
    // Without this stop the repeating timer could fire again while the check is still waiting for
    // the server.
    Timer_Update->stop();
    // While the update dialog waits for the device's echo, the check waits too.
    if (FBoot != nullptr && FBoot->Busy()) {
        // start with a number also replaces the stored interval. The ticks then come every second
        // until a check starts, and its answer sets the two hours.
        Timer_Update->start(Check_Retry_While_Busy_Ms);
        return;
    }
    // The check runs beside the window; the timer waits for its answer.
    const bool started = version_check_.Start(version_server_, [this](bool newer) {
        // Remembered in a member, because Set_Lang shows the link again later without a new check.
        // An answer of false hides a link shown before.
        newer_version_found_ = newer;
        Show_Update_Link();
        // The timer is stopped at this point, so this stores the interval and starts nothing; the
        // start below depends on the setting.
        Timer_Update->setInterval(Next_Check_Interval_Ms);
        // The options may have turned the check off while the server was asked.
        if (Update_Timer_Wanted(state_)) {
            Timer_Update->start();
        }
    });
    if (!started) {
        Timer_Update->start(); // a check still runs: this tick comes again
    }
}

void TFVarirerazFirmWare::Show_Update_Link() {
    if (newer_version_found_) {
        Set_Link_Text(*LL_Update, To_Q(Download_Page_Url()),
                      To_Q(state_.Lang_Strings[text::LL_Update]), Update_Link_Width);
    }
    LL_Update->setVisible(newer_version_found_);
}

void TFVarirerazFirmWare::LL_UpdateLinkClick() {
    // The fixed download page, whatever text the label shows.
    open_url_(QUrl(To_Q(Download_Page_Url())));
}

void TFVarirerazFirmWare::L_TessaroClick() {
    open_url_(QUrl(To_Q(Home_Page_Url())));
}

// Finds the task by comparing the sender with the button members. The order of the tests matters:
// those above the check for an active configuration work without one, those below it need one.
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
        // close sends a closeEvent, so this button saves the settings just as the window frame's
        // own button does.
        close();
        return;
    }
    if (Sender == Btn_Info) {
        About_Dialog().exec();
        return;
    }
    if (Sender == Btn_Opz) {
        Show_Soft_Options();
        return;
    }
    // One check for all the tasks below. A new button that reads the active configuration belongs
    // after it.
    if (!state_.Conf_Active()) {
        messages_.Error(this, To_Q(state_.Lang_Strings[Msg_Project_Not_Valid]));
        return;
    }
    if (Sender == Btn_Prm_Gen) {
        ParGen_Dialog().Execute(); // the file is the only outcome
        return;
    }
    if (Sender == Btn_NMEA0183_Access) {
        NMEA_Dialog().Execute();
        return;
    }
    if (Sender == Btn_EtherCAT_Set_Access) {
        EtherCAT_Slave_Dialog().exec();
        return;
    }
    if (Sender == Btn_EtherCAT_ESI_File) {
        Export_ESI_File();
        return;
    }
    if (Sender == Btn_CreateBin) {
        Update_Device();
        return;
    }
    if (Sender == Btn_Data_Array_Map) {
        Show_Data_Array_Map();
        return;
    }
}

// The map reports a chosen row through the callback, which opens the matching editor on it. Open
// runs on every click, also for a map made earlier, and its failure is shown here.
void TFVarirerazFirmWare::Show_Data_Array_Map() {
    if (FData_Array_Map == nullptr) {
        FData_Array_Map = new TFData_Array_Map(
            state_, [this](Map_Table table, int row) { Open_Editor_At_Row(table, row); }, this);
    }
    if (const Status opened = FData_Array_Map->Open(); !opened) {
        messages_.Error(this, To_Q(Compose_Message(opened.error(), state_.Lang_Strings)));
    }
}

void TFVarirerazFirmWare::Open_Editor_At_Row(Map_Table table, int row) {
    // Tested again, because this call comes from the map window and does not pass the check in
    // Btn_Click.
    if (!state_.Conf_Active()) {
        messages_.Error(this, To_Q(state_.Lang_Strings[Msg_Project_Not_Valid]));
        return;
    }
    if (table == Map_Table::Listener) {
        NMEA_Dialog().Execute_At_Row(row);
    } else {
        EtherCAT_Slave_Dialog().Execute_At_Row(row);
    }
}

void TFVarirerazFirmWare::Update_Device() {
    // The running updater may still be reading the bank files, whichever process started it;
    // before the update dialog exists, this run has started none.
    Device_Updater none_started;
    Device_Updater& updater = FBoot != nullptr ? FBoot->Updater() : none_started;
    if (const Status free = updater.Updater_Free(state_.Exe_Dir); !free) {
        messages_.Error(this, To_Q(Compose_Message(free.error(), state_.Lang_Strings)));
        return;
    }
    // Errors of the internal data array are asked about before the banks change; warnings alone
    // do not interrupt.
    if (const std::optional<Pre_Build_Prompt> prompt =
            Pre_Build_Question(Active_Image_Sources(state_), User_Decimal_Separator())) {
        const QString text = To_Q(Compose_Message(prompt->Message, state_.Lang_Strings));
        if (prompt->Build_Refused) {
            messages_.Error(this, text);
            return;
        }
        if (!messages_.Confirm(this, text)) {
            return;
        }
    }
    Status built;
    {
        // A click while the banks are built is dropped, never replayed.
        const Busy_Input_Guard guard;
        if (!image_build_) {
            image_build_ = std::make_unique<Image_Build>();
        }
        built = updater.Build_Update_Banks(*image_build_, state_);
    }
    if (!built) {
        messages_.Error(this, To_Q(Compose_Message(built.error(), state_.Lang_Strings)));
        return;
    }
    TFBoot& boot = Boot_Dialog();
    boot.Form_Type = 1;
    boot.exec();
}

void TFVarirerazFirmWare::Show_Soft_Options() {
    // A cancelled dialog writes nothing to the settings file and leaves the timer as it was.
    if (Soft_Options_Dialog().exec() != QDialog::Accepted) {
        return;
    }
    const Status saved = Save_Setting(state_);
    // A failed save is reported, but the function goes on: the options in state_ still apply to
    // the running program, the timer included.
    if (!saved) {
        messages_.Error(this, To_Q(Compose_Message(saved.error(), state_.Lang_Strings)));
    }
    // A running timer keeps its interval; a stopped one starts its current interval again.
    if (!Update_Timer_Wanted(state_)) {
        // A check already under way is not cancelled by this. Its answer asks Update_Timer_Wanted
        // again and then leaves the timer stopped.
        Timer_Update->stop();
    } else if (!Timer_Update->isActive() && !version_check_.Running()) {
        // Reached when the timer is idle and no check runs. During a check the timer is stopped on
        // purpose, and the answer starts it.
        Timer_Update->start();
    }
}

void TFVarirerazFirmWare::Export_ESI_File() {
    const std::optional<std::filesystem::path> chosen =
        save_dialogs_.Ask(this, To_Q(state_.Lang_Strings[text::Btn_EtherCAT_ESI_File]),
                          Offered_ESI_File(state_), QString::fromLatin1(ESI_File_Filter));
    if (!chosen) {
        return;
    }
    const std::filesystem::path file = ESI_File_Name(*chosen);
    if (const Status own = Refuse_Configuration_File(state_.Active_Conf_Dir, state_.Exe_Dir, file);
        !own) {
        messages_.Error(this, To_Q(Compose_Message(own.error(), state_.Lang_Strings)));
        return;
    }
    if (File_Exists(file) &&
        !messages_.Confirm(this, To_Q(state_.Lang_Strings[Msg_File_Exists_Overwrite]))) {
        return;
    }
    Status created;
    {
        const Busy_Input_Guard guard; // a click while the file is written is dropped
        created = Create_ESI_File(state_.File_ParGen, state_.File_EtherCAT_Slave, file);
    }
    if (!created) {
        messages_.Error(this, To_Q(Compose_Message(created.error(), state_.Lang_Strings)));
    }
}

void TFVarirerazFirmWare::Create_New_Project() {
    // A cancelled dialog leaves the lines in the frame as they are.
    if (New_Project_Dialog().exec() == QDialog::Accepted) {
        Show_Conf_Line();
    }
}

void TFVarirerazFirmWare::Open_Project() {
    TFOpenConf& dialog = Open_Conf_Dialog();
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // The qualified name is needed: inside the class, plain Open_Project would find this member
    // function and not the one in the namespace.
    const Status opened = vellicor::Open_Project(state_, dialog.Name_Conf());
    if (!opened) {
        messages_.Error(this, To_Q(Compose_Message(opened.error(), state_.Lang_Strings)));
    }
    // Runs after a failure too, so the window shows whatever state_ now holds instead of what was
    // active before the attempt.
    Show_Conf_Line();
}

void TFVarirerazFirmWare::closeEvent(QCloseEvent* event) {
    // The window closes in any case; a desktop user sees no standard error, so the box says it.
    const Status saved = Save_Setting(state_);
    // The box appears before the event is accepted, while the window is still there to be its
    // parent.
    if (!saved) {
        messages_.Error(this, To_Q(Compose_Message(saved.error(), state_.Lang_Strings)));
    }
    event->accept();
}

} // namespace vellicor
