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
#include <functional>
#include <memory>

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

namespace {

QString Read(const fs::path& path) {
    QFile file(vellicor::Path_To_Q(path));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class Boot_Dialog_Test : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<App_State> state;
    std::unique_ptr<TFVarirerazFirmWare> window;
    Scripted_Echo echo;
    vellicor::ui_testing::Modal_Watch modals;

    fs::path Exe_Dir() const { return vellicor::Q_To_Path(folder->path()); }
    QString T(int index) const { return vellicor::To_Q(state->Lang_Strings[index]); }
    TFBoot& Boot() { return window->Boot_Dialog(); }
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
        state = std::make_unique<App_State>();
        window = std::make_unique<TFVarirerazFirmWare>(*state, Exe_Dir());
        Messages().setUnattended(true);
        window->Set_Url_Opener([](const QUrl&) {});
        fs::create_directories(Exe_Dir() / "PROJECTS" / "Line1");
        QVERIFY(vellicor::Open_Project(*state, "Line1").ok());
        echo = Scripted_Echo{};
        echo.Hosts = {{Loopback(1), Echo_Reply::With_Data}};
        Boot().Set_Echo(echo);
        Boot().Set_Ping_Timing({20ms, 300ms, 10ms});
        window->show();
    }
    // The stand-in updater: notes each run and keeps the script it finds in its folder.
    void Install_Updater(const QByteArray& tail = "exit 0\n") {
        const QString path = vellicor::Path_To_Q(Exe_Dir() / "Ethernet_Update.exe");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho ran >> ran.txt\ncp Ethernet_Update.xml seen.xml\n" + tail);
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    void Show_Boot() {
        Boot().show();
        QVERIFY(QTest::qWaitForWindowActive(&Boot()));
        QCoreApplication::processEvents();
    }
    // Types `text` key by key into whichever widget has the focus, as a user does.
    void Type(const char* text) {
        for (const char* c = text; *c != '\0'; ++c) {
            QTest::keyClick(QApplication::focusWidget(), *c);
        }
    }
    void Type_Address(const char* text) {
        Field(1).setFocus(Qt::TabFocusReason);
        Type(text);
    }
    void Click_Update() {
        QTest::mouseClick(&Child<QPushButton>(Boot(), "Btn_Update"), Qt::LeftButton);
    }
    void When_Modal(std::function<void(QDialog&)> act) { modals.When_Modal(this, std::move(act)); }

private slots:
    void init() {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
    }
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
        Field(2).setText("77");
        Show_Boot();
        QCOMPARE(Fields(), (QStringList{"192", "77", "2", "205"}));

        // A change of language reaches the dialog too.
        state->Lang_Strings.Set(820, "Aggiorna il dispositivo");
        state->Lang_Strings.Set(817, "Configurazione");
        window->Change_Language();
        QCOMPARE(Child<QPushButton>(Boot(), "Btn_Update").text(),
                 QString("Aggiorna il dispositivo"));
        QCOMPARE(Child<QComboBox>(Boot(), "CB_Update_Options").itemText(2),
                 QString("Configurazione"));
    }

