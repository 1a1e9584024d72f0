/*
 * Keeps the dropped-row count as given and adds a warning, message then path, only when that count
 * is above zero.
 */
#include "tables/rows_dropped.hpp"

#include "base/text_rules.hpp"

namespace vellicor {

Rows_Dropped_Report Report_Rows_Dropped(int dropped, int message,
                                        const std::filesystem::path& path) {
    Rows_Dropped_Report report;
    report.Rows_Dropped = dropped;
    if (dropped > 0) {
        report.Warning = Failure::Text(message).literal(Path_Utf8(path));
    }
    return report;
}

} // namespace vellicor
