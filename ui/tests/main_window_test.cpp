/*
 * Drives the configurator's main window and its dialogs with simulated key presses and mouse
 * clicks, then checks the widgets, App_State and the files on disk. A test first writes the
 * settings, language files or configurations that the program should find into a fresh temporary
 * folder, then calls Start, which builds the state and the window over that folder. A click that
 * opens a modal dialog returns once the dialog has closed, so the test hands its dialog checks to
 * When_Modal before it clicks and carries results out in captured locals. Messages, save dialogs,
 * the browser and the version server are replaced by recorded or prepared answers.
 */
#include "app/configurations.hpp"
#include "base/file_io.hpp"
#include "options/tests/loopback_http_server.hpp"
#include "options/version_check.hpp"
#include "ui/about_dialog.hpp"
#include "ui/boot_dialog.hpp"
#include "ui/main_window.hpp"
#include "ui/new_project_dialog.hpp"
#include "ui/open_conf_dialog.hpp"
#include "ui/qt_text.hpp"
#include "ui/soft_options_dialog.hpp"
#include "ui/tests/ui_test_support.hpp"
#include "ui/window_look.hpp"
#include "update/device_update.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace fs = std::filesystem;
using vellicor::App_State;
using vellicor::From_Q;
using vellicor::Message_Service;
using vellicor::TFVarirerazFirmWare;
using vellicor::testing::Loopback_Http_Server;
using vellicor::ui_testing::Child;
using vellicor::ui_testing::Queued_Click;

namespace {

// Gives the text as the label holds it, so a label whose text was cut yields the cut form with its
// ellipsis; the full text is then in the tooltip, as Texts_ThatDoNotFitAreElided checks.
QString Text_Of(QWidget& parent, const char* name) {
    return Child<QLabel>(parent, name).text();
}

} // namespace

// QtTest runs the private slots as tests, with init before and cleanup after each one. The helpers
// therefore stay in the plain private section: moved under the slots, one without parameters would
// be run as a test of its own.
class Main_Window_Test : public QObject {
    Q_OBJECT

private:
    // The window is built on *state and on the path of this folder, so the three are declared in
    // order of dependence and cleanup takes them down the other way round.
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<App_State> state;
    std::unique_ptr<TFVarirerazFirmWare> window;

    // The temporary folder plays the program's own folder: settings lie directly in it, language
    // files in LANGUAGE and configurations in PROJECTS.
    fs::path Exe_Dir() const { return vellicor::Q_To_Path(folder->path()); }
    fs::path Projects() const { return Exe_Dir() / "PROJECTS"; }
    // Looks the text up in the table as it is at the moment of the call. After a language change
    // it gives the new text, so a test that must prove a return to English compares with a literal
    // such as "Step 1" instead.
    QString T(int index) const { return vellicor::To_Q(state->Lang_Strings[index]); }

    // Filled by the opener that Start installs, so no browser starts. cleanup empties it, which
    // lets a test compare its size with the number of clicks it made itself.
    QList<QUrl> opened; // pages the window asked the browser to open

