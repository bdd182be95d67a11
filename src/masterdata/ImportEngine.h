#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

/// Bulk entry of students and charge items from the rows of a worksheet.
/// Silent: the outcome says what happened, the window reports it.
///
/// All rows go in one transaction: a cancelled or failed import stores
/// nothing. A row counts as already present when a stored row (or a row
/// inserted earlier in the same import) has the same identity columns. A row
/// with a blank name, or one its target's check refuses (a price that is no
/// number, or below zero), is refused before the database is asked; the
/// database's own refusals are collected per row too. Rows are numbered as
/// the spreadsheet numbers them (the title row is row 1).
namespace Import {

struct Target
{
    QString table;
    QStringList fields;   ///< the columns, in the workbook's column order
    QStringList identity; ///< rows equal in these count as already present
    QString nameField;    ///< a row with a blank name is refused
    /// Returns why a row cannot be stored ("" when it can), with the cell at
    /// fault in @p shown; may put a cell into the form the database keeps
    /// (fields order).
    std::function<QString(QStringList* cells, QString* shown)> check;
    QStringList titles; ///< the column titles of the shipped template workbook
};

/// The columns of StudentRecord(); present: SameImportedStudent().
const Target& StudentTarget();
/// The columns of ProductRecord(); present: SameImportedProduct(). An
/// empty price is stored as 0; a price that is not a number, or is below
/// zero, is refused.
const Target& ProductTarget();

/// Sheets longer than this are refused before anything is stored.
inline constexpr int kMaxRows = 100000;

struct Refusal
{
    int row = 0;    ///< the row's number in the spreadsheet (the title row is 1)
    QString reason; ///< the same text for every row refused for the same reason
    QString value;  ///< the cell at fault as it stands, when there is one
};

/// Why @p row (cells in the order of target.fields) is refused before the
/// database is asked: a blank name, or what the target's check finds.
/// Nothing when the row can be tried. The import windows mark such rows
/// before anything is imported.
std::optional<Refusal> RowProblem(const Target& target, const QStringList& row, int number = 0);

struct Outcome
{
    int inserted = 0;
    int duplicates = 0;
    QList<Refusal> refused;
    bool cancelled = false;
    QString error; ///< the import as a whole failed: nothing was stored
    bool stored() const { return !cancelled && error.isEmpty(); }
};

/// Called now and then with the rows done so far; returning false cancels.
using Progress = std::function<bool(int done)>;

/// Whether @p heading, a sheet's first row, looks like a title row of
/// @p target: one of its cells is one of the template's column titles, or
/// one of them with a few characters more or less ("姓名" for "学生姓名").
bool HeadingMatches(const Target& target, const QStringList& heading);

/// The question asked before importing a sheet whose first row, to be left
/// out as titles, matches none of the template's titles (a text file named
/// .xls, a sheet without a title row).
QString HeadingMismatchQuestion(const QStringList& heading);

/// Imports @p rows (cells in the order of target.fields; missing cells
/// read as empty, further ones are ignored). @p firstRow is the number of
/// rows[0] as the user sees it, the rest follow on.
Outcome Run(QSqlDatabase db, const Target& target, const QList<QStringList>& rows, int firstRow,
            const Progress& progress = {});

/// "导入结果: 总数 5，成功 4，重复 1", with "，失败 n" when rows were refused.
QString ResultText(int total, const Outcome& outcome);
/// The refused rows under their reasons, one line per reason in the order
/// they first occur, each row once with its cell at fault:
/// "单价不是数字（2 行）：第5行“免费”、第9行“一百”". At most @p maxRows rows
/// are named per reason, then "等".
QString RefusalList(const QList<Refusal>& refused, int maxRows = 20);

} // namespace Import
