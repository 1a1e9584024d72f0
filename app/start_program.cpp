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
#include <fcntl.h>
#include <poll.h>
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

// Run_And_Capture's collection: one buffer per stream, and the first reason to stop the program.
struct Capture {
    std::size_t max_bytes = 0;
    Captured_Run run;
    std::optional<int> stop; // Msg_Program_Output_Too_Large or Msg_Program_Too_Slow

    // Takes `size` bytes of stream 0 (standard output) or 1 (standard error); false once too many.
    bool Take(int stream, const char* bytes, std::size_t size) {
        std::string& sink = stream == 0 ? run.Output : run.Errors;
        if (size > max_bytes - sink.size()) {
            stop = Msg_Program_Output_Too_Large;
            return false;
        }
        sink.append(bytes, size);
        return true;
    }
};

std::chrono::milliseconds Left_Until(Clock::time_point deadline) {
    return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()),
                    std::chrono::milliseconds(0));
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

namespace {

// A handle closed when it goes.
struct Owned_Handle {
    HANDLE handle = nullptr;
    Owned_Handle() = default;
    Owned_Handle(const Owned_Handle&) = delete;
    Owned_Handle& operator=(const Owned_Handle&) = delete;
    ~Owned_Handle() { Close(); }
    void Close() {
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
        handle = nullptr;
    }
};

// The program file a bare name means: the first match in PATH's folders, as CreateProcess would
// otherwise look in the current folder first.
std::optional<std::wstring> Program_On_Path(const std::filesystem::path& program) {
    if (program.has_parent_path()) {
        return program.wstring();
    }
    std::wstring folders(32767, L'\0');
    const DWORD length =
        GetEnvironmentVariableW(L"PATH", folders.data(), static_cast<DWORD>(folders.size()));
    if (length == 0 || length >= folders.size()) {
        return std::nullopt;
    }
    folders.resize(length);
    std::wstring found(32767, L'\0');
    const DWORD size = SearchPathW(folders.c_str(), program.wstring().c_str(), L".exe",
                                   static_cast<DWORD>(found.size()), found.data(), nullptr);
    if (size == 0 || size >= found.size()) {
        return std::nullopt;
    }
    found.resize(size);
    return found;
}

} // namespace

Result<Captured_Run> Run_And_Capture(const std::filesystem::path& program,
                                     const std::vector<std::string>& arguments,
                                     const std::filesystem::path& working_dir,
                                     std::size_t max_bytes, std::chrono::milliseconds limit) {
    const std::optional<std::wstring> file = Program_On_Path(program);
    if (!file) {
        return Not_Started(program, ERROR_FILE_NOT_FOUND);
    }
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Owned_Handle out_read, out_write, err_read, err_write, nul;
    if (!CreatePipe(&out_read.handle, &out_write.handle, &inherited, 0) ||
        !CreatePipe(&err_read.handle, &err_write.handle, &inherited, 0) ||
        !SetHandleInformation(out_read.handle, HANDLE_FLAG_INHERIT, 0) ||
        !SetHandleInformation(err_read.handle, HANDLE_FLAG_INHERIT, 0)) {
        return Not_Started(program, static_cast<int>(GetLastError()));
    }
    nul.handle = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                             OPEN_EXISTING, 0, nullptr);
    if (nul.handle == INVALID_HANDLE_VALUE) {
        return Not_Started(program, static_cast<int>(GetLastError()));
    }
    std::wstring command = Quoted_Argument(Path_Utf8(std::filesystem::path(*file)));
    for (const std::string& argument : arguments) {
        command += L" " + Quoted_Argument(argument);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul.handle;
    startup.hStdOutput = out_write.handle;
    startup.hStdError = err_write.handle;
    const std::wstring folder = working_dir.wstring();
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(file->c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                        nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &started)) {
        return Not_Started(program, static_cast<int>(GetLastError()));
    }
    Owned_Handle process;
    process.handle = started.hProcess;
    CloseHandle(started.hThread);
    // Only the program holds the write ends now, so the pipes break when it ends.
    out_write.Close();
    err_write.Close();
    nul.Close();

    Capture capture{max_bytes, {}, std::nullopt};
    const Clock::time_point deadline = Clock::now() + limit;
    HANDLE reads[2] = {out_read.handle, err_read.handle};
    bool open[2] = {true, true};
    while ((open[0] || open[1]) && !capture.stop) {
        if (Clock::now() >= deadline) {
            capture.stop = Msg_Program_Too_Slow;
            break;
        }
        bool took = false;
        for (int stream = 0; stream < 2 && !capture.stop; ++stream) {
            DWORD ready = 0;
            if (!open[stream]) {
                continue;
            }
            if (!PeekNamedPipe(reads[stream], nullptr, 0, nullptr, &ready, nullptr)) {
                open[stream] = false; // broken: the program and what it started closed it
                continue;
            }
            if (ready == 0) {
                continue;
            }
            char buffer[65536];
            DWORD size = 0;
            if (!ReadFile(reads[stream], buffer, std::min<DWORD>(ready, sizeof(buffer)), &size,
                          nullptr)) {
                open[stream] = false;
                continue;
            }
            took = capture.Take(stream, buffer, size) || took;
        }
        if (!took && !capture.stop) {
            Sleep(5);
        }
    }
    if (!capture.stop &&
        WaitForSingleObject(process.handle, static_cast<DWORD>(Left_Until(deadline).count())) !=
            WAIT_OBJECT_0) {
        capture.stop = Msg_Program_Too_Slow;
    }
    if (capture.stop) {
        TerminateProcess(process.handle, 1);
        WaitForSingleObject(process.handle, 5000);
        return Failure::Text(*capture.stop).literal(Path_Utf8(program));
    }
    DWORD code = 0;
    GetExitCodeProcess(process.handle, &code);
    capture.run.Exit_Code = static_cast<int>(code);
    return std::move(capture.run);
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

