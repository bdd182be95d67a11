#include "receipts/EditTemplate.h"

#include "data/Database.h"
#include "designer/DesignerFrm.h"
#include "receipts/ReceiptPrint.h"
#include "receipts/TemplateFields.h"

void EditTemplate(const QString& file, const QString& receiptNo, QWidget* parent)
{
    // The designer only needs rows to lay the template out with: a receipt
    // that cannot be read (not stored, or the query failed) gives way to the
    // sample one.
    QList<RowSet> sets;
    QString error;
    const QString number = receiptNo.trimmed();
    if (number.isEmpty() || !ReceiptPrint::ReadPrintData(Db::Connection(), number, &sets, &error) ||
        sets.size() < 2 || sets.at(1).rows.isEmpty())
        sets = ReceiptPrint::SampleData(ReceiptPrint::ReferencedFields(file));
    designer::TfrmDesigner designer(TemplateFields(), sets, parent);
    if (designer.openFile(file))
        designer.exec();
}
