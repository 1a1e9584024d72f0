#include "app/start_program.hpp"

#include "base/message_ids.hpp"
#include "base/text_rules.hpp"

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
// <windows.h> comes before the headers that build on it.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#else
#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace vellicor {
namespace {

using Clock = std::chrono::steady_clock;

Failure Not_Started(const std::filesystem::path& program, int error) {
    return Failure::Text(Msg_Program_Not_Started)
        .literal(Path_Utf8(program) + ": " + std::system_category().message(error));
}

#ifdef _WIN32
// One argument quoted so that the started program's command-line parser gives it back as it
// stands (backslashes are doubled only before a quote).
std::wstring Quoted_Argument(const std::string& argument) {
    const std::u16string utf16 = Utf8_To_Utf16(argument);
    const std::wstring text(utf16.begin(), utf16.end());
    if (!text.empty() && text.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return text;
    }
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : text) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(backslashes * 2, L'\\');
    quoted.push_back(L'"');
    return quoted;
}
#endif

} // namespace

Program_Run::Program_Run(Program_Run&& other) noexcept {
    *this = std::move(other);
}

Program_Run& Program_Run::operator=(Program_Run&& other) noexcept {
    if (this != &other) {
        Release();
#ifdef _WIN32
        process_ = std::exchange(other.process_, nullptr);
#else
        pid_ = std::exchange(other.pid_, -1);
#endif
        exit_code_ = std::exchange(other.exit_code_, std::nullopt);
    }
    return *this;
}

Program_Run::~Program_Run() {
    Release();
}

#ifdef _WIN32

void Program_Run::Release() {
    if (process_ != nullptr) {
        CloseHandle(static_cast<HANDLE>(process_));
        process_ = nullptr;
    }
}

bool Program_Run::Running() {
    if (process_ == nullptr) {
        return false;
    }
    // The handle's signalled state says whether the process ended: an exit code of 259 is a
    // code like any other, not a sign that the process still runs.
    if (WaitForSingleObject(static_cast<HANDLE>(process_), 0) == WAIT_TIMEOUT) {
        return true;
    }
    DWORD code = 0;
    if (GetExitCodeProcess(static_cast<HANDLE>(process_), &code)) {
        exit_code_ = static_cast<int>(code);
    }
    Release();
    return false;
}

Result<Program_Run> Start_Program(const std::filesystem::path& NomeSW,
                                  const std::vector<std::string>& Parameter, std::uint8_t tipo,
                                  const std::filesystem::path& working_dir,
                                  std::chrono::milliseconds limit, Program_Output output,
                                  const File_Lock* lock) {
    static_cast<void>(output); // the shell opens programs without standard streams to pass on
    std::wstring parameters;
    for (const std::string& argument : Parameter) {
        parameters += (parameters.empty() ? L"" : L" ") + Quoted_Argument(argument);
    }
    // The shell starts a program in a folder that does not exist as if none had been named.
    std::error_code error;
    if (!working_dir.empty() && !std::filesystem::is_directory(working_dir, error)) {
        return Not_Started(NomeSW, ERROR_DIRECTORY);
    }
    const std::wstring file = NomeSW.wstring();
    const std::wstring folder = working_dir.wstring();
    SHELLEXECUTEINFOW request{};
    request.cbSize = sizeof(request);
    request.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    request.lpVerb = L"open";
    request.lpFile = file.c_str();
    request.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    request.lpDirectory = folder.empty() ? nullptr : folder.c_str();
    request.nShow = tipo == 0 ? SW_SHOWNORMAL : SW_HIDE;
    if (!ShellExecuteExW(&request)) {
        return Not_Started(NomeSW, static_cast<int>(GetLastError()));
    }
    if (request.hProcess == nullptr) { // opened by a program that was already running
        return Not_Started(NomeSW, ERROR_INVALID_HANDLE);
    }
    if (lock != nullptr && lock->Handle() != -1) {
        // The copy stays open in the started process until it ends, not inheritable by what it
        // starts in turn; the lock file was opened without sharing, so it stays locked while the
        // copy lives. A process that refuses the copy keeps only this program's hold.
        HANDLE copy = nullptr;
        static_cast<void>(
            DuplicateHandle(GetCurrentProcess(), reinterpret_cast<HANDLE>(lock->Handle()),
                            request.hProcess, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS));
    }
    Program_Run run;
    run.process_ = request.hProcess;
    const Clock::time_point deadline = Clock::now() + limit;
    while (run.Running() && Clock::now() < deadline) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        WaitForSingleObject(static_cast<HANDLE>(run.process_),
                            static_cast<DWORD>(std::max<std::int64_t>(left.count(), 0)));
    }
    return run;
}

