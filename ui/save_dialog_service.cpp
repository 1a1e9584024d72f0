/*
 * Answers each request for a file name from the queue of prepared answers first, then with a
 * cancel when unattended, and only otherwise with the system's save dialog.
 */
#include "ui/save_dialog_service.hpp"

#include "ui/qt_text.hpp"

#include <QFileDialog>
#include <utility>

namespace vellicor {

std::optional<std::filesystem::path> Save_Dialog_Service::Ask(QWidget* parent, const QString& title,
                                                              const std::filesystem::path& start,
                                                              const QString& filter) {
    // Recorded before the answer is found, so requests that show no dialog count too.
    last_ = Shown{title, start, filter};
    ++count_;
    // A queued empty optional is an answer as well: it cancels instead of falling through to the
    // dialog.
    if (!answers_.empty()) {
        std::optional<std::filesystem::path> answer = std::move(answers_.front());
        answers_.pop_front();
        return answer;
    }
    if (unattended_) {
        return std::nullopt;
    }
    const QString chosen = QFileDialog::getSaveFileName(parent, title, Path_To_Q(start), filter,
                                                        nullptr, QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return Q_To_Path(chosen);
}

void Save_Dialog_Service::setNextFileName(std::optional<std::filesystem::path> file) {
    answers_.push_back(std::move(file));
}

} // namespace vellicor
