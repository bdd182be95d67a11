#pragma once

#include "core/RowSet.h"
#include "data/Database.h"
#include "data/SqlHelpers.h"
#include "grid/GridStore.h"
#include "receipts/Numbering.h"
#include "receipts/ReceiptNoFormat.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

/// The register of receipt numbers (收据号登记): for a range of days, every
/// number the numbering scheme gave out, in order, and what became of it:
/// stored (已开), void (作废), deleted (已删除, from the log) or missing (缺号:
/// a counter value that was skipped, never stored and never deleted).
///
/// Which numbers are of the scheme is ReceiptNoFormat's to say; any other
/// number (typed by hand, say) is listed apart. A number of the scheme
/// belongs to the day of its date part, whatever date its receipt carries;
/// without a date part, and for numbers of no scheme, the receipt's date
/// decides.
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
/// After the last number, for a range that holds today, the scheme's
/// counter decides: the values it ran past are missing, written with
/// today's date part.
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

/// A number found stored or in the log of deletions, as texts.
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
    QString prefix;
    qint64 count = 1; ///< how many numbers the line stands for
    QDate day;        ///< the date part's day, else the receipt's
    State state = State::Issued;
    int found = -1; ///< its row in Register::rows; -1 for missing numbers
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
    /// What was read, in FoundColumns(): the entries' numbers, dates,
    /// students, totals and reasons.
    std::shared_ptr<const GridStore> rows;
    /// The numbers of the entries found, back to back: their receiptNo
    /// texts point into it (an Entry lives no longer than its Register).
    QString numberText;
    QList<Entry> entries; ///< the scheme's numbers in order
    QList<Range> ranges;
    QList<Entry> outside; ///< numbers of no scheme, by number
    qint64 issued = 0, voided = 0, deleted = 0, missing = 0;
    /// "已开 … 张，作废 … 张，已删除 … 张，缺号 … 张；方案外号码 … 张".
    QString totalsText() const;
    /// The receipt or deletion behind @p e; nothing for missing numbers.
    std::optional<Found> foundOf(const Entry& e) const;
};

/// The columns of what the register reads, one row per receipt or
/// deletion: ReceiptNO, ReceiptDate, StudentName, Total, Reason, Status
/// (the void mark), Deleted (1 for a deletion of the log) and Id (the
/// log's order: of several deletions of one number the last counts).
QList<GridColumnSpec> FoundColumns();

/// Works the register out from the @p rows found (in FoundColumns(); those
/// of other days among them are left out, or tell where their prefix stood
/// before the range) and the numbers given out before the range (@p before,
/// the latest ones). @p today, when valid, is the day of the scheme's
/// counter. Pure.
Register Build(const NumberingScheme& scheme, const QDate& from, const QDate& to,
               std::shared_ptr<const GridStore> rows, const QStringList& before, const QDate& today = QDate());
/// The same from texts, in the order found.
Register Build(const NumberingScheme& scheme, const QDate& from, const QDate& to, const QList<Found>& found,
               const QStringList& before, const QDate& today = QDate());

/// A statement Read runs, with its parameters.
struct Statement
{
    QString sql;
    SqlParams params;
};
/// What Read asks the database for a range: the receipts and deletions
/// (in FoundColumns()), and the statements that find the last numbers
/// before the range.
struct Statements
{
    Statement found;
    QList<Statement> before;
};
Statements StatementsFor(const NumberingScheme& scheme, const QDate& from, const QDate& to);

/// Reads the scheme, the receipts numbered or dated from @p from to @p to
/// (void ones by their mark), the deletions the log has of those, and the
/// last numbers before them, on a connection of its own to @p database
/// (safe on a worker thread), and builds the register with the program's
/// clock's today. False with @p error when a query fails.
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
