/*
 * Runs a small scripted program through Start_Program and Run_And_Capture and checks how they
 * start it, wait for it, report on it and stop it. Each test writes the program's steps beside a
 * copy of it, starts that copy, and then looks at the returned result, the elapsed time and the
 * "run.txt" that the copy leaves in its working folder. Time bounds carry much of the proof: they
 * separate a return caused by the program's end from one caused by the limit. Some tests or checks
 * exist on one platform only, because exit codes, signals and windows differ.
 */
#include "app/start_program.hpp"
#include "base/message_ids.hpp"
#include "base/tests/temp_folder.hpp"
#include "base/text_rules.hpp"

#include <gtest/gtest.h>
#include <thread>

#if !defined(_WIN32)
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#endif

namespace vellicor {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::Read_Text;
using testing::Temp_Folder;

// The stand-in program (stand_in_program.cpp) in the temporary folder, taking `steps`. It
// records its working folder and arguments in "run.txt" there.
class Start_Program_Test : public ::testing::Test {
protected:
    std::filesystem::path Stand_In(const std::string& steps) {
        const std::filesystem::path program = folder_.path() / "stand_in.exe";
        // A test may call this several times, so the copy and its steps are overwritten. A running
        // executable generally cannot be overwritten, so the previous run must have ended before
        // the next call.
        std::filesystem::copy_file(VELLICOR_STAND_IN_PROGRAM, program,
                                   std::filesystem::copy_options::overwrite_existing);
        testing::Write_Text(folder_.path() / "stand_in.txt", steps);
        return program;
    }

    // The lines the stand-in wrote into "run.txt" of `folder`.
    static std::vector<std::string> Run_Lines(const std::filesystem::path& folder) {
        std::vector<std::string> lines;
        const std::string text = Read_Text(folder / "run.txt");
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = text.find('\n', start);
            lines.push_back(text.substr(start, end - start));
            // Without a final newline `end` is npos, the rest becomes the last line and the loop
            // stops. A final newline adds no empty line: "a\n\nb\n" gives "a", "" and "b".
            start = end == std::string::npos ? text.size() : end + 1;
        }
        return lines;
    }

    Temp_Folder folder_;
};

TEST_F(Start_Program_Test, ReturnsSoonAfterTheProgramEndsWithItsExitCode) {
    const auto program = Stand_In("sleep 300 exit 259");
    const auto start = Clock::now();
    Result<Program_Run> run = Start_Program(program, {}, 0, folder_.path(), 10s);
    const auto waited = Clock::now() - start;
    ASSERT_TRUE(run);
    // The lower bound shows that the call waited for the program. The upper one, far below the
    // limit of 10 s, shows that the program's end and not the limit let it return.
    EXPECT_GE(waited, 300ms);
    EXPECT_LT(waited, 3s);
    EXPECT_FALSE(run.value().Running());
#if defined(_WIN32)
    // 259 is the code Windows reports for a process that still runs, but it ended: the
    // process handle says so, not the code.
    EXPECT_EQ(run.value().Exit_Code(), 259);
#else
    // Only the low 8 bits of an exit status reach the parent, so 259 arrives as 3.
    EXPECT_EQ(run.value().Exit_Code(), 259 % 256); // what a POSIX process can return
#endif
}

TEST_F(Start_Program_Test, LeavesAProgramThatOutlivesTheLimitRunningAndSeesItEndLater) {
    const auto program = Stand_In("sleep 1500 exit 7");
    const auto start = Clock::now();
    Result<Program_Run> run = Start_Program(program, {}, 1, folder_.path(), 200ms);
    const auto waited = Clock::now() - start;
    ASSERT_TRUE(run);
    EXPECT_GE(waited, 200ms);
    // The program sleeps for 1500 ms, so a return before 1200 ms can only come from the 200 ms
    // limit.
    EXPECT_LT(waited, 1200ms);
    EXPECT_TRUE(run.value().Running());
    EXPECT_EQ(run.value().Exit_Code(), std::nullopt);
    // Running() is asked repeatedly until it notices the end. The cap of 10 s turns a missed end
    // into a failed expectation below instead of a hang.
    while (run.value().Running() && Clock::now() - start < 10s) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(run.value().Exit_Code(), 7);
#if !defined(_WIN32)
    // Reaped: no child of this process is left, finished or not.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
#endif
}

