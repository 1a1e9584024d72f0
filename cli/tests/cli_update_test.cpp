#include "base/file_io.hpp"
#include "base/tests/temp_folder.hpp"
#include "cli/cli.hpp"
#include "update/icmp_echo.hpp"
#include "update/tests/scripted_echo.hpp"
#include "update/tests/stand_in_updater.hpp"

#include <gtest/gtest.h>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vellicor {
namespace {

using namespace std::chrono_literals;
using testing::Loopback;
using testing::Scripted_Echo;
using testing::Temp_Folder;

struct Run_Output {
    int code;
    std::string out;
    std::string err;
};

class Cli_Update : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(program_ / "MASTER");
        testing::Write_Text(program_ / "MASTER" / "Img4512A.sim", "firmware");
        std::filesystem::copy(std::filesystem::path(VELLICOR_TEST_DATA_DIR) / "line1", conf_);
        // The stand-in notes the address of each script it finds, keeps a copy of it, and fails
        // with 5 for an address that has a "fail-<address>" file beside it.
        Install_Updater("");
        echo_.Hosts = {{Loopback(1), Echo_Reply::With_Data}, {Loopback(2), Echo_Reply::With_Data}};
    }

    // A test calls this again to replace the updater that SetUp installed, before its first run.
    // The text selects a special behaviour, such as "sleep 1000" or "kill"; an empty text gives
    // the plain one.
    void Install_Updater(std::string_view text) {
        testing::Install_Stand_In_Updater(program_, text);
    }

    // Runs "update CONFIG_DIR" with `args`, the scripted echo, short times and `in` as standard
    // input.
    Run_Output Run(std::vector<std::string> args, std::chrono::milliseconds limit = 10s,
                   const std::string& in = {}) {
        args.insert(args.begin(), {"update", conf_.string()});
        return Run_Command(args, limit, in);
    }

    // Takes the whole command line, so a test can also run "build". Input and output are string
    // streams, which keeps the real console out of the test and lets the text be compared exactly.
    Run_Output Run_Command(const std::vector<std::string>& args,
                           std::chrono::milliseconds limit = 10s, const std::string& in = {}) {
        std::istringstream input(in);
        std::ostringstream out;
        std::ostringstream err;
        // The run must finish before the streams are read, so its result is kept first and the
        // output collected afterwards.
        const int code =
            Run_Cli(args, program_, input, out, err, {&echo_, {20ms, 200ms, 10ms}, limit});
        return {code, out.str(), err.str()};
    }

    // Every writer of the banks or of the updater's script (build, script, update) fails with
    // `message` on standard error; the script it was to write is not there.
    void Expect_Every_Writer_Refused(const std::string& message) {
        const std::vector<std::vector<std::string>> writers = {
            {"build", conf_.string()},
            {"script", conf_.string(), (root_ / "script.xml").string(), "--ip", "127.0.0.2",
             "--option", "2", "--read-back", "0"},
            {"update", conf_.string(), "--ip", "127.0.0.2"},
        };
        for (const std::vector<std::string>& args : writers) {
            SCOPED_TRACE(args[0]);
            const Run_Output run = Run_Command(args);
            EXPECT_EQ(run.code, args[0] == "update" ? Cli_Nothing_Sent : Cli_Bad_Input);
            EXPECT_EQ(run.err, "vellicor-cli: " + message);
        }
        EXPECT_FALSE(std::filesystem::exists(root_ / "script.xml"));
    }

    // Tests that need several address files at once pass different names, since all files go into
    // the same folder.
    std::filesystem::path Address_File(std::string_view lines,
                                       const std::string& name = "devices.txt") {
        const auto file = root_ / name;
        testing::Write_Text(file, lines);
        return file;
    }

    // Members are initialised in the order they are declared: temp_ has to come first because
    // root_ is taken from it, and program_ and conf_ from root_.
    Temp_Folder temp_;
    const std::filesystem::path root_ = temp_.path();
    const std::filesystem::path program_ = root_ / "program";
    const std::filesystem::path conf_ = root_ / "line1";
    Scripted_Echo echo_;
};

