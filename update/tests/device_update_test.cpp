#include "base/file_io.hpp"
#include "base/message_ids.hpp"
#include "base/tests/temp_folder.hpp"
#include "base/text_rules.hpp"
#include "lang/lang_strings.hpp"
#include "update/device_update.hpp"
#include "update/tests/scripted_echo.hpp"
#include "update/tests/stand_in_updater.hpp"
#include "update/update_outcome.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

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

    // Runs one update with option 2. The limit bounds the wait for the updater, not the updater's
    // own life: when it passes first, the result is still Updater_Ran, but without an exit code,
    // and the program goes on running.
    Update_Outcome Run(std::array<std::string, 4> fields, std::chrono::milliseconds limit = 10s) {
        return updater_.Execute_Update(state_, {std::move(fields), 2, false}, echo_, {},
                                       {timing_, limit, Program_Output::Inherited});
    }

    std::string Text(const char* name) { return testing::Read_Text(folder_.path() / name); }

    void Wait_Until_Updater_Ends() {
        const auto start = std::chrono::steady_clock::now();
        while (!updater_.Updater_Free(folder_.path()) &&
               std::chrono::steady_clock::now() - start < 20s) {
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_TRUE(updater_.Updater_Free(folder_.path()));
    }

    // Declared first, so the folder is destroyed last, after the updater object and the state that
    // refer to paths in it.
    Temp_Folder folder_;
    App_State state_;
    Scripted_Echo echo_;
    Device_Updater updater_;
    // Reply timeout, limit and step in that order: a silent address costs about 100 ms here
    // instead of the default five seconds.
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
    EXPECT_TRUE(updater_.Updater_Free(folder_.path()));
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
    // A folder under the script's name makes writing the file fail, after the device has answered
    // and before the updater would start.
    std::filesystem::create_directory(folder_.path() / "Ethernet_Update.xml");
    const Update_Outcome outcome = Run({"127", "0", "0", "1"});
    ASSERT_EQ(outcome.Result, Update_Result::Script_Not_Written);
    EXPECT_EQ(outcome.Failure.pieces.front().text_index, Msg_File_Not_Writable);
    EXPECT_FALSE(File_Exists(folder_.path() / "ran.txt"));
}

// Nothing is installed here, so the start itself fails. The script is written before the start and
// therefore exists all the same.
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
    EXPECT_FALSE(updater_.Updater_Free(folder_.path()));
    const std::size_t requests = echo_.Targets.size();
    EXPECT_EQ(Run({"127", "0", "0", "1"}).Result, Update_Result::Updater_Busy);
    EXPECT_EQ(echo_.Targets.size(), requests); // not even the echo ran
    Wait_Until_Updater_Ends();
    EXPECT_EQ(Run({"127", "0", "0", "1"}).Result, Update_Result::Updater_Ran);
}

// The update step of another process (a second CLI run, the configurator) beside the same
// updater; it exits when its wait of `limit` ends, leaving its updater running.
int Update_In_Another_Process(const std::filesystem::path& folder,
                              std::chrono::milliseconds limit) {
    Result<Program_Run> run =
        Start_Program(VELLICOR_UPDATE_STEP_PROGRAM, {Decimal_Text(limit.count())}, 1, folder, 20s);
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value. After a failure the function goes on and returns -1 when there is no exit code.
    EXPECT_TRUE(run) << (run ? "" : run.error().pieces.back().literal);
    const std::optional<int> code = run ? run.value().Exit_Code() : std::nullopt;
    EXPECT_TRUE(code.has_value()) << "the other process still runs";
    return code.value_or(-1);
}

// The updater holds the lock after the wait of the process that started it ended and that
// process is gone; meanwhile no process writes the script or starts another updater.
TEST_F(Device_Update, AnUpdaterHoldsTheUpdatesOfEveryProcessBackUntilItEnds) {
    constexpr int Ran = static_cast<int>(Update_Result::Updater_Ran);
    constexpr int Busy = static_cast<int>(Update_Result::Updater_Busy);
    echo_.Hosts.push_back({Loopback(2), Echo_Reply::With_Data});
    Install_Updater("sleep 1500");
    ASSERT_EQ(Update_In_Another_Process(folder_.path(), 100ms), Ran);
    const std::string script = Text("Ethernet_Update.xml");
    EXPECT_EQ(Run({"127", "0", "0", "2"}).Result, Update_Result::Updater_Busy);
    EXPECT_FALSE(updater_.Updater_Free(folder_.path()));
    EXPECT_EQ(Text("Ethernet_Update.xml"), script);
    EXPECT_TRUE(echo_.Targets.empty());
    Wait_Until_Updater_Ends();
    EXPECT_EQ(Text("ran.txt"), "127.0.0.1\n");

    // And the other way round: this process's updater outlives its wait.
    ASSERT_EQ(Run({"127", "0", "0", "2"}, 100ms).Result, Update_Result::Updater_Ran);
    EXPECT_EQ(Update_In_Another_Process(folder_.path(), 100ms), Busy);
    EXPECT_NE(Text("Ethernet_Update.xml").find("127.0.0.2"), std::string::npos);
    Wait_Until_Updater_Ends();
    EXPECT_EQ(Update_In_Another_Process(folder_.path(), 10s), Ran);
    EXPECT_EQ(Text("ran.txt"), "127.0.0.1\n127.0.0.2\n127.0.0.1\n");
}

