/*
 * Puts errors, warnings and yes-or-no questions to the user, or answers them without a box. The
 * overloads all end in Ask; those taking a Failure compose its text first. Ask records the
 * request, then tries a queued answer, then the unattended default, and opens a modal box only
 * when neither applies. The record is therefore complete even when nothing was shown.
 */
#include "ui/message_service.hpp"

#include "ui/qt_text.hpp"
#include "ui/window_look.hpp"

#include <QMessageBox>
#include <utility>

namespace vellicor {

Message_Service::Message_Service(QString title) : title_(std::move(title)) {}

void Message_Service::Error(QWidget* parent, const QString& text) {
    Ask(parent, Kind::Error, text);
}

void Message_Service::Warning(QWidget* parent, const QString& text) {
    Ask(parent, Kind::Warning, text);
}

bool Message_Service::Confirm(QWidget* parent, const QString& text) {
    // Anything but Yes counts as refusal, a queued Ok included.
    return Ask(parent, Kind::Confirmation, text) == Answer::Yes;
}

void Message_Service::Error(QWidget* parent, const Failure& failure, const Lang_Strings& strings) {
    Error(parent, To_Q(Compose_Message(failure, strings)));
}

void Message_Service::Warning(QWidget* parent, const Failure& failure,
                              const Lang_Strings& strings) {
    Warning(parent, To_Q(Compose_Message(failure, strings)));
}

bool Message_Service::Confirm(QWidget* parent, const Failure& question,
                              const Lang_Strings& strings) {
    return Confirm(parent, To_Q(Compose_Message(question, strings)));
}

void Message_Service::setNextAnswer(Answer answer) {
    answers_.push_back(answer);
}

void Message_Service::setUnattended(bool unattended) {
    unattended_ = unattended;
}

Message_Service::Answer Message_Service::Ask(QWidget* parent, Kind kind, const QString& text) {
    last_ = Shown{kind, text};
    ++count_;
    // Answers are used up in the order they were queued, whatever the kind of box: a Yes meant for
    // a question is spent if an error comes first. They also take precedence over unattended_.
    if (!answers_.empty()) {
        const Answer answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    if (unattended_) {
        return kind == Kind::Confirmation ? Answer::No : Answer::Ok;
    }
    if (kind == Kind::Confirmation) {
        QMessageBox box(QMessageBox::Question, title_, text, QMessageBox::Yes | QMessageBox::No,
                        parent);
        box.setTextFormat(Qt::PlainText);
        // Pressing Enter without choosing declines.
        box.setDefaultButton(QMessageBox::No);
        Apply_Window_Look(box);
        return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
    }
    QMessageBox box(kind == Kind::Error ? QMessageBox::Critical : QMessageBox::Warning, title_,
                    text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText); // paths and parser descriptions are never markup
    // A box is a window of its own, which takes neither the font nor the colours of its parent.
    Apply_Window_Look(box);
    box.exec();
    return Answer::Ok;
}

} // namespace vellicor