TEST_F(Cli_Update, FleetUpdatesEachDeviceInTurnAndOneFailureStopsNoOther) {
    testing::Write_Text(program_ / "fail-127.0.0.2", "");
    // One file mixes the accepted forms: a comment line, an empty line, a line of blanks, a
    // Windows line end and a leading blank. The addresses are out of numeric order, so the checks
    // can tell file order from sorted order.
    const auto file = Address_File("# line 1\n127.0.0.1\n\n   \n127.0.0.3\r\n 127.0.0.2\n");
    const Run_Output run = Run({"--ips", file.string(), "--option", "2", "--read-back", "1"});
    // One device was updated, yet a single failure among the devices is enough to make the whole
    // run return an error code.
    EXPECT_EQ(run.code, Cli_Bad_Input);
    EXPECT_EQ(echo_.Targets.front(), Loopback(1));
    EXPECT_EQ(echo_.Targets.back(), Loopback(2));
    EXPECT_EQ(testing::Read_Text(program_ / "ran.txt"), "127.0.0.1\n127.0.0.2\n"); // never for .3

    const std::string seen = testing::Read_Text(program_ / "seen-127.0.0.1.xml");
    EXPECT_NE(seen.find("<Ope_Read_Back>1</Ope_Read_Back>"), std::string::npos) << seen;
    EXPECT_NE(seen.find((conf_ / "bin" / "bank1.bin").string()), std::string::npos);
    // Option 2 sends the banks without the firmware image; the test of the default choices expects
    // both in the script.
    EXPECT_EQ(seen.find("Img4512A.sim"), std::string::npos);
    EXPECT_TRUE(File_Exists(conf_ / "bin" / "bank3.bin"));

    std::istringstream table(run.out);
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(table, line);) {
        std::vector<std::string> cells;
        std::istringstream words(line);
        // Splitting at blanks makes the check independent of column widths, but a result of
        // several words takes several cells: "not found" fills two.
        for (std::string word; words >> word;) {
            cells.push_back(word);
        }
        rows.push_back(cells);
    }
    // The heading and three devices. This is an ASSERT because the rows are indexed below.
    ASSERT_EQ(rows.size(), 4U) << run.out;
    EXPECT_EQ(rows[0], (std::vector<std::string>{"ADDRESS", "RESULT", "SECONDS"}));
    const std::vector<std::vector<std::string>> expected = {
        {"127.0.0.1", "updated"},
        {"127.0.0.3", "not", "found"},
        {"127.0.0.2", "updater", "failed", "(exit", "5)"},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(run.out);
        ASSERT_EQ(rows[i + 1].size(), expected[i].size() + 1);
        EXPECT_TRUE(std::equal(expected[i].begin(), expected[i].end(), rows[i + 1].begin()));
    }
    // Progress: one line as each device starts and one as it ends, with the message, in the
    // style of every subcommand (no program name before the messages).
    EXPECT_NE(run.err.find("127.0.0.3: updating\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("127.0.0.3: not found - Device Not Found!\n"), std::string::npos);
    EXPECT_NE(run.err.find("127.0.0.2: updater failed (exit 5) - Error! The updater ended with "
                           "exit code 5\n"),
              std::string::npos);
    EXPECT_EQ(run.err.find("vellicor-cli"), std::string::npos) << run.err;
}

TEST_F(Cli_Update, OneDeviceWithTheDefaultChoices) {
    const Run_Output run = Run({"--ip", "127.0.0.1"});
    EXPECT_EQ(run.code, Cli_Success) << run.err;
    const std::string seen = testing::Read_Text(program_ / "seen-127.0.0.1.xml");
    EXPECT_NE(seen.find("Img4512A.sim"), std::string::npos); // option 0: firmware and banks
    EXPECT_NE(seen.find("bank1.bin"), std::string::npos);
    EXPECT_EQ(seen.find("<Ope_Read_Back>1</Ope_Read_Back>"), std::string::npos);
    EXPECT_NE(run.out.find("127.0.0.1"), std::string::npos);

    // This device is outside the echo's hosts, so the run fails with the same code that a fleet
    // run gives.
    const Run_Output missing = Run({"--ip", "127.0.0.3"});
    EXPECT_EQ(missing.code, Cli_Bad_Input);
    EXPECT_NE(missing.err.find("Device Not Found!"), std::string::npos);
}

// The one strict form of the command line, on --ip and in address files alike: no leading
// zeros, blanks, hexadecimal or names.
TEST_F(Cli_Update, ABadAddressIsRefusedBeforeAnythingIsBuiltOrSent) {
    const std::string file = Address_File("127.0.0.1\n\n127.0.0.2 # spare\n").string();
    const std::string zeros = Address_File("127.0.0.1\n127.000.0.1\n", "zeros.txt").string();
    const std::string none = Address_File("# none\n\n", "none.txt").string();
    const std::string missing = (root_ / "missing.txt").string();
    // A bad line is quoted as a bounded prefix, and nothing in it reaches the terminal as a
    // command: 60 MB of digits were echoed whole, escape sequences raw.
    const std::string huge =
        Address_File("127.0.0.1\n" + std::string(62'914'560, '1') + "\n", "huge.txt").string();
    const std::string escape =
        Address_File("127.0.0.1\x1B[2J\x1B]0;owned\x07\n", "escape.txt").string();
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--ips", file}, file + ":3:1: Error!!! Check the Ip Address: '127.0.0.2 # spare'\n"},
        {{"--ips", zeros}, zeros + ":2:1: Error!!! Check the Ip Address: '127.000.0.1'\n"},
        {{"--ip", "127.000.0.1"}, "vellicor-cli: Error!!! Check the Ip Address: '127.000.0.1'\n"},
        {{"--ip", "127.0.0.010"}, "vellicor-cli: Error!!! Check the Ip Address: '127.0.0.010'\n"},
        {{"--ip", "localhost"}, "vellicor-cli: Error!!! Check the Ip Address: 'localhost'\n"},
        {{"--ip", "127.1"}, "vellicor-cli: Error!!! Check the Ip Address: '127.1'\n"},
        {{"--ips", huge},
         huge + ":2:1: Error!!! Check the Ip Address: '" + std::string(80, '1') + "...'\n"},
        {{"--ips", escape},
         escape + ":1:1: Error!!! Check the Ip Address: '127.0.0.1\uFFFD[2J\uFFFD]0;owned'\n"},
        {{"--ip", "1.2.3.4\x1B[2J"},
         "vellicor-cli: Error!!! Check the Ip Address: '1.2.3.4\uFFFD[2J'\n"},
        {{"--ips", none},
         "vellicor-cli: Error! The address file holds no device address: " + none + "\n"},
        // The reason is the system's own words ("No such file or directory", "File not found").
        {{"--ips", missing}, "vellicor-cli: Error! The file cannot be read: " + missing + ": "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const Run_Output run = Run(c.args);
        EXPECT_EQ(run.code, Cli_Nothing_Sent);
        if (c.message.ends_with("\n")) {
            EXPECT_EQ(run.err, c.message);
        } else {
            EXPECT_TRUE(run.err.starts_with(c.message) && run.err.ends_with("\n")) << run.err;
        }
        EXPECT_TRUE(run.out.empty());
    }
    EXPECT_TRUE(echo_.Targets.empty());
    EXPECT_FALSE(std::filesystem::exists(conf_ / "bin"));
    EXPECT_FALSE(std::filesystem::exists(program_ / "ran.txt"));
}

// Addresses from standard input ("--ips -"), and files that Notepad saves: with a byte-order
// mark (UTF-8, UTF-16) and Windows line ends.
TEST_F(Cli_Update, AddressesFromStandardInputAndFromNotepadFiles) {
    EXPECT_EQ(Run({"--ips", "-"}, 10s,
                  "\xEF\xBB\xBF"
                  "127.0.0.1\r\n")
                  .code,
              Cli_Success);
    const std::string utf16{"\xFF\xFE"
                            "1\0"
                            "2\0"
                            "7\0"
                            ".\0"
                            "0\0"
                            ".\0"
                            "0\0"
                            ".\0"
                            "2\0"
                            "\r\0"
                            "\n\0",
                            22};
    testing::Write_Text(root_ / "utf16.txt", utf16);
    EXPECT_EQ(Run({"--ips", (root_ / "utf16.txt").string()}).code, Cli_Success);
    EXPECT_EQ(Run({"--ips", Address_File("\xEF\xBB\xBF"
                                         "# devices\r\n127.0.0.1\r\n")
                                .string()})
                  .code,
              Cli_Success);
    EXPECT_EQ(testing::Read_Text(program_ / "ran.txt"), "127.0.0.1\n127.0.0.2\n127.0.0.1\n");
    const Run_Output empty = Run({"--ips", "-"});
    EXPECT_EQ(empty.err,
              "vellicor-cli: Error! The address file holds no device address: standard input\n");
}

// build and update say what the consistency check finds wrong before they build anyway.
TEST_F(Cli_Update, BuildAndUpdateWarnOfTheChecksErrors) {
    testing::Write_Text(conf_ / "NMEA_0183_Set_Access.xml",
                        "<NMEA_0183><NMEA_Listener><row Enable=\"Y\" Sentence=\"GGA\" "
                        "DataField=\"Horizontal dilution of precision [floating point]\" "
                        "Position=\"1999\"/></NMEA_Listener></NMEA_0183>");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"build", conf_.string()}, {"update", conf_.string(), "--ip", "127.0.0.1"}}) {
        SCOPED_TRACE(args[0]);
        std::filesystem::remove_all(conf_ / "bin");
        const Run_Output run = Run_Command(args);
        EXPECT_EQ(run.code, Cli_Success) << run.err;
        EXPECT_TRUE(run.err.starts_with(
            "vellicor-cli: Warning: The consistency check found errors in the configuration:\n"
            "Error: NMEA 0183 listener row 1 "))
            << run.err;
        EXPECT_NE(run.err.find("runs past byte 1999"), std::string::npos) << run.err;
        EXPECT_TRUE(File_Exists(conf_ / "bin" / "bank2.bin"));
    }
}

