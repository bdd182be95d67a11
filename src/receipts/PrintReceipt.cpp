#include "receipts/PrintReceipt.h"

#include "data/Database.h"
#include "receipts/ReceiptPrint.h"
#include "report/PreviewFrm.h"
#include "report/ReportPrinter.h"
#include "widgets/MessageBoxes.h"

#include <QDateTime>
#include <QDir>
#include <QPrinter>

namespace {

// A print job that was sent stands even when counting it fails: the count
// is reported, the printout is not taken back.
void countPrint(const QString& receiptNo)
{
    QString error;
    if (!ReceiptPrint::CountPrint(Db::Connection(), receiptNo, QDateTime::currentDateTime(), &error))
        ShowMethodError(QStringLiteral("ExecSql"), error);
}

std::optional<ReceiptPrint::PreparedReport> prepare(const QString& receiptNo)
{
    const ReceiptPrint::TemplateChoice& templates = ReceiptPrint::Templates();
    if (templates.index() < 0) {
        ShowInfo(
            QStringLiteral("没有可用的打印模板：请把模板文件（.fr3）放入目录“%1”，再点【刷新】并选择模板。")
                .arg(QDir::toNativeSeparators(ReceiptPrint::TemplateFolder())));
        return std::nullopt;
    }
    QList<RowSet> sets;
    QString error;
    if (!ReceiptPrint::ReadPrintData(Db::Connection(), receiptNo, &sets, &error)) {
        ShowMethodError(QStringLiteral("PrintReport"), error);
        return std::nullopt;
    }
    std::optional<ReceiptPrint::PreparedReport> prepared =
        ReceiptPrint::PrepareReport(templates.file(), sets, &error);
    if (!prepared)
        ShowError(error);
    return prepared;
}

} // namespace

int PrintReceipt(const QString& receiptNo, bool preview, QWidget* parent)
{
    const QString number = receiptNo.trimmed();
    if (number.isEmpty()) {
        ShowInfo(QStringLiteral("请先选择要打印的收据"));
        return 0;
    }
    const std::optional<ReceiptPrint::PreparedReport> prepared = prepare(number);
    if (!prepared)
        return 0;
    int printed = 0;
    if (preview) {
        report::TfrmPreview window(prepared->pages, number, prepared->warnings, parent);
        QObject::connect(&window, &report::TfrmPreview::printed, &window, [&printed, number] {
            countPrint(number);
            ++printed;
        });
        window.exec();
        return printed;
    }
    QString error;
    std::unique_ptr<QPrinter> printer = report::defaultPrinter(&error);
    if (!printer || !report::printReport(prepared->pages, printer.get(), &error)) {
        ShowError(error);
        return 0;
    }
    countPrint(number);
    return 1;
}
