#pragma once

#include "base/failure.hpp"

#include <filesystem>
#include <optional>

namespace vellicor {

// What loading a table editor's file had to leave out: the file's rows beyond those the table
// holds, and the warning the editor shows before a save would lose them.
struct Rows_Dropped_Report {
    int Rows_Dropped = 0;
    std::optional<Failure> Warning; // the table's message + the path, when rows were dropped
};

// The report of `dropped` rows of the file at `path`, warned with message `message`; no
// warning when none was dropped. Never fails.
Rows_Dropped_Report Report_Rows_Dropped(int dropped, int message,
                                        const std::filesystem::path& path);

} // namespace vellicor