TEST_F(Cli_Update, AnUpdaterThatOutlivesTheLimitHoldsBackTheNextDevices) {
    Install_Updater("sleep 1000");
    // The limit of 100 ms runs out while the updater for the first device is still busy. That
    // device is reported as still running, and the second is not started, so two updaters never
    // overlap.
    const Run_Output run = Run({"--ips", Address_File("127.0.0.1\n127.0.0.2\n").string()}, 100ms);
    EXPECT_EQ(run.code, Cli_Bad_Input);
    EXPECT_NE(run.out.find("updater still running"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("not started: updater busy"), std::string::npos) << run.out;
    // It goes on after the limit and records its run by itself.
    std::string ran;
    // Polls every 10 ms for about 10 seconds at most and stops as soon as the record appears.
    // Until then the text read must be empty for the loop to go on.
    for (int i = 0; i < 1000 && ran.empty(); ++i) {
        std::this_thread::sleep_for(10ms);
        ran = testing::Read_Text(program_ / "ran.txt");
    }
    EXPECT_EQ(ran, "127.0.0.1\n");
}

// An updater that another run started (the lock beside it held) is neither disturbed nor joined:
// no bank is built, no script written, no updater started.
TEST_F(Cli_Update, AnUpdaterOfAnotherRunStopsTheUpdateBeforeItBuilds) {
    testing::Write_Text(program_ / "Ethernet_Update.xml", "the running updater's script");
    File_Lock other_run;
    std::string reason;
    ASSERT_EQ(other_run.Take(program_ / "Ethernet_Update.lock", 0ms, reason),
              File_Lock::Outcome::Taken)
        << reason;
    const Run_Output run = Run({"--ip", "127.0.0.1"});
    EXPECT_EQ(run.code, Cli_Nothing_Sent);
    EXPECT_EQ(run.err, "vellicor-cli: Error! The updater started before is still running: wait "
                       "until it ends before a new update or a new build of the banks.\n");
    EXPECT_FALSE(std::filesystem::exists(conf_ / "bin"));
    EXPECT_EQ(testing::Read_Text(program_ / "Ethernet_Update.xml"), "the running updater's script");
    EXPECT_FALSE(std::filesystem::exists(program_ / "ran.txt"));
    EXPECT_TRUE(echo_.Targets.empty());
}

// The updater reads the three banks one after another, a second apart. While it runs, every
// writer of the banks or of the script beside it (a build, a script, a second update) is refused
// with 930 and changes nothing, so the device gets one set: the one this update built.
TEST_F(Cli_Update, AnUpdaterReadingTheBanksSeesOneSetWhateverRunsBesideIt) {
    Install_Updater("read 1000");
    Run_Output update{};
    std::thread updating([&] { update = Run({"--ip", "127.0.0.1", "--option", "2"}); });
    // Once it has read bank 1, a changed configuration would give other banks.
    for (int i = 0; i < 1000 && !std::filesystem::exists(program_ / "read-bank1.bin"); ++i) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(std::filesystem::exists(program_ / "read-bank1.bin"));
    testing::Write_Text(conf_ / "ParGen.xml",
                        "<Par_Gen><RS232_BAUDRATE>19200</RS232_BAUDRATE></Par_Gen>");
    const std::string busy = "Error! The updater started before is still running: wait until it "
                             "ends before a new update or a new build of the banks.\n";
    Expect_Every_Writer_Refused(busy);
    updating.join();
    EXPECT_EQ(update.code, Cli_Success) << update.err;
    EXPECT_NE(update.out.find("updated"), std::string::npos) << update.out;
    for (const char* bank : {"bank1.bin", "bank2.bin", "bank3.bin"}) {
        SCOPED_TRACE(bank);
        const std::string read = testing::Read_Text(program_ / ("read-" + std::string(bank)));
        EXPECT_FALSE(read.empty());
        EXPECT_EQ(read, testing::Read_Text(conf_ / "bin" / bank));
    }
    EXPECT_EQ(testing::Read_Text(program_ / "ran.txt"), "127.0.0.1\n");
    // Once it has ended, the changed configuration is built.
    const std::string bank1 = testing::Read_Text(conf_ / "bin" / "bank1.bin");
    EXPECT_EQ(Run_Command({"build", conf_.string()}).code, Cli_Success);
    EXPECT_NE(testing::Read_Text(conf_ / "bin" / "bank1.bin"), bank1);
}

// Builds of two configurations beside one program run side by side: each only looks at the
// updater's lock for a moment, so neither takes the other for a running updater.
TEST_F(Cli_Update, BuildsOfTwoConfigurationsBesideOneProgramRunSideBySide) {
    std::filesystem::copy(conf_, root_ / "line2", std::filesystem::copy_options::recursive);
    std::vector<std::string> failures;
    std::mutex failures_mutex;
    const auto build = [&](const std::filesystem::path& conf) {
        for (int i = 0; i < 20; ++i) {
            const Run_Output run = Run_Command({"build", conf.string()});
            if (run.code != Cli_Success) {
                const std::lock_guard<std::mutex> guard(failures_mutex);
                failures.push_back(run.err);
            }
        }
    };
    std::thread first(build, conf_);
    std::thread second(build, root_ / "line2");
    first.join();
    second.join();
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(testing::Read_Text(root_ / "line2" / "bin" / "bank3.bin"),
              testing::Read_Text(conf_ / "bin" / "bank3.bin"));
}

#if !defined(_WIN32)
// A link at the lock's path, also one to nothing, is no free lock: an updater may hold the real
// one. Nothing is built, written or started, and the message says what is in the way.
TEST_F(Cli_Update, ALinkAtTheUpdatersLockStopsEveryWriter) {
    std::filesystem::create_symlink("gone", program_ / "Ethernet_Update.lock");
    const std::string blocked = "Error! The lock file cannot be used, since something other than "
                                "a file stands at its place: remove it, then try again. " +
                                (program_ / "Ethernet_Update.lock").string() +
                                ": it is a link, and a lock file is never used through a link\n";
    Expect_Every_Writer_Refused(blocked);
    EXPECT_FALSE(std::filesystem::exists(conf_ / "bin"));
    EXPECT_FALSE(std::filesystem::exists(program_ / "ran.txt"));
    EXPECT_FALSE(std::filesystem::exists(program_ / "gone"));
    EXPECT_TRUE(echo_.Targets.empty());
}
#endif

#if !defined(_WIN32)
TEST_F(Cli_Update, AnUpdaterEndedByASignalFailsTheUpdate) {
    Install_Updater("kill");
    const Run_Output run = Run({"--ip", "127.0.0.1"});
    EXPECT_EQ(run.code, Cli_Bad_Input);
    EXPECT_NE(run.out.find("updater failed (exit 137)"), std::string::npos) << run.out;
}
#else
// A crash ends a Windows program with an NTSTATUS code, which reads as a negative number.
TEST_F(Cli_Update, AnUpdaterThatCrashedFailsTheUpdate) {
    Install_Updater("exit -1073741819");
    const Run_Output run = Run({"--ip", "127.0.0.1"});
    EXPECT_EQ(run.code, Cli_Bad_Input);
    EXPECT_NE(run.out.find("updater failed (exit -1073741819)"), std::string::npos) << run.out;
}
#endif

// The limit appears as a default in three places; this keeps them equal, so a change to one must
// be made in all.
TEST(Update_Limit, TheUpdaterIsAwaitedFor150SecondsUnlessToldOtherwise) {
    EXPECT_EQ(Start_Program_Limit, 150s);
    EXPECT_EQ(Update_Settings{}.Updater_Limit, 150s); // the configurator's Update Device
    EXPECT_EQ(Cli_Update_Seams{}.Updater_Limit, 150s);
}

// The system's echo, to two addresses of this machine's loopback network only.
TEST_F(Cli_Update, TheSystemEchoReachesTheLoopbackDevices) {
    // Opening the echo first tells a machine without the needed permission from a real failure:
    // the test is then skipped with the system's reason.
    if (Status opened = Icmp_Echo{}.Open(); !opened) {
        GTEST_SKIP() << "this machine allows this user no ICMP socket (neither datagram nor raw): "
                     << opened.error().pieces.back().literal;
    }
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<std::string> args = {"update", conf_.string(), "--ips",
                                           Address_File("127.0.0.1\n127.0.0.2\n").string()};
    EXPECT_EQ(Run_Cli(args, program_, in, out, err), Cli_Success) << err.str();
    EXPECT_EQ(testing::Read_Text(program_ / "ran.txt"), "127.0.0.1\n127.0.0.2\n");
}

} // namespace
} // namespace vellicor
