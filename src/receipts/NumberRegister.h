#pragma once

#include "core/RowSet.h"
#include "data/Database.h"
#include "grid/GridStore.h"
#include "receipts/Numbering.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

/// The register of receipt numbers (收据号登记): for a range of days, every
/// number the numbering scheme gave out, in order, and what became of it:
/// stored (已开), void (作废), deleted (已删除, from the log) or missing (缺号:
/// a counter value that was skipped, never stored and never deleted).
///
/// A number is of the scheme when it is a prefix, then (when the scheme has
/// one) the six digits of a valid date "yyMMdd", then the counter's digits
/// written in the scheme's width: as wide as the stored counter, wider only
/// when it grew past it (no leading zero then), narrower only when the
/// stored counter has no leading zero (it may have grown since). Without a
/// date part the prefix must be the scheme's own; with one the date marks
/// where the prefix ends, so numbers of an earlier prefix are recognised
/// too and kept apart by prefix. Any other number (typed by hand, say) is
/// listed apart.
///
/// Numbers follow each other by prefix, date part and counter. Between two
/// numbers of one prefix every counter value in between is missing; at a new
/// date part the counter either went on (the values between the two are
/// missing) or started again (the values below the new day's first are
/// missing, from 1). A skipped number is written with the prefix and date
/// part of the number after it (on which of two days a number skipped
/// between them was lost cannot be known) and the counter's width. Before
/// the first number of a prefix in the range, the last number of that
/// prefix before the range decides; without one nothing there is missing.
namespace NumberRegister {

enum class State
{
    Issued,  ///< stored, valid
    Voided,  ///< stored, void
    Deleted, ///< deleted (the log keeps it)
    Missing, ///< never stored, never deleted
};

/// "已开", "作废", "已删除", "缺号".
QString StateText(State state);

/// A number found stored or in the log of deletions.
struct Found
{
    QString receiptNo;
    QString receiptDate; ///< "yyyy-MM-dd HH:mm:ss"
    QString studentName;
    QString total;
    QString reason; ///< why it was voided or deleted
    State state = State::Issued;
};

/// One line of the register: a number, or a run of missing numbers.
struct Entry
{
    QString receiptNo; ///< the number (the first of a run)
    QString lastNo;    ///< the last of a run of missing numbers; "" otherwise
    qint64 count = 1;  ///< how many numbers the line stands for
    State state = State::Issued;
    QString prefix;
    QDate day;      ///< the date part's day, else the receipt's
    int found = -1; ///< its place in Register::found; -1 for missing numbers
};

/// The numbers of one prefix and day, first to last.
struct Range
{
    QString prefix;
    QDate day;
    QString first, last;
    qint64 issued = 0, voided = 0, deleted = 0, missing = 0;
    QStringList voidedNos, deletedNos, missingNos; ///< a run of missing numbers as "a–b"
    /// "SJ180601001–SJ180601037 已开 36 张，作废 1 张（SJ180601012）".
    QString text() const;
};

struct Register
{
    QDate from, to;
    QList<Found> found;   ///< what was read: the entries' dates, students, totals and reasons
    QList<Entry> entries; ///< the scheme's numbers in order
    QList<Range> ranges;
    QList<Entry> outside; ///< numbers of no scheme, by number
    qint64 issued = 0, voided = 0, deleted = 0, missing = 0;
    /// "已开 … 张，作废 … 张，已删除 … 张，缺号 … 张；方案外号码 … 张".
    QString totalsText() const;
    /// The receipt or deletion behind @p e; null for missing numbers.
    const Found* foundOf(const Entry& e) const { return e.found >= 0 ? &found.at(e.found) : nullptr; }
};

/// Works the register out from the numbers @p found in the range and the
/// numbers given out before it (@p before, the latest ones). Pure.
Register Build(const NumberingScheme& scheme, const QDate& from, const QDate& to, QList<Found> found,
               const QStringList& before);

/// Reads the scheme, the receipts dated from @p from to @p to (void ones
/// by their mark), the deletions the log has of those days and the last
/// numbers before them, on a connection of its own to @p database (safe
/// on a worker thread), and builds the register. False with @p error when
/// a query fails.
bool Read(const Db::Database& database, const QDate& from, const QDate& to, Register* out, QString* error);

/// The columns of the three views: every number, the ranges, the numbers
/// of no scheme.
QList<GridColumnSpec> NumberColumns();
QList<GridColumnSpec> RangeColumns();
QList<GridColumnSpec> OutsideColumns();

/// The register's rows for those views, in the given columns.
std::shared_ptr<GridStore> NumberStore(const Register& r, const QList<GridColumnSpec>& columns);
std::shared_ptr<GridStore> RangeStore(const Register& r, const QList<GridColumnSpec>& columns);
std::shared_ptr<GridStore> OutsideStore(const Register& r, const QList<GridColumnSpec>& columns);

/// The template the register prints through, Data/Report/收据号登记.fr3:
/// kept apart from the receipt templates, which are chosen among.
QString TemplateFile();

/// The data sets the template "收据号登记" prints: "h" (one row: Title,
/// Period, Totals, the counts, Printed), "r" (one row per range) and "o"
/// (the numbers of no scheme).
QList<RowSet> PrintData(const Register& r);

} // namespace NumberRegister
