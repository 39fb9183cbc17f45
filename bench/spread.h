#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace bench {

// Where a benchmark's figures fall: the middle one, the 99th percentile, the lowest and the
// highest (for times, the highest is what the figures call the floor of a target: every run
// stays under it).
struct Spread
{
    double median = 0;
    double p99 = 0;
    double lowest = 0;
    double highest = 0;
};

inline Spread spread(std::vector<double> runs)
{
    if (runs.empty())
        return {};
    std::sort(runs.begin(), runs.end());
    const std::size_t n = runs.size();
    return {runs[n / 2], runs[std::min(n - 1, n * 99 / 100)], runs.front(), runs.back()};
}

inline double median(std::vector<double> runs)
{
    return spread(std::move(runs)).median;
}

// Milliseconds `work` takes on the wall clock.
inline double elapsedMs(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace bench
