#pragma once

#include <QThreadPool>

/// The threads that run the program's long background work: grid binds,
/// ranking, reading lists ahead, statistics. They are kept apart from Qt's
/// global pool, which Qt's painting borrows for short jobs of its own and
/// waits for; reads of seconds there would freeze the windows meanwhile.
QThreadPool* BackgroundWorkers();
