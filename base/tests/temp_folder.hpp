#pragma once

// Helpers for tests of every folder: header-only and standard library only, so that a test
// that includes it links nothing more than its own library.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <process.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vellicor::testing {

// A fresh empty folder for one test, removed with everything in it afterwards. Its name holds
// the process id and a count, so that no two folders are the same, neither in one process nor
// in test processes that run side by side.
class Temp_Folder {
public:
    // A folder left by an earlier test program of the same process id (Windows hands ids out
    // again soon) is passed over.
    Temp_Folder() : path_(Next_Path()) {
        while (std::filesystem::exists(path_)) {
            path_ = Next_Path();
        }
        std::filesystem::create_directories(path_);
    }
    // The owner gets back every right a test took from an entry inside, so that it can go. On
    // Windows a program a test started keeps its file until it ends: removing is tried again
    // for a while.
    ~Temp_Folder() {
        std::error_code ec;
        for (int attempt = 0; attempt < 100; ++attempt) {
            Give_Owner_All(path_);
            for (std::filesystem::recursive_directory_iterator it(path_, ec), end; !ec && it != end;
                 it.increment(ec)) {
                Give_Owner_All(it->path());
            }
            std::filesystem::remove_all(path_, ec);
            if (!ec) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    Temp_Folder(const Temp_Folder&) = delete;
    Temp_Folder& operator=(const Temp_Folder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    static std::filesystem::path Next_Path() {
        static std::atomic<unsigned> counter{0};
        return std::filesystem::temp_directory_path() /
               ("vellicor-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    }
    // Never through a link: what it names is not the test's. (A Windows file that is read-only
    // cannot be removed.)
    static void Give_Owner_All(const std::filesystem::path& entry) {
        std::error_code ec;
        if (std::filesystem::symlink_status(entry, ec).type() !=
            std::filesystem::file_type::symlink) {
            std::filesystem::permissions(entry, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        }
    }

    std::filesystem::path path_;
};

// True where a folder whose write right was taken keeps its owner from writing in it: on POSIX,
// unless the tests run as root (a Windows folder has no such right).
inline bool Write_Right_Binds_The_Owner() {
#if defined(_WIN32)
    return false;
#else
    return ::geteuid() != 0;
#endif
}

// Makes a FIFO (named pipe) at `path`; false where the file system has none (Windows).
inline bool Make_Fifo(const std::filesystem::path& path) {
#if defined(_WIN32)
    static_cast<void>(path);
    return false;
#else
    return ::mkfifo(path.c_str(), 0600) == 0;
#endif
}

// The names in `folder`, sorted, so that a test can compare what a save left behind.
inline std::vector<std::string> Entry_Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline void Write_Text(const std::filesystem::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The whole content of the file at `path`, byte for byte; empty when it cannot be read.
inline std::string Read_Text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace vellicor::testing
