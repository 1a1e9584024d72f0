// The Windows half of the crash-safety test: builds ended at random moments by TerminateProcess
// (what Ctrl+C and the task manager do to a build) and builds beside a bank that another program
// holds open never leave a mixed set that a reader would take as whole.

#include "base/file_io.hpp"
#include "base/tests/temp_folder.hpp"
#include "image/image_build.hpp"
#include "image/tests/save_loop_versions.hpp"

#include <array>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <random>
#include <string>
#include <vector>
#include <windows.h>

namespace vellicor {
namespace {

namespace fs = std::filesystem;
using testing::Entry_Names;
using testing::Temp_Folder;

const fs::path Fixtures = fs::path(VELLICOR_TEST_DATA_DIR) / "image_build";

// Starts the save loop with `arguments` and returns its process once it saves, or nothing.
HANDLE Start_Save_Loop(const std::wstring& arguments) {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE ready_read = nullptr;
    HANDLE ready_write = nullptr;
    if (!::CreatePipe(&ready_read, &ready_write, &inherited, 0)) {
        return nullptr;
    }
    ::SetHandleInformation(ready_read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = ready_write;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    std::wstring line = L"\"" + fs::path(VELLICOR_SAVE_LOOP).wstring() + L"\" " + arguments;
    PROCESS_INFORMATION process{};
    const bool started = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                          nullptr, &startup, &process) != 0;
    ::CloseHandle(ready_write);
    char ready = 0;
    DWORD read = 0;
    if (started) {
        ::CloseHandle(process.hThread);
        if (!::ReadFile(ready_read, &ready, 1, &read, nullptr) || read != 1) {
            ::TerminateProcess(process.hProcess, 1);
            ::WaitForSingleObject(process.hProcess, INFINITE);
            ::CloseHandle(process.hProcess);
            process.hProcess = nullptr;
        }
    }
    ::CloseHandle(ready_read);
    return started ? process.hProcess : nullptr;
}

class CrashSafeBanksWindows : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(conf_);
        ASSERT_TRUE(versions_.Build(Fixtures));
        ASSERT_TRUE(versions_.builds[0].Write_Bank_Files(bin_));
    }

    bool Whole_Set() const { return versions_.Whole_Set(bin_); }

    // Ends the save loop `kills` times at random moments; after each, what a reader does first
    // (Complete_File_Set) must give a whole set. Returns how often a journal was left to complete.
    int Kill_Repeatedly(int kills) {
        const std::wstring arguments =
            L"banks \"" + bin_.wstring() + L"\" \"" + Fixtures.wstring() + L"\"";
        std::mt19937 random(12345);
        std::uniform_int_distribution<DWORD> delay_ms(0, 40);
        int cut_off = 0;
        for (int kill = 0; kill < kills; ++kill) {
            SCOPED_TRACE("kill " + std::to_string(kill));
            const HANDLE loop = Start_Save_Loop(arguments);
            EXPECT_NE(loop, nullptr);
            if (loop == nullptr) {
                return cut_off;
            }
            ::Sleep(delay_ms(random));
            ::TerminateProcess(loop, 1);
            ::WaitForSingleObject(loop, INFINITE);
            ::CloseHandle(loop);
            cut_off += fs::exists(bin_ / ".vlc-set.journal") ? 1 : 0;
            EXPECT_TRUE(Complete_File_Set(bin_));
            EXPECT_TRUE(Whole_Set());
            EXPECT_FALSE(fs::exists(bin_ / ".vlc-set.journal"));
        }
        return cut_off;
    }

    Temp_Folder temp_;
    const fs::path conf_ = temp_.path() / "line1";
    const fs::path bin_ = conf_ / "bin";
    testing::Bank_Set_Versions versions_;
};

TEST_F(CrashSafeBanksWindows, KilledBuildsNeverLeaveAMixedSet) {
    const int cut_off = Kill_Repeatedly(60);
    std::cout << cut_off << " of 60 kills left the journal to complete\n";
    ASSERT_TRUE(versions_.builds[1].Write_Bank_Files(bin_));
    EXPECT_EQ(Entry_Names(conf_), (std::vector<std::string>{".vlc-set.lock", "bin"}));
    EXPECT_EQ(Entry_Names(bin_), (std::vector<std::string>{"bank1.bin", "bank2.bin", "bank3.bin"}));
}

// With bank3.bin held open as a plain open holds it, every build fails before it places a file,
// killed or not: the old set stays whole.
TEST_F(CrashSafeBanksWindows, KilledBuildsBesideAHeldBankLeaveTheOldSet) {
    const HANDLE held =
        ::CreateFileW((bin_ / "bank3.bin").c_str(), GENERIC_READ | GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Kill_Repeatedly(10);
    EXPECT_FALSE(versions_.builds[1].Write_Bank_Files(bin_));
    ::CloseHandle(held);
    std::vector<std::string> found;
    for (const std::string_view name : Bank_File_Names) {
        found.push_back(Read_File(bin_ / name).value());
    }
    EXPECT_EQ(found, versions_.sets[0]);
    ASSERT_TRUE(versions_.builds[1].Write_Bank_Files(bin_));
    EXPECT_TRUE(Whole_Set());
}

} // namespace
} // namespace vellicor