namespace {

// A file descriptor closed when it goes.
struct Owned_Fd {
    int fd = -1;
    Owned_Fd() = default;
    Owned_Fd(const Owned_Fd&) = delete;
    Owned_Fd& operator=(const Owned_Fd&) = delete;
    ~Owned_Fd() { Close(); }
    void Close() {
        if (fd >= 0) {
            ::close(fd);
        }
        fd = -1;
    }
};

bool Open_Pipe(Owned_Fd& read_end, Owned_Fd& write_end) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return false;
    }
    read_end.fd = ends[0];
    write_end.fd = ends[1];
    return true;
}

int Exit_Code_Of(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

Result<Captured_Run> Run_And_Capture(const std::filesystem::path& program,
                                     const std::vector<std::string>& arguments,
                                     const std::filesystem::path& working_dir,
                                     std::size_t max_bytes, std::chrono::milliseconds limit) {
    std::error_code ignored;
    // A bare name is looked up in PATH; a path must not depend on the folder the child enters.
    const std::string file = program.has_parent_path()
                                 ? std::filesystem::absolute(program, ignored).string()
                                 : program.string();
    std::vector<std::string> texts{file};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    Owned_Fd out_read, out_write, err_read, err_write;
    if (!Open_Pipe(out_read, out_write) || !Open_Pipe(err_read, err_write)) {
        return Not_Started(program, errno);
    }
    posix_spawn_file_actions_t actions;
    if (const int error = posix_spawn_file_actions_init(&actions); error != 0) {
        return Not_Started(program, error);
    }
    const std::string folder = working_dir.string();
    int error = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (error == 0) {
        error = posix_spawn_file_actions_adddup2(&actions, out_write.fd, STDOUT_FILENO);
    }
    if (error == 0) {
        error = posix_spawn_file_actions_adddup2(&actions, err_write.fd, STDERR_FILENO);
    }
    if (error == 0 && !folder.empty()) {
        error = posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    }
    pid_t pid = -1;
    if (error == 0) {
        error = posix_spawnp(&pid, file.c_str(), &actions, nullptr, argv.data(), environ);
    }
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        return Not_Started(program, error);
    }
    // Only the program holds the write ends now, so the pipes end when it ends.
    out_write.Close();
    err_write.Close();

    Capture capture{max_bytes, {}, std::nullopt};
    const Clock::time_point deadline = Clock::now() + limit;
    pollfd streams[2] = {{out_read.fd, POLLIN, 0}, {err_read.fd, POLLIN, 0}};
    while ((streams[0].fd >= 0 || streams[1].fd >= 0) && !capture.stop) {
        const std::chrono::milliseconds left = Left_Until(deadline);
        if (left.count() == 0) {
            capture.stop = Msg_Program_Too_Slow;
            break;
        }
        const int ready =
            ::poll(streams, 2, static_cast<int>(std::min<std::int64_t>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR) {
            capture.stop = Msg_Program_Too_Slow;
        }
        for (int stream = 0; stream < 2 && ready > 0 && !capture.stop; ++stream) {
            if (streams[stream].fd < 0 || streams[stream].revents == 0) {
                continue;
            }
            char buffer[65536];
            const ssize_t size = ::read(streams[stream].fd, buffer, sizeof(buffer));
            if (size < 0 && errno == EINTR) {
                continue;
            }
            if (size <= 0) {
                streams[stream].fd = -1; // poll passes over it from now on
                continue;
            }
            capture.Take(stream, buffer, static_cast<std::size_t>(size));
        }
    }
    int status = 0;
    while (!capture.stop) {
        const pid_t reaped = ::waitpid(pid, &status, WNOHANG);
        if (reaped == pid || (reaped < 0 && errno != EINTR)) {
            capture.run.Exit_Code = reaped == pid ? Exit_Code_Of(status) : 0;
            return std::move(capture.run);
        }
        if (Left_Until(deadline).count() == 0) {
            capture.stop = Msg_Program_Too_Slow;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return Failure::Text(*capture.stop).literal(Path_Utf8(program));
}

#endif

std::optional<int> Program_Run::Exit_Code() {
    Running();
    return exit_code_;
}

} // namespace vellicor
