#pragma once

// What every fuzz target shares: a private scratch folder for the readers that take a path, and
// a check that stops the run with a report when a property of the system does not hold.

#include "tables/grid.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace vellicor::fuzz {

// A folder of this process only, in memory where the platform offers it, so that each input is
// written and read without touching a disk.
inline const std::filesystem::path& Scratch_Folder() {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path shm = "/dev/shm";
        const std::filesystem::path base =
            std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
        auto path = base / ("vellicor_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

// Writes the input as `name` in the scratch folder and returns its path.
inline std::filesystem::path Put_Input(std::string_view name, const std::uint8_t* data,
                                       std::size_t size) {
    const auto path = Scratch_Folder() / name;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

inline std::string_view As_Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A property that must hold for every input; its failure is a finding like a crash.
inline void Require(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "property violated: %s\n", property);
        std::abort();
    }
}

// True when the first `rows` data rows of both grids hold the same texts and boxes.
inline bool Same_Rows(const Grid& a, const Grid& b, int rows) {
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= a.Column_Count(); ++column) {
            if (a.Text(column, row) != b.Text(column, row) ||
                a.Checked(column, row) != b.Checked(column, row)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace vellicor::fuzz
