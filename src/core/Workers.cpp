#include "core/Workers.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <algorithm>

QThreadPool* BackgroundWorkers()
{
    // Owned by the application, so that its end waits for work under way
    // instead of leaving threads running into the program's exit.
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        // A bind, the ranking after it and a list read ahead may run at once.
        pool->setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
        pool->setExpiryTimeout(30000);
    }
    return pool;
}