    // What the program should find at start must be on disk before this call. Call it once in a
    // test: a second call would replace the state while the window built on the old one still
    // lives.
    void Start() {
        state = std::make_unique<App_State>();
        window = std::make_unique<TFVarirerazFirmWare>(*state, Exe_Dir());
        // Unattended, a message is recorded without waiting for a user, and a question without a
        // prepared answer counts as No. A save dialog without a prepared name counts as cancelled.
        // Without these two lines a step that reports something would stop the run at a real box.
        window->Messages().setUnattended(true);
        window->Save_Dialogs().setUnattended(true);
        window->Set_Url_Opener([this](const QUrl& url) { opened << url; });
        // Nothing ever leaves the machine: a port on loopback where nobody listens.
        window->Set_Version_Server({"127.0.0.1", 9, std::chrono::milliseconds(1000)});
        window->show();
    }
    // The 3000 ms limit is longer than the 2500 ms that tests wait for an answer. A server that
    // failed to reply would thus fail the test's wait first, instead of ending as a timed-out
    // check, whose text 315 is also the text for "nothing newer". Needs the window, so it comes
    // after Start.
    void Serve_Version(const Loopback_Http_Server& server) {
        window->Set_Version_Server({"127.0.0.1", server.port(), std::chrono::milliseconds(3000)});
    }
    static std::string Version_Reply(const std::string& body) {
        return Loopback_Http_Server::Http_Reply("200 OK", body);
    }
    // The lines have the form "STR1 = text", where the number is the index in Lang_Strings, and
    // the file's name without its extension is the language's name. The temporary stream is closed
    // at the end of the statement, so the file is complete when Start runs.
    void Write_Language(const char* name, const std::string& lines) {
        fs::create_directories(Exe_Dir() / "LANGUAGE");
        std::ofstream(Exe_Dir() / "LANGUAGE" / name, std::ios::binary) << lines;
    }
    // A failed QVERIFY here leaves this helper and not the test that called it; the test is still
    // marked as failed, but it goes on with whatever settings are on disk.
    void Write_Settings(const char* xml) {
        QFile file(vellicor::Path_To_Q(Exe_Dir() / "Vellicor.xml"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(xml);
    }
    vellicor::ui_testing::Modal_Watch modals;
    // Must be called before the click that opens the dialog. The act runs inside that click, so it
    // may capture the test's locals by reference, and it has to close the dialog for the click to
    // return. A failed check in the act returns from the act alone, which is why important results
    // are copied to locals and compared afterwards.
    void When_Modal(std::function<void(QDialog&)> act) { modals.When_Modal(this, std::move(act)); }
    // Widgets on a tab page that is not the current one are not visible and take no mouse clicks,
    // so a test brings the page forward before it clicks there or checks isVisible. A plain
    // setChecked works without it.
    static void Show_Page(QDialog& dialog, const char* page) {
        Child<QTabWidget>(dialog, "PC_Options").setCurrentWidget(&Child<QWidget>(dialog, page));
    }
    // Runs the button's whole step before it returns, including a modal dialog the step opens.
    // Answers and file names for that step must therefore be set beforehand.
    void Click(const char* name) {
        QTest::mouseClick(&Child<QPushButton>(*window, name), Qt::LeftButton);
    }

private slots:
    // Makes just the folder and leaves Start to the test, because tests differ in what they put on
    // disk before the program starts.
    void init() {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
    }
    // QtTest calls this after a failed test too, so window and state may still be null. The dialog
    // watch stops first, so that it cannot act on a window being destroyed; the window goes before
    // the state it uses, and the folder last, as its destructor deletes the directory.
    void cleanup() {
        opened.clear();
        modals.Stop();
        window.reset();
        state.reset();
        folder.reset();
    }

    void Window_LayoutAndTexts() {
        Start();
        QCOMPARE(window->size(), QSize(694, 484));
        // Equal minimum and maximum sizes mean that the user cannot resize the window, which the
        // fixed pixel positions below depend on.
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QVERIFY(!(window->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(window->windowFlags() & Qt::WindowCloseButtonHint);
        QCOMPARE(window->windowTitle(),
                 QString("Tessaro - Configurator CX4512A - EtherCAT Slave / NMEA0183 "));
        QCOMPARE(window->palette().color(QPalette::Window), QColor(248, 247, 237));
        QCOMPARE(window->font().pixelSize(), 11);
        QCOMPARE(Text_Of(*window, "L_SW_Code"), QString("CX4512A"));
        QCOMPARE(Child<QLabel>(*window, "L_SW_Code").font().pixelSize(), 32);
        QVERIFY(Child<QLabel>(*window, "L_SW_Desc").font().bold());
        QCOMPARE(Text_Of(*window, "L_Name_Conf"), T(9));
        QCOMPARE(Text_Of(*window, "L_Name_Conf_L2"), T(10));

        // The caption and the hint are indices into Lang_Strings. A caption of -1 marks a button
        // that shows an icon without text, such as Btn_Info; its hint is still checked.
        struct Expected {
            const char* name;
            QRect geometry;
            int caption;
            int hint;
        };
        const Expected buttons[] = {
            {"Btn_New", {80, 112, 170, 36}, 15, 22},
            {"Btn_Open", {258, 112, 170, 36}, 16, 23},
            {"Btn_Prm_Gen", {80, 156, 170, 36}, 20, 24},
            {"Btn_NMEA0183_Access", {80, 200, 170, 36}, 21, 25},
            {"Btn_EtherCAT_Set_Access", {80, 244, 170, 36}, 34, 35},
            {"Btn_EtherCAT_ESI_File", {80, 288, 170, 36}, 36, 37},
            {"Btn_CreateBin", {80, 332, 170, 36}, 17, 26},
            {"Btn_Data_Array_Map",
             {258, 332, 170, 36},
             vellicor::Msg_Map_Caption,
             vellicor::Msg_Map_Main_Hint},
            {"Btn_Info", {516, 8, 50, 50}, -1, 12},
            {"Btn_Opz", {574, 8, 50, 50}, -1, 13},
            {"Btn_Close", {632, 8, 50, 50}, -1, 14},
        };
        for (const Expected& e : buttons) {
            QPushButton& button = Child<QPushButton>(*window, e.name);
            QCOMPARE(button.geometry(), e.geometry);
            QCOMPARE(button.text(), e.caption < 0 ? QString() : T(e.caption));
            QCOMPARE(button.toolTip(), T(e.hint));
            QVERIFY(!button.icon().isNull());
        }
        const char* steps[] = {"L_Step_1", "L_Step_2", "L_Step_3",
                               "L_Step_4", "L_Step_5", "L_Step_6"};
        for (int i = 0; i < 6; ++i) {
            QLabel& label = Child<QLabel>(*window, steps[i]);
            // The step buttons stand 44 pixels apart from y = 112, and a label sits 16 below the
            // top of its row: step 1 at 128, step 3 at 128 + 88 = 216, step 6 at 348. The texts
            // are 1 to 6, since text 0 is the heading L_Begin.
            QCOMPARE(label.pos(), QPoint(16, 128 + 44 * i));
            QCOMPARE(label.text(), T(i + 1));
        }
        QCOMPARE(Text_Of(*window, "L_Begin"), T(0));
        QCOMPARE(Child<QFrame>(*window, "Shape2").geometry(), QRect(80, 70, 348, 36));
        QCOMPARE(Child<QFrame>(*window, "Shape1").geometry(), QRect(10, 383, 674, 1));
        QCOMPARE(Child<QLabel>(*window, "L_Name_Conf").pos(), QPoint(87, 75));
        QCOMPARE(Child<QLabel>(*window, "L_Name_Conf_L2").pos(), QPoint(87, 88));

        QLabel& update = Child<QLabel>(*window, "LL_Update");
        QCOMPARE(update.pos(), QPoint(208, 19));
        QVERIFY(!update.isVisible());
        // There is no settings file in this test, and without one both the internet option and the
        // update check are off, so the timer must not run.
        QVERIFY(!window->findChild<QTimer*>("Timer_Update")->isActive());
    }

    void Window_MakerLinkOpensHomePage() {
        Start();
        QLabel& link = Child<QLabel>(*window, "L_Tessaro");
        QCOMPARE(link.pos(), QPoint(565, 348));
        QVERIFY(link.isVisible());
        QVERIFY(link.font().bold());
        QCOMPARE(link.cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(!link.text().isEmpty());
        // right() is the last pixel inside the label, so the strict comparison keeps the label
        // within the client width.
        QVERIFY(link.geometry().right() < window->width()); // the whole address is on screen
        QTest::mouseClick(&link, Qt::LeftButton, {}, link.rect().center());
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.front().scheme(), QString("http"));
        QVERIFY(!opened.front().host().isEmpty());
        QCOMPARE(opened.front().path(), QString("/HOME/default.asp"));
        QCOMPARE(opened.front().query(), QString("frompg=CX4512A"));
    }

    void Window_ChangeLanguageReachesEveryWindow() {
        Start();
        // The dialogs are made on first use, each in the language of that moment.
        QVERIFY(window->findChildren<QDialog*>().isEmpty());
        // Texts 1 and 10 are shown by the main window, 100 is the title of the new-project dialog,
        // 204 the Cancel button of the open dialog and 300, set further down, the title of the
        // options.
        state->Lang_Strings.Set(1, "Passo 1");
        state->Lang_Strings.Set(10, "Usa il passo 1");
        state->Lang_Strings.Set(100, "Nuova");
        state->Lang_Strings.Set(204, "Annulla");
        window->Change_Language();
        QCOMPARE(Text_Of(*window, "L_Step_1"), QString("Passo 1"));
        QCOMPARE(Text_Of(*window, "L_Name_Conf_L2"), QString("Usa il passo 1"));
        // The accessor makes the dialog if it is not there yet, so this reads the title that the
        // dialog was given in the changed language.
        QCOMPARE(window->New_Project_Dialog().windowTitle(), QString("Nuova"));
        state->Lang_Strings.Set(300, "Opzioni");
        window->Change_Language();
        QCOMPARE(window->Soft_Options_Dialog().windowTitle(), QString("Opzioni"));
        QCOMPARE(Child<QPushButton>(window->Open_Conf_Dialog(), "Btn_Cancel").text(),
                 QString("Annulla"));
    }

    void New_CreatesConfigurationThroughDialog() {
        Start();
        When_Modal([this](QDialog& dialog) {
            QCOMPARE(dialog.windowTitle(), T(100));
            QCOMPARE(dialog.size(), QSize(331, 162));
            QLineEdit& name = Child<QLineEdit>(dialog, "E_New_Proj");
            // The name field has the focus without a click, so the user can type at once; Enter in
            // this field then accepts the name as the OK button does.
            QCOMPARE(dialog.focusWidget(), &name);
            QTest::keyClicks(&name, "Line 1");
            QTest::keyClick(&name, Qt::Key_Return);
        });
        Click("Btn_New");
        QVERIFY(fs::is_directory(Projects() / "Line 1" / "bin"));
        // The two labels work as a pair: text 11 above the configuration's name when one is
        // active, texts 9 and 10 when none is.
        QCOMPARE(Text_Of(*window, "L_Name_Conf"), T(11));
        QCOMPARE(Text_Of(*window, "L_Name_Conf_L2"), QString("Line 1"));
        QCOMPARE(state->File_ParGen, Projects() / "Line 1" / "ParGen.xml");
        QCOMPARE(window->Messages().shownCount(), 0);

        // Shown again, the field is empty; OK with a mouse click works as Enter does.
        When_Modal([](QDialog& dialog) {
            QLineEdit& name = Child<QLineEdit>(dialog, "E_New_Proj");
            QCOMPARE(name.text(), QString());
            QTest::keyClicks(&name, "Plant");
            QTest::mouseClick(&Child<QPushButton>(dialog, "Btn_OK"), Qt::LeftButton);
        });
        Click("Btn_New");
        QCOMPARE(state->Active_Conf_Name, std::string("Plant"));
    }

    // A refused name must leave the dialog open with the typed text, so that the user can correct
    // it. The act records both before it cancels, because after the click the dialog is closed.
    void New_ExistingNameShowsMessage106() {
        fs::create_directories(Projects() / "Plant");
        Start();
        bool stayed_open = false;
        QString kept;
        When_Modal([&](QDialog& dialog) {
            QLineEdit& name = Child<QLineEdit>(dialog, "E_New_Proj");
            QTest::keyClicks(&name, "Plant");
            QTest::keyClick(&name, Qt::Key_Return);
            stayed_open = dialog.isVisible();
            kept = name.text();
            QTest::mouseClick(&Child<QPushButton>(dialog, "Btn_Cancel"), Qt::LeftButton);
        });
        Click("Btn_New");
        QVERIFY(stayed_open);
        QCOMPARE(kept, QString("Plant"));
        // lastShown is empty until a message was recorded, so the check for a value has to stand
        // before the uses of shown.
        const auto& shown = window->Messages().lastShown();
        QVERIFY(shown.has_value());
        QCOMPARE(shown->kind, Message_Service::Kind::Error);
        // The first comparison ties the message to index 106, the second to its English wording;
        // either could change without the other.
        QCOMPARE(shown->text, T(106));
        QCOMPARE(shown->text,
                 QString("Error! Name project is not valid because directory already exists"));
        // The folder was made without a bin folder, so one appearing here would mean that New had
        // written into a configuration that already existed.
        QVERIFY(!fs::exists(Projects() / "Plant" / "bin"));
        QVERIFY(!state->Conf_Active());
        QCOMPARE(Text_Of(*window, "L_Name_Conf"), T(9));
    }

    void New_EnterOnCancelCancels() {
        Start();
        When_Modal([](QDialog& dialog) {
            // The typed name is a valid one on purpose: if Enter were taken as OK instead of
            // pressing the focused Cancel, the folder Line1 would appear and the check below would
            // fail.
            QTest::keyClicks(&Child<QLineEdit>(dialog, "E_New_Proj"), "Line1");
            QPushButton& cancel = Child<QPushButton>(dialog, "Btn_Cancel");
            cancel.setFocus();
            QTest::keyClick(&cancel, Qt::Key_Return);
        });
        Click("Btn_New");
        QVERIFY(!fs::exists(Projects() / "Line1"));
        QVERIFY(!state->Conf_Active());
        QCOMPARE(window->Messages().shownCount(), 0);
    }

    void New_UnsafeNameShowsMessage105() {
        Start();
        // Unsafe here, or refused by Windows where the configuration may move.
        for (const char* typed : {"../outside", "aux", "plan?", "Line1."}) {
            // The names stand for a path leading out of the projects folder, a reserved device
            // name, a forbidden character and a trailing dot. Each is refused with the dialog left
            // open, so the act rejects it to let the click return.
            When_Modal([typed](QDialog& dialog) {
                QLineEdit& name = Child<QLineEdit>(dialog, "E_New_Proj");
                QTest::keyClicks(&name, typed);
                QTest::keyClick(&name, Qt::Key_Return);
                dialog.reject();
            });
            Click("Btn_New");
            QCOMPARE(window->Messages().lastShown()->text, T(105));
        }
        // This is where "../outside" leads when it is taken relative to PROJECTS. The line after
        // it also proves that PROJECTS exists, since is_empty throws for a missing folder.
        QVERIFY(!fs::exists(Exe_Dir() / "outside"));
        QVERIFY(fs::is_empty(Projects()));
    }

    void New_MissingProjectsFolderIsMadeAgain() {
        Start();
        // fs::remove deletes a folder only if it is empty, which PROJECTS is as long as no
        // configuration has been made.
        fs::remove(Projects());
        When_Modal([](QDialog& dialog) {
            QLineEdit& name = Child<QLineEdit>(dialog, "E_New_Proj");
            QTest::keyClicks(&name, "Line1");
            QTest::keyClick(&name, Qt::Key_Return);
        });
        Click("Btn_New");
        QCOMPARE(window->Messages().shownCount(), 0);
        QVERIFY(fs::is_directory(Projects() / "Line1" / "bin"));
        QCOMPARE(Text_Of(*window, "L_Name_Conf_L2"), QString("Line1"));
    }

    // The active name "Line1" and the folder "LINE1" differ in letter case alone. The list must
    // still select that folder, and OK must take over the folder's own spelling in the state and
    // on the label. The folder whose name begins with a dot is left out of the list.
    void Open_PreselectsFoldedNameAndActivatesIt() {
        fs::create_directories(Projects() / "LINE1");
        fs::create_directories(Projects() / "Plant");
        fs::create_directories(Projects() / ".hidden");
        Start();
        QVERIFY(vellicor::Open_Project(*state, "Line1").ok()); // active, spelled otherwise
        QStringList listed;
        QString selected;
        When_Modal([&](QDialog& dialog) {
            QCOMPARE(dialog.size(), QSize(377, 351));
            QListWidget& list = Child<QListWidget>(dialog, "ListBox1");
            for (int i = 0; i < list.count(); ++i) {
                listed << list.item(i)->text();
            }
            // Without a current item the text stays empty, so a missing selection fails the
            // comparison after the click instead of crashing inside the dialog.
            selected = list.currentItem() ? list.currentItem()->text() : QString();
            QTest::mouseClick(&Child<QPushButton>(dialog, "Btn_OK"), Qt::LeftButton);
        });
        Click("Btn_Open");
        QCOMPARE(listed, (QStringList{"LINE1", "Plant"}));
        QCOMPARE(selected, QString("LINE1"));
        QCOMPARE(state->Active_Conf_Name, std::string("LINE1"));
        QCOMPARE(state->Active_Conf_Dir, Projects() / "LINE1");
        QCOMPARE(Text_Of(*window, "L_Name_Conf_L2"), QString("LINE1"));
    }

    // Takes one run through three openings: a chosen row becomes active, Cancel keeps it although
    // the folders have changed, and OK on an empty list leaves no configuration active.
    void Open_SelectionAndEmptyListAndCancel() {
        fs::create_directories(Projects() / "Alpha");
        fs::create_directories(Projects() / "Beta");
        Start();
        When_Modal([](QDialog& dialog) {
            QListWidget& list = Child<QListWidget>(dialog, "ListBox1");
            QCOMPARE(list.currentRow(), 0); // nothing active: the first name
            list.setCurrentRow(1);
            dialog.accept();
        });
        Click("Btn_Open");
        QCOMPARE(state->Active_Conf_Name, std::string("Beta"));

        // The act is stored here and runs at the next click, after Alpha has been deleted. Beta
        // must stay active because the dialog is cancelled, whatever the list shows.
        When_Modal([](QDialog& dialog) { dialog.reject(); });
        fs::remove(Projects() / "Alpha");
        Click("Btn_Open");
        QCOMPARE(state->Active_Conf_Name, std::string("Beta")); // Cancel changes nothing

        fs::remove(Projects() / "Beta");
        // Starts at -1 so that the 0 compared below can come only from an act that ran and counted
        // an empty list.
        int rows = -1;
        When_Modal([&rows](QDialog& dialog) {
            rows = Child<QListWidget>(dialog, "ListBox1").count(); // rebuilt on every show
            dialog.accept();
        });
        Click("Btn_Open");
        QCOMPARE(rows, 0);
        QVERIFY(!state->Conf_Active());
        QCOMPARE(state->Active_Conf_Name, std::string());
        QCOMPARE(Text_Of(*window, "L_Name_Conf"), T(9));
    }

    // Six steps need an active configuration and must each add exactly one error, so the loop
    // compares the count before and after every click. Info and the options need none, hence the
    // total stays 6 after both.
    void Steps_WithoutConfigurationShowMessage18() {
        Start();
        for (const char* name : {"Btn_Prm_Gen", "Btn_NMEA0183_Access", "Btn_EtherCAT_Set_Access",
                                 "Btn_EtherCAT_ESI_File", "Btn_CreateBin", "Btn_Data_Array_Map"}) {
            const int before = window->Messages().shownCount();
            Click(name);
            QCOMPARE(window->Messages().shownCount(), before + 1);
            QCOMPARE(window->Messages().lastShown()->kind, Message_Service::Kind::Error);
            QCOMPARE(window->Messages().lastShown()->text, QString("Error! Project not Valid"));
        }
        for (const char* name : {"Btn_Info", "Btn_Opz"}) {
            When_Modal([](QDialog& dialog) { dialog.reject(); });
            Click(name);
        }
        QCOMPARE(window->Messages().shownCount(), 6);
        // The refused step must not have made the map window either, so the accessor still gives
        // null.
        QCOMPARE(window->Data_Array_Map(), nullptr);

        // The configuration is opened on the state directly, without telling the window. The next
        // click still passes, so the step looks at the state when it is pressed and not at
        // something remembered earlier.
        QVERIFY(vellicor::Open_Project(*state, "Line1").ok());
        When_Modal([](QDialog& dialog) { dialog.reject(); }); // the step's dialog opens
        Click("Btn_Prm_Gen");
        QCOMPARE(window->Messages().shownCount(), 6);
    }

    // Follows one export target through its cases in order: cancelled, new file, existing file
    // kept, existing file replaced, and a configuration that cannot be read. The name and the
    // answer are both prepared before each click, since the click runs the whole step.
    void EsiFile_SavedWhereChosenAfterOverwriteQuestion() {
        fs::create_directories(Projects() / "Line1" / "bin");
        Start();
        QVERIFY(vellicor::Open_Project(*state, "Line1").ok());
        auto& dialogs = window->Save_Dialogs();
        auto& messages = window->Messages();
        const fs::path device = Projects() / "Line1" / "device";

        dialogs.setNextFileName(std::nullopt); // cancelled: nothing written
        Click("Btn_EtherCAT_ESI_File");
        // The dialog is offered a file named after the configuration, inside the configuration's
        // folder. The offer is recorded even when the user cancels.
        QCOMPARE(dialogs.lastShown()->start, Projects() / "Line1" / "Line1.xml");
        QCOMPARE(dialogs.lastShown()->filter, QString("EtherCAT ESI File (*.xml)"));
        QVERIFY(fs::is_empty(Projects() / "Line1" / "bin"));

        dialogs.setNextFileName(device); // a name without extension gets ".xml"
        Click("Btn_EtherCAT_ESI_File");
        const fs::path written = Projects() / "Line1" / "device.xml";
        QVERIFY(fs::exists(written));
        // A file that did not exist before is written without a question; this also holds for the
        // name after ".xml" was added.
        QCOMPARE(messages.shownCount(), 0);
        // Remembered so that the two overwrite cases can be told apart by size: the file is
        // replaced by the 4 bytes of "mine", No must leave 4, and Yes must bring this size back.
        const auto size = fs::file_size(written);

        { std::ofstream(written, std::ios::trunc) << "mine"; }
        dialogs.setNextFileName(written);
        messages.setNextAnswer(Message_Service::Answer::No);
        Click("Btn_EtherCAT_ESI_File");
        QCOMPARE(messages.lastShown()->kind, Message_Service::Kind::Confirmation);
        QCOMPARE(messages.lastShown()->text, T(903));
        QCOMPARE(fs::file_size(written), std::uintmax_t{4});

        dialogs.setNextFileName(written);
        messages.setNextAnswer(Message_Service::Answer::Yes);
        Click("Btn_EtherCAT_ESI_File");
        QCOMPARE(fs::file_size(written), size);

        // A damaged process-data file is reported and nothing is written.
        { std::ofstream(Projects() / "Line1" / "EtherCAT_Slave.xml") << "<EtherCAT_Slave>"; }
        dialogs.setNextFileName(Projects() / "Line1" / "other.xml");
        Click("Btn_EtherCAT_ESI_File");
        QCOMPARE(messages.lastShown()->kind, Message_Service::Kind::Error);
        // Only the beginning is compared, as the message continues after text 1560.
        QVERIFY(messages.lastShown()->text.startsWith(T(1560)));
        QVERIFY(!fs::exists(Projects() / "Line1" / "other.xml"));
    }

    // Errors of the internal data array are asked about before Update Device builds: No keeps
    // the old banks and opens nothing, Yes builds and opens the update dialog.
    void UpdateDevice_AsksBeforeBuildingWithErrors() {
        const fs::path conf = Projects() / "Line1";
        fs::create_directories(conf / "bin");
        std::ofstream(conf / "ParGen.xml")
            << "<Par_Gen><EtherCAT_Slave_Name>L</EtherCAT_Slave_Name>"
               "</Par_Gen>";
        // Both rows are enabled and have the same Position, 1999, so the second value overlaps the
        // first. That is an error the user may accept, unlike the refused configuration further
        // down. The files are written before Start and before the configuration is opened.
        std::ofstream(conf / "NMEA_0183_Set_Access.xml")
            << "<NMEA_0183><NMEA_Listener>"
               "<row Enable=\"Y\" Serial_Channel=\"RS232\" Sentence=\"GGA\" "
               "DataField=\"GPS Quality indicator [decimal]\" Position=\"1999\"/>"
               "<row Enable=\"Y\" Serial_Channel=\"RS232\" Sentence=\"GGA\" "
               "DataField=\"Horizontal dilution of precision [floating point]\" "
               "Position=\"1999\"/></NMEA_Listener></NMEA_0183>";
        Start();
        QVERIFY(vellicor::Open_Project(*state, "Line1").ok());
        auto& messages = window->Messages();

        messages.setNextAnswer(Message_Service::Answer::No);
        Click("Btn_CreateBin");
        QCOMPARE(messages.lastShown()->kind, Message_Service::Kind::Confirmation);
        QVERIFY(messages.lastShown()->text.startsWith(T(vellicor::Msg_Prebuild_Errors)));
        QVERIFY(messages.lastShown()->text.contains("overlaps"));
        // The bin folder was empty from the start, so this shows that No came before the first
        // bank was written.
        QVERIFY(fs::is_empty(conf / "bin"));

        // Set inside the act, because an update dialog that never opened would otherwise go
        // unnoticed: the act would simply not run.
        bool boot_shown = false;
        When_Modal([&](QDialog& dialog) {
            boot_shown = true;
            dialog.reject();
        });
        // Prepared after the act but before the click, as the question comes first and the dialog
        // follows on Yes. The banks must be there by the time the click returns.
        messages.setNextAnswer(Message_Service::Answer::Yes);
        Click("Btn_CreateBin");
        QVERIFY(boot_shown);
        QVERIFY(fs::exists(conf / "bin" / "bank2.bin"));

        // A configuration the build refuses is an error, not a question, and nothing is built.
        std::ofstream(conf / "EtherCAT_Slave.xml")
            << "<EtherCAT_Slave><EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master>"
               "<row Enable=\"Y\" Type=\"String\" Length=\"300\" Name=\"S\"/>"
               "</EtherCAT_Slave_To_Master></EtherCAT_Slave_Variables></EtherCAT_Slave>";
        // The banks of the accepted build are still in the folder, so their mere existence proves
        // nothing here. The unchanged write time of bank3.bin is what shows that the refused build
        // left them alone.
        const auto bank3 = fs::last_write_time(conf / "bin" / "bank3.bin");
        modals.Arm(); // an update dialog that opened after all would be closed, not waited on
        Click("Btn_CreateBin");
        QCOMPARE(messages.lastShown()->kind, Message_Service::Kind::Error);
        // The closing sentence is compared at the end because the reason for the refusal stands
        // before it in the message.
        QVERIFY(messages.lastShown()->text.endsWith(T(vellicor::Msg_Prebuild_Refused)));
        QCOMPARE(fs::last_write_time(conf / "bin" / "bank3.bin"), bank3);
    }

    // An updater that another run started still holds its lock: no new banks under it, even
    // before this run has opened its update dialog.
    void UpdateDevice_WaitsForAnUpdaterOfAnotherRun() {
        const fs::path conf = Projects() / "Line1";
        fs::create_directories(conf / "bin");
        Start();
        QVERIFY(vellicor::Open_Project(*state, "Line1").ok());
        // Plays the updater of another run by taking the lock file at the path the window checks.
        // The object is a local of the test, so it is still there when the button is clicked. A
        // wait of 0 ms is enough, as nothing else uses this temporary folder.
        vellicor::File_Lock other_run;
        std::string reason;
        QCOMPARE(other_run.Take(vellicor::Join_Path(state->Exe_Dir, vellicor::Updater_Lock_Name),
                                std::chrono::milliseconds(0), reason),
                 vellicor::File_Lock::Outcome::Taken);
        auto& messages = window->Messages();
        modals.Arm(); // an update dialog that opened after all would be closed, not waited on
        Click("Btn_CreateBin");
        QCOMPARE(messages.lastShown()->kind, Message_Service::Kind::Error);
        QCOMPARE(messages.lastShown()->text, T(vellicor::Msg_Updater_Still_Running));
        // The lock has to be looked at before the build: a check made afterwards would show the
        // same message but leave new banks here.
        QVERIFY(fs::is_empty(conf / "bin"));
    }

    // A folder at the updater's lock is no free lock: Update Device says what is in the way and
    // builds nothing.
    void UpdateDevice_NamesWhatBlocksTheUpdatersLock() {
        const fs::path conf = Projects() / "Line1";
        fs::create_directories(conf / "bin");
        Start();
        QVERIFY(vellicor::Open_Project(*state, "Line1").ok());
        const fs::path lock = vellicor::Join_Path(state->Exe_Dir, vellicor::Updater_Lock_Name);
        // A folder with the lock file's name can be neither opened nor locked as a file. The step
        // must tell this case from a lock that is held, which has a message of its own.
        fs::create_directory(lock);
        auto& messages = window->Messages();
        modals.Arm(); // an update dialog that opened after all would be closed, not waited on
        Click("Btn_CreateBin");
        QCOMPARE(messages.lastShown()->kind, Message_Service::Kind::Error);
        // The message is put together from the translated text, the full path and a fixed reason,
        // so the user learns which folder to remove.
        QCOMPARE(messages.lastShown()->text, T(vellicor::Msg_Lock_File_Blocked) +
                                                 vellicor::Path_To_Q(lock) +
                                                 ": it is a folder, not a file");
        QVERIFY(fs::is_empty(conf / "bin"));
        fs::remove(lock);
    }

    // Checks the two services that the other tests rely on, without any window. A prepared answer
    // keeps a real box from opening even while the service is attended, and it is used for a
    // single call.
    void Services_AnswerInAdvance() {
        Message_Service messages("CX4512A");
        messages.setNextAnswer(Message_Service::Answer::Yes);
        QVERIFY(messages.Confirm(nullptr, "Overwrite?"));
        messages.setUnattended(true);
        // The prepared Yes was used up by the first question, so this one falls back to the
        // unattended answer, No.
        QVERIFY(!messages.Confirm(nullptr, "Again?"));
        messages.Warning(nullptr, "Device Not Found!");
        // Both questions and the warning are counted, so messages answered without a user are
        // still recorded. Tests that compare shownCount depend on this.
        QCOMPARE(messages.shownCount(), 3);
        QCOMPARE(messages.lastShown()->kind, Message_Service::Kind::Warning);
        QCOMPARE(messages.lastShown()->text, QString("Device Not Found!"));

        vellicor::Save_Dialog_Service dialogs;
        dialogs.setNextFileName(fs::path("/tmp/device.xml"));
        const auto chosen = dialogs.Ask(nullptr, "ESI", "/tmp/conf", "*.xml");
        QCOMPARE(chosen, std::optional<fs::path>("/tmp/device.xml"));
        QCOMPARE(dialogs.lastShown()->start, fs::path("/tmp/conf"));
        QCOMPARE(dialogs.lastShown()->title, QString("ESI"));
        dialogs.setUnattended(true);
        // The prepared name was taken by the first call; now there is none, and the result is the
        // same as a cancelled dialog. The call is still counted, hence 2 below.
        QVERIFY(!dialogs.Ask(nullptr, "ESI", "/tmp/conf", "*.xml").has_value());
        QCOMPARE(dialogs.shownCount(), 2);
    }

    // The expected text shows which values a run without a settings file starts from. Only the
    // project name and the table option differ from them, because the test sets these two before
    // closing.
    void Close_WritesSettings() {
        fs::create_directories(Projects() / "Line1");
        Start();
        QVERIFY(vellicor::Open_Project(*state, "Line1").ok());
        state->Enable_Jump_Table = true;
        Click("Btn_Close");
        QVERIFY(!window->isVisible());
        QFile file(vellicor::Path_To_Q(Exe_Dir() / "Vellicor.xml"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // simplified and remove together drop all line breaks and indentation, so the comparison
        // is about elements and values and not layout. Blanks inside a value would vanish too, so
        // the values used here contain none.
        const QString text = QString::fromUtf8(file.readAll()).simplified().remove(' ');
        QCOMPARE(text, QString("<Conf_Settings><lastproj><projectname>Line1</projectname>"
                               "</lastproj><lastipadd><ipaddress>192.168.2.205</ipaddress>"
                               "</lastipadd><lastlang><language>English</language></lastlang>"
                               "<lastinternet><enable_internet>0</enable_internet>"
                               "<enable_update>0</enable_update><enable_jump_field_tables>1"
                               "</enable_jump_field_tables><Double_Click_Auto_Size>0"
                               "</Double_Click_Auto_Size></lastinternet></Conf_Settings>"));
    }

    // A folder in the file's place makes the write fail on every platform. The error must be
    // reported, yet the window closes all the same, so that a settings file that cannot be written
    // does not trap the user in the program.
    void Close_WriteFailureShownThenCloses() {
        Start();
        fs::create_directory(Exe_Dir() / "Vellicor.xml"); // a folder where the file belongs
        window->close();
        QVERIFY(!window->isVisible());
        QCOMPARE(window->Messages().lastShown()->kind, Message_Service::Kind::Error);
        QVERIFY(window->Messages().lastShown()->text.startsWith(T(1562)));
    }

    // Both the internet option and the update check are on in this file, which is what makes the
    // timer run from the start. The first check is due after 60000 ms, one minute.
    void Start_RestoresRememberedConfiguration() {
        fs::create_directories(Projects() / "Line1");
        Write_Settings("<Conf_Settings><lastproj><projectname>Line1</projectname></lastproj>"
                       "<lastinternet><enable_internet>1</enable_internet><enable_update>1"
                       "</enable_update></lastinternet></Conf_Settings>");
        Start();
        QCOMPARE(Text_Of(*window, "L_Name_Conf"), T(11));
        QCOMPARE(Text_Of(*window, "L_Name_Conf_L2"), QString("Line1"));
        auto* timer = window->findChild<QTimer*>("Timer_Update");
        QVERIFY(timer != nullptr);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 60000);
    }

    // A remembered configuration whose folder is missing counts as none: the labels say so and a
    // step refuses with text 18. The name itself survives the run, as closing writes it back to
    // the settings.
    void Start_RememberedConfigurationGoneKeepsName() {
        Write_Settings("<Conf_Settings><lastproj><projectname>Gone</projectname></lastproj>"
                       "</Conf_Settings>");
        Start();
        QCOMPARE(Text_Of(*window, "L_Name_Conf"), T(9));
        QCOMPARE(Text_Of(*window, "L_Name_Conf_L2"), T(10));
        Click("Btn_NMEA0183_Access");
        QCOMPARE(window->Messages().lastShown()->text, T(18));
        window->close();
        QFile file(vellicor::Path_To_Q(Exe_Dir() / "Vellicor.xml"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("<projectname>Gone</projectname>"));
    }

    void Labels_ShowNamesAsTheyStand() {
        fs::create_directories(Projects() / "&lt;i&gt;Line"); // markup, and a name Windows allows
        Start();
        QVERIFY(vellicor::Open_Project(*state, "&lt;i&gt;Line").ok());
        // Open_Project changed the state behind the window, so the labels have to be filled again
        // before they are read.
        window->Set_Lang();
        QLabel& name = Child<QLabel>(*window, "L_Name_Conf_L2");
        QCOMPARE(name.text(), QString("&lt;i&gt;Line"));
        // With automatic format detection a label can take these entities for rich text and show
        // angle brackets in their place, a name that no folder has. Plain text shows the
        // characters as they are.
        QCOMPARE(name.textFormat(), Qt::PlainText);
    }

    // A message box is a window of its own: it takes the program's font and colours itself,
    // not the system's.
    void MessageBoxes_HaveTheWindowsLook() {
        QWidget look;
        vellicor::Apply_Window_Look(look);
        // This service is left attended on purpose, as the test needs real boxes to measure; the
        // act closes them. No window is started, and look supplies the expected font and colours.
        vellicor::Message_Service messages("SW");
        for (const bool question : {false, true}) {
            QFont font;
            QColor background;
            When_Modal([&](QDialog& box) {
                font = box.font();
                background = box.palette().color(QPalette::Window);
                // Rejecting the box answers a question with No, which the Confirm check below
                // expects.
                box.reject();
            });
            if (question) {
                QVERIFY(!messages.Confirm(nullptr, "sure?"));
            } else {
                messages.Error(nullptr, "failed");
            }
            QCOMPARE(font, look.font());
            QCOMPARE(background, look.palette().color(QPalette::Window));
        }
    }

    void Info_ShowsTheAboutBox() {
        Start();
        QStringList texts;
        When_Modal([&](QDialog& dialog) {
            QCOMPARE(dialog.windowTitle(), QString("About..."));
            QCOMPARE(dialog.size(), QSize(425, 148));
            // The names run in pairs of caption and value, the order in which the expected list is
            // written: "Version :" from Label3 is followed by "1.001" from Label10.
            for (const char* name : {"Label1", "Label2", "Label6", "Label9", "Label3", "Label10",
                                     "Label8", "Label12"}) {
                texts << Text_Of(dialog, name);
            }
            QLabel& logo = Child<QLabel>(dialog, "Image2");
            QCOMPARE(logo.geometry(), QRect(32, 24, 81, 81));
            // The logo and the address are both links to the home page. With one click on each,
            // exactly two pages must be recorded, and the loop after the dialog checks both.
            QTest::mouseClick(&logo, Qt::LeftButton);
            QLabel& address = Child<QLabel>(dialog, "Label4");
            QCOMPARE(address.pos(), QPoint(316, 131));
            QTest::mouseClick(&address, Qt::LeftButton, {}, address.rect().center());
            QTest::mouseClick(&Child<QPushButton>(dialog, "LbButton1"), Qt::LeftButton);
        });
        Click("Btn_Info");
        QCOMPARE(texts, (QStringList{"Software Vellicor ", "EtherCAT Slave / NMEA0183 - Converter",
                                     "Software Code : ", "CX4512A", "Version :", "1.001",
                                     "Document Code :", "UM4512A"}));
        QCOMPARE(opened.size(), 2);
        for (const QUrl& url : opened) {
            QCOMPARE(url.path(), QString("/HOME/default.asp"));
        }
        // Its texts are fixed: a change of language leaves them.
        state->Lang_Strings.Set(12, "Informazioni");
        window->Change_Language();
        QCOMPARE(Text_Of(window->About_Dialog(), "Label3"), QString("Version :"));
    }

    void Options_LanguagePagesAndFlags() {
        // Seven languages fill one page of six and leave one for the second: A to F on page 1, G
        // alone on page 2. That is the smallest number that shows both the paging and an unused
        // slot.
        for (const char* name : {"A", "B", "C", "D", "E", "F", "G"}) {
            Write_Language((std::string(name) + ".lng").c_str(), "STR0 = x\n");
        }
        QImage flag(8, 8, QImage::Format_RGB32);
        flag.fill(Qt::red);
        flag.setPixelColor(0, 7, Qt::green); // its bottom-left colour is drawn transparent
        // A second green pixel, in the opposite corner. It shows that the colour of the
        // bottom-left pixel is made transparent wherever it occurs: (7, 0) ends with alpha 0,
        // while the red at (4, 4) stays.
        flag.setPixelColor(7, 0, Qt::green);
        flag.save(vellicor::Path_To_Q(Exe_Dir() / "LANGUAGE" / "A.bmp"));
        Start();
        When_Modal([this](QDialog& dialog) {
            QCOMPARE(dialog.size(), QSize(509, 373));
            QCOMPARE(Text_Of(dialog, "L_Page_Lang"), QString("Page 1 / 2"));
            QVERIFY(!Child<QPushButton>(dialog, "Btn_Prev").isVisible());
            QVERIFY(Child<QPushButton>(dialog, "Btn_Next").isVisible());
            QCOMPARE(Text_Of(dialog, "L_L1"), QString("A"));
            QCOMPARE(Text_Of(dialog, "L_L6"), QString("F"));
            const QImage shown = Child<QLabel>(dialog, "I_L1").pixmap().toImage(); // its own
            QCOMPARE(shown.size(), QSize(8, 8));                                   // not scaled
            QCOMPARE(shown.pixelColor(7, 0).alpha(), 0);
            QCOMPARE(shown.pixelColor(4, 4), QColor(Qt::red));
            QVERIFY(Child<QLabel>(dialog, "I_L2").pixmap().isNull()); // no flag, no default
            QVERIFY(Child<QLabel>(dialog, "L_L2").isVisible());
            QTest::mouseClick(&Child<QPushButton>(dialog, "Btn_Next"), Qt::LeftButton);
            QCOMPARE(Text_Of(dialog, "L_Page_Lang"), QString("Page 2 / 2"));
            QVERIFY(Child<QPushButton>(dialog, "Btn_Prev").isVisible());
            QVERIFY(!Child<QPushButton>(dialog, "Btn_Next").isVisible());
            QCOMPARE(Text_Of(dialog, "L_L1"), QString("G"));
            // Page 2 uses slot 1 for G, so the name and the flag in slot 2 must both disappear
            // instead of keeping B from the page before.
            QVERIFY(!Child<QLabel>(dialog, "L_L2").isVisible());
            QVERIFY(!Child<QLabel>(dialog, "I_L2").isVisible());
            dialog.reject();
        });
        Click("Btn_Opz");
    }

    // English needs no file: it is named as the current language although the list is empty. The
    // page count then reads 1 / 1 and not 1 / 0, with both page buttons hidden.
    void Options_NoLanguageFiles() {
        Start();
        When_Modal([this](QDialog& dialog) {
            QCOMPARE(Text_Of(dialog, "L_Page_Lang"), QString("Page 1 / 1"));
            QCOMPARE(Text_Of(dialog, "L_Sel_Lang"), T(304) + "English");
            for (const char* name : {"Btn_Prev", "Btn_Next"}) {
                QVERIFY(!Child<QPushButton>(dialog, name).isVisible());
            }
            for (const char* name : {"I_L1", "L_L1", "I_L6", "L_L6"}) {
                QVERIFY(!Child<QLabel>(dialog, name).isVisible());
            }
            dialog.reject();
        });
        Click("Btn_Opz");
    }

    // A chosen language takes effect at once in the main window and in the open dialog, so Cancel
    // has to undo it everywhere. The test goes through No, then Yes with Cancel, then Yes with OK,
    // which is the one that writes the settings.
    void Options_LanguageChangeCancelAndOk() {
        Write_Language("Italiano.lng", "STR1 = Passo 1\nSTR300 = Opzioni\nSTR313 = Annulla\n");
        Start();
        auto& messages = window->Messages();
        QString during_main, during_dialog;
        When_Modal([&](QDialog& dialog) {
            messages.setNextAnswer(Message_Service::Answer::No);
            QTest::mouseClick(&Child<QLabel>(dialog, "L_L1"), Qt::LeftButton);
            QCOMPARE(Text_Of(*window, "L_Step_1"), T(1)); // No: nothing changes
            messages.setNextAnswer(Message_Service::Answer::Yes);
            QTest::mouseClick(&Child<QLabel>(dialog, "L_L1"), Qt::LeftButton);
            // Read while the dialog is open, before Cancel puts the old language back; after the
            // click these texts could no longer be seen.
            during_main = Text_Of(*window, "L_Step_1");
            during_dialog = Child<QPushButton>(dialog, "Btn_Cancel").text();
            QCOMPARE(Text_Of(dialog, "L_Sel_Lang"), T(304) + "Italiano");
            QTest::mouseClick(&Child<QPushButton>(dialog, "Btn_Cancel"), Qt::LeftButton);
        });
        Click("Btn_Opz");
        QCOMPARE(messages.lastShown()->kind, Message_Service::Kind::Confirmation);
        // The question still names English as the old language, which shows that the No before it
        // had left the language unchanged.
        QCOMPARE(messages.lastShown()->text,
                 QString("Do you want to change the Language from English to Italiano?"));
        QCOMPARE(during_main, QString("Passo 1"));
        QCOMPARE(during_dialog, QString("Annulla"));
        // Cancel: every window back in the language it had when the dialog opened.
        QCOMPARE(Text_Of(*window, "L_Step_1"), QString("Step 1"));
        QCOMPARE(window->Soft_Options_Dialog().windowTitle(), QString("Software Options"));
        QCOMPARE(state->Language_Name, std::string("English"));
        QVERIFY(!fs::exists(Exe_Dir() / "Vellicor.xml"));

        messages.setNextAnswer(Message_Service::Answer::Yes);
        When_Modal([](QDialog& dialog) {
            // The flag's label selects the language just as the name's label does, even here where
            // the language has no flag file.
            QTest::mouseClick(&Child<QLabel>(dialog, "I_L1"), Qt::LeftButton);
            QTest::mouseClick(&Child<QPushButton>(dialog, "Btn_OK"), Qt::LeftButton);
        });
        Click("Btn_Opz");
        QCOMPARE(Text_Of(*window, "L_Step_1"), QString("Passo 1"));
        QCOMPARE(state->Language_Name, std::string("Italiano"));
        QFile file(vellicor::Path_To_Q(Exe_Dir() / "Vellicor.xml")); // Save_Setting after OK
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("<language>Italiano</language>"));
    }

    void Options_CheckBoxesAndTimer() {
        Write_Settings("<Conf_Settings><lastinternet><enable_internet>1</enable_internet>"
                       "<enable_update>1</enable_update></lastinternet></Conf_Settings>");
        Start();
        auto* timer = window->findChild<QTimer*>("Timer_Update");
        QVERIFY(timer->isActive());
        // Each flag starts with the opposite of the value expected later, so the checks fail if
        // the act does not run to its end.
        bool update_enabled = true, check_enabled = true, update_checked = false;
        When_Modal([&](QDialog& dialog) {
            Show_Page(dialog, "TS_Con_Options");
            // The boxes are set before their dependent states are worked out.
            QVERIFY(Child<QPushButton>(dialog, "Btn_Check_Update").isEnabled());
            QTest::mouseClick(&Child<QCheckBox>(dialog, "CB_En_Con"), Qt::LeftButton, {},
                              QPoint(6, 10)); // on the box itself
            // Turning the internet option off disables the update box and the check button but
            // keeps the tick. After OK, Enable_Update is therefore still true, and switching the
            // internet on again brings the timer back without a second setting.
            update_enabled = Child<QCheckBox>(dialog, "CB_Update").isEnabled();
            update_checked = Child<QCheckBox>(dialog, "CB_Update").isChecked();
            check_enabled = Child<QPushButton>(dialog, "Btn_Check_Update").isEnabled();
            // Set directly because this box is on another page, TS_Soft_Settings, and could not be
            // clicked from here.
            Child<QCheckBox>(dialog, "CB_Soft_Set_Jump_Table").setChecked(true);
            QTest::mouseClick(&Child<QPushButton>(dialog, "Btn_OK"), Qt::LeftButton);
        });
        Click("Btn_Opz");
        QVERIFY(!update_enabled);
        QVERIFY(update_checked);
        QVERIFY(!check_enabled);
        QVERIFY(!state->Enable_Internet);
        QVERIFY(state->Enable_Update);
        QVERIFY(state->Enable_Jump_Table);
        QVERIFY(!timer->isActive());

        When_Modal([](QDialog& dialog) {
            QVERIFY(!Child<QCheckBox>(dialog, "CB_Update").isEnabled());
            Child<QCheckBox>(dialog, "CB_En_Con").setChecked(true);
            QTest::mouseClick(&Child<QPushButton>(dialog, "Btn_OK"), Qt::LeftButton);
        });
        Click("Btn_Opz");
        // The timer starts over with the one-minute wait of a program start, and not with the two
        // hours that follow a finished check.
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 60000);
    }

    void Options_CheckUpdateShowsTheResult() {
        Write_Settings("<Conf_Settings><lastinternet><enable_internet>1</enable_internet>"
                       "<enable_update>1</enable_update></lastinternet></Conf_Settings>");
        // The program's own version is 1.001, so 1.005 counts as newer and 0.000 does not. The
        // prefix is written in small letters in the first reply, which must be read as well.
        Loopback_Http_Server newer(Loopback_Http_Server::Mode::Reply, Version_Reply("ver. 1.005"));
        Loopback_Http_Server none(Loopback_Http_Server::Mode::Reply, Version_Reply("VER. 0.000"));
        Start();
        QString first, running, second;
        When_Modal([&](QDialog& dialog) {
            Show_Page(dialog, "TS_Con_Options");
            QLabel& result = Child<QLabel>(dialog, "LL_Check_Update");
            QVERIFY(!result.isVisible());
            Serve_Version(newer);
            QTest::mouseClick(&Child<QPushButton>(dialog, "Btn_Check_Update"), Qt::LeftButton);
            // Waiting for the text to differ from "running" works because the click sets that text
            // before it returns. Otherwise the loop could end at once on an empty or older text.
            QTRY_VERIFY_WITH_TIMEOUT(result.text() != T(vellicor::Msg_Version_Check_Running), 2500);
            first = result.text();
            QTest::mouseClick(&result, Qt::LeftButton, {}, result.rect().center());
            Serve_Version(none);
            // A disabled button ignores a click, so the second check has to wait until the button
            // is ready again.
            QTRY_VERIFY(Child<QPushButton>(dialog, "Btn_Check_Update").isEnabled());
            QTest::mouseClick(&Child<QPushButton>(dialog, "Btn_Check_Update"), Qt::LeftButton);
            running = result.text(); // the earlier answer gives way at once
            QTRY_VERIFY_WITH_TIMEOUT(result.text() != T(vellicor::Msg_Version_Check_Running), 2500);
            // The label carried a link after the first answer. With nothing newer both the target
            // and the underline must be gone, or a click would still open the download page.
            QVERIFY(vellicor::Link_Target(result).isEmpty());
            QVERIFY(!result.font().underline());
            second = result.text();
            dialog.reject();
        });
        Click("Btn_Opz");
        QVERIFY(first.contains(T(314)));
        QCOMPARE(running, T(vellicor::Msg_Version_Check_Running));
        QCOMPARE(second, T(315));
        // The one recorded page comes from the click on the first answer; the fragment names the
        // document within the download page.
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.front().path(), QString("/Home/download/download.asp"));
        QCOMPARE(opened.front().fragment(), QString("DV4512A"));
    }

    // A check still running when the dialog is cancelled leaves the next opening its button,
    // and a click there shows that check's answer without asking the server again.
    void Options_CancelledCheckLeavesTheButtonToTheNextOpening() {
        Write_Settings("<Conf_Settings><lastinternet><enable_internet>1</enable_internet>"
                       "<enable_update>1</enable_update></lastinternet></Conf_Settings>");
        Loopback_Http_Server silent(Loopback_Http_Server::Mode::Silent, "");
        Start();
        window->Set_Version_Server({"127.0.0.1", silent.port(), std::chrono::milliseconds(800)});
        When_Modal([](QDialog& dialog) {
            Show_Page(dialog, "TS_Con_Options");
            QTest::mouseClick(&Child<QPushButton>(dialog, "Btn_Check_Update"), Qt::LeftButton);
            dialog.reject(); // while the server is still asked
        });
        Click("Btn_Opz");
        // Both start with the value that would fail, so an act that never ran is noticed.
        bool enabled_at_once = false, shown_at_once = true;
        QString answer;
        When_Modal([&](QDialog& dialog) {
            Show_Page(dialog, "TS_Con_Options");
            QPushButton& check = Child<QPushButton>(dialog, "Btn_Check_Update");
            QLabel& result = Child<QLabel>(dialog, "LL_Check_Update");
            enabled_at_once = check.isEnabled();
            QTest::qWait(1200); // the earlier opening's answer comes and is not shown
            shown_at_once = result.isVisible();
            QVERIFY(check.isEnabled());
            QTest::mouseClick(&check, Qt::LeftButton);
            QVERIFY(result.isVisible()); // saying that a check runs
            QTRY_VERIFY_WITH_TIMEOUT(result.text() != T(vellicor::Msg_Version_Check_Running), 2500);
            answer = result.text();
            // Turning the check off disables the button, turning it on enables it again.
            QTest::mouseClick(&Child<QCheckBox>(dialog, "CB_Update"), Qt::LeftButton, {},
                              QPoint(6, 10));
            QVERIFY(!check.isEnabled());
            QTest::mouseClick(&Child<QCheckBox>(dialog, "CB_Update"), Qt::LeftButton, {},
                              QPoint(6, 10));
            QVERIFY(check.isEnabled());
            dialog.reject();
        });
        Click("Btn_Opz");
        QVERIFY(enabled_at_once);
        QVERIFY(!shown_at_once);
        // A server that does not reply within the limit leads to text 315, the same as a reply
        // with no newer version.
        QCOMPARE(answer, T(315));
        QCOMPARE(silent.requests().size(), std::size_t{2});
    }

    // Enter presses only the focused button: in a field, a list or a box it does nothing.
    void Keyboard_EnterInDialogsPressesOnlyTheFocusedButton() {
        fs::create_directories(Projects() / "Line1");
        Start();
        struct Case {
            const char* step;
            const char* focus;
            bool closes;
        };
        // The name field of Btn_New is not in this table because Enter there accepts the name, as
        // New_CreatesConfigurationThroughDialog checks. An entry with closes set to false must
        // still be open after the key.
        const Case cases[] = {
            {"Btn_Open", "ListBox1", false}, {"Btn_Open", "Btn_Cancel", true},
            {"Btn_Open", "Btn_OK", true},    {"Btn_Opz", "PC_Options", false},
            {"Btn_Opz", "CB_En_Con", false}, {"Btn_Opz", "CB_Soft_Set_Jump_Table", false},
            {"Btn_Opz", "Btn_Cancel", true}, {"Btn_Info", "LbButton1", true},
            {"Btn_New", "Btn_Cancel", true},
        };
        for (const Case& c : cases) {
            bool closed = false;
            When_Modal([&](QDialog& dialog) {
                QWidget& target = Child<QWidget>(dialog, c.focus);
                // A widget on a hidden tab page cannot take the focus, so the page that contains
                // the target is shown first. The dialog's buttons and the tab widget itself lie on
                // none of the pages, and for them the loop changes nothing.
                if (auto* pages = dialog.findChild<QTabWidget*>("PC_Options")) {
                    for (int i = 0; i < pages->count(); ++i) {
                        if (pages->widget(i)->isAncestorOf(&target)) {
                            pages->setCurrentIndex(i);
                        }
                    }
                }
                target.setFocus();
                QTRY_VERIFY2(target.hasFocus(), c.focus);
                QTest::keyClick(&target, Qt::Key_Return);
                closed = !dialog.isVisible();
                // A dialog that rightly stayed open has to be closed here, as the click that
                // opened it is still waiting.
                if (!closed) {
                    dialog.reject();
                }
            });
            Click(c.step);
            QVERIFY2(closed == c.closes, c.focus);
        }
        // Only Open's OK took the configuration; nothing wrote the settings.
        QCOMPARE(state->Active_Conf_Name, std::string("Line1"));
        QVERIFY(!fs::exists(Exe_Dir() / "Vellicor.xml"));
        QCOMPARE(window->Messages().shownCount(), 0);
    }

    // Every dialog lives for the run: each showing starts with the focus on the control its
    // window puts it on, never on the button an earlier showing left it on, and opens with its
    // frame centred on the screen (an editor wider than the screen with its left edge on it),
    // wherever the main window stands.
    void Dialogs_EveryShowingCentredWithTheFocusOnItsFirstControl() {
        fs::create_directories(Projects() / "Line1" / "bin");
        Start();
        QVERIFY(vellicor::Open_Project(*state, "Line1").ok());
        // Moves the main window into the corner, so that a dialog centred on its parent instead of
        // the screen would be found out.
        window->move(0, 0);
        struct Case {
            const char* step; // null: the update dialog, opened as Update Device opens it
            const char* first_focus;
            const char* button; // where the first showing leaves the focus
        };
        const Case cases[] = {
            {"Btn_New", "E_New_Proj", "Btn_OK"},
            {"Btn_Open", "ListBox1", "Btn_OK"},
            {"Btn_Opz", "PC_Options", "Btn_OK"},
            {"Btn_Info", "LbButton1", "LbButton1"},
            {"Btn_Prm_Gen", "E_EthConn_Device_Name", "Btn_OK"},
            {"Btn_NMEA0183_Access", "ASG", "Btn_OK"},
            {"Btn_EtherCAT_Set_Access", "ASG_SlaveMaster", "Btn_OK"},
            {nullptr, "E_IP1", "Btn_Update"},
        };
        for (const Case& c : cases) {
            // The first showing ends with the focus moved and the dialog in the corner; the second
            // must have put both right. One showing alone would also pass if these were set just
            // when the dialog is made.
            for (int showing = 0; showing < 2; ++showing) {
                bool checked = false;
                When_Modal([&](QDialog& dialog) {
                    const QString name = dialog.objectName() + " " + c.first_focus;
                    QWidget& first = Child<QWidget>(dialog, c.first_focus);
                    QWidget* focus = dialog.focusWidget();
                    // The focus may lie on a widget inside the named one, so an ancestor counts as
                    // well.
                    QVERIFY2(focus == &first || first.isAncestorOf(focus), qPrintable(name));
                    const QRect screen = dialog.screen()->availableGeometry();
                    const QRect frame = dialog.frameGeometry();
                    // Makes sure that the frame is really included in frameGeometry. Without a
                    // title bar the height would equal the dialog's, and centring the frame could
                    // not be told from centring the contents.
                    QVERIFY2(frame.height() > dialog.height(), qPrintable(name));
                    QVERIFY2(frame.center().y() == screen.center().y() ||
                                 frame.height() > screen.height(),
                             qPrintable(name));
                    // A frame wider than the screen cannot be centred without hiding its left
                    // part, so its left edge must then match the screen's. A frame that is too
                    // high is let through without a check of its place.
                    QVERIFY2(frame.width() > screen.width()
                                 ? frame.left() == screen.left()
                                 : frame.center().x() == screen.center().x(),
                             qPrintable(name));
                    Child<QWidget>(dialog, c.button).setFocus();
                    dialog.move(1, 1);
                    checked = true;
                    dialog.reject();
                });
                if (c.step != nullptr) {
                    Click(c.step);
                } else {
                    window->Boot_Dialog().exec();
                }
                // The flag is set after the last check in the act, so it stays false if the dialog
                // did not open or a check failed.
                QVERIFY2(checked, c.first_focus);
            }
        }
        // The dialogs were opened and rejected twice each, and neither file may have come from
        // that.
        QVERIFY(!fs::exists(Projects() / "Line1" / "ParGen.xml"));
        QVERIFY(!fs::exists(Projects() / "Line1" / "NMEA_0183_Set_Access.xml"));
    }

    // Escape and the close box close the options at once while nothing was changed there;
    // after a change both ask 842 and stay open on No. Cancel always closes.
    void Options_EscapeDropsNoChangeUnseen() {
        Start();
        bool closed_unchanged = false, closed_changed = true;
        When_Modal([&](QDialog& dialog) {
            QTest::keyClick(&dialog, Qt::Key_Escape);
            closed_unchanged = !dialog.isVisible();
            if (!closed_unchanged) {
                dialog.reject();
            }
        });
        Click("Btn_Opz");
        When_Modal([&](QDialog& dialog) {
            Show_Page(dialog, "TS_Soft_Settings");
            QCheckBox& jump = Child<QCheckBox>(dialog, "CB_Soft_Set_Jump_Table");
            QTest::mouseClick(&jump, Qt::LeftButton, {}, QPoint(6, 10));
            QTest::keyClick(&jump, Qt::Key_Escape);
            QCOMPARE(window->Messages().lastShown()->text, T(vellicor::Msg_Discard_Option_Changes));
            // close returns false when the dialog refuses to close. The question is asked again
            // and, without a prepared answer, taken as No; together with Escape that makes the 2
            // messages counted below.
            QVERIFY(!dialog.close()); // the close box, answered No as well
            closed_changed = !dialog.isVisible();
            QCOMPARE(window->Messages().shownCount(), 2);
            QTest::mouseClick(&Child<QPushButton>(dialog, "Btn_Cancel"), Qt::LeftButton);
        });
        Click("Btn_Opz");
        QVERIFY(closed_unchanged);
        QVERIFY(!closed_changed);
        QCOMPARE(window->Messages().shownCount(), 2); // Cancel asks nothing
        When_Modal([&](QDialog& dialog) {
            Show_Page(dialog, "TS_Soft_Settings");
            QCheckBox& jump = Child<QCheckBox>(dialog, "CB_Soft_Set_Jump_Table");
            QTest::mouseClick(&jump, Qt::LeftButton, {}, QPoint(6, 10));
            // With Yes prepared, the close box must succeed and the ticked box must be thrown
            // away, so the option in the state stays off and no settings file appears.
            window->Messages().setNextAnswer(Message_Service::Answer::Yes);
            QVERIFY(dialog.close());
        });
        Click("Btn_Opz");
        QVERIFY(!state->Enable_Jump_Table);
        QVERIFY(!fs::exists(Exe_Dir() / "Vellicor.xml"));
    }

    // A click that arrives while a step builds the banks or writes the ESI file is dropped.
    void Steps_ClicksWhileBusyAreDropped() {
        fs::create_directories(Projects() / "Line1" / "bin");
        Start();
        QVERIFY(vellicor::Open_Project(*state, "Line1").ok());
        QPushButton& esi = Child<QPushButton>(*window, "Btn_EtherCAT_ESI_File");
        auto& dialogs = window->Save_Dialogs();
        // Put into the event queue before the step starts, so it is already waiting when the step
        // handles events.
        Queued_Click(esi, false).Post(); // waits while the banks are built
        When_Modal([](QDialog& dialog) { dialog.reject(); });
        Click("Btn_CreateBin");
        // Delivers whatever is still queued. A click that had merely been delayed instead of
        // dropped would open its save dialog here and raise the count.
        QCoreApplication::processEvents();
        QCOMPARE(dialogs.shownCount(), 0);

        dialogs.setNextFileName(Projects() / "Line1" / "device.xml");
        Queued_Click(esi, false).Post(); // waits while the ESI file is written
        Click("Btn_EtherCAT_ESI_File");
        QCoreApplication::processEvents();
        // The one dialog belongs to the direct click; the queued one would have made it 2.
        QCOMPARE(dialogs.shownCount(), 1);
        QVERIFY(fs::exists(Projects() / "Line1" / "device.xml"));
        QCOMPARE(window->Messages().shownCount(), 0);
    }

    // For a configuration called ParGen the usual offer would be ParGen.xml, a file that belongs
    // to the configuration and is refused as a target. The offer therefore gets "_ESI" added, and
    // accepting it as it stands must work without a message.
    void EsiFile_OffersANameItTakes() {
        fs::create_directories(Projects() / "ParGen" / "bin");
        Start();
        QVERIFY(vellicor::Open_Project(*state, "ParGen").ok());
        auto& dialogs = window->Save_Dialogs();
        dialogs.setNextFileName(std::nullopt);
        Click("Btn_EtherCAT_ESI_File");
        const fs::path offered = dialogs.lastShown()->start;
        QCOMPARE(offered, Projects() / "ParGen" / "ParGen_ESI.xml");
        dialogs.setNextFileName(offered); // taken as offered
        Click("Btn_EtherCAT_ESI_File");
        QCOMPARE(window->Messages().shownCount(), 0);
        QVERIFY(fs::exists(offered));
        QVERIFY(!fs::exists(Projects() / "ParGen" / "ParGen.xml"));
    }

    void Timer_UpdateLinkShowsItsWholeTextAsALink() {
        Write_Settings("<Conf_Settings><lastinternet><enable_internet>1</enable_internet>"
                       "<enable_update>1</enable_update></lastinternet></Conf_Settings>");
        Loopback_Http_Server newer(Loopback_Http_Server::Mode::Reply, Version_Reply("VER. 2.000"));
        Start();
        Serve_Version(newer);
        // Replaces the wait of one minute by 1 ms. The server has to be set before this, as the
        // check starts when the timer fires.
        window->findChild<QTimer*>("Timer_Update")->start(1);
        QLabel& link = Child<QLabel>(*window, "LL_Update");
        QTRY_VERIFY_WITH_TIMEOUT(link.isVisible(), 2500);
        QCOMPARE(link.text(), QString("New Version Available. Click Here for more Details"));
        QCOMPARE(vellicor::Link_Target(link), vellicor::To_Q(vellicor::Download_Page_Url()));
        QCOMPARE(link.toolTip(), QString()); // not cut
        QVERIFY(link.font().underline());
        QCOMPARE(link.palette().color(QPalette::WindowText), link.palette().color(QPalette::Link));
        QCOMPARE(link.cursor().shape(), Qt::PointingHandCursor);
        // The link starts at x = 208 and Btn_Info at 516, so the text must fit into 308 pixels.
        // The empty tooltip above shows that it was not cut to do so.
        QVERIFY(link.geometry().right() < Child<QPushButton>(*window, "Btn_Info").x());
    }

    void Timer_ShowsTheUpdateLinkAndChecksEveryTwoHours() {
        Write_Settings("<Conf_Settings><lastinternet><enable_internet>1</enable_internet>"
                       "<enable_update>1</enable_update></lastinternet></Conf_Settings>");
        // A language file whose text 19 tries to be markup with a link of its own.
        Write_Language("English.lng", "STR19 = <a href=\"http://127.0.0.2/\">New!</a>\n");
        Loopback_Http_Server newer(Loopback_Http_Server::Mode::Reply, Version_Reply("VER. 2.000"));
        Loopback_Http_Server same(Loopback_Http_Server::Mode::Reply, Version_Reply("VER. 1.001"));
        Start();
        auto* timer = window->findChild<QTimer*>("Timer_Update");
        QLabel& link = Child<QLabel>(*window, "LL_Update");
        Serve_Version(newer);
        timer->start(1); // the first check comes sooner than its 60 s
        QTRY_VERIFY_WITH_TIMEOUT(link.isVisible(), 2500);
        QVERIFY(timer->isActive());
        // After a finished check the timer runs on with 2 hours, 2 x 3600 x 1000 = 7200000 ms,
        // although start(1) had set its interval to 1.
        QCOMPARE(timer->interval(), 7200000);
        QCOMPARE(link.text(), QString("<a href=\"http://127.0.0.2/\">New!</a>")); // as it stands
        // Clicks near the start of the text, where the markup would place its own link. The page
        // recorded must still be the program's download page, so a language file cannot redirect
        // the click.
        QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(4, link.height() / 2));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.front().path(), QString("/Home/download/download.asp"));

        Serve_Version(same); // no newer version any more: the link goes
        timer->start(1);
        QTRY_VERIFY_WITH_TIMEOUT(!link.isVisible(), 2500);
        // start(1) set the interval to 1 again, so its return to two hours marks the end of the
        // second check. It is waited for, as it need not come in the same moment as the hiding of
        // the link.
        QTRY_COMPARE(timer->interval(), 7200000);
        QVERIFY(timer->isActive());
    }

    void Timer_CheckDoesNotBlockTheWindow() {
        Write_Settings("<Conf_Settings><lastinternet><enable_internet>1</enable_internet>"
                       "<enable_update>1</enable_update></lastinternet></Conf_Settings>");
        Loopback_Http_Server silent(Loopback_Http_Server::Mode::Silent, "");
        Start();
        window->Set_Version_Server({"127.0.0.1", silent.port(), std::chrono::milliseconds(1500)});
        auto* timer = window->findChild<QTimer*>("Timer_Update");
        timer->start(1);
        // Gives the 1 ms timer time to fire. The server then keeps the check waiting for up to
        // 1500 ms, and the timer stands still during that time so that no second check begins.
        QTest::qWait(50);
        QVERIFY(!timer->isActive()); // the check runs
        QElapsedTimer clock;
        clock.start();
        Click("Btn_CreateBin"); // the window still answers at once
        // A window blocked by the check would answer after up to 1500 ms. The limit of 500 ms lies
        // well below that and still leaves room for a slow machine.
        QVERIFY(clock.elapsed() < 500);
        QCOMPARE(window->Messages().lastShown()->text, T(18));
        // The wait is twice the server limit, so the check has ended by then. A check without an
        // answer must start the timer again as a successful one does, but show no link.
        QTRY_VERIFY_WITH_TIMEOUT(timer->isActive(), 3000);
        QVERIFY(!Child<QLabel>(*window, "LL_Update").isVisible());
    }

    void Keyboard_FocusTabAndEnter() {
        Start();
        QCOMPARE(window->focusWidget(), &Child<QPushButton>(*window, "Btn_New"));
        QStringList chain;
        QWidget* at = &Child<QPushButton>(*window, "Btn_New");
        // The focus chain is a ring, so the walk ends when it is back at Btn_New. Other widgets
        // and buttons that Tab skips are passed over, which leaves the order in which Tab reaches
        // the buttons.
        do {
            if (qobject_cast<QPushButton*>(at) != nullptr && (at->focusPolicy() & Qt::TabFocus)) {
                chain << at->objectName();
            }
            at = at->nextInFocusChain();
        } while (at != &Child<QPushButton>(*window, "Btn_New"));
        QCOMPARE(chain,
                 (QStringList{"Btn_New", "Btn_Open", "Btn_Prm_Gen", "Btn_NMEA0183_Access",
                              "Btn_EtherCAT_Set_Access", "Btn_EtherCAT_ESI_File", "Btn_CreateBin",
                              "Btn_Data_Array_Map", "Btn_Info", "Btn_Opz", "Btn_Close"}));
        bool opened_dialog = false;
        When_Modal([&](QDialog& dialog) {
            opened_dialog = dialog.objectName() == "TFOpenConf";
            dialog.reject();
        });
        QPushButton& open = Child<QPushButton>(*window, "Btn_Open");
        open.setFocus();
        QTest::keyClick(&open, Qt::Key_Return);
        QVERIFY(opened_dialog);
    }

    void Texts_ThatDoNotFitAreElided() {
        const std::string name(120, 'N');
        fs::create_directories(Projects() / name);
        Write_Language("English.lng", "STR1 = Schritt Nummer eins\n"
                                      "STR15 = Eine ganz neue Konfiguration anlegen\n");
        Start();
        QVERIFY(vellicor::Open_Project(*state, name).ok());
        window->Set_Lang();
        QLabel& line = Child<QLabel>(*window, "L_Name_Conf_L2");
        // U+2026 is the single ellipsis character. The cut text ends with it and the tooltip holds
        // the full name, so nothing is lost to the user.
        QVERIFY(line.text().endsWith(QChar(0x2026)));
        QCOMPARE(line.toolTip(), vellicor::To_Q(name));
        QVERIFY(line.geometry().right() < Child<QFrame>(*window, "Shape2").geometry().right());
        QLabel& step = Child<QLabel>(*window, "L_Step_1");
        QVERIFY(step.text().endsWith(QChar(0x2026)));
        QCOMPARE(step.toolTip(), QString("Schritt Nummer eins"));
        QVERIFY(step.geometry().right() < Child<QPushButton>(*window, "Btn_New").x());
        QPushButton& button = Child<QPushButton>(*window, "Btn_New");
        QVERIFY(button.text().endsWith(QChar(0x2026)));
        // A button already has a hint of its own, so the full caption is put on a line above it
        // instead of replacing it: first the uncut text, then text 22.
        QVERIFY(button.toolTip().startsWith("Eine ganz neue Konfiguration anlegen\n"));
        QVERIFY(button.toolTip().endsWith(T(22)));
        // What fits stays whole, without a tooltip of its own.
        QCOMPARE(Text_Of(*window, "L_Name_Conf"), T(11));
        QCOMPARE(Child<QLabel>(*window, "L_Name_Conf").toolTip(), QString());
    }

    // A target is refused when the program itself uses that file. The list covers a configuration
    // file, one that becomes such a file once ".xml" is added ("ParGen"), a file in bin, a lock
    // file, and the updater's script and lock in the program folder.
    void EsiFile_RefusesTheConfigurationsOwnFilesAndTheUpdates() {
        fs::create_directories(Projects() / "Line1" / "bin");
        Start();
        QVERIFY(vellicor::Open_Project(*state, "Line1").ok());
        const fs::path slave = Projects() / "Line1" / "EtherCAT_Slave.xml";
        { std::ofstream(slave) << "<EtherCAT_Slave/>"; }
        const fs::path script = state->Exe_Dir / "Ethernet_Update.xml";
        { std::ofstream(script) << "the updater's script"; }
        for (const fs::path& own :
             {slave, Projects() / "Line1" / "ParGen", Projects() / "Line1" / "bin" / "esi.xml",
              Projects() / "Line1" / ".vlc-set.lock", script,
              state->Exe_Dir / "Ethernet_Update.lock"}) {
            window->Save_Dialogs().setNextFileName(own);
            // Yes is prepared so that a mere overwrite question would let the export through. The
            // test thus shows a real refusal, an error that no answer can pass.
            window->Messages().setNextAnswer(Message_Service::Answer::Yes);
            Click("Btn_EtherCAT_ESI_File");
            QCOMPARE(window->Messages().lastShown()->kind, Message_Service::Kind::Error);
            QVERIFY(window->Messages().lastShown()->text.startsWith(T(950)));
        }
        // Reading the contents back proves more than the error does: the two files that existed
        // are unchanged, and the checks below show that none of the others was created.
        QFile kept(vellicor::Path_To_Q(slave));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("<EtherCAT_Slave/>"));
        QVERIFY(!fs::exists(Projects() / "Line1" / "ParGen.xml"));
        QVERIFY(!fs::exists(Projects() / "Line1" / "bin" / "esi.xml"));
        QVERIFY(!fs::exists(Projects() / "Line1" / ".vlc-set.lock"));
        QVERIFY(!fs::exists(state->Exe_Dir / "Ethernet_Update.lock"));
        QFile kept_script(vellicor::Path_To_Q(script));
        QVERIFY(kept_script.open(QIODevice::ReadOnly));
        QCOMPARE(kept_script.readAll(), QByteArray("the updater's script"));
    }
};

// Supplies main with a QApplication and runs the slots in the order they are declared. The class
// is declared in a .cpp file, so the moc output has to be included after it.
QTEST_MAIN(Main_Window_Test)
#include "main_window_test.moc"