// A build that found no updater holds the set's lock while it replaces the banks: an update
// step that starts meanwhile waits for it before its updater reads them, and a build that asks
// while an update step is under way is refused.
TEST_F(Device_Update, AnUpdateAndABuildOfTheBanksTakeTurns) {
    Install_Updater("exit 0");
    const std::filesystem::path bin = state_.Active_Conf_Dir / "bin";
    std::filesystem::create_directories(bin);
    std::optional<Update_Outcome> outcome;
    std::optional<File_Lock> building(std::in_place);
    std::string reason;
    ASSERT_EQ(building->Take(File_Set_Lock_Path(bin), 0ms, reason), File_Lock::Outcome::Taken)
        << reason;
    std::thread update([&] { outcome = Run({"127", "0", "0", "1"}); });
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "ran.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "Ethernet_Update.xml"));
    // The update step holds the updater's lock: a build that asks now is refused.
    const Status asked = Device_Updater{}.Updater_Free(folder_.path());
    EXPECT_EQ(asked ? 0 : asked.error().pieces.front().text_index, Msg_Updater_Still_Running);
    building.reset(); // the build ends: the update goes on
    update.join();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->Result, Update_Result::Updater_Ran);
    EXPECT_EQ(Text("ran.txt"), "127.0.0.1\n");
}

// What stands at the lock's path and is no lock file never counts as a free lock: another
// updater may hold the real one, so nothing is sent, written, started or built, and the
// message says what is in the way.
TEST_F(Device_Update, ALockPathThatHoldsNoLockFileRefusesEveryStep) {
    Install_Updater("exit 0");
    const std::filesystem::path lock = folder_.path() / "Ethernet_Update.lock";
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string reason;
    };
    std::vector<Case> cases = {
        {"folder", [&] { std::filesystem::create_directory(lock); }, "it is a folder, not a file"},
    };
#if !defined(_WIN32) // Wine makes no symbolic links; Windows has no FIFOs
    const std::string link = "it is a link, and a lock file is never used through a link";
    cases.push_back(
        {"dangling link", [&] { std::filesystem::create_symlink("gone", lock); }, link});
    cases.push_back({"link to a file",
                     [&] {
                         testing::Write_Text(folder_.path() / "other.lock", "");
                         std::filesystem::create_symlink("other.lock", lock);
                     },
                     link});
    cases.push_back({"FIFO", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); },
                     "it is a FIFO (named pipe), not a regular file"});
#endif
    const Lang_Strings strings;
    const std::string expected_start = strings[Msg_Lock_File_Blocked] + Path_Utf8(lock) + ": ";
    std::filesystem::create_directories(state_.Active_Conf_Dir);
    state_.Bin_Dir = state_.Active_Conf_Dir / "bin";
    Image_Build image;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(lock);
        c.make();
        const Update_Outcome outcome = Run({"127", "0", "0", "1"});
        ASSERT_EQ(outcome.Result, Update_Result::Lock_Blocked);
        EXPECT_EQ(Compose_Message(outcome.Failure, strings), expected_start + c.reason);
        const Status free = updater_.Updater_Free(folder_.path());
        ASSERT_FALSE(free);
        EXPECT_EQ(Compose_Message(free.error(), strings), expected_start + c.reason);
        const Status built = updater_.Build_Update_Banks(image, state_);
        ASSERT_FALSE(built);
        EXPECT_EQ(Compose_Message(built.error(), strings), expected_start + c.reason);
    }
    EXPECT_TRUE(echo_.Targets.empty());
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "Ethernet_Update.xml"));
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "ran.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "gone"));
    EXPECT_FALSE(std::filesystem::exists(state_.Bin_Dir));
}

