#pragma once

#include <QDateTime>

/// The program's clock: the moment a receipt is dated with when its date
/// follows the clock, and what the editor's date picker shows meanwhile.
/// Tests move it (past midnight, say) without waiting.
namespace Clock {

/// The system's date and time, moved by the offset a test set.
QDateTime Now();

/// Moves the clock @p seconds away from the system's (0 puts it back).
void SetOffset(qint64 seconds);

} // namespace Clock