#else

void Program_Run::Release() {
    if (pid_ <= 0 || !Running()) {
        return;
    }
    // Nobody asks any more, but the child must still be collected when it ends.
    std::thread([pid = pid_] {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    pid_ = -1;
}

bool Program_Run::Running() {
    if (pid_ <= 0) {
        return false;
    }
    int status = 0;
    pid_t reaped = 0;
    do {
        reaped = waitpid(pid_, &status, WNOHANG);
    } while (reaped < 0 && errno == EINTR);
    if (reaped == 0) {
        return true;
    }
    if (reaped == pid_) {
        exit_code_ = WIFEXITED(status)     ? WEXITSTATUS(status)
                     : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                           : std::optional<int>{};
    }
    pid_ = -1; // reaped here, or by someone else (ECHILD): it has ended either way
    return false;
}

Result<Program_Run> Start_Program(const std::filesystem::path& NomeSW,
                                  const std::vector<std::string>& Parameter, std::uint8_t tipo,
                                  const std::filesystem::path& working_dir,
                                  std::chrono::milliseconds limit, Program_Output output,
                                  const File_Lock* lock) {
    static_cast<void>(tipo); // a POSIX process has no window to show or hide
    std::error_code ignored;
    // The program's path must not depend on the folder the child changes into.
    const std::filesystem::path program = std::filesystem::absolute(NomeSW, ignored);
    const std::string file = program.string();
    std::vector<std::string> texts{file};
    texts.insert(texts.end(), Parameter.begin(), Parameter.end());
    std::vector<char*> argv;
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (const int error = posix_spawn_file_actions_init(&actions); error != 0) {
        return Not_Started(NomeSW, error);
    }
    const std::string folder = working_dir.string();
    int error = folder.empty() ? 0 : posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    if (error == 0 && output == Program_Output::To_Error) {
        error = posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    }
    if (error == 0 && lock != nullptr && lock->Handle() != -1) {
        // A dup2 onto itself clears close-on-exec in the child alone: the program inherits the
        // lock's open file description, whose flock lasts until every holder has closed it.
        const int fd = static_cast<int>(lock->Handle());
        error = posix_spawn_file_actions_adddup2(&actions, fd, fd);
    }
    pid_t pid = -1;
    if (error == 0) {
        // glibc reports a failed chdir or exec here, so a program that cannot start never
        // looks like one that ended at once.
        error = posix_spawn(&pid, file.c_str(), &actions, nullptr, argv.data(), environ);
    }
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        return Not_Started(NomeSW, error);
    }
    Program_Run run;
    run.pid_ = pid;
    const Clock::time_point deadline = Clock::now() + limit;
    // Short looks first, so that a program that ends at once is seen to end at once (an update
    // over a fleet waits once per device); then every 10 ms.
    std::chrono::microseconds step{100};
    while (run.Running() && Clock::now() < deadline) {
        std::this_thread::sleep_for(step);
        step = std::min(step * 2, std::chrono::microseconds(10000));
    }
    return run;
}

#endif

std::optional<int> Program_Run::Exit_Code() {
    Running();
    return exit_code_;
}

} // namespace vellicor
