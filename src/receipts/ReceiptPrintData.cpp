// What printing reads of the database and writes back, and the sample data
// that lets a template lay out without one.
#include "receipts/ReceiptPrint.h"

#include "core/DateFormats.h"
#include "core/Money.h"
#include "data/Database.h"
#include "data/RecordColumns.h"
#include "data/Schema.h"
#include "data/SqlHelpers.h"
#include "receipts/Amounts.h"
#include "receipts/ReceiptLog.h"
#include "receipts/ReceiptState.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace ReceiptPrint {

namespace {

/// Every row of a query as values, with the column names.
bool readRows(QSqlQuery& query, QStringList* fields, QList<QVariantList>* rows, QString* error)
{
    // Executes a query that is already prepared and bound, and reports the driver's error text
    // when it fails; names and rows are appended to what the caller passed, so callers start with
    // empty lists.
    if (!query.exec()) {
        *error = query.lastError().text();
        return false;
    }
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        *fields << Schema::DeclaredColumnName(record.fieldName(i)); // the same names on every database
    while (query.next()) {
        QVariantList row;
        // Each row holds record.count() values in column order, so value i of a row lines up with
        // field i.
        for (int i = 0; i < record.count(); ++i)
            row << query.value(i);
        rows->append(row);
    }
    return true;
}

// Prepares @p sql with its one positional placeholder bound to @p key; a statement that does not
// prepare is reported with the query's error text.
bool select(QSqlDatabase db, const QString& sql, const QString& key, QStringList* fields,
            QList<QVariantList>* rows, QString* error)
{
    QSqlQuery query(db);
    if (!query.prepare(sql)) {
        *error = query.lastError().text();
        return false;
    }
    query.addBindValue(key);
    return readRows(query, fields, rows, error);
}

// Compares without letter case and gives -1 when absent; callers pass the result to QList::value,
// which turns -1 into an empty QVariant.
int indexOf(const QStringList& fields, const QString& name)
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

/// The header joined with its lines, under the names templates use.
RowSet joinReceipt(const QStringList& headFields, const QVariantList& head, const QStringList& lineFields,
                   const QList<QVariantList>& lines)
{
    // Field layout: the header columns, then the line columns whose names the header lacks, then
    // "m." for every header column, "d." for every line column, then the three extras. Header {Id,
    // ReceiptNO, Total} with lines {Id, ReceiptNO, Code} gives Id, ReceiptNO, Total, Code, m.Id,
    // m.ReceiptNO, m.Total, d.Id, d.ReceiptNO, d.Code, mReceiptNo, mRemark, dRemark: 13 fields.
    RowSet d{QStringLiteral("d"), {}, {}};
    QList<int> plainLineColumns;
    d.fields = headFields;
    for (int i = 0; i < lineFields.size(); ++i) {
        // A line column whose name the header already has is reachable only under its "d." name,
        // so the line's Id and ReceiptNO never hide the header's.
        if (indexOf(headFields, lineFields.at(i)) < 0) {
            d.fields << lineFields.at(i);
            plainLineColumns << i;
        }
    }
    for (const QString& f : headFields)
        d.fields << QStringLiteral("m.") + f;
    for (const QString& f : lineFields)
        d.fields << QStringLiteral("d.") + f;
    d.fields << QStringLiteral("mReceiptNo") << QStringLiteral("mRemark") << QStringLiteral("dRemark");

    // With no lines, one row of empty texts stands in for them, so the header still lays out once.
    QList<QVariantList> shown = lines;
    if (shown.isEmpty())
        shown << QVariantList(lineFields.size(), QVariant(QString()));
    const auto headValue = [&](const QString& name) { return head.value(indexOf(headFields, name)); };
    for (const QVariantList& line : shown) {
        // Values go in the same order as the fields; a row matches the field count only when head
        // has one value per header field and each line one per line field.
        QVariantList row = head;
        for (int i : plainLineColumns)
            row << line.value(i);
        row << head << line;
        // A header or line without a Remark or ReceiptNO column gives an empty QVariant here
        // instead of failing.
        row << headValue(QStringLiteral("ReceiptNO")) << headValue(QStringLiteral("Remark"))
            << line.value(indexOf(lineFields, QStringLiteral("Remark")));
        d.rows << row;
    }
    return d;
}

QByteArray jpeg(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

/// A stand-in picture: a framed box with a word in it.
QByteArray samplePicture(const QString& word, const QColor& colour)
{
    // A 240×240 white image with a 12-pixel frame set 8 pixels in and the word in 64-pixel type;
    // the painter is ended before encoding so all painting is in the image.
    QImage image(240, 240, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(colour, 12));
    p.drawRect(image.rect().adjusted(8, 8, -8, -8));
    QFont font = p.font();
    font.setPixelSize(64);
    p.setFont(font);
    p.drawText(image.rect(), Qt::AlignCenter, word);
    p.end();
    return jpeg(image);
}

RowSet sampleSettings()
{
    // One row with id 1, the shape ReadPrintData's "s" query gives; Logo and QRCode carry JPEG
    // bytes, so picture fields get real images.
    return {QStringLiteral("s"),
            {QStringLiteral("id"), QStringLiteral("Title"), QStringLiteral("Label"), QStringLiteral("Remark"),
             QStringLiteral("Logo"), QStringLiteral("QRCode")},
            {{1, QStringLiteral("明德培训学校收款收据"),
              QStringLiteral("第一联：存根　第二联：收据　第三联：记账"),
              QStringLiteral("本收据加盖财务专用章后生效，请妥善保管。"),
              samplePicture(QStringLiteral("LOGO"), QColor(0xb3, 0x26, 0x1e)),
              samplePicture(QStringLiteral("QR"), Qt::black)}}};
}

QStringList boxNames(const QString& prefix)
{
    QStringList names;
    // Counts down: "SubTotal" gives SubTotal9 … SubTotal1, the order in which the box values are
    // paired by position, as headerRow in the store pairs TotalBig9 … TotalBig1.
    for (int i = 9; i >= 1; --i)
        names << prefix + QString::number(i);
    return names;
}

RowSet sampleReceipt()
{
    struct Line
    {
        const char* code;
        const char* name;
        const char* unit;
        const char* num;
        const char* price;
    };
    // Quantities and prices are texts, as the editor keeps them; 2 × 45.5 gives 91, so the total
    // is 2680 + 91 + 100 = 2871. A product MultiplyAmount cannot form counts as zero.
    const Line lines[] = {{"XF", "春季学费", "学期", "1", "2680"},
                          {"JC", "教材费", "套", "2", "45.5"},
                          {"BM", "报名费", "次", "1", "100"}};
    const QString receiptNo = QStringLiteral("SJ20261214001");
    // The order of these names must match the values pushed into each row below: Id, index,
    // ReceiptNO, Code, Name, ProUnit, Num, Price, SubTotal, the boxes, Remark.
    const QStringList lineFields =
        QStringList{QStringLiteral("Id"),   QStringLiteral("index"), QStringLiteral("ReceiptNO"),
                    QStringLiteral("Code"), QStringLiteral("Name"),  QStringLiteral("ProUnit"),
                    QStringLiteral("Num"),  QStringLiteral("Price"), QStringLiteral("SubTotal")} +
        boxNames(QStringLiteral("SubTotal")) + QStringList{QStringLiteral("Remark")};
    Money total;
    QList<QVariantList> lineRows;
    int index = 0;
    for (const Line& l : lines) {
        const QString num = QString::fromLatin1(l.num);
        const QString price = QString::fromLatin1(l.price);
        const Money amount = MultiplyAmount(num, price).value_or(Money());
        total += amount;
        ++index;
        // Id and index both take the line's position 1, 2, 3.
        QVariantList row = {index,
                            index,
                            receiptNo,
                            QString::fromUtf8(l.code),
                            QString::fromUtf8(l.name),
                            QString::fromUtf8(l.unit),
                            num,
                            AmountText(price),
                            amount.toText()};
        for (const QString& box : SubTotalBoxes(amount))
            row << box;
        row << QStringLiteral("含资料费");
        lineRows << row;
    }
    QStringList headFields;
    QVariantList head;
    const auto add = [&](const QString& field, const QVariant& value) {
        headFields << field;
        head << value;
    };
    add(QStringLiteral("Id"), 1);
    add(QStringLiteral("ReceiptNO"), receiptNo);
    // A fixed time, so a preview of the sample looks the same on every run.
    add(QStringLiteral("ReceiptDate"), DateTimeToText(QDateTime(QDate(2026, 12, 14), QTime(9, 30))));
    add(QStringLiteral("Paytype"), QStringLiteral("微信"));
    add(QStringLiteral("Accountant"), QStringLiteral("王会计"));
    add(QStringLiteral("Recheck"), QStringLiteral("李复核"));
    add(QStringLiteral("Cashier"), QStringLiteral("赵出纳"));
    add(QStringLiteral("Creater"), QStringLiteral("系统管理员"));
    add(QStringLiteral("Total"), total.toText());
    add(QStringLiteral("TotalBig"), MoneyToChinese(total));
    const QStringList totalBoxes = TotalBigBoxes(total);
    const QStringList totalNames = boxNames(QStringLiteral("TotalBig"));
    for (int i = 0; i < totalNames.size(); ++i)
        add(totalNames.at(i), totalBoxes.value(i));
    add(QStringLiteral("Remark"), QStringLiteral("春季班"));
    add(QStringLiteral("PrintTimes"), 0);
    add(QStringLiteral("LastPrint"), QString());
    TStudent student;
    student.School = QStringLiteral("第一实验小学");
    student.Grade = QStringLiteral("五年级二班");
    student.StudentName = QStringLiteral("张小明");
    student.StudentPhone = QStringLiteral("13800138000");
    student.IDCard = QStringLiteral("110101201001011234");
    student.Address = QStringLiteral("和平里街道 1 号");
    student.Major = QStringLiteral("奥数提高班");
    student.Teacher = QStringLiteral("陈老师");
    student.Classtime = QStringLiteral("周六 9:00-11:00");
    student.Classroom = QStringLiteral("301 教室");
    // The student columns join the header in StudentColumns order, the columns the store writes
    // beside the header.
    for (const auto& column : StudentColumns())
        add(column.name, student.*(column.field));
    add(QStringLiteral("LastEditor"), QString());
    add(QStringLiteral("LastEditTime"), QString());
    // Joined as a stored receipt is, so a template sees the same field names on sample and real
    // data.
    return joinReceipt(headFields, head, lineFields, lineRows);
}

/// Three rows whose fields show their own names, for data sets that only
/// other programs fill.
RowSet echoSet(const QString& name, const QStringList& fields)
{
    // Every value is its own field name; a set named with no fields gets three empty rows.
    RowSet set{name, fields, {}};
    for (int r = 0; r < 3; ++r) {
        QVariantList row;
        for (const QString& field : fields)
            row << field;
        set.rows << row;
    }
    return set;
}

} // namespace

bool ReadPrintData(QSqlDatabase db, const QString& receiptNo, QList<RowSet>* sets, QString* error)
{
    RowSet s{QStringLiteral("s"), {}, {}};
    QStringList headFields, lineFields;
    QList<QVariantList> heads, lines;
    QSqlQuery settings(db);
    if (!settings.prepare(QStringLiteral("select * from tb_Setting where id = 1")) ||
        !readRows(settings, &s.fields, &s.rows, error)) {
        // When prepare fails, readRows never ran, so the error text comes from the settings query
        // here; a failed exec has already filled it.
        if (error->isEmpty())
            *error = settings.lastError().text();
        return false;
    }
    // The header query fails first and stops before the lines are read; lines come in "index"
    // order, ties by Id.
    if (!select(db, QStringLiteral("select * from tb_ReceiptMain where ReceiptNO = ?"), receiptNo,
                &headFields, &heads, error) ||
        !select(db,
                QStringLiteral("select * from tb_ReceiptDetail where ReceiptNO = ? order by \"index\", Id"),
                receiptNo, &lineFields, &lines, error))
        return false;
    // Only the first header row is joined.
    RowSet d = heads.isEmpty() ? RowSet{QStringLiteral("d"), {}, {}}
                               : joinReceipt(headFields, heads.first(), lineFields, lines);
    // For a number that is not stored, "d" still gets its full field list (from a join whose
    // values are then dropped) but no rows, so a template finds every field it names.
    if (heads.isEmpty())
        d.fields = joinReceipt(headFields, QVariantList(headFields.size()), lineFields, {}).fields;
    *sets = {s, d};
    return true;
}

// Marks are reset first, so a receipt that is not stored comes back with neither mark.
bool ReadPrintMarks(QSqlDatabase db, const QString& receiptNo, PrintMarks* marks, QString* error)
{
    *marks = PrintMarks();
    QSqlQuery query(db);
    // The bound values follow the placeholders: the two log actions, then the receipt number.
    if (!RunStatement(
            query,
            QStringLiteral("select m.Status, m.PrintTimes,\n"
                           "       exists (select 1 from tb_ReceiptLog l\n"
                           "               where l.ReceiptNO = m.ReceiptNO and l.Action in (?, ?))\n"
                           " from   tb_ReceiptMain m\n where  m.ReceiptNO = ?"),
            {ReceiptLog::kPrinted, ReceiptLog::kPdf, receiptNo}, error))
        return false;
    if (query.next()) {
        // A Status text that names no known state is not void.
        marks->voided = ReceiptStateFromStatus(FieldText(query.value(0))) == ReceiptState::Void;
        // PrintTimes counts only print jobs, while PDF files leave only a log row, so the log
        // check is what makes a PDF count toward "补打".
        marks->reprint = query.value(1).toLongLong() > 0 || query.value(2).toBool();
    }
    return true;
}

bool RecordOutput(QSqlDatabase db, const Output& output, QString* error)
{
    // Every early return below leaves before the commit.
    TransactionGuard tx(db);
    if (!tx.isActive()) {
        *error = tx.errorText();
        return false;
    }
    // Only a print job counts; an update that matches no receipt changes nothing and still
    // succeeds.
    if (output.kind == Output::Printer) {
        QSqlQuery query(db);
        if (!RunStatement(
                query,
                QStringLiteral("update tb_ReceiptMain set PrintTimes = PrintTimes + 1, LastPrint = ? "
                               "where ReceiptNO = ?"),
                {DateTimeToText(output.when), output.receiptNo}, error))
            return false;
    }
    ReceiptLog::Details details;
    details.templateName = output.templateName;
    // For a PDF the file path goes into the printer field of the log.
    details.printer = output.device;
    details.copies = output.copies;
    details.when = output.when;
    // The same two actions ReadPrintMarks looks for.
    if (!ReceiptLog::AddRow(db, output.kind == Output::Printer ? ReceiptLog::kPrinted : ReceiptLog::kPdf,
                            output.receiptNo, output.who, details, error))
        return false;
    if (!tx.commit()) {
        *error = tx.errorText();
        return false;
    }
    return true;
}

QList<RowSet> SampleData(const QHash<QString, QStringList>& fieldsBySet)
{
    // "s" and "d" always come first; a template naming "S" or "D" gets no second set of that name,
    // as the names compare without letter case.
    QList<RowSet> sets = {sampleSettings(), sampleReceipt()};
    for (auto it = fieldsBySet.cbegin(); it != fieldsBySet.cend(); ++it) {
        if (it.key().compare(QLatin1String("s"), Qt::CaseInsensitive) != 0 &&
            it.key().compare(QLatin1String("d"), Qt::CaseInsensitive) != 0)
            sets << echoSet(it.key(), it.value());
    }
    return sets;
}

} // namespace ReceiptPrint
