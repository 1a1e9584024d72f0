#pragma once

#include <QString>
#include <deque>
#include <filesystem>
#include <optional>

class QWidget;

namespace vellicor {

// The one way the windows ask for the name of a file to write. The system's own overwrite
// question is off: callers that replace a file ask with their own message first.
// Tests give the answer in advance so that no dialog ever waits for a user.
class Save_Dialog_Service {
public:
    struct Shown {
        QString title;
        std::filesystem::path start; // a folder, or a suggested file in it
        QString filter;
    };

    // Shows the save dialog starting at `start`; the chosen file, or nothing when cancelled.
    std::optional<std::filesystem::path> Ask(QWidget* parent, const QString& title,
                                             const std::filesystem::path& start,
                                             const QString& filter);

    // Test seam: the next dialog is not shown but answered with `file` (nothing: cancelled).
    void setNextFileName(std::optional<std::filesystem::path> file);

    // Test seam: while set, no dialog is shown; each takes a queued answer, else is cancelled.
    void setUnattended(bool unattended) { unattended_ = unattended; }

    // The last dialog asked for, and how many were asked for.
    const std::optional<Shown>& lastShown() const { return last_; }
    int shownCount() const { return count_; }

private:
    std::deque<std::optional<std::filesystem::path>> answers_;
    bool unattended_ = false;
    std::optional<Shown> last_;
    int count_ = 0;
};

} // namespace vellicor
