#pragma once

// Runs a piece of work in a child process whose address space may grow only by a budget, so
// that a test fails when the work's peak memory is not bounded by its input. The limit is
// POSIX's RLIMIT_AS; Windows has no such limit for a child, so there the tests that use it skip.

#include <cstddef>
#include <cstdio>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace vellicor::testing {

// AddressSanitizer reserves terabytes of address space up front, so no limit can be set there.
#if defined(_WIN32)
inline constexpr bool Memory_Limits_Work = false;
#elif defined(__SANITIZE_ADDRESS__)
inline constexpr bool Memory_Limits_Work = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool Memory_Limits_Work = false;
#else
inline constexpr bool Memory_Limits_Work = true;
#endif
#else
inline constexpr bool Memory_Limits_Work = true;
#endif

// What became of the work in the child.
enum class Limited_Outcome { Done, Failed, Out_Of_Memory, Crashed };

#if !defined(_WIN32)
// The address space this process holds now, in bytes; 0 when it cannot be read.
inline std::size_t Address_Space_In_Use() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Runs `work` in a child whose address space may grow by at most `budget` bytes beyond what it
// holds when it starts: Done when `work` returned true, Failed when it returned false,
// Out_Of_Memory when an allocation failed, Crashed otherwise.
inline Limited_Outcome Run_Within(std::size_t budget, const std::function<bool()>& work) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const rlim_t limit = Address_Space_In_Use() + budget;
        const rlimit address_space{limit, limit};
        if (::setrlimit(RLIMIT_AS, &address_space) != 0) {
            ::_exit(4);
        }
        try {
            ::_exit(work() ? 0 : 1);
        } catch (const std::bad_alloc&) {
            ::_exit(3);
        }
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return Limited_Outcome::Crashed;
    }
    switch (WEXITSTATUS(status)) {
    case 0:
        return Limited_Outcome::Done;
    case 1:
        return Limited_Outcome::Failed;
    case 3:
        return Limited_Outcome::Out_Of_Memory;
    default:
        return Limited_Outcome::Crashed;
    }
}
#else
// No limit can be set for a child here; callers skip where Memory_Limits_Work is false.
inline Limited_Outcome Run_Within(std::size_t, const std::function<bool()>& work) {
    return work() ? Limited_Outcome::Done : Limited_Outcome::Failed;
}
#endif

} // namespace vellicor::testing
