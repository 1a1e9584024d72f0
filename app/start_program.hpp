#pragma once

#include "base/failure.hpp"
#include "base/file_io.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vellicor {

// How long Start_Program waits for the program it started, unless told otherwise.
inline constexpr std::chrono::milliseconds Start_Program_Limit{150000};

// Where a started program's standard output goes.
enum class Program_Output {
    Inherited, // where this program's goes
    To_Error,  // to this program's standard error, which keeps standard output for results
};

// A program started by Start_Program. The owner keeps it for as long as it wants to know
// whether the program still runs; the program itself is never stopped. Moving hands the process
// on; on POSIX a program that still runs when its last owner lets go is reaped in the
// background, so that no finished child lingers.
class Program_Run {
public:
    Program_Run() = default;
    Program_Run(Program_Run&& other) noexcept;
    Program_Run& operator=(Program_Run&& other) noexcept;
    Program_Run(const Program_Run&) = delete;
    Program_Run& operator=(const Program_Run&) = delete;
    ~Program_Run();

    // True while the started program has not ended; asks the system without waiting.
    bool Running();

    // The program's exit code once it has ended (a program ended by a signal gives 128 plus the
    // signal's number); nothing while it runs or when nothing was started.
    std::optional<int> Exit_Code();

private:
    friend Result<Program_Run> Start_Program(const std::filesystem::path&,
                                             const std::vector<std::string>&, std::uint8_t,
                                             const std::filesystem::path&,
                                             std::chrono::milliseconds, Program_Output,
                                             const File_Lock*);
    void Release();

#ifdef _WIN32
    void* process_ = nullptr; // the process handle, closed on release
#else
    int pid_ = -1; // -1: nothing started, or already reaped
#endif
    std::optional<int> exit_code_;
};

// Starts the program file `NomeSW` with the arguments `Parameter` in the folder `working_dir`
// (the current folder when empty), its window shown when `tipo` is 0 and hidden otherwise
// where the platform has windows to show, and waits until it ends or `limit` has passed on a
// monotonic clock, whichever is first; a longer-running program is left running. `output` applies
// where programs have standard streams (a program the Windows shell opens has none). Programs start
// directly (on Windows through the shell's open action), never through a command interpreter,
// so no argument text is ever interpreted. A held `lock` is handed to the program, which then
// holds it as well until it ends, however the wait or this program ends (POSIX: it inherits the
// lock's open file; Windows: a copy of the handle is placed in the started process, where a
// process that refuses one, such as an elevated one, leaves the lock to this program's own
// hold). Fails at once, waiting for nothing, when the program cannot be started
// (Msg_Program_Not_Started with the path and the system's reason).
Result<Program_Run> Start_Program(const std::filesystem::path& NomeSW,
                                  const std::vector<std::string>& Parameter, std::uint8_t tipo,
                                  const std::filesystem::path& working_dir = {},
                                  std::chrono::milliseconds limit = Start_Program_Limit,
                                  Program_Output output = Program_Output::Inherited,
                                  const File_Lock* lock = nullptr);

// What a program gave that Run_And_Capture ran to its end.
struct Captured_Run {
    int Exit_Code = 0;  // a program ended by a signal gives 128 plus the signal's number
    std::string Output; // its standard output, byte for byte
    std::string Errors; // its standard error, byte for byte
};

// Runs `program` with `arguments` in `working_dir` (the current folder when empty) and collects
// its standard output and standard error until it ends; its standard input is empty and it shows
// no window. A bare name is looked for in the folders of PATH alone, never in the current folder.
// Like Start_Program, it starts the program directly, never through a command interpreter. Fails
// with Msg_Program_Not_Started (path and the system's reason) when the program cannot start;
// stops the program and fails with Msg_Program_Output_Too_Large (+ path) once it writes more
// than `max_bytes` to either stream, or with Msg_Program_Too_Slow (+ path) when it has not ended
// after `limit`.
Result<Captured_Run> Run_And_Capture(const std::filesystem::path& program,
                                     const std::vector<std::string>& arguments,
                                     const std::filesystem::path& working_dir,
                                     std::size_t max_bytes, std::chrono::milliseconds limit);

} // namespace vellicor
