#pragma once

// Helpers for tests of every folder: header-only and standard library only, so that a test
// that includes it links nothing more than its own library.

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace vellicor::testing {

// A fresh empty folder for one test, removed with everything in it afterwards. Its name holds
// the process id and a count, so that no two folders are the same, neither in one process nor
// in test processes that run side by side.
class Temp_Folder {
public:
    Temp_Folder() : path_(Next_Path()) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    // The owner gets back every right a test took from a folder inside, so that it can go.
    ~Temp_Folder() {
        Give_Owner_All(path_);
        std::error_code ec;
        for (std::filesystem::recursive_directory_iterator it(path_, ec), end; !ec && it != end;
             it.increment(ec)) {
            std::error_code type_ec;
            if (it->symlink_status(type_ec).type() == std::filesystem::file_type::directory) {
                Give_Owner_All(it->path());
            }
        }
        std::filesystem::remove_all(path_, ec);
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
    static void Give_Owner_All(const std::filesystem::path& folder) {
        std::error_code ec;
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }

    std::filesystem::path path_;
};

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
