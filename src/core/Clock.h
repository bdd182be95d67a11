#pragma once

#include <QDate>
#include <QDateTime>
#include <QtGlobal>

/// The program's clock: the moment a receipt is dated with when its date
/// follows the clock, what the editor's date picker shows meanwhile, and the
/// date that numbering reads (the date part of a receipt number, the
/// register's "today"). It is the computer's clock unless moved, which the
/// tests do to leave a window open past midnight without waiting.
namespace Clock {

/// The system's date and time, moved by the offset a test set.
QDateTime Now();
QDate Today();

/// Sets the clock @p seconds ahead of the computer's (behind when
/// negative); 0 puts it back. Safe from any thread.
void SetOffset(qint64 seconds);

} // namespace Clock
