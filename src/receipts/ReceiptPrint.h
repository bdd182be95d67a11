#pragma once

#include "core/RowSet.h"
#include "report/LaidOut.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

/// Printing receipts, without windows: the template catalogue and the
/// chosen template, what a print reads of the database (the data sets "s"
/// and "d"), preparing a template with that data, and counting prints.
/// Every window that prints (the receipt list, the editor, the main menu)
/// and printing without a window (--pdf) go through here, naming the
/// receipt they print. Silent: outcomes come back, nothing is shown.
namespace ReceiptPrint {

/// The folder of the templates, Data/Template of the program folder.
QString TemplateFolder();

/// The names of the ".fr3" files of the template folder (the ending compared
/// with letter case), without the ending, sorted by name so that a position
/// (the stored TemplateIndex) means the same file on every start.
QStringList TemplateNames();

/// The template file of a name.
QString TemplateFile(const QString& name);

/// The template list and the chosen template of the run. The choice is a
/// position in the list, remembered in the settings (TemplateIndex); the
/// receipt list's box and the main menu's entries show it and follow each
/// other through the signals.
class TemplateChoice : public QObject
{
    Q_OBJECT
public:
    /// The list as last read, and the chosen position (-1: none).
    QStringList names() const { return m_names; }
    int index() const { return m_index; }
    /// The chosen template's name and file; empty when none is chosen.
    QString name() const;
    QString file() const;

    /// Reads the list and chooses the stored position; a position beyond the
    /// list chooses nothing. Done when the receipt list is made and before
    /// printing without a window.
    void load();
    /// Reads the list again and chooses the first template, leaving the
    /// stored position as it is until the next choice ("刷新").
    void refresh();
    /// The user chose the template at @p index: remembered in the settings.
    void choose(int index);

signals:
    /// The list was read again: @p names in order, @p index chosen.
    void listChanged(const QStringList& names, int index);
    /// The chosen position changed to @p index.
    void chosenChanged(int index);

private:
    void setList(const QStringList& names, int index);

    QStringList m_names;
    int m_index = -1;
};

/// The choice of the run.
TemplateChoice& Templates();

/// The two row sets a receipt template binds:
/// - "s": every column of the tb_Setting row with id 1 (0 or 1 row);
/// - "d": every column of the receipt's header with each of its lines in
///   line order (one row with empty line columns when it has none; no row
///   when the receipt is not stored). Header columns keep their plain names
///   and are also named "m.<column>"; line columns likewise "d.<column>",
///   their plain names where the header has no column of that name. Three
///   more: mReceiptNo, mRemark, dRemark.
/// False with @p error when a query fails.
bool ReadPrintData(QSqlDatabase db, const QString& receiptNo, QList<RowSet>* sets, QString* error);

/// What a print shows beside the receipt's own data: "补打" on every print
/// after the first (a print job or a PDF file made before), "作废" across a
/// void receipt. Templates print them as the report variables <补打> and
/// <作废> ("" when they do not apply); a template that does not name one
/// of them gets that mark drawn over each page, "作废" across it, "补打" in
/// its upper right corner, so that no print passes for what it is not.
struct PrintMarks
{
    bool reprint = false;
    bool voided = false;
};

/// The marks of stored receipt @p receiptNo (none when it is not stored);
/// false with @p error when the query fails.
bool ReadPrintMarks(QSqlDatabase db, const QString& receiptNo, PrintMarks* marks, QString* error);

/// One output of a receipt: a print job, or a PDF file written.
struct Output
{
    enum Kind
    {
        Printer,
        Pdf,
    };
    QString receiptNo;
    Kind kind = Printer;
    QString templateName;
    QString device; ///< the printer, or the PDF file
    int copies = 1;
    QString who;
    QDateTime when;
};

/// Records an output in one transaction: a print job counts (PrintTimes + 1,
/// LastPrint = its time), and every output leaves a row in the log. True
/// also when no receipt has that number (nothing to record); false with
/// @p error when a statement fails.
bool RecordOutput(QSqlDatabase db, const Output& output, QString* error);

/// Row sets that let any template lay out without a database: "s" and "d"
/// with plausible values in every field (three lines), and for every other
/// data set named in @p fieldsBySet three rows whose fields show their own
/// names.
QList<RowSet> SampleData(const QHash<QString, QStringList>& fieldsBySet);

/// A template laid out with its data, ready for the preview, a printer or a
/// PDF file; what the template asked for and could not get is in warnings.
struct PreparedReport
{
    report::LaidOutReport pages;
    QStringList warnings;
};

/// Reads the template file and lays it out with @p sets and @p marks.
/// nullopt with @p error for a missing or empty file ("…不存在" naming it)
/// and for a file that cannot be read (the reader's reason, with line and
/// column).
std::optional<PreparedReport> PrepareReport(const QString& templateFile, const QList<RowSet>& sets,
                                            QString* error, const PrintMarks& marks = {});

/// The data sets a template file names and the fields it uses of each (see
/// report::referencedFields); none when the file cannot be read.
QHash<QString, QStringList> ReferencedFields(const QString& templateFile);

} // namespace ReceiptPrint
