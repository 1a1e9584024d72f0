/*
 * Finds the folder of the running program and hands over its arguments in UTF-8, with the branch
 * for each platform chosen by the preprocessor. The folder is the parent of the program file's
 * path as the system reports it, and a failed lookup is passed on as an error.
 */
#include "base/program_folder.hpp"

#include "base/message_ids.hpp"
#include "base/text_rules.hpp"

#include <system_error>

#if defined(_WIN32)
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#elif defined(__APPLE__)
#include <cstdint>
#include <mach-o/dyld.h>
#endif

namespace vellicor {
namespace {

Result<std::filesystem::path> Program_File() {
#if defined(_WIN32)
    // The path may exceed MAX_PATH; grow the buffer until the name fits (the system truncates
    // silently and returns the buffer's size in that case).
    std::wstring buffer(MAX_PATH, L'\0');
    // MAX_PATH is 260, so the sizes tried are 260, 520 and so on up to 33280; the next doubling,
    // 66560, ends the loop and leads to the failure below.
    while (buffer.size() <= 32768 * 2) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            break;
        }
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
#elif defined(__APPLE__)
    std::uint32_t size = 0;
    ::_NSGetExecutablePath(nullptr, &size); // asks for the size
    std::string buffer(size, '\0');
    if (::_NSGetExecutablePath(buffer.data(), &size) == 0) {
        // The size reported counts the terminating zero, which must not become part of the path.
        buffer.resize(std::char_traits<char>::length(buffer.c_str()));
        std::error_code ec;
        std::filesystem::path resolved = std::filesystem::weakly_canonical(buffer, ec);
        return ec ? std::filesystem::path(buffer) : resolved;
    }
#else
    std::error_code ec;
    std::filesystem::path link = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && link.is_absolute()) {
        return link;
    }
#endif
    return Failure::Text(Msg_Program_Folder_Unknown);
}

} // namespace

Result<std::filesystem::path> Program_Folder() {
    Result<std::filesystem::path> file = Program_File();
    if (!file) {
        return file.error();
    }
    return file.value().parent_path();
}

std::vector<std::string> Program_Arguments(int argc, char** argv) {
#if defined(_WIN32)
    static_cast<void>(argc);
    static_cast<void>(argv);
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; wide != nullptr && i < count; ++i) {
        arguments.push_back(Path_Utf8(std::filesystem::path(wide[i])));
    }
    ::LocalFree(wide);
    return arguments;
#else
    // With an argc of 0 both ends are argv, so the list is empty instead of starting past its end.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
#endif
}

} // namespace vellicor
