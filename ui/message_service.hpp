#pragma once

#include "base/failure.hpp"
#include "lang/lang_strings.hpp"

#include <QString>
#include <deque>
#include <optional>

class QWidget;

namespace vellicor {

// The one way the windows show message boxes: an error box (OK), a warning box (OK) or a
// confirmation box (Yes, No). The caller gives the text, already taken from the string table.
// Tests answer boxes in advance so that no modal box ever waits for a user.
class Message_Service {
public:
    enum class Kind { Error, Warning, Confirmation };
    enum class Answer { Ok, Yes, No };

    struct Shown {
        Kind kind;
        QString text;
    };

    // `title` heads every box (the software code, which no language changes).
    explicit Message_Service(QString title);

    // Shows an error box with OK and returns when it is closed.
    void Error(QWidget* parent, const QString& text);

    // Shows a warning box with OK and returns when it is closed.
    void Warning(QWidget* parent, const QString& text);

    // Shows a confirmation box; true when the user answers Yes (closing the box is No).
    bool Confirm(QWidget* parent, const QString& text);

    // The same boxes for a failure (or question) of the core, composed in `strings`' words.
    void Error(QWidget* parent, const Failure& failure, const Lang_Strings& strings);
    void Warning(QWidget* parent, const Failure& failure, const Lang_Strings& strings);
    bool Confirm(QWidget* parent, const Failure& question, const Lang_Strings& strings);

    // Test seam: the next box is not shown but answered with `answer`.
    void setNextAnswer(Answer answer);

    // Test seam: while set, no box is shown; each takes a queued answer, else OK or No.
    void setUnattended(bool unattended);

    // The last box asked for (shown or answered in advance), and how many were asked for.
    const std::optional<Shown>& lastShown() const { return last_; }
    int shownCount() const { return count_; }

private:
    Answer Ask(QWidget* parent, Kind kind, const QString& text);

    QString title_;
    std::deque<Answer> answers_;
    bool unattended_ = false;
    std::optional<Shown> last_;
    int count_ = 0;
};

} // namespace vellicor