// What the dialog says after each outcome; the updater reports its own result.
TEST(Update_Outcome_Message, EachOutcomeItsBox) {
    const std::string refused = std::string(Echo_Not_Permitted_Reason) + ": Permission denied";
    const Lang_Strings strings;
    struct Case {
        const char* what;
        Update_Outcome outcome;
        std::optional<bool> warning; // nothing: no box
        std::string text;
    };
    // Each outcome gives the result, the failure, the echo's reason, whether the echo was not
    // permitted, and the exit code. The dialog shows an echo's reason only when the echo was not
    // permitted; the I/O error gets the plain address text.
    const Case cases[] = {
        {"updater ran and failed", {Update_Result::Updater_Ran, {}, {}, false, 3}, {}, {}},
        {"updater still running", {Update_Result::Updater_Ran, {}, {}, false, {}}, {}, {}},
        {"busy",
         {Update_Result::Updater_Busy, {}, {}, false, {}},
         false,
         strings[Msg_Updater_Still_Running]},
        {"no answer",
         {Update_Result::Device_Not_Found, {}, {}, false, {}},
         true,
         strings[Msg_Device_Not_Found]},
        {"no address",
         {Update_Result::Address_Error, {}, {}, false, {}},
         false,
         strings[Msg_Check_Ip_Address]},
        {"echo failed",
         {Update_Result::Address_Error, {}, "ICMP echo reply: I/O error", false, {}},
         false,
         strings[Msg_Check_Ip_Address]},
        {"echo not permitted",
         {Update_Result::Address_Error, {}, refused, true, {}},
         false,
         strings[Msg_Check_Ip_Address] + ": " + refused + strings[Msg_Echo_Not_Permitted]},
        {"script",
         {Update_Result::Script_Not_Written, Failure::Literal("s"), {}, false, {}},
         false,
         "s"},
        {"start",
         {Update_Result::Updater_Not_Started, Failure::Literal("p"), {}, false, {}},
         false,
         "p"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<Update_Message> message =
            Update_Outcome_Message(c.outcome, Update_Audience::Configurator);
        // Fatal on purpose: past this line a message implies that c.warning has a value, which the
        // checks below read.
        ASSERT_EQ(message.has_value(), c.warning.has_value());
        if (message) {
            EXPECT_EQ(message->Warning, *c.warning);
            EXPECT_EQ(Compose_Message(message->Text, strings), c.text);
        }
    }
}

// The command line, run by scripts, also hears how the updater ended and every echo's reason.
TEST(Update_Outcome_Message, TheCommandLineAlsoHearsTheUpdatersEndAndEveryReason) {
    const Lang_Strings strings;
    const struct {
        const char* what;
        Update_Outcome outcome;
        std::string text; // empty: no message
    } cases[] = {
        {"updater ended with 0", {Update_Result::Updater_Ran, {}, {}, false, 0}, {}},
        {"updater ended with 3",
         {Update_Result::Updater_Ran, {}, {}, false, 3},
         strings[Msg_Updater_Exit_Code] + "3"},
        {"updater crashed (an NTSTATUS code on Windows)",
         {Update_Result::Updater_Ran, {}, {}, false, -1073741819},
         strings[Msg_Updater_Exit_Code] + "-1073741819"},
        {"updater still running",
         {Update_Result::Updater_Ran, {}, {}, false, {}},
         strings[Msg_Updater_Left_Running]},
        {"echo failed",
         {Update_Result::Address_Error, {}, "ICMP echo reply: I/O error", false, {}},
         strings[Msg_Check_Ip_Address] + ": ICMP echo reply: I/O error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<Update_Message> message =
            Update_Outcome_Message(c.outcome, Update_Audience::Command_Line);
        EXPECT_EQ(message ? Compose_Message(message->Text, strings) : std::string(), c.text);
    }
}

// Both failures give Address_Error and both reasons begin with "ICMP socket"; only the one that
// goes on with the full Echo_Not_Permitted_Reason sets the flag. No updater is needed, since the
// echo fails before one would start.
TEST_F(Device_Update, ARefusedEchoSocketIsToldApart) {
    echo_.Send_Failure =
        Failure::Literal(std::string(Echo_Not_Permitted_Reason) + ": Operation not permitted");
    const Update_Outcome refused = Run({"127", "0", "0", "1"});
    EXPECT_EQ(refused.Result, Update_Result::Address_Error);
    EXPECT_TRUE(refused.Echo_Not_Permitted);
    echo_.Send_Failure = Failure::Literal("ICMP socket: Too many open files");
    EXPECT_FALSE(Run({"127", "0", "0", "1"}).Echo_Not_Permitted);
}

TEST(Missing_Firmware_Question, AskedOnlyWhenTheImageToWriteIsMissing) {
    Temp_Folder master;
    const Lang_Strings strings;
    const std::string image = Path_Utf8(master.path() / "Img4512A.sim");
    const std::string question = strings[Msg_Firmware_Missing] + image +
                                 strings[Msg_Firmware_Missing_Choice] + "Configuration" +
                                 strings[Msg_Firmware_Missing_End];
    // The image is missing for all three options, but option 2 writes only the configuration and
    // so must not ask.
    for (const int option : {0, 1, 2}) {
        SCOPED_TRACE(option);
        const std::optional<Failure> asked = Missing_Firmware_Question(master.path(), option);
        ASSERT_EQ(asked.has_value(), option != 2);
        if (asked) {
            EXPECT_EQ(Compose_Message(*asked, strings), question);
        }
    }
    // A folder of the image's name is no image.
    std::filesystem::create_directory(master.path() / "Img4512A.sim");
    EXPECT_TRUE(Missing_Firmware_Question(master.path(), 0));
    // Frees the name, so that a regular file can take it; with that file in place neither option
    // that writes the image asks.
    std::filesystem::remove(master.path() / "Img4512A.sim");
    testing::Write_Text(master.path() / "Img4512A.sim", "image");
    EXPECT_FALSE(Missing_Firmware_Question(master.path(), 0));
    EXPECT_FALSE(Missing_Firmware_Question(master.path(), 1));
}

} // namespace
} // namespace vellicor
