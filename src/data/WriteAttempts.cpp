/*
 * Runs one write inside a transaction and tries again while failures are only transient. When a
 * commit's answer is lost, it polls with fresh connections to learn whether the write was stored.
 * RunWrite builds a TransactionGuard on Connection() for each attempt, calls the work and commits;
 * the inner block drops both the guard and the connection handle before the next attempt. Both
 * loops are bounded by the same WritePatience: lockWaitMs per attempt, giveUpAfterMs overall and
 * lookupIntervalMs between lookups.
 */
#include "data/WriteAttempts.h"

#include "data/Database.h"

#include <QElapsedTimer>
#include <QThread>

namespace Db {

namespace {

WriteOutcome outcome(WriteOutcome::Result result, const QString& error = QString(), bool lookedUp = false)
{
    WriteOutcome out;
    out.result = result;
    out.error = error;
    out.lookedUp = lookedUp;
    return out;
}

/// After a commit whose answer was lost: the connection is made again (a
/// dropped one is not reused) until the write can be looked up, or
/// patience ends.
WriteOutcome lookUp(const WriteLookup& lookup, const WritePatience& patience, const QString& commitError)
{
    // This clock starts at the lost commit and is separate from RunWrite's, so a lookup may take
    // up to giveUpAfterMs on top of the attempts.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QSqlDatabase db = Connection();
        if (db.isOpen()) {
            // nullopt means the write could not be read, so the loop goes on. A definite false
            // reports the commit's own error.
            if (const std::optional<bool> stored = lookup(db))
                return *stored ? outcome(WriteOutcome::Done, QString(), true)
                               : outcome(WriteOutcome::Failed, commitError, true);
        }
        // The limit is checked after a try, so at least one lookup happens even with giveUpAfterMs
        // at 0.
        if (waited.elapsed() >= patience.giveUpAfterMs)
            return outcome(WriteOutcome::Unknown, commitError);
        // A zero or negative interval still sleeps 1 ms, which keeps the loop from spinning.
        QThread::msleep(static_cast<unsigned long>(qMax(1, patience.lookupIntervalMs)));
    }
}

} // namespace

QString BusyText()
{
    return QStringLiteral("另一台电脑正在保存，请稍后再试");
}

WriteOutcome RunWrite(const WriteWork& work, const WriteLookup& lookup, const WritePatience& patience)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QString error;
        bool transient = false;
        {
            QSqlDatabase db = Connection();
            TransactionGuard tx(db, patience.lockWaitMs);
            if (!tx.isActive()) {
                error = tx.errorText();
                transient = tx.transientFailure();
            } else if (work(db, &transient, &error)) {
                if (tx.commit())
                    return outcome(WriteOutcome::Done);
                error = tx.errorText();
                // Trying the write again here could store it twice. It is looked up instead, or
                // reported Unknown when no lookup was given.
                if (tx.outcomeUnknown())
                    return lookup ? lookUp(lookup, patience, error) : outcome(WriteOutcome::Unknown, error);
                transient = tx.transientFailure();
            }
        }
        // The transient flag is left false by every path that did not set it, including a failed
        // work that did not say otherwise.
        if (!transient)
            return outcome(WriteOutcome::Failed, error);
        // The limit is checked after each attempt, so at least one attempt always runs. Busy
        // replaces the last error with BusyText.
        if (waited.elapsed() >= patience.giveUpAfterMs)
            return outcome(WriteOutcome::Busy, BusyText());
        // There is no sleep here: the next attempt starts at once.
        if (patience.waiting)
            patience.waiting(int(waited.elapsed()));
    }
}

} // namespace Db
