/*
 * Runs the windowless PDF command from start to finish: it reads the command line, opens the
 * database, gathers a template and its data, lays the pages out and writes them to a PDF.
 * RunPrintCommand drives every step. For a stored receipt it goes through chooseTemplate,
 * receiptData and finally recordPdf; for a template file it builds sample data from the fields the
 * template references. Helpers report through a QString out-parameter and return false. Each
 * failure leaves through fail, which prints the reason and gives the exit status.
 */
#include "app/PrintCommand.h"

#include "core/Clock.h"
#include "core/DateFormats.h"
#include "data/Database.h"
#include "data/DatabaseStart.h"
#include "receipts/ReceiptPrint.h"
#include "report/ReportPainter.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>

namespace {

// Prints with the program's prefix in the local 8-bit encoding and hands the status back, so a
// caller can write "return fail(...)"; the status defaults to 1, and the usage and parse errors
// pass 2.
int fail(const QString& text, int status = 1)
{
    std::fprintf(stderr, "tallyquill: %s\n", text.toLocal8Bit().constData());
    return status;
}

/// The template of a stored receipt: the one named, else the one chosen in
/// the program (TemplateIndex).
bool chooseTemplate(const QString& named, QString* file, QString* error)
{
    if (!named.isEmpty()) {
        *file = ReceiptPrint::TemplateFile(named);
        return true;
    }
    // The selection stored by the program is loaded before it is read; an empty file name
    // afterwards means no template was chosen.
    ReceiptPrint::Templates().load();
    *file = ReceiptPrint::Templates().file();
    if (file->isEmpty()) {
        *error = QStringLiteral("没有选定的模板：请用 --template 指定 %1 中的模板名。")
                     .arg(ReceiptPrint::TemplateFolder());
        return false;
    }
    return true;
}

// Print data and print marks are both read before the receipt's existence is judged; either read
// failing leaves its own error.
bool receiptData(const QString& receiptNo, QList<RowSet>* sets, ReceiptPrint::PrintMarks* marks,
                 QString* error)
{
    if (!ReceiptPrint::ReadPrintData(Db::Connection(), receiptNo, sets, error) ||
        !ReceiptPrint::ReadPrintMarks(Db::Connection(), receiptNo, marks, error))
        return false;
    // The second set (index 1) is the one checked for rows: a result of only one set, or an empty
    // second set, is reported as an unknown receipt number.
    if (sets->size() < 2 || sets->at(1).rows.isEmpty()) {
        *error = QStringLiteral("收据“%1”不存在。").arg(receiptNo);
        return false;
    }
    return true;
}

// Written without a login: the log names the command and the system's user.
bool recordPdf(const QString& receiptNo, const QString& templateFile, const QString& out, QString* error)
{
    // USER is tried first, then USERNAME; when neither is set the note names only the command.
    const QString user = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    // The template is logged by its complete base name, so "a.b.fr3" is logged as "a.b", and the
    // PDF by its absolute path.
    const ReceiptPrint::Output output{receiptNo,
                                      ReceiptPrint::Output::Pdf,
                                      QFileInfo(templateFile).completeBaseName(),
                                      QFileInfo(out).absoluteFilePath(),
                                      1,
                                      user.isEmpty() ? QStringLiteral("命令行 --pdf")
                                                     : QStringLiteral("命令行 --pdf（%1）").arg(user),
                                      Clock::Now()};
    return ReceiptPrint::RecordOutput(Db::Connection(), output, error);
}

// A failed choice returns a default outcome carrying only the reason; OpenDatabase gets false, so
// this command does not make a new database.
StartOutcome startDatabase()
{
    QString error;
    if (!ChooseDatabase(&error)) {
        StartOutcome out;
        out.error = error;
        return out;
    }
    return OpenDatabase(false);
}

} // namespace

bool IsPrintCommand(int argc, char** argv)
{
    // Only the exact first argument counts: "--pdf" later on the line, or "--pdf=OUT.pdf", leaves
    // the windowed program to start.
    return argc > 1 && std::strcmp(argv[1], "--pdf") == 0;
}

int RunPrintCommand(int argc, char** argv)
{
    // No window opens: the pages are laid out and painted off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Tallyquill"));
    InstallDateFormats();

    QCommandLineParser parser;
    parser.addOption(
        {QStringLiteral("pdf"), QStringLiteral("PDF file to write."), QStringLiteral("OUT.pdf")});
    parser.addOption(
        {QStringLiteral("receipt"), QStringLiteral("Stored receipt number."), QStringLiteral("NO")});
    parser.addOption({QStringLiteral("template"), QStringLiteral("Template name in Data/Template."),
                      QStringLiteral("NAME")});
    parser.addOption({QStringLiteral("template-file"), QStringLiteral("Any template, with sample data."),
                      QStringLiteral("FILE.fr3")});
    // parse() is used instead of process(), so an unknown option comes back as text and exits with
    // status 2.
    if (!parser.parse(QGuiApplication::arguments()))
        return fail(parser.errorText(), 2);
    const QString out = parser.value(QStringLiteral("pdf"));
    const bool byReceipt = parser.isSet(QStringLiteral("receipt"));
    // The equality test accepts exactly one mode: both --receipt and --template-file, or neither,
    // print the usage.
    if (out.isEmpty() || byReceipt == parser.isSet(QStringLiteral("template-file")))
        return fail(QStringLiteral("用法：tallyquill --pdf OUT.pdf --receipt NO [--template NAME]\n"
                                   "      tallyquill --pdf OUT.pdf --template-file FILE.fr3"),
                    2);

    // The database the program works on, opened as at every start (a server
    // on a desk set to use one; an older one backed up and upgraded, a newer
    // one refused), but never made: a stored receipt needs it, sample data
    // do not.
    const StartOutcome start = startDatabase();
    // A stored receipt cannot be printed without the database, but sample data only needs a
    // warning.
    if (byReceipt && start.result != StartOutcome::Ready)
        return fail(start.error);
    if (!byReceipt && start.result != StartOutcome::Ready)
        std::fprintf(stderr, "tallyquill: 注意：%s\n", start.error.toLocal8Bit().constData());

    QString templateFile;
    QList<RowSet> sets;
    ReceiptPrint::PrintMarks marks;
    QString error;
    const QString receiptNo = parser.value(QStringLiteral("receipt"));
    if (byReceipt) {
        if (!chooseTemplate(parser.value(QStringLiteral("template")), &templateFile, &error) ||
            !receiptData(receiptNo, &sets, &marks, &error))
            return fail(error);
    } else {
        templateFile = parser.value(QStringLiteral("template-file"));
        // The sample rows cover the fields the template itself references; marks stay
        // default-constructed in this mode.
        sets = ReceiptPrint::SampleData(ReceiptPrint::ReferencedFields(templateFile));
    }
    const std::optional<ReceiptPrint::PreparedReport> prepared =
        ReceiptPrint::PrepareReport(templateFile, sets, &error, marks);
    if (!prepared)
        return fail(error);
    for (const QString& warning : prepared->warnings)
        std::fprintf(stderr, "tallyquill: 注意：%s\n", warning.toLocal8Bit().constData());
    if (!report::renderToPdf(prepared->pages, out, &error))
        return fail(error);
    // Only receipt mode is logged; the PDF already written is deleted when the log entry fails.
    if (byReceipt && !recordPdf(receiptNo, templateFile, out, &error)) {
        // Every PDF of a stored receipt is in the log: one that cannot be
        // logged is not left behind.
        QFile::remove(out);
        return fail(QStringLiteral("无法写入打印记录，没有生成 PDF：") + error);
    }
    return 0;
}
