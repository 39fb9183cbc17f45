#pragma once

#include <QElapsedTimer>

#include <sys/resource.h>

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

// CPU seconds of this process (user + system) so far: the client's own work, whatever the
// server and the other processes of a shared machine do meanwhile.
inline double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The user part of this process's CPU: the kernel's part of a loopback conversation also
// carries what other processes' traffic costs a shared machine.
inline double userSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec) + double(u.ru_utime.tv_usec) / 1e6;
}

// Milliseconds of one piece of work: this process's CPU (user + system), the wall clock's,
// and the user part of the CPU.
struct Sample
{
    double cpu = 0, wall = 0, user = 0;
};

template <class F>
Sample measure(F &&work)
{
    QElapsedTimer t;
    const double c0 = cpuSeconds(), u0 = userSeconds();
    t.start();
    work();
    return {(cpuSeconds() - c0) * 1000, double(t.nsecsElapsed()) / 1e6, (userSeconds() - u0) * 1000};
}

// The samples of several runs, for their medians.
struct Series
{
    std::vector<double> cpu, wall, user;
    void add(Sample s)
    {
        cpu.push_back(s.cpu);
        wall.push_back(s.wall);
        user.push_back(s.user);
    }
};

// Milliseconds `work` takes on the wall clock.
inline double elapsedMs(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace bench
