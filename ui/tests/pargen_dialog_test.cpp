/*
 * Drives the real TFParGen dialog with simulated clicks, keys and wheel turns, and checks what it
 * shows, which messages it raises and what it leaves in the file at state->File_ParGen. A typical
 * test writes an input file if it needs one, registers an action with When_Open and then calls
 * Execute. The action works on the open dialog and ends it through a button or reject(), and the
 * test then compares the code that Execute returns, the message count and the saved file. A fresh
 * fixture and dialog are built before each test, so settings, messages and files do not carry over
 * from one test to the next.
 */
#include "base/file_io.hpp"
#include "base/message_ids.hpp"
#include "comm/pargen_settings.hpp"
#include "ui/main_window.hpp"
#include "ui/pargen_dialog.hpp"
#include "ui/qt_text.hpp"
#include "ui/tests/ui_test_support.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace fs = std::filesystem;
using vellicor::App_State;
using vellicor::From_Q;
using vellicor::Message_Service;
using vellicor::TFParGen;
using vellicor::To_Q;

namespace {

using vellicor::ui_testing::Child;

QLineEdit& Edit(QWidget& dialog, const char* name) {
    return Child<QLineEdit>(dialog, name);
}

// The octet edits that must follow the DHCP cable box. The DNS octets are left out on purpose of
// the check: they have to stay enabled whatever that box says.
const char* const Address_Octets[] = {"E_Ethernet_IP1",  "E_Ethernet_IP2",  "E_Ethernet_IP3",
                                      "E_Ethernet_IP4",  "E_Ethernet_SM1",  "E_Ethernet_SM2",
                                      "E_Ethernet_SM3",  "E_Ethernet_SM4",  "E_Ethernet_GAT1",
                                      "E_Ethernet_GAT2", "E_Ethernet_GAT3", "E_Ethernet_GAT4"};

} // namespace

// Qt Test runs the private slots as tests, with init() before and cleanup() after each one. The
// helpers above them sit in the plain private section, so they are not taken for tests.
class ParGen_Dialog_Test : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<vellicor::ui_testing::Dialog_Fixture> fixture;
    // Borrowed from the fixture, like messages below: init() sets both pointers, and they are
    // invalid once cleanup() has destroyed the fixture.
    App_State* state = nullptr;
    Message_Service* messages = nullptr;
    // Declared after the fixture, so that even without cleanup() the dialog is destroyed before
    // the state and messages it was built with.
    std::unique_ptr<TFParGen> dialog;
    vellicor::ui_testing::Modal_Watch modals;

    fs::path Dir() const { return fixture->Dir(); }
    QString T(int index) const { return fixture->T(index); }

    // Must run before Execute, which loads the file. A failed QVERIFY returns from this helper and
    // marks the test as failed, but does not by itself stop the calling test.
    void Write(const std::string& content) {
        QVERIFY(vellicor::Write_File_Atomic(state->File_ParGen, content));
    }
    // The raw text, for checks that must see exact spelling or elements that the settings struct
    // does not show. The result is unwrapped with value(), so call it where a file is expected to
    // exist.
    std::string Saved() const { return vellicor::Read_File(state->File_ParGen).value(); }

    // Call this before Execute, which is what opens the dialog. The action is copied into the
    // stored lambda, but whatever it captured by reference, such as a local case table, must stay
    // alive until Execute has returned.
    void When_Open(std::function<void(TFParGen&)> act) {
        modals.When_Open(*dialog, [this, act] { act(*dialog); });
    }
    void Click(const char* name) {
        QTest::mouseClick(&Child<QPushButton>(*dialog, name), Qt::LeftButton);
    }
    // Brings a box to the wanted state as a user would, by clicking it, so the dialog's own
    // reactions to the click run as well. A box already in that state is not clicked.
    void Check(const char* name, bool checked) {
        QCheckBox& box = Child<QCheckBox>(*dialog, name);
        if (box.isChecked() != checked) {
            // The point lies near the left edge, over the indicator. A click in the middle of a
            // wide box can land beyond the end of its label, where it toggles nothing.
            QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(6, box.height() / 2));
        }
        // Catches a click that had no effect, as on a disabled box, before later checks build on
        // the wrong state.
        QCOMPARE(box.isChecked(), checked);
    }
    // Sends real key presses, so the field's input filtering applies. setText bypasses such
    // filtering, which is why tests that need a forbidden value in a field use setText instead.
    void Type(const char* name, const QString& text) {
        QLineEdit& edit = Edit(*dialog, name);
        edit.clear();
        QTest::keyClicks(&edit, text);
    }

