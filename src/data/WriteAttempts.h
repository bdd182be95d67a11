#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

/// Writes that other desks may be in the way of (a receipt's save takes the
/// numbering lock every desk needs): each attempt waits a little for a lock
/// another desk holds, and a write that was kept out runs again, saying
/// meanwhile that it waits, until it either runs or gives up. A commit whose
/// answer the connection lost is not taken for a failure: once the
/// connection is back, the write is looked up.
namespace Db {

/// How long a write waits for the other desks.
struct WritePatience
{
    int lockWaitMs = 1500;      ///< an attempt waits this long for a lock another desk holds
    int giveUpAfterMs = 20000;  ///< no new attempt (or lookup) starts after this long
    int lookupIntervalMs = 1000; ///< between two tries to reach the database after a lost commit
    /// Told (on the writing thread) each time the write waits for another
    /// desk, with the milliseconds waited so far.
    std::function<void(int waitedMs)> waiting;
};

/// What a write came to.
struct WriteOutcome
{
    enum Result
    {
        Done,    ///< stored
        Failed,  ///< not stored (error says why)
        Busy,    ///< another desk kept it out for too long: not stored
        Unknown, ///< the connection was lost at the commit and has not come back
    };
    Result result = Failed;
    QString error;
    /// Done or Failed learned by looking the write up after the connection
    /// was lost at its commit.
    bool lookedUp = false;
};

/// One attempt: runs the statements on @p db inside the transaction; false
/// with @p error when it failed, @p transient when only another desk was in
/// the way (a lock not given in time, a deadlock).
using WriteWork = std::function<bool(QSqlDatabase db, bool* transient, QString* error)>;

/// Whether the last attempt's write is in the database (looked up on @p db
/// after a lost commit); nullopt when that could not be read.
using WriteLookup = std::function<std::optional<bool>(QSqlDatabase db)>;

/// Runs @p work in a write transaction on this thread's connection (to
/// Db::Current()), again as long as other desks keep it out and @p patience
/// lasts. A failure that is not transient ends it: the transaction was
/// rolled back and nothing was stored.
WriteOutcome RunWrite(const WriteWork& work, const WriteLookup& lookup, const WritePatience& patience = {});

/// The text for a write that gave up waiting for another desk.
QString BusyText();

} // namespace Db
