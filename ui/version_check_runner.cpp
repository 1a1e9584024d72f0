/*
 * Runs one version query at a time on a worker thread, which counts as running until its queued
 * result is handled on the runner's thread.
 */
#include "ui/version_check_runner.hpp"

#include <QMetaObject>
#include <utility>

namespace vellicor {

Version_Check_Runner::Version_Check_Runner(QObject* parent) : QObject(parent) {}

Version_Check_Runner::~Version_Check_Runner() {
    // Destroying a std::thread that is still joinable would terminate the program.
    if (worker_.joinable()) {
        worker_.join();
    }
}

bool Version_Check_Runner::Start(const Version_Server& server,
                                 std::function<void(bool newer)> done) {
    if (worker_.joinable()) {
        return false;
    }
    worker_ = std::thread([this, server, done = std::move(done)]() mutable {
        const bool newer = Check_Version(server);
        // Queued to the runner's thread; dropped by Qt when the runner is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, newer, done = std::move(done)] {
                // Joined before the callback, so that done may itself call Start again.
                worker_.join();
                done(newer);
            },
            Qt::QueuedConnection);
    });
    return true;
}

} // namespace vellicor
