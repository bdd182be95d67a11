#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTimer>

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

/// Runs a program to its end (its output discarded, @p input written to it);
/// milliseconds, or -1 when it failed. The baselines (the sqlite3 shell, cp)
/// are timed through here.
inline double runProgramMs(const QString& program, const QStringList& args, const QString& input = {})
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!input.isEmpty()) {
        p.write(input.toUtf8());
        p.closeWriteChannel();
    }
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return -1;
    return double(t.nsecsElapsed()) / 1e6;
}

/// Lets the event loop run (sleeping while there is nothing to do) until
/// @p done says so, asking every @p pollMs milliseconds.
inline void runUntil(const std::function<bool()>& done, int pollMs = 10)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    poll.start(pollMs);
    loop.exec();
}
