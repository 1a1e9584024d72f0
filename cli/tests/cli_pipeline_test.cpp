#include "base/file_io.hpp"
#include "base/tests/temp_folder.hpp"
#include "base/xml_io.hpp"
#include "cli/cli.hpp"
#include "update/tests/scripted_echo.hpp"
#include "update/tests/stand_in_updater.hpp"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace vellicor {
namespace {

using namespace std::chrono_literals;
using testing::Loopback;
using testing::Read_Text;
using testing::Scripted_Echo;
using testing::Temp_Folder;
using testing::Write_Text;

struct Run_Output {
    int code;
    std::string out;
    std::string err;
};

// The command line as a pipeline drives it: a program folder with the stand-in updater and a
// firmware image, two configurations, the scripted echo (127.0.0.1 and .2 answer).
class Cli_Pipeline : public ::testing::Test {
protected:
    // PROJECTS has to exist before the copies, because copy creates just the last folder of its
    // target. Without the recursive option it takes the files directly in the fixture folder and
    // no subfolders, so both ships start without a bin folder of their own.
    void SetUp() override {
        std::filesystem::create_directories(program_ / "MASTER");
        Write_Text(program_ / "MASTER" / "Img4512A.sim", "firmware");
        testing::Install_Stand_In_Updater(program_, "");
        const std::filesystem::path fixture =
            std::filesystem::path(VELLICOR_TEST_DATA_DIR) / "line1";
        std::filesystem::create_directories(root_ / "PROJECTS");
        std::filesystem::copy(fixture, ship1_);
        std::filesystem::copy(fixture, ship2_);
        // Gives Ship2 communication settings that differ from those of Ship1, so a mix-up between
        // the two configurations can be noticed.
        Write_Text(ship2_ / "ParGen.xml",
                   "<Par_Gen><EtherCAT_Slave_Name>Ship 2</EtherCAT_Slave_Name>"
                   "</Par_Gen>");
        echo_.Hosts = {{Loopback(1), Echo_Reply::With_Data}, {Loopback(2), Echo_Reply::With_Data}};
    }

    Run_Output Run(const std::vector<std::string>& args, const std::string& in = {}) {
        std::istringstream input(in);
        std::ostringstream out;
        std::ostringstream err;
        const int code =
            Run_Cli(args, program_, input, out, err, {&echo_, {20ms, 200ms, 10ms}, 10s});
        return {code, out.str(), err.str()};
    }

    std::string Fleet_File(std::string_view lines) {
        // Every call writes the same fleet.txt, so a second call in one test replaces the earlier
        // fleet.
        Write_Text(root_ / "fleet.txt", lines);
        return (root_ / "fleet.txt").string();
    }

    // The configuration folder the script of the device's updater run named.
    std::string Seen_Bank_Folder(const std::string& address) {
        pugi::xml_document script;
        EXPECT_TRUE(Load_Xml_File(program_ / ("seen-" + address + ".xml"), script).ok());
        const pugi::xml_node operation =
            script.child("Ethernet_Update").child("Operations").child("Operation");
        // Goes up from the bank file to its configuration: PROJECTS/Ship1/bin/bank1.bin gives bin,
        // then Ship1, and the last name is returned. With no such node the text is empty and so is
        // the result, which fails the caller's comparison.
        return std::filesystem::path(operation.child("Ope_FileName").text().get())
            .parent_path()
            .parent_path()
            .filename()
            .string();
    }

