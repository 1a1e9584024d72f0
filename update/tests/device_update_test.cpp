#include "base/file_io.hpp"
#include "base/message_ids.hpp"
#include "base/tests/temp_folder.hpp"
#include "base/text_rules.hpp"
#include "update/device_update.hpp"
#include "update/tests/scripted_echo.hpp"
#include "update/tests/stand_in_updater.hpp"

#include <gtest/gtest.h>

namespace vellicor {
namespace {

using namespace std::chrono_literals;
using testing::Loopback;
using testing::Scripted_Echo;
using testing::Temp_Folder;

class Device_Update : public ::testing::Test {
protected:
    void SetUp() override {
        state_.Exe_Dir = folder_.path();
        state_.Master_Dir = folder_.path() / "MASTER";
        state_.Active_Conf_Dir = folder_.path() / "PROJECTS" / "line1";
        echo_.Hosts = {{Loopback(1), Echo_Reply::With_Data}};
    }

    // The stand-in updater: notes the folder it runs in and the script it finds there, then
    // takes `steps`.
    void Install_Updater(const std::string& steps) {
        testing::Install_Stand_In_Updater(folder_.path(), steps);
    }

    Update_Outcome Run(std::array<std::string, 4> fields, std::chrono::milliseconds limit = 10s) {
        return updater_.Execute_Update(state_, {std::move(fields), 2, false}, echo_, {},
                                       {timing_, limit, Program_Output::Inherited});
    }

    std::string Text(const char* name) { return testing::Read_Text(folder_.path() / name); }

    Temp_Folder folder_;
    App_State state_;
    Scripted_Echo echo_;
    Device_Updater updater_;
    const Ping_Timing timing_{20ms, 100ms, 10ms};
};

TEST_F(Device_Update, AnAnsweringDeviceIsRememberedAndTheUpdaterReadsItsScript) {
    Install_Updater("exit 3");
    const Update_Outcome outcome = Run({"127", "000", "0", " 1"});
    ASSERT_EQ(outcome.Result, Update_Result::Updater_Ran);
    EXPECT_EQ(outcome.Exit_Code, 3);
    EXPECT_EQ(state_.Last_IP_Address, "127.0.0.1");
    EXPECT_EQ(state_.Update_Option_Index, 2);
    EXPECT_FALSE(state_.Update_Read_Back);
    EXPECT_EQ(Text("ran.txt"), "127.0.0.1\n");
    const std::string run = Text("run.txt");
    EXPECT_TRUE(
        std::filesystem::equivalent(Utf8_Path(run.substr(0, run.find('\n'))), folder_.path()))
        << run;
    const std::string seen = Text("seen-127.0.0.1.xml");
    EXPECT_NE(seen.find("<IP_Address_Dev>127.0.0.1</IP_Address_Dev>"), std::string::npos) << seen;
    EXPECT_NE(seen.find("bank3.bin"), std::string::npos);
    EXPECT_EQ(seen.find("Img4512A.sim"), std::string::npos); // option 2: configuration only
    EXPECT_FALSE(updater_.Updater_Running());
}

TEST_F(Device_Update, NoAnswerOrNoAddressChangesNothingAndStartsNothing) {
    Install_Updater("exit 0");
    EXPECT_EQ(Run({"127", "0", "0", "3"}).Result, Update_Result::Device_Not_Found);
    EXPECT_EQ(Run({"localhost", "", "", ""}).Result, Update_Result::Address_Error);
    EXPECT_EQ(state_.Last_IP_Address, Default_IP_Address);
    EXPECT_EQ(state_.Update_Option_Index, 0);
    EXPECT_FALSE(File_Exists(folder_.path() / "Ethernet_Update.xml"));
    EXPECT_FALSE(File_Exists(folder_.path() / "ran.txt"));
}

TEST_F(Device_Update, AScriptThatCannotBeWrittenStartsNoUpdater) {
    Install_Updater("exit 0");
    std::filesystem::create_directory(folder_.path() / "Ethernet_Update.xml");
    const Update_Outcome outcome = Run({"127", "0", "0", "1"});
    ASSERT_EQ(outcome.Result, Update_Result::Script_Not_Written);
    EXPECT_EQ(outcome.Failure.pieces.front().text_index, Msg_File_Not_Writable);
    EXPECT_FALSE(File_Exists(folder_.path() / "ran.txt"));
}

TEST_F(Device_Update, AMissingUpdaterIsReported) {
    const Update_Outcome outcome = Run({"127", "0", "0", "1"});
    ASSERT_EQ(outcome.Result, Update_Result::Updater_Not_Started);
    EXPECT_EQ(outcome.Failure.pieces.front().text_index, Msg_Program_Not_Started);
    EXPECT_TRUE(File_Exists(folder_.path() / "Ethernet_Update.xml"));
}

TEST_F(Device_Update, WhileTheUpdaterStillRunsNoSecondUpdateStarts) {
    Install_Updater("sleep 1000");
    const Update_Outcome first = Run({"127", "0", "0", "1"}, 50ms);
    ASSERT_EQ(first.Result, Update_Result::Updater_Ran);
    EXPECT_EQ(first.Exit_Code, std::nullopt);
    EXPECT_TRUE(updater_.Updater_Running());
    const std::size_t requests = echo_.Targets.size();
    EXPECT_EQ(Run({"127", "0", "0", "1"}).Result, Update_Result::Updater_Busy);
    EXPECT_EQ(echo_.Targets.size(), requests); // not even the echo ran
    while (updater_.Updater_Running()) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(Run({"127", "0", "0", "1"}).Result, Update_Result::Updater_Ran);
}

} // namespace
} // namespace vellicor
