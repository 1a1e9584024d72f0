/*
 * Checks which message number, if any, the settings check returns for one change to otherwise
 * default settings, and which number a revision text turns into. Both tests are tables walked by a
 * loop: a row holds the input and the expected result, and a new case is a new row. In the first
 * test the rows also pin the order of the checks, because a row with two wrong fields expects the
 * message of the earlier one. The two tables share the revision texts at the edge of 32 bits, so a
 * change to the number rule has to keep both in step.
 */
#include "comm/pargen_validation.hpp"
#include "comm/revision_number.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace vellicor {
namespace {

using S = TParGen_Settings;

// One row of the table. The text in change only labels the row in a failure report, while apply
// edits a default-built S in place, so a row states just what differs from the defaults.
struct Check_Case {
    std::string change;
    std::function<void(S&)> apply;
    // Empty means the check must find nothing wrong. A number must match exactly, so another
    // message for the same bad field also fails the row.
    std::optional<int> message;
};

// The "defaults" row carries the others: because untouched settings pass, a number in a row with
// one wrong field can only come from that row's change. Taken together, the rows with two wrong
// fields fix this order: host name, DNS, revision, slave name, node address, IP, mask, gateway.
TEST(ParGen_Controllo_Dati, FirstFailingStepGivesItsMessage) {
    const std::vector<Check_Case> cases{
        {"defaults", [](S&) {}, std::nullopt},
        // DNS octets only count while DNS is on.
        {"DNS off, DNS2 '999'", [](S& s) { s.Eth_Conn_Primary_DNS2 = "999"; }, std::nullopt},
        {"DNS on, DNS2 '999'",
         [](S& s) {
             // The switch has to be set here, since the row above shows that the same "999" passes
             // while DNS is off.
             s.Eth_Conn_Enable_DNS = true;
             s.Eth_Conn_Primary_DNS2 = "999";
         },
         1148},
        {"DNS on, DNS1 '-1'",
         [](S& s) {
             s.Eth_Conn_Enable_DNS = true;
             s.Eth_Conn_Primary_DNS1 = "-1";
         },
         1147},
        {"DNS on, DNS3 '256'",
         [](S& s) {
             // 256 is the first value above an octet's range; the row with "0" and "0xFF" covers
             // both accepted ends, 0 and 255.
             s.Eth_Conn_Enable_DNS = true;
             s.Eth_Conn_Primary_DNS3 = "256";
         },
         1149},
        {"DNS on, DNS4 'x'",
         [](S& s) {
             s.Eth_Conn_Enable_DNS = true;
             s.Eth_Conn_Primary_DNS4 = "x";
         },
         1150},
        {"DNS on, secondary 1 ''",
         [](S& s) {
             s.Eth_Conn_Enable_DNS = true;
             s.Eth_Conn_Secondary_DNS1 = "";
         },
         1151},
        {"DNS on, secondary 2 '1000'",
         [](S& s) {
             s.Eth_Conn_Enable_DNS = true;
             s.Eth_Conn_Secondary_DNS2 = "1000";
         },
         1152},
        {"DNS on, secondary 3 '4 '",
         [](S& s) {
             // The blank after the digit is the point of this row: trailing blanks make a number
             // invalid, while the IP1 row with " 7" shows that a leading blank is accepted.
             s.Eth_Conn_Enable_DNS = true;
             s.Eth_Conn_Secondary_DNS3 = "4 ";
         },
         1153},
        {"DNS on, secondary 4 '0x100'",
         [](S& s) {
             // Hexadecimal text is read as a number before the range is tested: 0x100 is 256 and
             // fails, 0xFF is 255 and passes.
             s.Eth_Conn_Enable_DNS = true;
             s.Eth_Conn_Secondary_DNS4 = "0x100";
         },
         1154},
        {"DNS on, octets '0' and '0xFF'",
         [](S& s) {
             s.Eth_Conn_Enable_DNS = true;
             s.Eth_Conn_Primary_DNS1 = "0";
             s.Eth_Conn_Secondary_DNS4 = "0xFF";
         },
         std::nullopt},
        // Revision number: 64-bit rule, 0 to 4294967295.
        {"revision '4294967295'", [](S& s) { s.EtherCAT_Slave_Revision_Number = "4294967295"; },
         std::nullopt},
        {"revision '3000000000'", [](S& s) { s.EtherCAT_Slave_Revision_Number = "3000000000"; },
         std::nullopt},
        {"revision '0xFFFFFFFF'", [](S& s) { s.EtherCAT_Slave_Revision_Number = "0xFFFFFFFF"; },
         std::nullopt},
        {"revision '4294967296'", [](S& s) { s.EtherCAT_Slave_Revision_Number = "4294967296"; },
         1155},
        {"revision ''", [](S& s) { s.EtherCAT_Slave_Revision_Number = ""; }, 1155},
        {"revision '-1'", [](S& s) { s.EtherCAT_Slave_Revision_Number = "-1"; }, 1155},
        {"revision '7 '", [](S& s) { s.EtherCAT_Slave_Revision_Number = "7 "; }, 1155},
        {"revision 20 digits",
         [](S& s) { s.EtherCAT_Slave_Revision_Number = "99999999999999999999"; }, 1155},
        // Slave name and node address.
        {"name of three blanks", [](S& s) { s.EtherCAT_Slave_Name = "   "; }, 1156},
        {"name of controls", [](S& s) { s.EtherCAT_Slave_Name = "\t\r\n"; }, 1156},
        {"name ' a '", [](S& s) { s.EtherCAT_Slave_Name = " a "; }, std::nullopt},
        {"node '0'", [](S& s) { s.EtherCAT_Slave_Node_Address = "0"; }, 1157},
        {"node '193'", [](S& s) { s.EtherCAT_Slave_Node_Address = "193"; }, 1157},
        {"node ''", [](S& s) { s.EtherCAT_Slave_Node_Address = ""; }, 1157},
        {"node '192'", [](S& s) { s.EtherCAT_Slave_Node_Address = "192"; }, std::nullopt},
        // Address and mask, also while DHCP would disable them.
        {"IP1 ' 7'", [](S& s) { s.Ethernet_IP1 = " 7"; }, std::nullopt},
        {"IP1 '7 '", [](S& s) { s.Ethernet_IP1 = "7 "; }, 544},
        {"IP2 '256'", [](S& s) { s.Ethernet_IP2 = "256"; }, 545},
        {"IP3 'abc' with DHCP",
         [](S& s) {
             // DHCP does not switch the address check off in the way that the DNS and gateway
             // switches do for their octets, so the wrong third octet still gives its message.
             s.Eth_Conn_DHCP_Cable = true;
             s.Ethernet_IP3 = "abc";
         },
         546},
        {"IP4 ''", [](S& s) { s.Ethernet_IP4 = ""; }, 547},
        {"SM1 '-1'", [](S& s) { s.Ethernet_SM1 = "-1"; }, 548},
        {"SM2 '300'", [](S& s) { s.Ethernet_SM2 = "300"; }, 549},
        {"SM3 '1.0'", [](S& s) { s.Ethernet_SM3 = "1.0"; }, 550},
        {"SM4 '4294967296'", [](S& s) { s.Ethernet_SM4 = "4294967296"; }, 551},
        // Gateway octets only count while the gateway is on.
        {"gateway off, GAT3 ''", [](S& s) { s.Ethernet_GAT3 = ""; }, std::nullopt},
        {"gateway on, defaults", [](S& s) { s.Ethernet_EN_GAT = true; }, std::nullopt},
        {"gateway on, GAT1 '256'",
         [](S& s) {
             // With the switch on and the octets left alone the check passes, as the row above
             // shows, so 552 comes from the changed octet and not from the switch.
             s.Ethernet_EN_GAT = true;
             s.Ethernet_GAT1 = "256";
         },
         552},
        {"gateway on, GAT2 'x'",
         [](S& s) {
             s.Ethernet_EN_GAT = true;
             s.Ethernet_GAT2 = "x";
         },
         553},
        {"gateway on, GAT3 ''",
         [](S& s) {
             s.Ethernet_EN_GAT = true;
             s.Ethernet_GAT3 = "";
         },
         554},
        {"gateway on, GAT4 '-3'",
         [](S& s) {
             s.Ethernet_EN_GAT = true;
             s.Ethernet_GAT4 = "-3";
         },
         555},
        // Fields without a check.
        {"unchecked fields",
         [](S& s) {
             // No check looks at these values, however odd they are. Giving either field a check
             // that refuses them makes this row fail and calls for a new expectation.
             s.RS232_BAUDRATE = 99;
             s.RS485_1_PARITY = -4;
         },
         std::nullopt},
        // The host name: printable ASCII, at most 31 characters, also empty.
        {"host name of every printable sign", [](S& s) { s.Eth_Conn_Device_Name = " !~az09-._"; },
         std::nullopt},
        {"host name empty", [](S& s) { s.Eth_Conn_Device_Name = ""; }, std::nullopt},
        {"host name of 31", [](S& s) { s.Eth_Conn_Device_Name = std::string(31, 'n'); },
         std::nullopt},
        {"host name of 32", [](S& s) { s.Eth_Conn_Device_Name = std::string(32, 'n'); }, 917},
        {"host name of 100", [](S& s) { s.Eth_Conn_Device_Name = std::string(100, 'n'); }, 917},
        {"host name of 40 with 'é'",
         [](S& s) { s.Eth_Conn_Device_Name = std::string(39, 'n') + "\xC3\xA9"; }, 915},
        // The slave name: at most 15 characters, counted as characters, not bytes.
        {"slave name of 15", [](S& s) { s.EtherCAT_Slave_Name = std::string(15, 's'); },
         std::nullopt},
        {"slave name of 16", [](S& s) { s.EtherCAT_Slave_Name = std::string(16, 's'); }, 918},
        {"slave name of 15 'ü' (30 bytes)",
         [](S& s) {
             // Each round appends one character of two bytes, so 15 rounds give 30 bytes. A limit
             // that counted bytes would refuse this name.
             s.EtherCAT_Slave_Name.clear();
             for (int i = 0; i < 15; ++i) {
                 s.EtherCAT_Slave_Name += "\xC3\xBC";
             }
         },
         std::nullopt},
        {"slave name of 16 with blanks around",
         [](S& s) { s.EtherCAT_Slave_Name = " Slave Name 16  "; }, 918},
        {"slave name too long and node wrong",
         [](S& s) {
             // The length is tested before the node address, so 918 wins over 1157. The row before
             // counts the blanks around the name too: 1 + 13 + 2 makes 16, one above the limit.
             s.EtherCAT_Slave_Name = std::string(20, 's');
             s.EtherCAT_Slave_Node_Address = "0";
         },
         918},
        {"host name with 'é'", [](S& s) { s.Eth_Conn_Device_Name = "caf\xC3\xA9"; }, 915},
        {"host name with a tab", [](S& s) { s.Eth_Conn_Device_Name = "a\tb"; }, 915},
        {"host name with DEL", [](S& s) { s.Eth_Conn_Device_Name = "a\x7F"; }, 915},
        {"host name and DNS1 wrong",
         [](S& s) {
             // One character of three bytes, none of them ASCII. The host name comes before DNS,
             // so 915 is expected and not 1147. Within the host name the signs come before the
             // length, as the row with 40 characters shows.
             s.Eth_Conn_Device_Name = "\xE2\x82\xAC";
             s.Eth_Conn_Enable_DNS = true;
             s.Eth_Conn_Primary_DNS1 = "x";
         },
         915},
        // Only the first failure is reported.
        {"DNS1 and IP1 wrong",
         [](S& s) {
             s.Eth_Conn_Enable_DNS = true;
             s.Eth_Conn_Primary_DNS1 = "x";
             s.Ethernet_IP1 = "x";
         },
         1147},
        {"revision and name wrong",
         [](S& s) {
             // Both fields are wrong by themselves, with 1155 and 1156, and the revision is looked
             // at first.
             s.EtherCAT_Slave_Revision_Number = "x";
             s.EtherCAT_Slave_Name = "";
         },
         1155},
        {"IP4 and SM1 wrong",
         [](S& s) {
             s.Ethernet_IP4 = "x";
             s.Ethernet_SM1 = "x";
         },
         547},
        {"IP4 and gateway wrong",
         [](S& s) {
             s.Ethernet_IP4 = "256";
             s.Ethernet_EN_GAT = true;
             s.Ethernet_GAT2 = "x";
         },
         547},
        {"node and gateway wrong",
         [](S& s) {
             // The gateway is checked last, after the node address, although its message numbers
             // are lower. The order of the numbers says nothing about the order of the checks.
             s.EtherCAT_Slave_Node_Address = "0";
             s.Ethernet_EN_GAT = true;
             s.Ethernet_GAT1 = "x";
         },
         1157},
    };
    for (const Check_Case& c : cases) {
        SCOPED_TRACE(c.change);
        // A fresh object for each row keeps one row's change from leaking into the next. EXPECT_EQ
        // lets the loop go on after a mismatch, and the trace names the row that failed.
        S settings;
        c.apply(settings);
        EXPECT_EQ(Controllo_Dati(settings), c.message);
    }
}

// Text that is no valid number, or lies outside 0 to 4294967295, gives 0, the same as a real "0".
// The result alone therefore cannot tell a refused text from a revision of zero. 2147483648 and
// 3000000000 are there because they do not fit a signed 32-bit number.
TEST(ParGen_RevisionNumber, SixtyFourBitRuleWithinUnsigned32) {
    struct Case {
        // Empty stands for a text that could not be read at all, which is a different input from
        // the empty string, though both give 0.
        std::optional<std::string> text;
        std::uint32_t value;
    };
    const std::vector<Case> cases{
        {"0", 0},
        {"7", 7},
        {"2147483647", 0x7FFFFFFFu},
        {"2147483648", 0x80000000u},
        {"3000000000", 0xB2D05E00u},
        {"4294967295", 0xFFFFFFFFu},
        {"0xFFFFFFFF", 0xFFFFFFFFu},
        {" 12", 12},
        {"4294967296", 0},
        {"-5", 0},
        {"12 ", 0},
        {"", 0},
        {"abc", 0},
        {std::nullopt, 0},
    };
    for (const Case& c : cases) {
        // The replacement text is only a label for the failure report; the call below still gets
        // the empty optional.
        SCOPED_TRACE(c.text.value_or("(unreadable)"));
        EXPECT_EQ(Revision_Number_Value(c.text), c.value);
    }
}

} // namespace
} // namespace vellicor
