#pragma once

// The timing rule of the window benchmarks: the median of several rounds, in milliseconds.

#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <vector>

namespace vellicor {

// Runs `once` `rounds` times (at least once) and returns the median time of a round in ms.
inline double Median_Ms(int rounds, const std::function<void()>& once) {
    std::vector<double> times;
    for (int i = 0; i < std::max(rounds, 1); ++i) {
        QElapsedTimer timer;
        timer.start();
        once();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace vellicor
