#pragma once

#include "receipts/ReceiptStore.h"

#include <functional>

/// Runs a store's save (SaveNewReceipt, UpdateReceipt) on a worker thread
/// and returns its outcome when it ended; meanwhile this thread's events go
/// on (the window repaints, its clock runs, other windows answer), so a
/// save that waits for another desk does not freeze the program. @p waiting
/// is told on this thread, with the milliseconds waited so far, whenever
/// another desk keeps the save waiting.
SaveOutcome SaveInBackground(const std::function<SaveOutcome(const Db::WritePatience& patience)>& save,
                             const std::function<void(int waitedMs)>& waiting);