    void Dots_MoveTheFocusAndFocusSelectsAll() {
        Start();
        Show_Boot();
        Type_Address("10.0.0.5.");
        QCOMPARE(Fields(), (QStringList{"10", "0", "0", "5"}));
        QCOMPARE(QApplication::focusWidget(), &Field(4));
        // A click into a field selects its whole text too, so typing replaces it.
        QTest::mouseClick(&Field(2), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(Field(2).selectedText(), QString("0"));
        Type("7");
        QCOMPARE(Field(2).text(), QString("7"));
    }

    void Update_AnsweringDeviceRunsTheUpdaterOnItsScript() {
        Start();
        Install_Updater();
        Show_Boot();
        Child<QComboBox>(Boot(), "CB_Update_Options").setCurrentIndex(1);
        Child<QCheckBox>(Boot(), "CB_Update_Option_Read_Back").setChecked(false);
        Type_Address("127.0.0.001");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // Enter starts the update
        QCOMPARE(Messages().shownCount(), 0);
        QCOMPARE(Read(Exe_Dir() / "ran.txt"), QString("ran\n"));
        const QString seen = Read(Exe_Dir() / "seen.xml");
        QVERIFY2(seen.contains("<IP_Address_Dev>127.0.0.1</IP_Address_Dev>"), qPrintable(seen));
        QVERIFY(seen.contains("Img4512A.sim"));
        QVERIFY(!seen.contains("bank1.bin")); // firmware only
        QVERIFY(seen.contains("<Ope_Read_Back>0</Ope_Read_Back>"));
        QCOMPARE(state->Last_IP_Address, std::string("127.0.0.1"));
        QVERIFY(Boot().isVisible()); // the dialog stays open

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
        QCOMPARE(state->Last_IP_Address, std::string("192.168.2.205"));

        Field(1).setText("localhost");
        Click_Update();
        QCOMPARE(Messages().lastShown()->kind, Message_Service::Kind::Error);
        QCOMPARE(Messages().lastShown()->text, T(837));
        QVERIFY(echo.Targets.size() >= 1);
        for (const auto& target : echo.Targets) {
            QCOMPARE(target, Loopback(3)); // only the typed address was ever asked
        }

        // A script that cannot be written: its error, and no updater.
        fs::create_directory(Exe_Dir() / "Ethernet_Update.xml");
        Type_Address("127.0.0.1");
        Click_Update();
        QCOMPARE(Messages().lastShown()->kind, Message_Service::Kind::Error);
        QVERIFY(Messages().lastShown()->text.startsWith(T(vellicor::Msg_File_Not_Writable)));
        fs::remove(Exe_Dir() / "Ethernet_Update.xml");

        // An updater that cannot be started is reported.
        fs::remove(Exe_Dir() / "Ethernet_Update.exe");
        Click_Update();
        QVERIFY(Messages().lastShown()->text.startsWith(T(vellicor::Msg_Program_Not_Started)));
        QVERIFY(!fs::exists(Exe_Dir() / "ran.txt"));
        QCOMPARE(Messages().shownCount(), 4);
    }

    void Echo_DisablesUpdateCancelAndTheCloseBox() {
        Start();
        Show_Boot();
        Type_Address("127.0.0.3");
        bool checked = false;
        QTimer::singleShot(100, this, [&] {
            QVERIFY(Boot().Busy());
            QVERIFY(!Child<QPushButton>(Boot(), "Btn_Update").isEnabled());
            QVERIFY(!Child<QPushButton>(Boot(), "Btn_Cancel").isEnabled());
            Boot().close();
            QTest::keyClick(&Boot(), Qt::Key_Escape);
            QVERIFY(Boot().isVisible());
            checked = true;
        });
        Click_Update();
        QVERIFY(checked);
        QVERIFY(!Boot().Busy());
        QVERIFY(Child<QPushButton>(Boot(), "Btn_Update").isEnabled());
        QVERIFY(Boot().isVisible());
    }

    void UpdateDevice_BuildsTheBanksThenOpensTheDialog() {
        Start();
        bool opened = false;
        When_Modal([&](QDialog& dialog) {
            opened = &dialog == &Boot();
            QCOMPARE(Boot().Form_Type, 1);
            dialog.reject();
        });
        QTest::mouseClick(&Child<QPushButton>(*window, "Btn_CreateBin"), Qt::LeftButton);
        QVERIFY(opened);
        for (const char* bank : {"bank1.bin", "bank2.bin", "bank3.bin"}) {
            QVERIFY(fs::file_size(state->Bin_Dir / bank) > 0);
        }
        QCOMPARE(Messages().shownCount(), 0);
    }

    void UpdateDevice_AFailedBuildShowsItsMessageAndOpensNothing() {
        Start();
        QFile pargen(vellicor::Path_To_Q(state->File_ParGen));
        QVERIFY(pargen.open(QIODevice::WriteOnly));
        pargen.write("<Parametri><Broken>");
        pargen.close();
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
        Install_Updater("sleep 2\n");
        Boot().Set_Updater_Limit(100ms);
        Show_Boot();
        Type_Address("127.0.0.1");
        Click_Update();
        QVERIFY(Boot().Updater_Running());
        const auto requests = echo.Targets.size();
        Click_Update();
        QCOMPARE(Messages().lastShown()->text, T(vellicor::Msg_Updater_Still_Running));
        QCOMPARE(echo.Targets.size(), requests);
        Boot().hide();
        QSignalSpy closed(&Boot(), &QDialog::finished);
        modals.Arm();
        QTest::mouseClick(&Child<QPushButton>(*window, "Btn_CreateBin"), Qt::LeftButton);
        QCOMPARE(closed.count(), 0);
        QCOMPARE(Messages().lastShown()->text, T(vellicor::Msg_Updater_Still_Running));
        QCOMPARE(Messages().shownCount(), 2);
        QVERIFY(!fs::exists(state->Bin_Dir / "bank1.bin"));
        QTRY_VERIFY_WITH_TIMEOUT(!Boot().Updater_Running(), 5000);
    }
};

QTEST_MAIN(Boot_Dialog_Test)
#include "boot_dialog_test.moc"