TEST_F(Start_Program_Test, PassesArgumentsUninterpretedAndRunsInTheWorkingFolder) {
    const auto program = Stand_In("exit 0");
    // The space and the accented letters check that the working folder's path survives the
    // conversion to the platform's form.
    const std::filesystem::path work = Join_Path(folder_.path(), "work \u00e9t\u00e9");
    std::filesystem::create_directory(work);
    // Each argument would change if a shell or careless quoting touched it: substitution, command
    // separators, quotes, backslashes at the very end, an empty argument, variable expansion and
    // characters outside ASCII.
    const std::vector<std::string> arguments = {
        "a b",          "$(touch pwned)",        "; rm -rf x", "say \"hi\"", "back\\slash\\", "",
        "%PATH% & ver", "Gr\u00fc\u00dfe \u20ac"};
    Result<Program_Run> run = Start_Program(program, arguments, 0, work, 10s);
    ASSERT_TRUE(run);
    EXPECT_EQ(run.value().Exit_Code(), 0);
    const std::vector<std::string> lines = Run_Lines(work);
    // The first line is the working folder and the arguments follow, one per line in brackets.
    // This has to be an ASSERT, as the indexing below relies on the count.
    ASSERT_GE(lines.size(), arguments.size() + 1) << Read_Text(work / "run.txt");
    // Compares the folders themselves, not their spelling, since the program may report the same
    // folder through another path, for example with a symbolic link resolved.
    EXPECT_TRUE(std::filesystem::equivalent(Utf8_Path(lines[0]), work)) << lines[0];
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        EXPECT_EQ(lines[i + 1], "[" + arguments[i] + "]");
    }
    // This file would exist if a shell had carried out the "$(touch pwned)" argument.
    EXPECT_FALSE(std::filesystem::exists(work / "pwned"));
}

// Run_And_Capture takes both streams whole and the exit code, passes arguments as they stand,
// and stops a program that writes too much or runs too long.
TEST_F(Start_Program_Test, RunAndCaptureCollectsBothStreamsWithinItsBounds) {
    const auto program = Stand_In("out 70000 err 3 exit 4");
    const std::vector<std::string> arguments = {"a b", "say \"hi\"", "", "-", "back\\slash\\"};
    Result<Captured_Run> run = Run_And_Capture(program, arguments, folder_.path(), 100000, 10s);
    ASSERT_TRUE(run) << run.error().pieces[0].literal;
    EXPECT_EQ(run.value().Exit_Code, 4);
    EXPECT_EQ(run.value().Output, std::string(70000, 'o')); // more than one pipe's buffer
    EXPECT_EQ(run.value().Errors, "eee");
    const std::vector<std::string> lines = Run_Lines(folder_.path());
    ASSERT_GE(lines.size(), arguments.size() + 1);
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        EXPECT_EQ(lines[i + 1], "[" + arguments[i] + "]");
    }

    struct Case {
        std::string steps;
        int message;
    };
    // The runs below allow 1000 bytes and 500 ms. The first two cases write 2000 bytes, one to
    // each stream, and the third writes nothing and only exceeds the time. All of them would sleep
    // for 5 s if left alone.
    for (const Case& c : {Case{"out 2000 sleep 5000", Msg_Program_Output_Too_Large},
                          Case{"err 2000 sleep 5000", Msg_Program_Output_Too_Large},
                          Case{"sleep 5000", Msg_Program_Too_Slow}}) {
        SCOPED_TRACE(c.steps);
        const auto start = Clock::now();
        run = Run_And_Capture(Stand_In(c.steps), {}, folder_.path(), 1000, 500ms);
        EXPECT_LT(Clock::now() - start, 3s) << "stopped, not waited for";
        ASSERT_FALSE(run);
        EXPECT_EQ(run.error().pieces[0].text_index, c.message);
    }

    run = Run_And_Capture(folder_.path() / "missing.exe", {}, {}, 1000, 10s);
    ASSERT_FALSE(run);
    EXPECT_EQ(run.error().pieces[0].text_index, Msg_Program_Not_Started);
    // A bare name is looked for in PATH only, not in the current or working folder.
    run = Run_And_Capture("stand_in.exe", {}, folder_.path(), 1000, 10s);
    // The copy made by Stand_In still lies in the working folder under this very name, so a
    // successful start would mean that the folder had been searched.
    ASSERT_FALSE(run);
    EXPECT_EQ(run.error().pieces[0].text_index, Msg_Program_Not_Started);
#if !defined(_WIN32)
    // Waited for and collected: no child of this process is left.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
#endif
}

#if defined(_WIN32)
TEST_F(Start_Program_Test, TheWindowIsShownOrHiddenAsTipoSays) {
    const auto program = Stand_In("exit 0");
    // Each pair holds the value passed as `tipo` and the line the program should record about its
    // window.
    for (const auto& [tipo, show] : {std::pair{0, "show 1"}, std::pair{1, "show 0"}}) {
        SCOPED_TRACE(tipo);
        ASSERT_TRUE(
            Start_Program(program, {}, static_cast<std::uint8_t>(tipo), folder_.path(), 10s));
        EXPECT_EQ(Run_Lines(folder_.path()).back(), show); // SW_SHOWNORMAL, SW_HIDE
    }
}
#endif

