#include "base/file_io.hpp"
#include "base/tests/temp_folder.hpp"
#include "cli/cli.hpp"
#include "cli/cli_update.hpp"
#include "update/icmp_echo.hpp"
#include "update/tests/scripted_echo.hpp"
#include "update/tests/stand_in_updater.hpp"

#include <gtest/gtest.h>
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
        std::filesystem::create_directories(program_);
        std::filesystem::copy(std::filesystem::path(VELLICOR_TEST_DATA_DIR) / "line1", conf_);
        // The stand-in notes the address of each script it finds, keeps a copy of it, and fails
        // with 5 for an address that has a "fail-<address>" file beside it.
        Install_Updater("");
        echo_.Hosts = {{Loopback(1), Echo_Reply::With_Data}, {Loopback(2), Echo_Reply::With_Data}};
    }

    void Install_Updater(std::string_view text) {
        testing::Install_Stand_In_Updater(program_, text);
    }

    Run_Output Run(std::vector<std::string> args, std::chrono::milliseconds limit = 10s) {
        args.insert(args.begin(), {"update", conf_.string()});
        std::ostringstream out;
        std::ostringstream err;
        const int code =
            Run_Cli_Update(args, program_, out, err, {&echo_, {20ms, 200ms, 10ms}, limit});
        return {code, out.str(), err.str()};
    }

    std::filesystem::path Address_File(std::string_view lines) {
        const auto file = root_ / "devices.txt";
        testing::Write_Text(file, lines);
        return file;
    }

    Temp_Folder temp_;
    const std::filesystem::path root_ = temp_.path();
    const std::filesystem::path program_ = root_ / "program";
    const std::filesystem::path conf_ = root_ / "line1";
    Scripted_Echo echo_;
};

