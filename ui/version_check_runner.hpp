#pragma once

#include "options/version_check.hpp"

#include <QObject>
#include <functional>
#include <thread>

namespace vellicor {

// Runs Check_Version off the user-interface thread, so that no window stops responding while
// the server is asked, and hands the result back on the thread that owns the runner.
class Version_Check_Runner : public QObject {
    Q_OBJECT
public:
    explicit Version_Check_Runner(QObject* parent = nullptr);
    // Waits for a query still running (at most its deadline); its result is then dropped.
    ~Version_Check_Runner() override;

    // Starts the query to `server`; `done` later gets whether a newer version was reported.
    // Returns false, starting nothing, while an earlier query still runs.
    bool Start(const Version_Server& server, std::function<void(bool newer)> done);

    bool Running() const { return worker_.joinable(); }

private:
    std::thread worker_;
};

} // namespace vellicor
