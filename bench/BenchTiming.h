#pragma once

#include <QElapsedTimer>
#include <QList>

#include <algorithm>
#include <cstdio>
#include <functional>

/// Timing shared by the benchmark programs: each prints one line per
/// measurement with its median, its worst run and the target beside them.

struct Figures
{
    double median = 0, worst = 0;
};

/// Runs @p work @p rounds times (it gets the round's number), with @p prepare
/// run untimed before each round; milliseconds per run.
inline Figures measure(int rounds, const std::function<void(int)>& prepare,
                       const std::function<void(int)>& work)
{
    QList<double> ms;
    for (int i = 0; i < rounds; ++i) {
        prepare(i);
        QElapsedTimer t;
        t.start();
        work(i);
        ms << t.nsecsElapsed() / 1e6;
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.last()};
}

/// Runs @p work @p rounds times (it gets the round's number); milliseconds per run.
inline Figures measure(int rounds, const std::function<void(int)>& work)
{
    return measure(rounds, [](int) {}, work);
}

inline void report(const char* what, const Figures& f, double limit)
{
    std::printf("%-52s median %8.3f ms   worst %8.3f ms   (target <= %g ms)\n", what, f.median, f.worst,
                limit);
}
