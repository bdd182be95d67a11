#include "core/Workers.h"

#include <QThread>

#include <algorithm>

QThreadPool* BackgroundWorkers()
{
    static QThreadPool* const pool = [] {
        auto* p = new QThreadPool();
        // A bind, the ranking after it and a list read ahead may run at once.
        p->setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
        p->setExpiryTimeout(30000);
        return p;
    }();
    return pool;
}
