#include "app/start_program.hpp"
#include "base/message_ids.hpp"
#include "base/tests/temp_folder.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <thread>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>

namespace vellicor {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::Temp_Folder;

class Start_Program_Test : public ::testing::Test {
protected:
    // An executable shell script in the temporary folder.
    std::filesystem::path Script(const std::string& name, const std::string& body) {
        const std::filesystem::path path = folder_.path() / name;
        testing::Write_Text(path, "#!/bin/sh\n" + body);
        ::chmod(path.c_str(), 0755);
        return path;
    }

    Temp_Folder folder_;
};

TEST_F(Start_Program_Test, ReturnsSoonAfterTheProgramEndsWithItsExitCode) {
    const auto script = Script("short.sh", "sleep 0.3\nexit 259\n");
    const auto start = Clock::now();
    Result<Program_Run> run = Start_Program(script, {}, 0, {}, 10s);
    const auto waited = Clock::now() - start;
    ASSERT_TRUE(run);
    EXPECT_GE(waited, 300ms);
    EXPECT_LT(waited, 2s);
    EXPECT_FALSE(run.value().Running());
    // 259 is only an exit code; 259 mod 256 is what a POSIX process can return.
    EXPECT_EQ(run.value().Exit_Code(), 259 % 256);
}

TEST_F(Start_Program_Test, LeavesAProgramThatOutlivesTheLimitRunningAndReapsItLater) {
    const auto script = Script("long.sh", "sleep 1\nexit 7\n");
    const auto start = Clock::now();
    Result<Program_Run> run = Start_Program(script, {}, 1, {}, 200ms);
    const auto waited = Clock::now() - start;
    ASSERT_TRUE(run);
    EXPECT_GE(waited, 200ms);
    EXPECT_LT(waited, 900ms);
    EXPECT_TRUE(run.value().Running());
    EXPECT_EQ(run.value().Exit_Code(), std::nullopt);
    while (run.value().Running() && Clock::now() - start < 10s) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(run.value().Exit_Code(), 7);
    // Reaped: no child of this process is left, finished or not.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
}

TEST_F(Start_Program_Test, PassesArgumentsUninterpretedAndRunsInTheWorkingFolder) {
    const auto script = Script("args.sh", "pwd > where.txt\nfor a in \"$@\"; do echo \"[$a]\"; "
                                          "done >> where.txt\n");
    std::filesystem::create_directory(folder_.path() / "work");
    Result<Program_Run> run = Start_Program(script, {"a b", "$(touch pwned)", "; rm -rf x"}, 0,
                                            folder_.path() / "work", 10s);
    ASSERT_TRUE(run);
    const std::filesystem::path output = folder_.path() / "work" / "where.txt";
    std::ifstream in(output);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, std::filesystem::canonical(folder_.path() / "work").string() +
                        "\n[a b]\n[$(touch pwned)]\n[; rm -rf x]\n");
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "work" / "pwned"));
}

TEST_F(Start_Program_Test, StandardOutputCanGoToStandardError) {
    const auto script = Script("talk.sh", "echo result-like text\n");
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(Start_Program(script, {}, 0, {}, 10s, Program_Output::To_Error));
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "result-like text\n");
}

TEST_F(Start_Program_Test, AProgramThatCannotStartFailsAtOnce) {
    const auto not_executable = folder_.path() / "plain.txt";
    testing::Write_Text(not_executable, "text");
    for (const std::filesystem::path& program :
         {folder_.path() / "missing.sh", not_executable, folder_.path()}) {
        SCOPED_TRACE(program.string());
        const auto start = Clock::now();
        Result<Program_Run> run = Start_Program(program, {}, 0, {}, 10s);
        EXPECT_LT(Clock::now() - start, 1s);
        ASSERT_FALSE(run);
        ASSERT_EQ(run.error().pieces.size(), 2U);
        EXPECT_EQ(run.error().pieces[0].text_index, Msg_Program_Not_Started);
        EXPECT_TRUE(run.error().pieces[1].literal.starts_with(program.string() + ": "));
    }
    const auto script = Script("fine.sh", "exit 0\n");
    EXPECT_FALSE(Start_Program(script, {}, 0, folder_.path() / "no such folder", 10s));
}

} // namespace
} // namespace vellicor
#endif