TEST_F(Cli_Update, FleetUpdatesEachDeviceInTurnAndOneFailureStopsNoOther) {
    testing::Write_Text(program_ / "fail-127.0.0.2", "");
    const auto file = Address_File("# line 1\n127.0.0.1\n\n   \n127.0.0.3\r\n 127.0.0.2\n");
    const Run_Output run = Run({"--ips", file.string(), "--option", "2", "--read-back", "1"});
    EXPECT_EQ(run.code, Cli_Bad_Input);
    EXPECT_EQ(echo_.Targets.front(), Loopback(1));
    EXPECT_EQ(echo_.Targets.back(), Loopback(2));
    EXPECT_EQ(testing::Read_Text(program_ / "ran.txt"), "127.0.0.1\n127.0.0.2\n"); // never for .3

    const std::string seen = testing::Read_Text(program_ / "seen-127.0.0.1.xml");
    EXPECT_NE(seen.find("<Ope_Read_Back>1</Ope_Read_Back>"), std::string::npos) << seen;
    EXPECT_NE(seen.find((conf_ / "bin" / "bank1.bin").string()), std::string::npos);
    EXPECT_EQ(seen.find("Img4512A.sim"), std::string::npos);
    EXPECT_TRUE(File_Exists(conf_ / "bin" / "bank3.bin"));

    std::istringstream table(run.out);
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(table, line);) {
        std::vector<std::string> cells;
        std::istringstream words(line);
        for (std::string word; words >> word;) {
            cells.push_back(word);
        }
        rows.push_back(cells);
    }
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
    // Progress: one line as each device starts and one as it ends, with the message.
    EXPECT_NE(run.err.find("127.0.0.3: updating\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("127.0.0.3: not found - Device Not Found!\n"), std::string::npos);
    EXPECT_NE(run.err.find("127.0.0.2: updater failed (exit 5) - the updater ended with exit "
                           "code 5\n"),
              std::string::npos);
}

TEST_F(Cli_Update, OneDeviceWithTheDefaultChoices) {
    const Run_Output run = Run({"--ip", "127.0.0.1"});
    EXPECT_EQ(run.code, Cli_Success) << run.err;
    const std::string seen = testing::Read_Text(program_ / "seen-127.0.0.1.xml");
    EXPECT_NE(seen.find("Img4512A.sim"), std::string::npos); // option 0: firmware and banks
    EXPECT_NE(seen.find("bank1.bin"), std::string::npos);
    EXPECT_EQ(seen.find("<Ope_Read_Back>1</Ope_Read_Back>"), std::string::npos);
    EXPECT_NE(run.out.find("127.0.0.1"), std::string::npos);

    const Run_Output missing = Run({"--ip", "127.0.0.3"});
    EXPECT_EQ(missing.code, Cli_Bad_Input);
    EXPECT_NE(missing.err.find("Device Not Found!"), std::string::npos);
}

TEST_F(Cli_Update, ABadAddressIsRefusedBeforeAnythingIsBuiltOrSent) {
    const auto file = Address_File("127.0.0.1\n\n127.0.0.010\n127.0.0.2 # spare\n");
    const Run_Output run = Run({"--ips", file.string()});
    EXPECT_EQ(run.code, Cli_Bad_Input);
    EXPECT_NE(
        run.err.find(file.string() + ":4: Error!!! Check the Ip Address: '127.0.0.2 # spare'"),
        std::string::npos)
        << run.err;
    EXPECT_EQ(Run({"--ip", "localhost"}).code, Cli_Bad_Input);
    EXPECT_EQ(Run({"--ip", "127.1"}).code, Cli_Bad_Input);
    EXPECT_EQ(Run({"--ips", Address_File("# none\n\n").string()}).code, Cli_Bad_Input);
    EXPECT_EQ(Run({"--ips", (root_ / "missing.txt").string()}).code, Cli_Bad_Input);
    EXPECT_TRUE(echo_.Targets.empty());
    EXPECT_FALSE(std::filesystem::exists(conf_ / "bin"));
    EXPECT_FALSE(std::filesystem::exists(program_ / "ran.txt"));
}

TEST_F(Cli_Update, AnUpdaterThatOutlivesTheLimitHoldsBackTheNextDevices) {
    Install_Updater("sleep 1000");
    const Run_Output run = Run({"--ips", Address_File("127.0.0.1\n127.0.0.2\n").string()}, 100ms);
    EXPECT_EQ(run.code, Cli_Bad_Input);
    EXPECT_NE(run.out.find("updater still running"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("not started: updater busy"), std::string::npos) << run.out;
    // It goes on after the limit and records its run by itself.
    std::string ran;
    for (int i = 0; i < 1000 && ran.empty(); ++i) {
        std::this_thread::sleep_for(10ms);
        ran = testing::Read_Text(program_ / "ran.txt");
    }
    EXPECT_EQ(ran, "127.0.0.1\n");
}

#if !defined(_WIN32)
TEST_F(Cli_Update, AnUpdaterEndedByASignalFailsTheUpdate) {
    Install_Updater("kill");
    const Run_Output run = Run({"--ip", "127.0.0.1"});
    EXPECT_EQ(run.code, Cli_Bad_Input);
    EXPECT_NE(run.out.find("updater failed (exit 137)"), std::string::npos) << run.out;
}
#endif

TEST(Update_Limit, TheUpdaterIsAwaitedFor150SecondsUnlessToldOtherwise) {
    EXPECT_EQ(Start_Program_Limit, 150s);
    EXPECT_EQ(Update_Settings{}.Updater_Limit, 150s); // the configurator's Update Device
    EXPECT_EQ(Cli_Update_Seams{}.Updater_Limit, 150s);
}

// The system's echo, to two addresses of this machine's loopback network only.
TEST_F(Cli_Update, TheSystemEchoReachesTheLoopbackDevices) {
    if (Status opened = Icmp_Echo{}.Open(); !opened) {
        GTEST_SKIP() << "this machine allows this user no ICMP socket (neither datagram nor raw): "
                     << opened.error().pieces.back().literal;
    }
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<std::string> args = {"update", conf_.string(), "--ips",
                                           Address_File("127.0.0.1\n127.0.0.2\n").string()};
    EXPECT_EQ(Run_Cli_Update(args, program_, out, err), Cli_Success) << err.str();
    EXPECT_EQ(testing::Read_Text(program_ / "ran.txt"), "127.0.0.1\n127.0.0.2\n");
}

TEST_F(Cli_Update, WrongUsageThroughTheCommandLine) {
    const std::vector<std::vector<std::string>> cases = {
        {"update"},
        {"update", conf_.string()},
        {"update", conf_.string(), "--ip", "127.0.0.1", "--ips", "x"},
        {"update", conf_.string(), "--ip", "127.0.0.1", "--option", "3"},
        {"update", conf_.string(), "--ip", "127.0.0.1", "--read-back", "yes"},
        {"update", conf_.string(), "--ip", "127.0.0.1", "--verbose", "1"},
        {"update", conf_.string(), "--ip"},
        {"update", "--ip", "127.0.0.1"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.size());
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(Run_Cli(args, program_, out, err), Cli_Wrong_Usage);
        EXPECT_NE(err.str().find("vellicor-cli update CONFIG_DIR --ips FILE"), std::string::npos);
        EXPECT_TRUE(out.str().empty());
    }
}

} // namespace
} // namespace vellicor