private slots:
    // A QVERIFY that fails here makes Qt Test skip the test function, so no test runs without a
    // valid temporary folder.
    void init() {
        fixture = std::make_unique<vellicor::ui_testing::Dialog_Fixture>();
        QVERIFY(fixture->folder.isValid());
        state = &fixture->state;
        messages = &fixture->messages;
        dialog = std::make_unique<TFParGen>(*state, *messages);
    }
    // The dialog goes first because it was built with the state and messages that live inside the
    // fixture.
    void cleanup() {
        dialog.reset();
        fixture.reset();
    }

    void Layout_ControlsCaptionsAndHints() {
        When_Open([this](TFParGen& d) {
            QCOMPARE(d.size(), QSize(460, 700));
            QVERIFY(!(d.windowFlags() & Qt::WindowMinimizeButtonHint));
            QVERIFY(!(d.windowFlags() & Qt::WindowMaximizeButtonHint));
            QCOMPARE(d.windowTitle(), T(400));
            QCOMPARE(Child<QLabel>(d, "L_SW_Code").text(), QString("CX4512A"));
            QCOMPARE(Child<QLabel>(d, "L_SW_Desc").text(), T(401));
            QCOMPARE(d.palette().color(QPalette::Window), QColor(248, 247, 237));

            // The four panels, top to bottom, each captioned with its number.
            const std::pair<const char*, QString> panels[] = {
                {"CP_Ethernet_Connection", "1. " + T(1121)},
                {"CP_EtherCAT_Slave", "2. " + T(1140)},
                {"CP_Ethernet", "3. " + T(517)},
                {"CP_RS232", "4. " + T(589)}};
            // Starts below zero so that a first panel at y = 0 still passes. Each panel must then
            // lie strictly lower than the one before it.
            int top = -1;
            for (const auto& [name, caption] : panels) {
                QWidget& panel = Child<QWidget>(d, name);
                QVERIFY(panel.isVisible());
                QVERIFY2(panel.y() > top, name);
                top = panel.y();
                QToolButton& header = Child<QToolButton>(panel, "Header");
                QCOMPARE(header.text(), caption);
                // A caption, not a pressed button: not filled with the highlight colour or one
                // near it (a style's theme draws its own shade).
                const QImage look = header.grab().toImage();
                const QColor highlight = header.palette().color(QPalette::Highlight);
                // Counts the pixels whose colour is close to the highlight. The test compares the
                // squared RGB distance with 64 * 64 = 4096: a pixel 30 off in each channel gives
                // 2700 and counts, one 40 off in each gives 4800 and does not.
                int lit = 0;
                for (int y = 0; y < look.height(); ++y) {
                    for (int x = 0; x < look.width(); ++x) {
                        const QColor c = look.pixelColor(x, y);
                        const int dr = c.red() - highlight.red();
                        const int dg = c.green() - highlight.green();
                        const int db = c.blue() - highlight.blue();
                        lit += dr * dr + dg * dg + db * db < 64 * 64 ? 1 : 0;
                    }
                }
                // Some close pixels are tolerated, for instance from text or edges, but they must
                // stay under a tenth of the header's area.
                QVERIFY2(lit < look.width() * look.height() / 10, name);
            }

            // One row for each control: its object name, the string index of its caption and that
            // of its tool tip. Line edits and lists use -1 as caption, since what they display is
            // a value and not a translated text.
            struct Texts {
                const char* name;
                int caption; // -1: none checked
                int hint;
            };
            const Texts controls[] = {
                {"E_EthConn_Device_Name", -1, 1123},
                {"CB_EthConn_En_DHCP_Cable", 1124, 1125},
                {"CB_EthConn_En_DHCP_WiFi", 1126, 1127},
                {"CB_EthConn_Enable_DNS", 1128, 1129},
                {"E_EthConn_Pri_DNS_IP1", -1, 1131},
                {"E_EthConn_Pri_DNS_IP4", -1, 1134},
                {"E_EthConn_Sec_DNS_IP1", -1, 1136},
                {"E_EthConn_Sec_DNS_IP4", -1, 1139},
                {"E_EtherCAT_Slave_Revision_Number", -1, 1142},
                {"E_EtherCAT_Slave_Name", -1, 1144},
                {"E_EtherCAT_Slave_Node_Address", -1, 1146},
                {"E_Ethernet_IP1", -1, 519},
                {"E_Ethernet_IP4", -1, 522},
                {"E_Ethernet_SM1", -1, 524},
                {"E_Ethernet_SM4", -1, 527},
                {"CB_Ethernet_En_GAT", 528, 529},
                {"E_Ethernet_GAT1", -1, 530},
                {"E_Ethernet_GAT4", -1, 533},
                {"CB_RS232_Baud", -1, 433},
                {"CB_RS232_Parity", -1, 434},
                {"CB_RS232_Stop_Bits", -1, 435},
                {"Btn_OK", 402, 404},
                {"Btn_Cancel", 403, 405},
            };
            for (const Texts& c : controls) {
                QWidget& control = Child<QWidget>(d, c.name);
                QVERIFY2(control.isVisible(), c.name);
                QCOMPARE(control.toolTip(), T(c.hint));
                if (c.caption >= 0) {
                    // Reading the text as a Qt property lets check boxes and push buttons go
                    // through the same QWidget reference, without a cast for each type.
                    QCOMPARE(control.property("text").toString(), T(c.caption));
                }
            }
            const std::pair<const char*, int> labels[] = {
                {"L_EthConn_Device_Name", 1122}, {"L_EthConn_Pri_DNS", 1130},
                {"L_EthConn_Sec_DNS", 1135},     {"L_EtherCAT_Slave_Revision_Number", 1141},
                {"L_EtherCAT_Slave_Name", 1143}, {"L_EtherCAT_Slave_Node_Address", 1145},
                {"L_Ethernet_IP", 518},          {"L_Ethernet_SM", 523},
                {"L_RS232_Baud", 429},           {"L_RS232_Parity", 430},
                {"L_RS232_Stop_Bits", 431}};
            for (const auto& [name, text] : labels) {
                QCOMPARE(Child<QLabel>(d, name).text(), T(text));
            }
            // The WiFi box is visible but cannot be operated. The test on keeping unedited values
            // shows the other half of this rule: a 1 in the file is shown unchecked and saved as
            // 0.
            QVERIFY(!Child<QCheckBox>(d, "CB_EthConn_En_DHCP_WiFi").isEnabled());
            QComboBox& baud = Child<QComboBox>(d, "CB_RS232_Baud");
            QVERIFY(!baud.isEditable());
            // The list positions matter because the settings store the index and not the text:
            // EVEN at position 2 is what a saved RS232_PARITY of 2 means.
            QCOMPARE(baud.count(), 8);
            QCOMPARE(baud.itemText(7), QString("115200"));
            QCOMPARE(Child<QComboBox>(d, "CB_RS232_Parity").itemText(2), QString("EVEN"));
            QCOMPARE(Child<QComboBox>(d, "CB_RS232_Stop_Bits").itemText(1), QString("2 bits"));

            // A panel folds away and comes back.
            QWidget& serial = Child<QWidget>(d, "CP_RS232");
            Child<QToolButton>(serial, "Header").click();
            QVERIFY(!Child<QComboBox>(d, "CB_RS232_Baud").isVisible());
            Child<QToolButton>(serial, "Header").click();
            QVERIFY(Child<QComboBox>(d, "CB_RS232_Baud").isVisible());
            d.reject();
        });
        QCOMPARE(dialog->Execute(), int(QDialog::Rejected));
    }

    // The strings change after the dialog has been built, so the new texts can appear only if
    // Set_Lang reads them again. The number "1. " is not part of the string and has to be put in
    // front anew. The dialog need not be open for this.
    void SetLang_RecomposesThePanelCaptions() {
        state->Lang_Strings.Set(1121, "Connessione Ethernet");
        state->Lang_Strings.Set(1122, "Nome");
        state->Lang_Strings.Set(404, "Conferma");
        dialog->Set_Lang();
        QCOMPARE(
            Child<QToolButton>(Child<QWidget>(*dialog, "CP_Ethernet_Connection"), "Header").text(),
            QString("1. Connessione Ethernet"));
        QCOMPARE(Child<QLabel>(*dialog, "L_EthConn_Device_Name").text(), QString("Nome"));
        QCOMPARE(Child<QPushButton>(*dialog, "Btn_OK").toolTip(), QString("Conferma"));
    }

    // No file is written beforehand, so the fields must come from built-in defaults, and a missing
    // file must raise no message.
    void NoFile_ShowsDefaultsAndOkWritesThem() {
        When_Open([this](TFParGen& d) {
            QCOMPARE(Edit(d, "E_Ethernet_IP1").text(), QString("192"));
            QCOMPARE(Edit(d, "E_Ethernet_IP4").text(), QString("10"));
            QCOMPARE(Edit(d, "E_Ethernet_SM4").text(), QString("0"));
            QCOMPARE(Edit(d, "E_EtherCAT_Slave_Name").text(), QString("devicename1"));
            QCOMPARE(Child<QComboBox>(d, "CB_RS232_Baud").currentText(), QString("4800"));
            QVERIFY(!Child<QCheckBox>(d, "CB_Ethernet_En_GAT").isChecked());
            Click("Btn_OK");
        });
        QCOMPARE(dialog->Execute(), int(QDialog::Accepted));
        QCOMPARE(messages->shownCount(), 0);
        // The expected text comes from saving a default-constructed settings struct, not from a
        // literal. Comparing the two files whole proves that a trip through the controls changes
        // no default, including those the dialog does not show.
        const fs::path expected = Dir() / "expected.xml";
        QVERIFY(vellicor::Save_ParGen(expected, vellicor::TParGen_Settings{}));
        QCOMPARE(Saved(), vellicor::Read_File(expected).value());
    }

    void Dhcp_DisablesAndEnablesTheEthernetRows() {
        Write("<Par_Gen><Eth_Conn_DHCP_Cable>1</Eth_Conn_DHCP_Cable></Par_Gen>");
        When_Open([this](TFParGen& d) {
            // Checks all dependent controls against one expected state, so that a single octet
            // left out of the switch is reported by its name.
            const auto rows_enabled = [&d](bool enabled) {
                for (const char* name : Address_Octets) {
                    QVERIFY2(Edit(d, name).isEnabled() == enabled, name);
                }
                QCOMPARE(Child<QCheckBox>(d, "CB_Ethernet_En_GAT").isEnabled(), enabled);
                // The DNS octets never follow the switch.
                QVERIFY(Edit(d, "E_EthConn_Pri_DNS_IP1").isEnabled());
                QVERIFY(Edit(d, "E_EthConn_Sec_DNS_IP4").isEnabled());
            };
            // No box has been clicked yet, so this shows that loading the file applies the rule
            // too, and not just a click on the box.
            rows_enabled(false); // as loaded
            Check("CB_EthConn_En_DHCP_Cable", false);
            rows_enabled(true); // gateway octets too, though the gateway box is off
            Check("CB_EthConn_En_DHCP_Cable", true);
            rows_enabled(false);
            // The DNS and gateway boxes change no other control.
            Check("CB_EthConn_Enable_DNS", true);
            Check("CB_Ethernet_En_GAT", false);
            rows_enabled(false);
            d.reject();
        });
        QCOMPARE(dialog->Execute(), int(QDialog::Rejected));
        // Leaving through reject() must keep the file byte for byte, although the boxes were
        // switched in between.
        QCOMPARE(Saved(),
                 std::string("<Par_Gen><Eth_Conn_DHCP_Cable>1</Eth_Conn_DHCP_Cable></Par_Gen>"));
    }

    // Breaks one rule at a time in a single open dialog: set the bad value, press OK, expect
    // exactly one error, then put the old value back. Without the restore, an earlier fault would
    // still be there and could be reported in place of the next one.
    void Ok_EachBrokenRuleShowsItsMessageAndWritesNothing() {
        struct Case {
            const char* box; // checked first, or nullptr
            const char* edit;
            QString text;
            int message;
        };
        // The values sit at the edges of the rules. The revision 4294967296 is 2^32, one more than
        // 32 bits hold, and the node address fails at 0 and at 193. Octets have their own
        // messages, such as 544 for IP1 and 547 for IP4. The DNS and gateway rows first need their
        // box on, because those octets are not checked otherwise.
        const Case cases[] = {
            {nullptr, "E_EthConn_Device_Name", QString::fromUtf8("caf\xC3\xA9"),
             vellicor::Msg_Host_Name_Not_Ascii},
            {"CB_EthConn_Enable_DNS", "E_EthConn_Pri_DNS_IP2", "999", 1148},
            {"CB_EthConn_Enable_DNS", "E_EthConn_Sec_DNS_IP4", "256", 1154},
            {nullptr, "E_EtherCAT_Slave_Revision_Number", "4294967296", 1155},
            {nullptr, "E_EtherCAT_Slave_Revision_Number", "", 1155},
            {nullptr, "E_EtherCAT_Slave_Name", "   ", 1156},
            {nullptr, "E_EtherCAT_Slave_Node_Address", "193", 1157},
            {nullptr, "E_EtherCAT_Slave_Node_Address", "0", 1157},
            {nullptr, "E_Ethernet_IP1", "7 ", 544},
            {nullptr, "E_Ethernet_IP4", "300", 547},
            {nullptr, "E_Ethernet_SM3", "x", 550},
            {"CB_Ethernet_En_GAT", "E_Ethernet_GAT3", "", 554},
        };
        When_Open([this, &cases](TFParGen& d) {
            for (const Case& c : cases) {
                // Read before anything is changed, so that the restore at the end of the round
                // brings back the valid value.
                const QString before = Edit(d, c.edit).text();
                if (c.box != nullptr) {
                    Check(c.box, true);
                }
                // setText puts the value in directly. Typed keys would not do for every row: the
                // revision and node address fields drop characters that are not digits.
                Edit(d, c.edit).setText(c.text);
                const int shown = messages->shownCount();
                Click("Btn_OK");
                QVERIFY2(messages->shownCount() == shown + 1, c.edit);
                QCOMPARE(messages->lastShown()->kind, Message_Service::Kind::Error);
                QCOMPARE(messages->lastShown()->text, T(c.message));
                QVERIFY(d.isVisible());
                QCOMPARE(Edit(d, c.edit).text(), c.text); // the values stay as they are
                Edit(d, c.edit).setText(before);
                if (c.box != nullptr) {
                    Check(c.box, false);
                }
            }
            // Not judged: DNS octets with DNS off, gateway octets with the gateway off, the IP
            // octets' leading blank.
            Edit(d, "E_EthConn_Pri_DNS_IP2").setText("999");
            Edit(d, "E_Ethernet_GAT3").setText("");
            Edit(d, "E_Ethernet_IP1").setText(" 7");
            Edit(d, "E_EtherCAT_Slave_Node_Address").setText("192");
            Edit(d, "E_EtherCAT_Slave_Revision_Number").setText("4294967295");
            const int shown = messages->shownCount();
            Click("Btn_OK");
            QCOMPARE(messages->shownCount(), shown);
        });
        QCOMPARE(dialog->Execute(), int(QDialog::Accepted));
        // Accepted values are stored as typed: the blank in " 7" is not trimmed, and the unchecked
        // 999 is neither corrected nor dropped.
        const vellicor::TParGen_Settings saved = vellicor::Load_ParGen(state->File_ParGen).value();
        QCOMPARE(saved.Eth_Conn_Primary_DNS2, std::string("999"));
        QCOMPARE(saved.Ethernet_IP1, std::string(" 7"));
        QCOMPARE(saved.Ethernet_GAT3, std::string(""));
        QCOMPARE(saved.EtherCAT_Slave_Revision_Number, std::string("4294967295"));
    }

    // Saving must carry over what has no control here: the RS485_1 values, the vendor and product
    // elements, and even an element such as Site. A save built from the controls alone would lose
    // them.
    void Ok_KeepsWhatTheDialogDoesNotEdit() {
        Write("<Par_Gen><Eth_Conn_DHCP_WiFi>1</Eth_Conn_DHCP_WiFi>"
              "<RS232_ENABLE>0</RS232_ENABLE><RS232_BAUDRATE>38400</RS232_BAUDRATE>"
              "<RS485_1_ENABLE>0</RS485_1_ENABLE><RS485_1_BAUDRATE>9600</RS485_1_BAUDRATE>"
              "<RS485_1_PARITY>ODD</RS485_1_PARITY><RS485_1_STOP_BITS>2 bits</RS485_1_STOP_BITS>"
              "<EtherCAT_Slave_Vendor_ID>0x00ABCDEF</EtherCAT_Slave_Vendor_ID>"
              "<EtherCAT_Slave_Product_Code>77</EtherCAT_Slave_Product_Code>"
              "<Site>north</Site></Par_Gen>");
        When_Open([this](TFParGen& d) {
            QVERIFY(!Child<QCheckBox>(d, "CB_EthConn_En_DHCP_WiFi").isChecked());
            QCOMPARE(Child<QComboBox>(d, "CB_RS232_Baud").currentText(), QString("38400"));
            // Changes one list and one field, so that the file is really rewritten with new
            // content while the rest has to survive.
            Child<QComboBox>(d, "CB_RS232_Parity").setCurrentIndex(2);
            Type("E_EthConn_Device_Name", "mast-1");
            Click("Btn_OK");
        });
        QCOMPARE(dialog->Execute(), int(QDialog::Accepted));
        const vellicor::TParGen_Settings saved = vellicor::Load_ParGen(state->File_ParGen).value();
        QCOMPARE(saved.Eth_Conn_Device_Name, std::string("mast-1"));
        QCOMPARE(saved.RS232_PARITY, 2);
        QCOMPARE(saved.RS232_ENABLE, false);
        QCOMPARE(saved.RS485_1_ENABLE, false);
        // The loader turns list texts into positions: 9600 becomes 3, ODD becomes 1 and "2 bits"
        // becomes 1.
        QCOMPARE(saved.RS485_1_BAUDRATE, 3);
        QCOMPARE(saved.RS485_1_PARITY, 1);
        QCOMPARE(saved.RS485_1_STOP_BITS, 1);
        // These checks search the raw text, because the spelling counts: 0x00ABCDEF has to keep
        // its prefix and leading zeros and not come back as a plain number.
        const std::string text = Saved();
        QVERIFY(text.find("<Eth_Conn_DHCP_WiFi>0</Eth_Conn_DHCP_WiFi>") != std::string::npos);
        QVERIFY(text.find("<EtherCAT_Slave_Vendor_ID>0x00ABCDEF</EtherCAT_Slave_Vendor_ID>") !=
                std::string::npos);
        QVERIFY(text.find("<EtherCAT_Slave_Product_Code>77</EtherCAT_Slave_Product_Code>") !=
                std::string::npos);
        QVERIFY(text.find("<Site>north</Site>") != std::string::npos);
    }

    void Open_WarnsWhenTheFileBeginsBeforeItsRoot() {
        // The XML declaration stands before the root element. That is well-formed XML, yet the
        // dialog warns and does not use the content: IP4 shows the default 10 and not the 77 from
        // the file.
        Write("<?xml version=\"1.0\"?><Par_Gen><Ethernet_IP4>77</Ethernet_IP4></Par_Gen>");
        // Stays -1 if the action never runs. The expected 1 therefore proves both that the dialog
        // opened and that the warning had been given by then.
        int shown_before_open = -1;
        When_Open([&](TFParGen& d) {
            shown_before_open = messages->shownCount();
            QCOMPARE(Edit(d, "E_Ethernet_IP4").text(), QString("10"));
            Click("Btn_Cancel");
        });
        QCOMPARE(dialog->Execute(), int(QDialog::Rejected));
        QCOMPARE(shown_before_open, 1);
        QCOMPARE(messages->lastShown()->kind, Message_Service::Kind::Warning);
        // Only the start of the text is compared, so the message may go on with details after the
        // translated part.
        QVERIFY(messages->lastShown()->text.startsWith(T(vellicor::Msg_Root_Not_First)));
    }

    void Open_MalformedFileIsReportedAndTheDialogDoesNotOpen() {
        // The closing tag of the root is missing. Unlike the misplaced root above, this is an
        // error that keeps the dialog shut, so no action is registered and Execute itself must
        // return Rejected. The broken file stays as it was.
        Write("<Par_Gen><Ethernet_IP1>10</Ethernet_IP1>");
        QCOMPARE(dialog->Execute(), int(QDialog::Rejected));
        QVERIFY(!dialog->isVisible());
        QCOMPARE(messages->lastShown()->kind, Message_Service::Kind::Error);
        QVERIFY(messages->lastShown()->text.startsWith(T(vellicor::Msg_Xml_Not_Well_Formed)));
        QCOMPARE(Saved(), std::string("<Par_Gen><Ethernet_IP1>10</Ethernet_IP1>"));
    }

    void Ok_WriteFailureIsReportedAndTheDialogStaysOpen() {
        // The folder "gone" does not exist. On opening this is like having no file, so the dialog
        // still appears, but the save on OK has nowhere to write.
        state->File_ParGen = Dir() / "gone" / "ParGen.xml";
        When_Open([this](TFParGen& d) {
            Click("Btn_OK");
            QCOMPARE(messages->lastShown()->kind, Message_Service::Kind::Error);
            QVERIFY(messages->lastShown()->text.startsWith(T(vellicor::Msg_File_Not_Writable)));
            // The user's entries must survive a failed save, so OK may not close the dialog here.
            // The test then ends it with reject().
            QVERIFY(d.isVisible());
            d.reject();
        });
        QCOMPARE(dialog->Execute(), int(QDialog::Rejected));
    }

    void Keys_DotChainsDigitsOnlyAndEscape() {
        When_Open([this](TFParGen& d) {
            // Presses a dot in one octet and expects the focus in another, with the text
            // unchanged: the dot is a move to the next field and never becomes part of the value.
            // The checks on focus poll, since focus can arrive only after events have been
            // processed.
            const auto dot = [&d](const char* from, const char* to) {
                QLineEdit& edit = Edit(d, from);
                edit.setFocus();
                QTRY_VERIFY(edit.hasFocus());
                const QString text = edit.text();
                QTest::keyClick(&edit, '.');
                QCOMPARE(edit.text(), text);
                QTRY_VERIFY2(Edit(d, to).hasFocus(), from);
            };
            // The chain runs on across rows, from the IP to the mask and then to the gateway,
            // whose octets take the focus although the gateway box is off. The DNS octets form a
            // chain of their own.
            dot("E_Ethernet_IP4", "E_Ethernet_SM1");
            dot("E_Ethernet_SM4", "E_Ethernet_GAT1");
            dot("E_Ethernet_GAT4", "E_Ethernet_GAT4"); // the end of the chain keeps the focus
            dot("E_EthConn_Pri_DNS_IP1", "E_EthConn_Pri_DNS_IP2");
            dot("E_EthConn_Pri_DNS_IP4", "E_EthConn_Sec_DNS_IP1");
            dot("E_EthConn_Sec_DNS_IP4", "E_EthConn_Sec_DNS_IP4");

            // Octet edits take any other character; the check judges them.
            Type("E_Ethernet_IP2", "a,1");
            QCOMPARE(Edit(d, "E_Ethernet_IP2").text(), QString("a,1"));
            // The number fields drop everything but digits as the keys arrive, so "1a2.-3" leaves
            // 123. The octets above keep "a,1" and leave the refusal to OK.
            Type("E_EtherCAT_Slave_Node_Address", "1a2.-3");
            QCOMPARE(Edit(d, "E_EtherCAT_Slave_Node_Address").text(), QString("123"));
            Type("E_EtherCAT_Slave_Revision_Number", "x42");
            QCOMPARE(Edit(d, "E_EtherCAT_Slave_Revision_Number").text(), QString("42"));

            // A QDialog normally rejects itself on Escape. This one must ignore the key, while a
            // direct reject() still closes it.
            QTest::keyClick(&d, Qt::Key_Escape);
            QVERIFY(d.isVisible());
            d.reject();
        });
        QCOMPARE(dialog->Execute(), int(QDialog::Rejected));
        // Nothing was there at the start, and closing without OK must not create a file.
        QVERIFY(!fs::exists(state->File_ParGen));
    }

    // A name longer than the editor takes is shown whole and refused at OK; the file keeps it.
    void Ok_LongNamesAreRefusedNeverCut() {
        struct Case {
            const char* key;
            const char* edit;
            int length;
            std::optional<int> message; // nothing: OK writes the name unchanged
        };
        const Case cases[] = {
            {"Eth_Conn_Device_Name", "E_EthConn_Device_Name", 40, vellicor::Msg_Host_Name_Too_Long},
            {"Eth_Conn_Device_Name", "E_EthConn_Device_Name", 31, std::nullopt},
            {"EtherCAT_Slave_Name", "E_EtherCAT_Slave_Name", 20, vellicor::Msg_Slave_Name_Too_Long},
            {"EtherCAT_Slave_Name", "E_EtherCAT_Slave_Name", 15, std::nullopt},
        };
        // The same dialog is opened once for each case, so this also relies on Execute loading the
        // file afresh every time. A name left from the round before would fail the comparison with
        // shown.
        for (const Case& c : cases) {
            const std::string name(static_cast<std::size_t>(c.length), 'n');
            const std::string file =
                std::string("<Par_Gen><") + c.key + ">" + name + "</" + c.key + "></Par_Gen>";
            Write(file);
            QString shown;
            When_Open([&](TFParGen& d) {
                shown = Edit(d, c.edit).text();
                Click("Btn_OK");
                // After a refusal the dialog is still open and has to be ended here, which gives
                // Rejected. After an accepted OK it is already closed, and the result stays
                // Accepted.
                if (d.isVisible()) {
                    d.reject();
                }
            });
            const int before = messages->shownCount();
            const int result = dialog->Execute();
            QCOMPARE(shown, To_Q(name));
            if (c.message) {
                QCOMPARE(result, int(QDialog::Rejected));
                QCOMPARE(messages->shownCount(), before + 1);
                QCOMPARE(messages->lastShown()->text, T(*c.message));
                QCOMPARE(Saved(), file);
            } else {
                QCOMPARE(result, int(QDialog::Accepted));
                QCOMPARE(messages->shownCount(), before);
                // The brackets on both sides make this an exact match: a name cut short or
                // extended would not be found.
                QVERIFY(Saved().find(">" + name + "</" + c.key) != std::string::npos);
            }
        }
    }

    // Enter presses only the focused button: in a field or a list it does nothing.
    void Keys_EnterPressesOnlyTheFocusedButton() {
        struct Case {
            const char* focus;
            // QDialog's own codes are 0 for Rejected and 1 for Accepted, so -1 cannot be confused
            // with either.
            int result; // -1: the dialog stays open
        };
        const Case cases[] = {
            {"E_Ethernet_IP1", -1},
            {"E_EthConn_Device_Name", -1},
            {"CB_EthConn_Enable_DNS", -1},
            {"CB_RS232_Baud", -1},
            {"Btn_Cancel", QDialog::Rejected},
            {"Btn_OK", QDialog::Accepted},
        };
        for (const Case& c : cases) {
            bool open_after_enter = false;
            When_Open([&](TFParGen& d) {
                QWidget& target = Child<QWidget>(d, c.focus);
                target.setFocus();
                QTRY_VERIFY2(target.hasFocus(), c.focus);
                // Return on the main block and Enter on the keypad are different keys in Qt, so
                // both are tried.
                QTest::keyClick(&target, Qt::Key_Return);
                QTest::keyClick(&target, Qt::Key_Enter, Qt::KeypadModifier);
                // Has to be noted before the reject() below, which closes the dialog in any case
                // and would hide whether Enter had done so.
                open_after_enter = d.isVisible();
                if (d.isVisible()) {
                    d.reject();
                }
            });
            const int result = dialog->Execute();
            QVERIFY2(open_after_enter == (c.result < 0), c.focus);
            if (c.result >= 0) {
                QCOMPARE(result, c.result);
            }
            // A file may exist only after OK. It is removed at the end of each round, because the
            // file written by one case would otherwise make the next look as if it had saved;
            // removing a missing file is no error.
            QVERIFY2(fs::exists(state->File_ParGen) == (c.result == QDialog::Accepted), c.focus);
            fs::remove(state->File_ParGen);
        }
        QCOMPARE(messages->shownCount(), 0);
    }

    void Keys_TabFollowsTheRowsOfTheEthernetPanel() {
        When_Open([this](TFParGen& d) {
            QStringList chain;
            QWidget* at = &Edit(d, "E_Ethernet_IP1");
            // 13 stops: four IP octets, four mask octets, the gateway box and four gateway octets.
            // Tab visits the box between the mask and the gateway, whereas the dot key jumps from
            // the last mask octet straight to the first gateway octet.
            for (int i = 0; i < 13; ++i) {
                chain << at->objectName();
                // The focus chain also holds widgets that Tab passes over, such as labels and
                // containers, so the walk goes on until it meets one that accepts Tab.
                do {
                    at = at->nextInFocusChain();
                } while (!(at->focusPolicy() & Qt::TabFocus));
            }
            QCOMPARE(chain, (QStringList{"E_Ethernet_IP1", "E_Ethernet_IP2", "E_Ethernet_IP3",
                                         "E_Ethernet_IP4", "E_Ethernet_SM1", "E_Ethernet_SM2",
                                         "E_Ethernet_SM3", "E_Ethernet_SM4", "CB_Ethernet_En_GAT",
                                         "E_Ethernet_GAT1", "E_Ethernet_GAT2", "E_Ethernet_GAT3",
                                         "E_Ethernet_GAT4"}));
            d.reject();
        });
        QCOMPARE(dialog->Execute(), int(QDialog::Rejected));
    }

    void Window_WheelOverTheColumnScrollsItWidthAndTopEdgeKept() {
        // Placed partly above the screen before opening, so that the check on the frame's top edge
        // has something to correct.
        dialog->move(40, -60);
        When_Open([this](TFParGen& d) {
            QVERIFY(d.frameGeometry().top() >= 0);
            d.resize(600, 700);
            // The requested 600 is not taken: the width stays at the 460 the dialog opens with.
            QCOMPARE(d.width(), 460);

            // Fold nothing, but make the column taller than its view, so that it can scroll.
            auto& area = Child<QScrollArea>(d, "CPG_ParGen");
            // Twice the height of the view guarantees something to scroll whatever the screen or
            // font. The scroll range follows once the layout has been redone, hence the polling
            // below.
            area.widget()->setMinimumHeight(area.viewport()->height() * 2);
            QScrollBar* bar = area.verticalScrollBar();
            QTRY_VERIFY(bar->maximum() > 0);
            QComboBox& baud = Child<QComboBox>(d, "CB_RS232_Baud");
            const int index = baud.currentIndex();
            // Sends the wheel event to the baud list and not to the scroll area, since a list
            // under the pointer would normally take the wheel and change its selection. sendEvent
            // delivers at once, so the result can be checked right after the call.
            const auto wheel = [&](int delta) {
                const QPoint local(5, 5);
                QWheelEvent event(local, baud.mapToGlobal(local), QPoint(), QPoint(0, delta),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(&baud, &event);
            };
            bar->setValue(0);
            // 120 units are one notch of a common wheel, and a negative value scrolls down. The
            // distance expected is lines times single step, capped at the end of the range: with 3
            // lines and a step of 20, the bar would stand at 60.
            wheel(-120);
            const int lines = QApplication::wheelScrollLines();
            QCOMPARE(bar->value(), std::min(bar->maximum(), lines * bar->singleStep()));
            wheel(120);
            QCOMPARE(bar->value(), 0);
            QCOMPARE(baud.currentIndex(), index); // the list under the pointer kept its value
            d.reject();
        });
        QCOMPARE(dialog->Execute(), int(QDialog::Rejected));
    }

    // Uses its own App_State and main window in the fixture's folder, and the dialog that belongs
    // to that window instead of the member dialog. The window is declared after the state it uses,
    // so it is destroyed first.
    void MainWindow_Step2OpensTheDialogOnlyWithAConfiguration() {
        App_State app;
        vellicor::TFVarirerazFirmWare window(app, Dir());
        window.move(0, 0); // the dialog is centred on the screen, not over the window
        modals.When_Open(window.ParGen_Dialog(), [&window] {
            TFParGen& d = window.ParGen_Dialog();
            const QRect screen = d.screen()->availableGeometry();
            // Within the window frame's width, which is known only once the dialog is shown.
            QVERIFY(std::abs(d.frameGeometry().center().x() - screen.center().x()) <= 4);
            QVERIFY(d.frameGeometry().top() >= screen.top());
        });
        vellicor::ui_testing::Step_Opens_Dialog(window, app, "Btn_Prm_Gen", window.ParGen_Dialog(),
                                                modals);
        QVERIFY(fs::exists(app.File_ParGen));
        app.Lang_Strings.Set(1140, "Slave");
        // The test does not call Set_Lang on the dialog itself, so the new caption proves that the
        // window passes a language change on to it.
        window.Change_Language();
        QCOMPARE(Child<QToolButton>(Child<QWidget>(window.ParGen_Dialog(), "CP_EtherCAT_Slave"),
                                    "Header")
                     .text(),
                 QString("2. Slave"));
    }
};

// Supplies main() with the application object that widgets need. The .moc include below is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(ParGen_Dialog_Test)
#include "pargen_dialog_test.moc"
