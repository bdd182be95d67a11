/*
 * Prints a stored receipt straight to the default printer, or shows it in a preview from which it
 * can be printed or saved as PDF. readJob reads the template choice, the receipt's data and its
 * print marks once. prepare lays them out through ReceiptPrint::PrepareReport with those marks.
 * record logs each output and sets marks.reprint. In the preview, each output signal is recorded,
 * and after the first one the pages are prepared again with the reprint marks.
 */
#include "receipts/PrintReceipt.h"

#include "core/Clock.h"
#include "data/Database.h"
#include "data/Records.h"
#include "receipts/ReceiptPrint.h"
#include "report/PreviewFrm.h"
#include "report/ReportPrinter.h"
#include "widgets/MessageBoxes.h"

#include <QDateTime>
#include <QDir>
#include <QPrinter>

namespace {

/// One receipt on its way out: its data read once, the template chosen,
/// and the marks, which change once it has gone out the first time.
struct Job
{
    QString receiptNo;
    QString templateName;
    QString templateFile;
    QList<RowSet> sets;
    ReceiptPrint::PrintMarks marks;
};

std::optional<Job> readJob(const QString& receiptNo)
{
    const ReceiptPrint::TemplateChoice& templates = ReceiptPrint::Templates();
    // A negative index means no template is selected; the message names the folder where templates
    // are looked for.
    if (templates.index() < 0) {
        ShowInfo(
            QStringLiteral("没有可用的打印模板：请把模板文件（.fr3）放入目录“%1”，再点【刷新】并选择模板。")
                .arg(QDir::toNativeSeparators(ReceiptPrint::TemplateFolder())));
        return std::nullopt;
    }
    // Sets and marks start empty and are filled by the two reads below.
    Job job{receiptNo, templates.name(), templates.file(), {}, {}};
    QString error;
    // The reads short-circuit: when the data read fails, the marks are not read, and one error is
    // shown under the name PrintReport.
    if (!ReceiptPrint::ReadPrintData(Db::Connection(), receiptNo, &job.sets, &error) ||
        !ReceiptPrint::ReadPrintMarks(Db::Connection(), receiptNo, &job.marks, &error)) {
        ShowMethodError(QStringLiteral("PrintReport"), error);
        return std::nullopt;
    }
    return job;
}

std::optional<ReceiptPrint::PreparedReport> prepare(const Job& job)
{
    QString error;
    std::optional<ReceiptPrint::PreparedReport> prepared =
        ReceiptPrint::PrepareReport(job.templateFile, job.sets, &error, job.marks);
    if (!prepared)
        ShowError(error);
    return prepared;
}

// An output that was made stands even when recording it fails: that is
// reported, the printout is not taken back. From then on the receipt prints
// as a reprint.
void record(Job* job, ReceiptPrint::Output::Kind kind, const QString& device, int copies)
{
    // Device is the printer name, or the PDF path for a save; a PDF is recorded with 1 copy.
    ReceiptPrint::Output output{job->receiptNo,       kind,        job->templateName, device, copies,
                                CurrentUser.Realname, Clock::Now()};
    QString error;
    if (!ReceiptPrint::RecordOutput(Db::Connection(), output, &error))
        ShowMethodError(QStringLiteral("ExecSql"), error);
    job->marks.reprint = true;
}

} // namespace

int PrintReceipt(const QString& receiptNo, bool preview, QWidget* parent)
{
    // The trimmed number is what gets read, shown and recorded.
    const QString number = receiptNo.trimmed();
    if (number.isEmpty()) {
        ShowInfo(QStringLiteral("请先选择要打印的收据"));
        return 0;
    }
    std::optional<Job> job = readJob(number);
    if (!job)
        return 0;
    const std::optional<ReceiptPrint::PreparedReport> prepared = prepare(*job);
    if (!prepared)
        return 0;
    // Counts only printer outputs; PDF saves are recorded but not counted.
    int printed = 0;
    if (preview) {
        report::TfrmPreview window(prepared->pages, number, prepared->warnings, parent);
        // After its first output the preview shows, and prints, the reprint.
        const auto again = [&window, &job](bool wasReprint) {
            if (wasReprint)
                return;
            if (const auto reprint = prepare(*job))
                window.setReport(reprint->pages);
        };
        // The slots capture job and printed by reference; this holds because exec() below runs the
        // window inside this scope and the connections end with the window.
        QObject::connect(&window, &report::TfrmPreview::printed, &window,
                         [&](const QString& printer, int copies) {
                             const bool wasReprint = job->marks.reprint;
                             record(&*job, ReceiptPrint::Output::Printer, printer, copies);
                             ++printed;
                             again(wasReprint);
                         });
        QObject::connect(&window, &report::TfrmPreview::savedPdf, &window, [&](const QString& file) {
            const bool wasReprint = job->marks.reprint;
            record(&*job, ReceiptPrint::Output::Pdf, file, 1);
            again(wasReprint);
        });
        window.exec();
        // For example, two prints and one PDF save return 2.
        return printed;
    }
    QString error;
    std::unique_ptr<QPrinter> printer = report::defaultPrinter(&error);
    // With no default printer or a failed print, the error is shown and nothing is recorded.
    if (!printer || !report::printReport(prepared->pages, printer.get(), &error)) {
        ShowError(error);
        return 0;
    }
    // The printer's copy count is recorded, but the return is 1 whatever that count is.
    record(&*job, ReceiptPrint::Output::Printer, report::printTarget(*printer), printer->copyCount());
    return 1;
}
