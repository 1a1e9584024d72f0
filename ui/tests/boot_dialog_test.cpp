#include "app/configurations.hpp"
#include "base/message_ids.hpp"
#include "ui/boot_dialog.hpp"
#include "ui/main_window.hpp"
#include "ui/qt_text.hpp"
#include "ui/tests/ui_test_support.hpp"
#include "update/tests/scripted_echo.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vellicor::App_State;
using vellicor::Echo_Reply;
using vellicor::Message_Service;
using vellicor::TFBoot;
using vellicor::TFVarirerazFirmWare;
using vellicor::testing::Loopback;
using vellicor::testing::Scripted_Echo;
using vellicor::ui_testing::Child;
using vellicor::ui_testing::Queued_Click;

namespace {

QString Read(const fs::path& path) {
    QFile file(vellicor::Path_To_Q(path));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Each test gets a fresh folder from init and builds its own state and window with Start; cleanup
// takes them down in the reverse order.
class Boot_Dialog_Test : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<App_State> state;
    std::unique_ptr<TFVarirerazFirmWare> window;
    // The dialog works on this very object: tests read Targets and set Send_Failure here after
    // Start has handed it over.
    Scripted_Echo echo;
    vellicor::ui_testing::Modal_Watch modals;

    fs::path Exe_Dir() const { return vellicor::Q_To_Path(folder->path()); }
    QString T(int index) const { return vellicor::To_Q(state->Lang_Strings[index]); }
    TFBoot& Boot() { return window->Boot_Dialog(); }
    // `n` runs from 1 to 4, left to right. The name is held in a local because constData() points
    // into it during the lookup.
    QLineEdit& Field(int n) {
        const QByteArray name = "E_IP" + QByteArray::number(n);
        return Child<QLineEdit>(Boot(), name.constData());
    }
    QStringList Fields() {
        return {Field(1).text(), Field(2).text(), Field(3).text(), Field(4).text()};
    }
    Message_Service& Messages() { return window->Messages(); }

    // The main window over a temporary program folder with the configuration "Line1" active,
    // the stand-in echo answering 127.0.0.1 and short device-check times.
    void Start() {
        // The state comes first because the window is built on a reference to it.
        state = std::make_unique<App_State>();
        window = std::make_unique<TFVarirerazFirmWare>(*state, Exe_Dir());
        // Message boxes are recorded and answered without a user; otherwise the first one would
        // hold up the test.
        Messages().setUnattended(true);
        // Replaces the opening of links with nothing, so no browser starts during a test.
        window->Set_Url_Opener([](const QUrl&) {});
        fs::create_directories(Exe_Dir() / "PROJECTS" / "Line1");
        QVERIFY(vellicor::Open_Project(*state, "Line1").ok());
        echo = Scripted_Echo{};
        echo.Hosts = {{Loopback(1), Echo_Reply::With_Data}};
        Boot().Set_Echo(echo);
        // The times are short to keep unanswered checks brief, but such a check must still last
        // beyond 100 ms: Echo_DisablesUpdateCancelAndTheCloseBox looks at the dialog at that
        // moment.
        Boot().Set_Ping_Timing({20ms, 300ms, 10ms});
        // The firmware image the update options 0 and 1 write.
        QFile image(vellicor::Path_To_Q(Exe_Dir() / "MASTER" / "Img4512A.sim"));
        // QFile creates no folders, so this also needs "MASTER" to exist by now. The image stays
        // empty; its presence is enough for these tests.
        QVERIFY(image.open(QIODevice::WriteOnly));
        window->show();
    }
    // The runs of the stand-in updater, one line each.
    int Runs() { return static_cast<int>(Read(Exe_Dir() / "ran.txt").count("ran\n")); }
    // The stand-in updater (stand_in_updater.cpp): notes each run and keeps the script it finds
    // in its folder; it runs `wait` before it ends.
    void Install_Updater(std::chrono::milliseconds wait = 0ms) {
        const fs::path updater = Exe_Dir() / "Ethernet_Update.exe";
        fs::copy_file(VELLICOR_STAND_IN_UPDATER, updater, fs::copy_options::overwrite_existing);
        QFile file(vellicor::Path_To_Q(Exe_Dir() / "stand_in_wait.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The wait is written as decimal milliseconds, "400" for 400ms. The file is flushed and
        // closed when `file` goes out of scope, before any updater can start.
        file.write(QByteArray::number(static_cast<qlonglong>(wait.count())));
    }
    // Waits for the window to be active, since keys are sent to the application's focus widget,
    // and then lets queued events run before the test looks at anything.
    void Show_Boot() {
        Boot().show();
        QVERIFY(QTest::qWaitForWindowActive(&Boot()));
        QCoreApplication::processEvents();
    }
    // Types `text` key by key into whichever widget has the focus, as a user does.
    void Type(const char* text) {
        // The focus widget is asked for anew at each character, because a dot may have moved the
        // focus to the next field.
        for (const char* c = text; *c != '\0'; ++c) {
            QTest::keyClick(QApplication::focusWidget(), *c);
        }
    }
    // Taking the focus selects a field's whole text, so the typed numbers replace what was there.
    // The dots in `text` lead through the other three fields.
    void Type_Address(const char* text) {
        Field(1).setFocus(Qt::TabFocusReason);
        Type(text);
    }
    // The device check and the updater's run take place inside this click, so a test can look at
    // the results as soon as it returns.
    void Click_Update() {
        QTest::mouseClick(&Child<QPushButton>(Boot(), "Btn_Update"), Qt::LeftButton);
    }
    // Must be called before the click that opens the dialog, because that click returns only after
    // the modal dialog has closed.
    void When_Modal(std::function<void(QDialog&)> act) { modals.When_Modal(this, std::move(act)); }

private slots:
    void init() {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
    }
    // The watch stops first so that it cannot act on a dialog being destroyed. The window goes
    // before the state it refers to, and the folder, which is deleted from disk, goes last.
    void cleanup() {
        modals.Stop();
        window.reset();
        state.reset();
        folder.reset();
    }

    void Show_LayoutTextsAndStartValues() {
        Start();
        Show_Boot();
        QCOMPARE(Boot().size(), QSize(449, 230));
        QCOMPARE(Boot().windowTitle(), QString("Update Device by Ethernet (UDP)"));
        QCOMPARE(Child<QLabel>(Boot(), "L_SW_Code").text(), QString("CX4512A"));
        QCOMPARE(Child<QLabel>(Boot(), "L_SW_Desc").text(), T(803));
        QCOMPARE(Child<QLabel>(Boot(), "L_IP_Address").text(), T(806));
        QCOMPARE(Child<QFrame>(Boot(), "P_IP_Address").geometry(), QRect(0, 69, 449, 49));
        QCOMPARE(Child<QFrame>(Boot(), "P_Options").geometry(), QRect(0, 118, 449, 72));
        QCOMPARE(Field(3).geometry(), QRect(147, 23, 41, 21));
        QCOMPARE(Field(2).toolTip(), T(822));
        // These are the four parts of the state's initial Last_IP_Address, 192.168.2.205.
        QCOMPARE(Fields(), (QStringList{"192", "168", "2", "205"}));
        auto& options = Child<QComboBox>(Boot(), "CB_Update_Options");
        QCOMPARE(options.count(), 3);
        QCOMPARE(options.itemText(2), QString("Configuration"));
        QCOMPARE(options.currentIndex(), 0);
        QVERIFY(Child<QCheckBox>(Boot(), "CB_Update_Option_Read_Back").isChecked());
        QCOMPARE(Child<QPushButton>(Boot(), "Btn_Update").text(), T(820));
        QCOMPARE(Child<QPushButton>(Boot(), "Btn_Cancel").toolTip(), T(834));
        QCOMPARE(QApplication::focusWidget(), &Field(1));
        QCOMPARE(Field(1).selectedText(), QString("192"));

        // An address that Split_IP_Address refuses leaves the fields as they were.
        Boot().hide();
        state->Last_IP_Address = "1.2.3.256";
        // The 77 shows that the fields were really left alone: 1, 2, 3 would mean the refused
        // address was partly taken, and 168 that the old one was put back.
        Field(2).setText("77");
        Show_Boot();
        QCOMPARE(Fields(), (QStringList{"192", "77", "2", "205"}));

        // A change of language reaches the dialog too.
        state->Lang_Strings.Set(820, "Aggiorna il dispositivo");
        state->Lang_Strings.Set(817, "Configurazione");
        // The call goes to the main window, which has to pass the change on to the dialog while it
        // is open.
        window->Change_Language();
        QCOMPARE(Child<QPushButton>(Boot(), "Btn_Update").text(),
                 QString("Aggiorna il dispositivo"));
        QCOMPARE(Child<QComboBox>(Boot(), "CB_Update_Options").itemText(2),
                 QString("Configurazione"));
    }

    void Dots_MoveTheFocusAndFocusSelectsAll() {
        Start();
        Show_Boot();
        // The first three dots move on from fields 1, 2 and 3. The last one, typed in field 4, has
        // no field to go to: it is not entered and the focus stays.
        Type_Address("10.0.0.5.");
        QCOMPARE(Fields(), (QStringList{"10", "0", "0", "5"}));
        QCOMPARE(QApplication::focusWidget(), &Field(4));
        // A click into a field selects its whole text too, so typing replaces it.
        QTest::mouseClick(&Field(2), Qt::LeftButton);
        // Lets queued events run first, so a selection made after the click itself is seen as
        // well.
        QCoreApplication::processEvents();
        QCOMPARE(Field(2).selectedText(), QString("0"));
        Type("7");
        QCOMPARE(Field(2).text(), QString("7"));
        // Also a click into the field that has the focus already.
        QTest::mouseClick(&Field(2), Qt::LeftButton, {}, QPoint(2, 5));
        QCoreApplication::processEvents();
        QCOMPARE(Field(2).selectedText(), QString("7"));
        // The first digit replaces the selected 7 and the next two follow it. Without the
        // selection the old 7 would still be among the digits.
        Type("127");
        QCOMPARE(Field(2).text(), QString("127"));
    }

    void Update_AnsweringDeviceRunsTheUpdaterOnItsScript() {
        Start();
        Install_Updater();
        Show_Boot();
        // Option 1 writes the firmware only, so the script has to name the image and none of the
        // banks.
        Child<QComboBox>(Boot(), "CB_Update_Options").setCurrentIndex(1);
        Child<QCheckBox>(Boot(), "CB_Update_Option_Read_Back").setChecked(false);
        // The leading zeros are dropped: 001 reaches the script, the state and the reopened dialog
        // as 1.
        Type_Address("127.0.0.001");
        QPushButton& update = Child<QPushButton>(Boot(), "Btn_Update");
        update.setFocus();
        QTest::keyClick(&update, Qt::Key_Return); // Enter on the focused button starts it
        QCOMPARE(Messages().shownCount(), 0);
        QCOMPARE(Read(Exe_Dir() / "ran.txt"), QString("ran\n"));
        // Keys reach the dialog again without a click: it is active, the button has the focus.
        QTRY_VERIFY(Boot().isActiveWindow());
        QCOMPARE(QApplication::focusWidget(), &update);
        const QString seen = Read(Exe_Dir() / "seen.xml");
        QVERIFY2(seen.contains("<IP_Address_Dev>127.0.0.1</IP_Address_Dev>"), qPrintable(seen));
        QVERIFY(seen.contains("Img4512A.sim"));
        QVERIFY(!seen.contains("bank1.bin")); // firmware only
        QVERIFY(seen.contains("<Ope_Read_Back>0</Ope_Read_Back>"));
        QCOMPARE(state->Last_IP_Address, std::string("127.0.0.1"));
        QVERIFY(Boot().isVisible()); // the dialog stays open

        // Showing the dialog again fills the fields from the address just stored, while the chosen
        // option and the cleared box stay as the user left them.
        Boot().hide();
        Show_Boot();
        QCOMPARE(Fields(), (QStringList{"127", "0", "0", "1"}));
        QCOMPARE(Child<QComboBox>(Boot(), "CB_Update_Options").currentIndex(), 1);
        QVERIFY(!Child<QCheckBox>(Boot(), "CB_Update_Option_Read_Back").isChecked());
    }

    void Update_FailuresAreReportedAndStartNothing() {
        Start();
        Install_Updater();
        Show_Boot();
        Type_Address("127.0.0.3"); // the stand-in echo never answers it
        Click_Update();
        QCOMPARE(Messages().lastShown()->kind, Message_Service::Kind::Warning);
        QCOMPARE(Messages().lastShown()->text, T(836));
        // An address that did not answer is not remembered; the initial one stays.
        QCOMPARE(state->Last_IP_Address, std::string("192.168.2.205"));

        // setText puts in letters without going through the keys. The address becomes
        // localhost.0.0.3 and is refused before a request is sent, as the loop over Targets shows.
        Field(1).setText("localhost");
        Click_Update();
        QCOMPARE(Messages().lastShown()->kind, Message_Service::Kind::Error);
        QCOMPARE(Messages().lastShown()->text, T(837));
        // Without this the loop below would also pass on an empty list.
        QVERIFY(echo.Targets.size() >= 1);
        for (const auto& target : echo.Targets) {
            QCOMPARE(target, Loopback(3)); // only the typed address was ever asked
        }

        // A script that cannot be written: its error, and no updater.
        fs::create_directory(Exe_Dir() / "Ethernet_Update.xml");
        // A folder now has the script's name, so no file can be written there. The device answers
        // this time, which makes the script the first step to fail.
        Type_Address("127.0.0.1");
        Click_Update();
        QCOMPARE(Messages().lastShown()->kind, Message_Service::Kind::Error);
        QVERIFY(Messages().lastShown()->text.startsWith(T(vellicor::Msg_File_Not_Writable)));
        // With the folder gone the script can be written again, and the next attempt gets as far
        // as starting the program.
        fs::remove(Exe_Dir() / "Ethernet_Update.xml");

        // An updater that cannot be started is reported.
        fs::remove(Exe_Dir() / "Ethernet_Update.exe");
        Click_Update();
        QVERIFY(Messages().lastShown()->text.startsWith(T(vellicor::Msg_Program_Not_Started)));
        QVERIFY(!fs::exists(Exe_Dir() / "ran.txt"));
        // One message for each of the four attempts: no answer, bad address, unwritable script,
        // missing updater.
        QCOMPARE(Messages().shownCount(), 4);
    }

    void Echo_DisablesUpdateCancelAndTheCloseBox() {
        Start();
        Show_Boot();
        Type_Address("127.0.0.3");
        bool checked = false;
        // Fires while Click_Update is still waiting for the echo, since the check keeps the event
        // loop running. A failed check in the lambda leaves only the lambda, so `checked` stays
        // false and the test fails on that too.
        QTimer::singleShot(100, this, [&] {
            QVERIFY(Boot().Busy());
            QVERIFY(!Child<QPushButton>(Boot(), "Btn_Update").isEnabled());
            QVERIFY(!Child<QPushButton>(Boot(), "Btn_Cancel").isEnabled());
            QVERIFY(!Child<QComboBox>(Boot(), "CB_Update_Options").isEnabled());
            QVERIFY(Field(1).isReadOnly() && Field(4).isReadOnly());
            QTest::keyClick(&Field(4), '9'); // typing while busy is dropped
            // Neither the close box nor Escape may close the dialog during the check.
            Boot().close();
            QTest::keyClick(&Boot(), Qt::Key_Escape);
            QVERIFY(Boot().isVisible());
            checked = true;
        });
        Click_Update();
        QVERIFY(checked);
        QVERIFY(!Boot().Busy());
        QVERIFY(Child<QPushButton>(Boot(), "Btn_Update").isEnabled());
        QVERIFY(!Field(4).isReadOnly());
        // Had the 9 been accepted, the field would now hold more than the typed 3.
        QCOMPARE(Field(4).text(), QString("3"));
        QVERIFY(Boot().isVisible());
    }

    // Enter presses only the focused button: in a field, the list or the box it starts nothing.
    void Keys_EnterPressesOnlyTheFocusedButton() {
        Start();
        Install_Updater();
        Show_Boot();
        Type_Address("127.0.0.1");
        struct Case {
            const char* focus;
            int runs; // of the updater afterwards
            bool open;
        };
        // `runs` counts from the start of the test, so the 1 at Btn_Cancel is the run Btn_Update
        // caused. Btn_Cancel has to come last because it closes the dialog the other cases need.
        const Case cases[] = {
            {"E_IP1", 0, true},
            {"E_IP4", 0, true},
            {"CB_Update_Options", 0, true},
            {"CB_Update_Option_Read_Back", 0, true},
            {"Btn_Update", 1, true},
            {"Btn_Cancel", 1, false},
        };
        for (const Case& c : cases) {
            QWidget& target = Child<QWidget>(Boot(), c.focus);
            target.setFocus();
            QTRY_VERIFY2(target.hasFocus(), c.focus);
            QTest::keyClick(&target, Qt::Key_Return);
            QCOMPARE(Runs(), c.runs);
            QCOMPARE(Boot().isVisible(), c.open);
        }
        QCOMPARE(Messages().shownCount(), 0);
    }

    // One press is one update: the second click of a double click comes during the echo, a
    // third during the updater's run (while the window is blocked); neither starts another.
    void Clicks_WhileBusyAreDroppedNotReplayed() {
        Start();
        Install_Updater(400ms);
        Show_Boot();
        Type_Address("127.0.0.1");
        QPushButton& update = Child<QPushButton>(Boot(), "Btn_Update");
        Queued_Click during_echo(update, true);
        Queued_Click during_updater(update, false);
        // The click during the updater's run comes from beside the blocked thread.
        std::thread late([&during_updater] {
            // Counted from before the first click: 250 ms leaves time for the quick check of an
            // answering device and falls within the updater's 400 ms run.
            std::this_thread::sleep_for(250ms);
            during_updater.Post();
        });
        during_echo.Post();
        QTRY_COMPARE_WITH_TIMEOUT(Runs(), 1, 5000);
        // The thread uses `during_updater` by reference and has to be joined before both go out of
        // scope.
        late.join();
        QTest::qWait(300); // whatever was still queued has had its turn
        QCOMPARE(Runs(), 1);
        QCOMPARE(echo.Targets.size(), std::size_t{2}); // one device check of two requests
        QVERIFY(!Boot().Busy());
        QVERIFY(update.isEnabled());
        QCOMPARE(Messages().shownCount(), 0);
        // The dialog takes clicks again.
        Click_Update();
        // The dropped clicks have not left the dialog blocked: a new press gives exactly one more
        // run.
        QCOMPARE(Runs(), 2);
    }

    // An option that writes the firmware asks first when the image is missing from "MASTER".
    void MissingFirmware_IsNamedBeforeTheUpdate() {
        Start();
        Install_Updater();
        fs::remove(Exe_Dir() / "MASTER" / "Img4512A.sim");
        Show_Boot();
        Type_Address("127.0.0.1");
        struct Case {
            int option;
            Message_Service::Answer answer; // to the question, when one is asked
            bool asked;
            int runs; // of the updater afterwards
        };
        // `runs` adds up over the cases: two refusals leave it at 0, the Yes makes it 1, and
        // option 2, which needs no image and so asks nothing, makes it 2. The No in that last row
        // is never handed out.
        const Case cases[] = {
            {0, Message_Service::Answer::No, true, 0},
            {1, Message_Service::Answer::No, true, 0},
            {1, Message_Service::Answer::Yes, true, 1},
            {2, Message_Service::Answer::No, false, 2},
        };
        for (const Case& c : cases) {
            Child<QComboBox>(Boot(), "CB_Update_Options").setCurrentIndex(c.option);
            // Messages and requests add up over the cases too, so each case compares with the
            // counts taken just before its click.
            const int shown = Messages().shownCount();
            const std::size_t requests = echo.Targets.size();
            if (c.asked) {
                Messages().setNextAnswer(c.answer);
            }
            Click_Update();
            QCOMPARE(Messages().shownCount() > shown, c.asked);
            if (c.asked) {
                QCOMPARE(Messages().lastShown()->kind, Message_Service::Kind::Confirmation);
                const QString text = Messages().lastShown()->text;
                QVERIFY(text.startsWith(T(vellicor::Msg_Firmware_Missing)));
                QVERIFY(text.contains(vellicor::Path_To_Q(Exe_Dir() / "MASTER" / "Img4512A.sim")));
                // The question also names, in quotes, the option that works without the image.
                QVERIFY(text.contains("\"Configuration\""));
            }
            // Stopping sends nothing to the device.
            QCOMPARE(echo.Targets.size() > requests,
                     c.answer == Message_Service::Answer::Yes || !c.asked);
            QCOMPARE(Runs(), c.runs);
        }
    }

    // A refused ICMP socket says why and what to do; other echo failures stay message 837.
    void EchoFailures_SayWhatStopsTheUpdate() {
        Start();
        Install_Updater();
        Show_Boot();
        Type_Address("127.0.0.1");
        const std::string refused =
            std::string(vellicor::Echo_Not_Permitted_Reason) + ": Operation not permitted";
        // Both failures are plain texts, so the wording alone decides. The refused one is shown in
        // full between a lead and the advice; the unreachable network gives only the general
        // message.
        const std::pair<std::string, QString> cases[] = {
            {refused, T(vellicor::Msg_Echo_Not_Permitted_Lead) + ": " + vellicor::To_Q(refused) +
                          T(vellicor::Msg_Echo_Not_Permitted)},
            {"ICMP echo request: Network is unreachable", T(837)},
        };
        for (const auto& [failure, shown] : cases) {
            echo.Send_Failure = vellicor::Failure::Literal(failure);
            Click_Update();
            QCOMPARE(Messages().lastShown()->kind, Message_Service::Kind::Error);
            QCOMPARE(Messages().lastShown()->text, shown);
        }
        QCOMPARE(Runs(), 0);
    }

    void UpdateDevice_BuildsTheBanksThenOpensTheDialog() {
        Start();
        bool opened = false;
        // Rejecting the dialog ends its modal loop, which lets the mouse click below return.
        When_Modal([&](QDialog& dialog) {
            opened = &dialog == &Boot();
            QCOMPARE(Boot().Form_Type, 1);
            dialog.reject();
        });
        QTest::mouseClick(&Child<QPushButton>(*window, "Btn_CreateBin"), Qt::LeftButton);
        QVERIFY(opened);
        for (const char* bank : {"bank1.bin", "bank2.bin", "bank3.bin"}) {
            // Passes only for a bank that exists and holds at least one byte.
            QVERIFY(fs::file_size(state->Bin_Dir / bank) > 0);
        }
        QCOMPARE(Messages().shownCount(), 0);
    }

    void UpdateDevice_AFailedBuildShowsItsMessageAndOpensNothing() {
        Start();
        QFile pargen(vellicor::Path_To_Q(state->File_ParGen));
        QVERIFY(pargen.open(QIODevice::WriteOnly));
        // Opening with WriteOnly has emptied the file, so this is its whole content: two elements
        // that are never closed, hence not well-formed XML.
        pargen.write("<Parametri><Broken>");
        // Closing flushes the text to disk before the build reads it.
        pargen.close();
        // A dialog that did open would be closed by the armed watch and emit finished, so a count
        // of 0 means it stayed shut.
        QSignalSpy closed(&Boot(), &QDialog::finished);
        modals.Arm(); // closes the dialog should it open after all
        QTest::mouseClick(&Child<QPushButton>(*window, "Btn_CreateBin"), Qt::LeftButton);
        QCOMPARE(closed.count(), 0);
        QCOMPARE(Messages().shownCount(), 1);
        QVERIFY(Messages().lastShown()->text.startsWith(T(vellicor::Msg_Xml_Not_Well_Formed)));
        QVERIFY(!fs::exists(state->Bin_Dir / "bank1.bin"));
    }

    void RunningUpdater_RefusesASecondUpdateAndARebuild() {
        Start();
        Install_Updater();
        // The updater runs until the test lets it end, however slowly the system starts it.
        const fs::path hold = Exe_Dir() / "stand_in_hold";
        std::ofstream{hold};
        // The dialog waits at most this long for the updater, so Click_Update returns while the
        // program is still running.
        Boot().Set_Updater_Limit(100ms);
        Show_Boot();
        Type_Address("127.0.0.1");
        Click_Update();
        QVERIFY(!Boot().Updater().Updater_Free(state->Exe_Dir));
        // The second press must be refused before the device check, so the number of requests may
        // not grow.
        const auto requests = echo.Targets.size();
        Click_Update();
        QCOMPARE(Messages().lastShown()->text, T(vellicor::Msg_Updater_Still_Running));
        QCOMPARE(echo.Targets.size(), requests);
        // Hidden before the spy is made, so that a finished signal could only come from the click
        // on Btn_CreateBin.
        Boot().hide();
        QSignalSpy closed(&Boot(), &QDialog::finished);
        modals.Arm();
        QTest::mouseClick(&Child<QPushButton>(*window, "Btn_CreateBin"), Qt::LeftButton);
        QCOMPARE(closed.count(), 0);
        QCOMPARE(Messages().lastShown()->text, T(vellicor::Msg_Updater_Still_Running));
        // One refusal for the second update and one for the rebuild; the first update, whose
        // updater outlasted the limit, shows nothing.
        QCOMPARE(Messages().shownCount(), 2);
        QVERIFY(!fs::exists(state->Bin_Dir / "bank1.bin"));
        fs::remove(hold);
        QTRY_VERIFY_WITH_TIMEOUT(Boot().Updater().Updater_Free(state->Exe_Dir).ok(), 5000);
    }
};

// Supplies main with a QApplication. The class has Q_OBJECT inside a .cpp file, so the generated
// moc file has to be included after it or the program does not link.
QTEST_MAIN(Boot_Dialog_Test)
#include "boot_dialog_test.moc"
