/*
 * Keeps one offset in seconds, read and written atomically, and adds it to the system time, so Now
 * and Today both move with it.
 */
#include "core/Clock.h"

#include <atomic>

namespace {

std::atomic<qint64> g_offset{0};

} // namespace

namespace Clock {

QDateTime Now()
{
    const qint64 offset = g_offset.load(std::memory_order_relaxed);
    const QDateTime now = QDateTime::currentDateTime();
    return offset ? now.addSecs(offset) : now;
}

QDate Today()
{
    return Now().date();
}

void SetOffset(qint64 seconds)
{
    g_offset.store(seconds, std::memory_order_relaxed);
}

} // namespace Clock