    // The order of these members matters: the paths below are built from temp_ in their
    // initializers, and members are initialized in the order they are declared.
    Temp_Folder temp_;
    const std::filesystem::path root_ = temp_.path();
    const std::filesystem::path program_ = root_ / "program";
    const std::filesystem::path ship1_ = root_ / "PROJECTS" / "Ship1";
    const std::filesystem::path ship2_ = root_ / "PROJECTS" / "Ship2";
    Scripted_Echo echo_;
};

// A mixed fleet in one run: each device its configuration, each configuration built once, the
// results as JSON for a script.
TEST_F(Cli_Pipeline, AFleetUpdatesEachDeviceWithItsConfigurationAndReportsJson) {
    Write_Text(program_ / "fail-127.0.0.2", "");
    // The lines mix what a fleet file may hold: a comment line, a blank line, a tab as separator,
    // a trailing slash and a path through "..". The folders are relative and the test never
    // changes the current directory, so they have to be found from the fleet file's own folder.
    const std::string fleet = Fleet_File("# ships\n"
                                         "127.0.0.1  PROJECTS/Ship1  # bridge\n"
                                         "\n"
                                         "127.0.0.2\tPROJECTS/Ship2/\n"
                                         "127.0.0.3  PROJECTS/../PROJECTS/Ship1 # engine room\n");
    const Run_Output run = Run({"update", "--fleet=" + fleet, "--option", "2", "--json"});
    // One device is updated, one fails and one is not found; a single failure is enough for the
    // failing code, but not for Cli_Nothing_Sent, since the run began.
    EXPECT_EQ(run.code, Cli_Bad_Input) << run.err;
    // The failure of the second device is no reason to leave it out of ran.txt, as its updater did
    // start. The third never answered, so no updater ran for it.
    EXPECT_EQ(Read_Text(program_ / "ran.txt"), "127.0.0.1\n127.0.0.2\n");
    EXPECT_EQ(Seen_Bank_Folder("127.0.0.1"), "Ship1");
    EXPECT_EQ(Seen_Bank_Folder("127.0.0.2"), "Ship2");
    EXPECT_TRUE(File_Exists(ship1_ / "bin" / "bank1.bin"));
    EXPECT_TRUE(File_Exists(ship2_ / "bin" / "bank1.bin"));

    // The groups catch address, name, configuration, result and exit code. The seconds vary from
    // run to run, so only their form is checked, with exactly three decimals. The raw strings need
    // the delimiter "re" because the pattern itself contains a parenthesis followed by a quote.
    const std::regex device(R"re(\{"address": "([0-9.]+)", "name": "([^"]*)", )re"
                            R"re("configuration": "([^"]*)", "result": "([a-z_]+)", )re"
                            R"re("exit_code": (null|[0-9]+), "seconds": [0-9]+\.[0-9]{3}, )re"
                            R"re("message": )re");
    std::vector<std::vector<std::string>> devices;
    for (std::sregex_iterator it(run.out.begin(), run.out.end(), device), end; it != end; ++it) {
        // The configuration is cut down to its last folder name, as the full path holds the
        // temporary folder and differs in each run.
        devices.push_back({(*it)[1], (*it)[2],
                           std::filesystem::path((*it)[3].str()).filename().string(), (*it)[4],
                           (*it)[5]});
    }
    // The name comes from the comment at the end of the fleet line and is empty where there is
    // none. The exit code is null, not 0, for a device whose updater never ran.
    const std::vector<std::vector<std::string>> expected = {
        {"127.0.0.1", "bridge", "Ship1", "updated", "0"},
        {"127.0.0.2", "", "Ship2", "updater_failed", "5"},
        {"127.0.0.3", "engine room", "Ship1", "not_found", "null"},
    };
    EXPECT_EQ(devices, expected) << run.out;
    EXPECT_TRUE(run.out.starts_with("{\"devices\": [\n  {\"address\": \"127.0.0.1\"")) << run.out;
    EXPECT_NE(run.out.find("\"message\": \"Error! The updater ended with exit code 5\"}"),
              std::string::npos);
    EXPECT_NE(run.out.find("\n], \"summary\": {\"devices\": 3, \"succeeded\": 1, \"failed\": 2, "
                           "\"seconds\": "),
              std::string::npos)
        << run.out;
    EXPECT_TRUE(run.out.ends_with("}}\n")) << run.out;
}

// 0 every device updated, 1 a device failed after the run began, 2 nothing sent.
TEST_F(Cli_Pipeline, UpdateExitCodesTellWhetherAnythingWasSent) {
    const std::string one = Fleet_File("127.0.0.1 PROJECTS/Ship1\n");
    Write_Text(root_ / "bad.txt", "127.0.0.1 PROJECTS/Ship1\n  127.0.0.300 PROJECTS/Ship1\n");
    Write_Text(root_ / "no_folder.txt", "127.0.0.1\n");
    Write_Text(root_ / "missing.txt", "127.0.0.1 PROJECTS/Ship1\n127.0.0.2   PROJECTS/Nowhere\n");
    // A copy of Ship1 with one listener row that the consistency check reports as an error, which
    // --checked then refuses.
    std::filesystem::copy(ship1_, root_ / "errors");
    Write_Text(root_ / "errors" / "NMEA_0183_Set_Access.xml",
               "<NMEA_0183><NMEA_Listener><row Enable=\"Y\" Sentence=\"GGA\" "
               "DataField=\"Horizontal dilution of precision [floating point]\" "
               "Position=\"1999\"/></NMEA_Listener></NMEA_0183>");
    // Appending an empty name leaves a separator at the end, so file names can be joined on as
    // plain text in the expected messages.
    const std::string in_root = (root_ / "").string();
    const struct {
        std::vector<std::string> args;
        int code;
        std::string err; // a line of standard error begins so
    } cases[] = {
        {{"update", "--fleet", one}, Cli_Success, "127.0.0.1: updated"},
        {{"update", ship1_.string(), "--ip", "127.0.0.3"}, Cli_Bad_Input, "127.0.0.3: not found"},
        {{"update", "--fleet", in_root + "bad.txt"},
         Cli_Nothing_Sent,
         in_root + "bad.txt:2:3: Error!!! Check the Ip Address: '127.0.0.300'"},
        {{"update", "--fleet", in_root + "no_folder.txt"},
         Cli_Nothing_Sent,
         in_root + "no_folder.txt:1:10: Error! A fleet line names a device address and then its "
                   "configuration folder, but the folder is missing."},
        {{"update", "--fleet", in_root + "missing.txt"},
         Cli_Nothing_Sent,
         in_root + "missing.txt:2:13: Error! The configuration folder does not exist: "},
        {{"update", (root_ / "errors").string(), "--ip", "127.0.0.1", "--checked"},
         Cli_Nothing_Sent,
         "vellicor-cli: Error! The consistency check found errors, so the configuration is "
         "refused: no bank file is written and nothing is sent. Folder: " +
             (root_ / "errors").string() + "\nError: NMEA 0183 listener row 1 "},
        {{"update", "--fleet", one, "--option", "1", "--read-back", "1", "--ip", "127.0.0.1"},
         Cli_Wrong_Usage,
         "vellicor-cli: update takes one of --ip A.B.C.D, --ips FILE and --fleet FILE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args[2]);
        // Without this the record of the first, successful case would still be there and the check
        // below would be wrong for the cases after it.
        std::filesystem::remove(program_ / "ran.txt");
        const Run_Output run = Run(c.args);
        EXPECT_EQ(run.code, c.code) << run.err;
        // Searches instead of comparing the whole text, because standard error also carries
        // progress and the expected text is just a beginning.
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        // ran.txt appears only with Cli_Success in these cases: the one device that does not
        // answer is never handed to the updater, and the others stop earlier.
        EXPECT_EQ(File_Exists(program_ / "ran.txt"), c.code == Cli_Success) << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(root_ / "errors" / "bin")) << "--checked built nothing";
    // A script reading the JSON learns why nothing was sent.
    const Run_Output json = Run({"update", "--fleet", in_root + "bad.txt", "--json"});
    EXPECT_EQ(json.code, Cli_Nothing_Sent);
    // With --json the reason moves to standard output as a single object, and the message stands
    // there without the file, line and column that the plain form puts before it.
    EXPECT_EQ(json.out, "{\"error\": \"Error!!! Check the Ip Address: '127.0.0.300'\"}\n");
    const Run_Output refused =
        Run({"update", (root_ / "errors").string(), "--ip", "127.0.0.1", "--checked", "--json"});
    EXPECT_TRUE(refused.out.starts_with("{\"error\": \"Error! The consistency check found errors"))
        << refused.out;

    // The firmware is never sent without its image: nothing is built or sent.
    std::filesystem::remove(program_ / "MASTER" / "Img4512A.sim");
    // The first case above built Ship1. Its banks have to go, or the check after the loop could
    // not tell whether these refused runs built anything.
    std::filesystem::remove_all(ship1_ / "bin");
    // Both options write firmware and so need the image. Option 2 writes only the configuration,
    // and the last line shows it still succeeds with the image gone.
    for (const std::string option : {"0", "1"}) {
        const Run_Output run = Run({"update", "--fleet", one, "--option", option});
        EXPECT_EQ(run.code, Cli_Nothing_Sent);
        EXPECT_EQ(run.err, "vellicor-cli: Error! The firmware image to write into the device is "
                           "missing, so no firmware is sent: " +
                               (program_ / "MASTER" / "Img4512A.sim").string() +
                               ". Put the image there, or choose the update option 2 to write "
                               "only the configuration.\n");
    }
    EXPECT_FALSE(std::filesystem::exists(ship1_ / "bin"));
    EXPECT_EQ(Run({"update", "--fleet", one, "--option", "2"}).code, Cli_Success);
}

// A repeated address is said, with its place, and updated once; an address file holds the same.
TEST_F(Cli_Pipeline, ARepeatedAddressIsWarnedOfAndUpdatedOnce) {
    const std::string fleet = Fleet_File("127.0.0.1 PROJECTS/Ship1\n"
                                         "127.0.0.2 PROJECTS/Ship2\n"
                                         " 127.0.0.1 PROJECTS/Ship2 # spare\n");
    const Run_Output run = Run({"update", "--fleet", fleet, "--option", "2"});
    EXPECT_EQ(run.code, Cli_Success) << run.err;
    EXPECT_TRUE(run.err.starts_with(fleet + ":3:2: Warning! This device address was given before, "
                                            "on line 1: the device is updated once, as that line "
                                            "says.\n"))
        << run.err;
    EXPECT_EQ(Read_Text(program_ / "ran.txt"), "127.0.0.1\n127.0.0.2\n");
    EXPECT_EQ(Seen_Bank_Folder("127.0.0.1"), "Ship1");

    // With --ips and "-" the addresses come from the input text, and the warning names the place
    // as "standard input". A repeat is a warning and does not spoil the exit code.
    const Run_Output listed =
        Run({"update", ship1_.string(), "--ips", "-", "--option", "2"}, "127.0.0.2\n127.0.0.2\n");
    EXPECT_EQ(listed.code, Cli_Success) << listed.err;
    EXPECT_TRUE(listed.err.starts_with("standard input:2:1: Warning! This device address"))
        << listed.err;
}

// A dry run checks and builds every configuration and echoes every device, and writes nothing.
TEST_F(Cli_Pipeline, ADryRunEchoesEachDeviceAndWritesNothing) {
    const std::string fleet = Fleet_File("127.0.0.1 PROJECTS/Ship1\n127.0.0.3 PROJECTS/Ship2\n");
    const Run_Output run = Run({"update", "--fleet", fleet, "--dry-run"});
    // The device that does not answer makes the dry run fail, with the same code as a real run in
    // which a device is not found.
    EXPECT_EQ(run.code, Cli_Bad_Input) << run.err;
    // The blanks are the padding of the table, so the width of the address column is part of this
    // check.
    EXPECT_NE(run.out.find("127.0.0.1        answers"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("127.0.0.3        not found"), std::string::npos) << run.out;
    // Compares just the first and last target, so the order of the devices is checked without
    // fixing how many echoes each of them gets.
    EXPECT_EQ(echo_.Targets.front(), Loopback(1));
    EXPECT_EQ(echo_.Targets.back(), Loopback(3));
    EXPECT_FALSE(std::filesystem::exists(program_ / "ran.txt"));
    EXPECT_FALSE(std::filesystem::exists(program_ / "Ethernet_Update.xml"));
    EXPECT_FALSE(std::filesystem::exists(ship1_ / "bin"));

    // An element that is never closed: the dry run has to read the configurations for real to
    // refuse this, and it ends as a run that sent nothing.
    Write_Text(ship2_ / "EtherCAT_Slave.xml", "<EtherCAT_Slave>");
    const Run_Output refused = Run({"update", "--fleet", fleet, "--dry-run"});
    EXPECT_EQ(refused.code, Cli_Nothing_Sent);
    EXPECT_NE(refused.err.find("not a well-formed XML document"), std::string::npos);
}

// Machine output never follows the locale: the SECONDS column keeps its "." under de_DE.
TEST_F(Cli_Pipeline, SecondsAreWrittenWithAPointInEveryLocale) {
    // Copied into a string because the pointer setlocale returns may be overwritten or become
    // invalid with the next call.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
#if !defined(_WIN32)
    // Where the system has no German locale installed, one compiled for the test (glibc reads
    // LOCPATH at each setlocale).
    const Temp_Folder locales;
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) {
        const std::string made = "localedef -i de_DE -f UTF-8 '" +
                                 (locales.path() / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
        if (std::system(made.c_str()) == 0) {
            ::setenv("LOCPATH", locales.path().c_str(), 1);
        }
    }
#endif
    // On systems other than Windows this is the second try, after the locale may have been
    // compiled; where it still cannot be set the test is skipped, since it would prove nothing.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "no de_DE locale on this machine";
    }
    const Run_Output run = Run({"update", ship1_.string(), "--ip", "127.0.0.1"});
    // The locale belongs to the whole process, so it is put back right after the run and before
    // the results are checked.
    std::setlocale(LC_NUMERIC, previous.c_str());
#if !defined(_WIN32)
    ::unsetenv("LOCPATH");
#endif
    EXPECT_EQ(run.code, Cli_Success) << run.err;
    EXPECT_TRUE(
        std::regex_search(run.out, std::regex(R"(\n127\.0\.0\.1 +updated +[0-9]+\.[0-9]\n)")))
        << run.out;
}

// set changes settings through the communication dialog's rules, all or none; get reads one.
TEST_F(Cli_Pipeline, SetChangesSettingsAsTheDialogDoesAndGetReadsThem) {
    const std::string conf = ship1_.string();
    // The text of the file before any change; every refused case has to leave it exactly so.
    const std::string before = Read_Text(ship1_ / "ParGen.xml");
    // The second case pairs a good value with a bad one to show that the good one is not kept.
    // "Ethernet_Ip1" differs from the real key only in the case of one letter, so names have to
    // match exactly. Messages are compared whole, including the list of values a setting takes.
    const struct {
        std::vector<std::string> assignments;
        std::string err; // empty: the change is taken
    } cases[] = {
        {{"Ethernet_IP1=256"},
         "vellicor-cli: Error Ethernet!! IP Address 1 must be between 0 and 255\n"},
        {{"Ethernet_IP4=7", "RS232_PARITY=even"},
         "vellicor-cli: Error! The communication settings do not offer this value: "
         "RS232_PARITY=even. The setting takes: NONE, ODD, EVEN\n"},
        {{"RS232_BAUDRATE=9601"},
         "vellicor-cli: Error! The communication settings do not offer "
         "this value: RS232_BAUDRATE=9601. The setting takes: 1200, 2400, "
         "4800, 9600, 19200, 38400, 57600, 115200\n"},
        {{"Ethernet_EN_GAT=yes"},
         "vellicor-cli: Error! The communication settings do not offer "
         "this value: Ethernet_EN_GAT=yes. The setting takes: 0, 1\n"},
        {{"Eth_Conn_DHCP_WiFi=1"},
         "vellicor-cli: Error! The communication settings do not offer "
         "this value: Eth_Conn_DHCP_WiFi=1. The setting takes: 0\n"},
        {{"Ethernet_Ip1=10"},
         "vellicor-cli: Error! ParGen.xml has no setting of this name: "
         "Ethernet_Ip1\n"},
        {{"EtherCAT_Slave_Name="},
         "vellicor-cli: Error EtherCAT Slave!! Slave Name cannot be empty\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.assignments.front());
        std::vector<std::string> args{"set", conf};
        args.insert(args.end(), c.assignments.begin(), c.assignments.end());
        const Run_Output run = Run(args);
        EXPECT_EQ(run.code, Cli_Bad_Input);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(Read_Text(ship1_ / "ParGen.xml"), before) << "nothing of a refused change";
    }

    // Values with blanks arrive as one argument, as a shell passes them when quoted: the name is
    // everything after the "=", "Ship 1 bridge".
    const Run_Output set =
        Run({"set", conf, "Ethernet_IP1=10", "Ethernet_IP2=0", "Ethernet_IP4=7",
             "RS232_PARITY=EVEN", "RS232_STOP_BITS=2 bits", "EtherCAT_Slave_Name=Ship 1 bridge"});
    EXPECT_EQ(set.code, Cli_Success) << set.err;
    // Holds keys that were changed and keys that were not, such as Ethernet_IP3 and
    // RS232_BAUDRATE; the latter show that get also reads settings the command above did not name.
    const struct {
        std::string key;
        std::string value;
    } values[] = {{"Ethernet_IP1", "10"},
                  {"Ethernet_IP3", "0"},
                  {"Ethernet_IP4", "7"},
                  {"RS232_PARITY", "EVEN"},
                  {"RS232_STOP_BITS", "2 bits"},
                  {"RS232_BAUDRATE", "9600"},
                  {"EtherCAT_Slave_Revision_Number", "5"},
                  {"EtherCAT_Slave_Name", "Ship 1 bridge"}};
    for (const auto& [key, value] : values) {
        const Run_Output got = Run({"get", conf, key});
        EXPECT_EQ(got.code, Cli_Success) << got.err;
        EXPECT_EQ(got.out, value + "\n") << key;
    }
    // "IP" is part of several real names, so this fails if get ever accepts a partial match.
    const Run_Output unknown = Run({"get", conf, "IP"});
    EXPECT_EQ(unknown.code, Cli_Bad_Input);
    EXPECT_EQ(unknown.err, "vellicor-cli: Error! ParGen.xml has no setting of this name: IP\n");
}

// A template stamped per device: a new folder with the template's files and the changes.
TEST_F(Cli_Pipeline, SetFromATemplateMakesANewConfiguration) {
    // The template holds just two keys. Ethernet_IP4 is not among them, so the change has to add
    // it, and the vendor key shows whether a key that no assignment names survives.
    Write_Text(ship1_ / "ParGen.xml",
               "<Par_Gen><EtherCAT_Slave_Name>Fleet</EtherCAT_Slave_Name>"
               "<EtherCAT_Slave_Vendor_ID>#x00000ABC</EtherCAT_Slave_Vendor_ID>"
               "</Par_Gen>");
    const std::string template_text = Read_Text(ship1_ / "ParGen.xml");
    const std::filesystem::path ship3 = root_ / "PROJECTS" / "Ship3";
    const Run_Output run = Run({"set", "--from", ship1_.string(), "--to", ship3.string(),
                                "Ethernet_IP4=13", "EtherCAT_Slave_Name=Ship3"});
    EXPECT_EQ(run.code, Cli_Success) << run.err;
    // The template itself must stay as it was; the changes go to the new folder alone, and files
    // other than ParGen.xml arrive there with the same content.
    EXPECT_EQ(Read_Text(ship1_ / "ParGen.xml"), template_text);
    EXPECT_EQ(Read_Text(ship3 / "EtherCAT_Slave.xml"), Read_Text(ship1_ / "EtherCAT_Slave.xml"));
    EXPECT_EQ(Run({"get", ship3.string(), "Ethernet_IP4"}).out, "13\n");
    EXPECT_EQ(Run({"get", ship3.string(), "EtherCAT_Slave_Name"}).out, "Ship3\n");
    // The hand-edited identity key stays, as the dialog's save keeps it.
    EXPECT_NE(Read_Text(ship3 / "ParGen.xml").find("#x00000ABC"), std::string::npos);
    // set makes a configuration and no banks; those need a build.
    EXPECT_FALSE(std::filesystem::exists(ship3 / "bin"));

    // An existing folder is never written into, and a refused change leaves no new folder.
    const Run_Output again =
        Run({"set", "--from", ship1_.string(), "--to", ship3.string(), "Ethernet_IP4=14"});
    EXPECT_EQ(again.code, Cli_Bad_Input);
    EXPECT_TRUE(again.err.starts_with("vellicor-cli: Error! The folder cannot be created: "))
        << again.err;
    // Still 13 and not 14: the refused command left the existing folder alone.
    EXPECT_EQ(Run({"get", ship3.string(), "Ethernet_IP4"}).out, "13\n");
    const std::filesystem::path ship4 = root_ / "PROJECTS" / "Ship4";
    // "x" is no number, so the assignment is refused, and the missing folder afterwards shows that
    // nothing half made stays behind.
    EXPECT_EQ(
        Run({"set", "--from", ship1_.string(), "--to", ship4.string(), "Ethernet_IP4=x"}).code,
        Cli_Bad_Input);
    EXPECT_FALSE(std::filesystem::exists(ship4));
}

// "-" is standard output for what a subcommand writes and standard input for what it reads;
// never a file named "-".
TEST_F(Cli_Pipeline, DashIsTheStandardStream) {
    // The banks are needed twice below: script would otherwise warn on standard error, which has
    // to stay empty, and dump reads bank3.bin.
    ASSERT_EQ(Run({"build", ship1_.string()}).code, Cli_Success);
    const auto previous = std::filesystem::current_path();
    // Makes root_ the current folder, so a file wrongly created under the name "-" would turn up
    // where the loop looks for it. The folder is process-wide and is put back after the export.
    std::filesystem::current_path(root_);
    const struct {
        std::vector<std::string> args;
        std::string out_start;
    } cases[] = {
        {{"esi", ship1_.string(), "-"}, "<?xml version=\"1.0\""},
        {{"report", ship1_.string(), "-"}, "<!DOCTYPE html>"},
        {{"export", ship1_.string(), "ethercat", "-"}, "Enable,Type,"},
        {{"script", ship1_.string(), "-", "--ip", "127.0.0.1", "--option", "2", "--read-back", "0"},
         "<Ethernet_Update>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const Run_Output run = Run(c.args);
        EXPECT_EQ(run.code, Cli_Success) << run.err;
        EXPECT_TRUE(run.out.starts_with(c.out_start)) << run.out.substr(0, 80);
        EXPECT_TRUE(run.err.empty()) << run.err;
        EXPECT_FALSE(std::filesystem::exists(root_ / "-"));
    }
    const std::string csv = Run({"export", ship1_.string(), "ethercat", "-"}).out;
    std::filesystem::current_path(previous);
    // A round trip: the table exported from Ship1 goes into Ship2 through standard input and has
    // to come out of Ship2 unchanged.
    const Run_Output imported = Run({"import", ship2_.string(), "ethercat", "-"}, csv);
    EXPECT_EQ(imported.code, Cli_Success) << imported.err;
    EXPECT_EQ(Run({"export", ship2_.string(), "ethercat", "-"}).out, csv);
    // The bank passes through standard input as raw bytes and must give the same JSON as the same
    // bank named by its path.
    const Run_Output dumped = Run({"dump", "-", "--json"}, Read_Text(ship1_ / "bin" / "bank3.bin"));
    EXPECT_EQ(dumped.code, Cli_Success) << dumped.err;
    EXPECT_EQ(dumped.out, Run({"dump", (ship1_ / "bin" / "bank3.bin").string(), "--json"}).out);
}

// The gates a pipeline puts before the banks and the device.
TEST_F(Cli_Pipeline, GatesRefuseWhatCIMustNotPass) {
    // check --strict fails on the fixture's one warning.
    EXPECT_EQ(Run({"check", ship1_.string()}).code, Cli_Success);
    // The same configuration passes without --strict, so only the option turns the warning into a
    // failing exit code.
    EXPECT_EQ(Run({"check", ship1_.string(), "--strict"}).code, Cli_Bad_Input);

    // build --checked writes no bank over an error; plain build warns and builds.
    ASSERT_EQ(Run({"build", ship1_.string()}).code, Cli_Success);
    // Taken before the error is written into the configuration, so an equal file after the refused
    // build shows the bank was not replaced.
    const std::string bank2 = Read_Text(ship1_ / "bin" / "bank2.bin");
    Write_Text(ship1_ / "NMEA_0183_Set_Access.xml",
               "<NMEA_0183><NMEA_Listener><row Enable=\"Y\" Sentence=\"GGA\" "
               "DataField=\"Horizontal dilution of precision [floating point]\" "
               "Position=\"1999\"/></NMEA_Listener></NMEA_0183>");
    const Run_Output checked = Run({"build", ship1_.string(), "--checked"});
    EXPECT_EQ(checked.code, Cli_Bad_Input);
    EXPECT_TRUE(checked.err.starts_with("vellicor-cli: Error! The consistency check found errors, "
                                        "so the configuration is refused: "))
        << checked.err;
    EXPECT_EQ(Read_Text(ship1_ / "bin" / "bank2.bin"), bank2);

    // script warns of banks older than the configuration's files, and of missing ones.
    const std::string script = (root_ / "script.xml").string();
    const std::vector<std::string> args{"script", ship1_.string(), script,
                                        "--ip",   "127.0.0.1",     "--option",
                                        "2",      "--read-back",   "0"};
    // Sets the time instead of waiting for the clock to move on. The expected warning names
    // ParGen.xml and not the file rewritten above, so the ten seconds have to put the bank behind
    // that file as well.
    std::filesystem::last_write_time(
        ship1_ / "bin" / "bank1.bin",
        std::filesystem::last_write_time(ship1_ / "NMEA_0183_Set_Access.xml") - 10s);
    const Run_Output older = Run(args);
    EXPECT_EQ(older.code, Cli_Success) << older.err;
    EXPECT_EQ(older.err, "vellicor-cli: Warning! The bank files are older than the "
                         "configuration's files, so the updater would write the configuration as "
                         "it was: build it again. Newer: " +
                             (ship1_ / "ParGen.xml").string() + "\n");
    // The configuration still holds the error, but a plain build goes through, and the fresh banks
    // silence the warning. Removing one bank then brings the other message, which names the
    // missing file.
    ASSERT_EQ(Run({"build", ship1_.string()}).code, Cli_Success);
    EXPECT_EQ(Run(args).err, "");
    std::filesystem::remove(ship1_ / "bin" / "bank3.bin");
    EXPECT_EQ(Run(args).err, "vellicor-cli: Warning! The bank files have not been built, so the "
                             "updater would find none: build the configuration first. Missing: " +
                                 (ship1_ / "bin" / "bank3.bin").string() + "\n");

    // script refuses to name a firmware image that is not there.
    std::filesystem::remove(program_ / "MASTER" / "Img4512A.sim");
    // The calls before this one wrote the script. It is removed so that the last check shows the
    // refused call wrote none.
    std::filesystem::remove(script);
    const Run_Output firmware = Run({"script", ship1_.string(), script, "--ip", "127.0.0.1",
                                     "--option", "1", "--read-back", "0"});
    EXPECT_EQ(firmware.code, Cli_Bad_Input);
    EXPECT_TRUE(firmware.err.starts_with("vellicor-cli: Error! The firmware image to write into "
                                         "the device is missing"))
        << firmware.err;
    EXPECT_FALSE(std::filesystem::exists(script));
}

} // namespace
} // namespace vellicor