TEST_F(Start_Program_Test, AProgramThatCannotStartFailsAtOnce) {
    std::vector<std::filesystem::path> programs{folder_.path() / "missing.exe"};
#if !defined(_WIN32)
    // On Windows the shell would open these with the programs registered for them.
    const auto not_executable = folder_.path() / "plain.txt";
    testing::Write_Text(not_executable, "text");
    programs.push_back(not_executable);
    programs.push_back(folder_.path());
#endif
    for (const std::filesystem::path& program : programs) {
        SCOPED_TRACE(Path_Utf8(program));
        const auto start = Clock::now();
        Result<Program_Run> run = Start_Program(program, {}, 0, {}, 10s);
        // A failed start must be reported directly and not after the 10 s limit has run out.
        EXPECT_LT(Clock::now() - start, 1s);
        ASSERT_FALSE(run);
        ASSERT_EQ(run.error().pieces.size(), 2U);
        EXPECT_EQ(run.error().pieces[0].text_index, Msg_Program_Not_Started);
        // The second piece starts with the program's path and a colon, so the user can tell which
        // program failed; the reason after it is left unchecked because it depends on the system.
        EXPECT_TRUE(run.error().pieces[1].literal.starts_with(Path_Utf8(program) + ": "));
    }
    const auto program = Stand_In("exit 0");
    // Here the program itself is fine, and only the missing working folder makes the start fail.
    EXPECT_FALSE(Start_Program(program, {}, 0, folder_.path() / "no such folder", 10s));
}

// A lock handed to the program stays held after this program lets go of it, until the program
// ends; one not handed over goes with this program's hold.
TEST_F(Start_Program_Test, AHandedLockIsHeldUntilTheProgramEnds) {
    const auto program = Stand_In("sleep 1000");
    const std::filesystem::path lock_file = folder_.path() / "program.lock";
    for (const bool handed : {true, false}) {
        SCOPED_TRACE(handed);
        // The result is created inside the block below but must outlive it, because the end of the
        // block destroys this process's lock while the program keeps running.
        std::optional<Result<Program_Run>> run;
        {
            File_Lock lock;
            std::string reason;
            ASSERT_EQ(lock.Take(lock_file, 0ms, reason), File_Lock::Outcome::Taken) << reason;
            // The limit of 10 ms is far shorter than the program's sleep of 1000 ms, so the call
            // returns while the program still runs.
            run.emplace(Start_Program(program, {}, 0, folder_.path(), 10ms,
                                      Program_Output::Inherited, handed ? &lock : nullptr));
        }
        ASSERT_TRUE(*run);
        // The lock check below means something only while the program is alive.
        ASSERT_TRUE(run->value().Running());
        std::string reason;
        // The temporary lock tries once without waiting. If it succeeds, it is gone at the end of
        // this statement and so cannot disturb the check after the program's end.
        EXPECT_EQ(File_Lock().Take(lock_file, 0ms, reason),
                  handed ? File_Lock::Outcome::Busy : File_Lock::Outcome::Taken);
        while (run->value().Running()) {
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_EQ(File_Lock().Take(lock_file, 0ms, reason), File_Lock::Outcome::Taken) << reason;
    }
}

#if !defined(_WIN32)

// An executable shell script in the temporary folder.
std::filesystem::path Script(const Temp_Folder& folder, const std::string& name,
                             const std::string& body) {
    const std::filesystem::path path = folder.path() / name;
    // The system starts the file through its "#!/bin/sh" line, which works only once the execute
    // permission is set below.
    testing::Write_Text(path, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
    return path;
}

TEST_F(Start_Program_Test, AProgramEndedByASignalNeverCountsAsSuccess) {
    // Ended while Start_Program waits, and after it has stopped waiting.
    for (const auto& [steps, limit] :
         {std::pair{"kill exit 0", std::chrono::milliseconds(10s)},
          std::pair{"sleep 200 kill", std::chrono::milliseconds(10ms)}}) {
        SCOPED_TRACE(steps);
        Result<Program_Run> run = Start_Program(Stand_In(steps), {}, 0, folder_.path(), limit);
        ASSERT_TRUE(run);
        const auto start = Clock::now();
        while (run.value().Running() && Clock::now() - start < 10s) {
            std::this_thread::sleep_for(10ms);
        }
        // A signal leaves no exit code of its own, so 128 plus its number is expected, as shells
        // report it: 128 + 9 = 137 for SIGKILL.
        EXPECT_EQ(run.value().Exit_Code(), 128 + SIGKILL);
    }
}

TEST_F(Start_Program_Test, StandardOutputCanGoToStandardError) {
    const auto script = Script(folder_, "talk.sh", "echo result-like text\n");
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Both captures must be active before the start, because the script inherits the redirected
    // descriptors. The call waits for the script to end, so its text is complete when the captures
    // are read.
    ASSERT_TRUE(Start_Program(script, {}, 0, {}, 10s, Program_Output::To_Error));
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "result-like text\n");
}

#endif

} // namespace
} // namespace vellicor
