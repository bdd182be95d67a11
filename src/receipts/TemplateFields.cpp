/*
 * Lists the data fields a receipt print template may use, each with a Chinese description.
 * TemplateFields builds that list in two datasets. The first, "s", holds the settings row: title,
 * label, remark and pictures. The second, "d", holds the receipt, its student and each charged
 * line. Apart from a few fixed fields, the fields come from the record column lists of the receipt
 * header, the student, the product and the receipt line. Each of those is described by describe,
 * which names the place of an amount's digit boxes and otherwise looks the name up in a fixed
 * table.
 */
#include "receipts/TemplateFields.h"

#include "data/RecordColumns.h"

#include <QHash>

namespace {

/// What each column holds, in the words of the office.
const QHash<QString, QString>& descriptions()
{
    // Keyed by exact column name, letter case included, so "index" and "Index" are different keys.
    static const QHash<QString, QString> texts = {
        {QStringLiteral("ReceiptNO"), QStringLiteral("收据编号")},
        {QStringLiteral("ReceiptDate"), QStringLiteral("开据日期")},
        {QStringLiteral("Paytype"), QStringLiteral("付款方式")},
        {QStringLiteral("Accountant"), QStringLiteral("会计")},
        {QStringLiteral("Recheck"), QStringLiteral("复核")},
        {QStringLiteral("Cashier"), QStringLiteral("出纳")},
        {QStringLiteral("Creater"), QStringLiteral("制单人")},
        {QStringLiteral("Total"), QStringLiteral("合计金额")},
        {QStringLiteral("TotalBig"), QStringLiteral("合计金额大写")},
        {QStringLiteral("Remark"), QStringLiteral("收据备注")},
        {QStringLiteral("PrintTimes"), QStringLiteral("打印次数")},
        {QStringLiteral("LastPrint"), QStringLiteral("最后打印时间")},
        {QStringLiteral("LastEditor"), QStringLiteral("最后修改人")},
        {QStringLiteral("LastEditTime"), QStringLiteral("最后修改时间")},
        {QStringLiteral("Status"), QStringLiteral("状态（作废的收据为“作废”）")},
        {QStringLiteral("VoidReason"), QStringLiteral("作废原因")},
        {QStringLiteral("VoidBy"), QStringLiteral("作废人")},
        {QStringLiteral("VoidTime"), QStringLiteral("作废时间")},
        {QStringLiteral("School"), QStringLiteral("学校")},
        {QStringLiteral("Grade"), QStringLiteral("班级")},
        {QStringLiteral("StudentName"), QStringLiteral("学生姓名")},
        {QStringLiteral("StudentPhone"), QStringLiteral("学生电话")},
        {QStringLiteral("IDCard"), QStringLiteral("身份证号")},
        {QStringLiteral("Address"), QStringLiteral("住址")},
        {QStringLiteral("Major"), QStringLiteral("上课内容")},
        {QStringLiteral("Teacher"), QStringLiteral("上课老师")},
        {QStringLiteral("Classtime"), QStringLiteral("上课时间")},
        {QStringLiteral("Classroom"), QStringLiteral("上课地点")},
        {QStringLiteral("index"), QStringLiteral("行号（第几行）")},
        {QStringLiteral("Code"), QStringLiteral("收费项目编码")},
        {QStringLiteral("Name"), QStringLiteral("收费项目名称")},
        {QStringLiteral("ProUnit"), QStringLiteral("单位")},
        {QStringLiteral("Num"), QStringLiteral("数量")},
        {QStringLiteral("Price"), QStringLiteral("单价")},
        {QStringLiteral("SubTotal"), QStringLiteral("小计金额")},
    };
    return texts;
}

/// The nine boxes of an amount, the highest place first.
const char* const kPlaces[9] = {"佰万", "拾万", "万", "仟", "佰", "拾", "元", "角", "分"};

// SubTotal3 gives n = 3 and kPlaces[9 - 3], the 元 box. SubTotal1 is 分 and TotalBig9 is 佰万. The
// plain names TotalBig and SubTotal have nothing after the prefix, so toInt fails and the table
// describes them. SubTotal10 is out of range and also goes to the table.
QString describe(const QString& column)
{
    for (const QString& prefix : {QStringLiteral("TotalBig"), QStringLiteral("SubTotal")}) {
        bool digit = false;
        // The suffix is read before the prefix is checked; the match counts only when both hold.
        const int n = column.mid(prefix.size()).toInt(&digit);
        if (column.startsWith(prefix) && digit && n >= 1 && n <= 9)
            return QStringLiteral("%1的“%2”位（一格一字）")
                .arg(prefix == QLatin1String("TotalBig") ? QStringLiteral("合计大写")
                                                         : QStringLiteral("小计"),
                     QString::fromUtf8(kPlaces[9 - n]));
    }
    // A column the table lacks is described by its own name, so no field ends up with an empty
    // description.
    return descriptions().value(column, column);
}

} // namespace

QList<report::DataFieldInfo> TemplateFields()
{
    using report::DataFieldInfo;
    const QString s = QStringLiteral("s");
    const QString d = QStringLiteral("d");
    // Entries with an empty field name carry only a dataset's description. The last flag is true
    // only for the two picture fields, Logo and QRCode.
    QList<DataFieldInfo> fields = {
        {s, {}, QStringLiteral("设置：收据抬头、标签、备注和图片"), false},
        {s, QStringLiteral("Title"), QStringLiteral("单据抬头"), false},
        {s, QStringLiteral("Label"), QStringLiteral("右侧标签（竖排，如各联名称）"), false},
        {s, QStringLiteral("Remark"), QStringLiteral("下方备注"), false},
        {s, QStringLiteral("Logo"), QStringLiteral("Logo 图片"), true},
        {s, QStringLiteral("QRCode"), QStringLiteral("二维码图片"), true},
        {s, QStringLiteral("id"), QStringLiteral("设置行的编号（总是 1）"), false},
        {d, {}, QStringLiteral("收据：表头和每一行收费项目"), false},
        {d, QStringLiteral("mReceiptNo"), QStringLiteral("收据编号"), false},
        {d, QStringLiteral("Id"), QStringLiteral("收据的记录号"), false},
    };
    for (const auto& c : ReceiptMainColumns())
        fields.append({d, c.name, describe(c.name), false});
    // Status and the three void fields are added after the header columns, with the same texts the
    // table holds for them.
    fields.append({d, QStringLiteral("Status"), QStringLiteral("状态（作废的收据为“作废”）"), false});
    fields.append({d, QStringLiteral("VoidReason"), QStringLiteral("作废原因"), false});
    fields.append({d, QStringLiteral("VoidBy"), QStringLiteral("作废人"), false});
    fields.append({d, QStringLiteral("VoidTime"), QStringLiteral("作废时间"), false});
    fields.append({d, QStringLiteral("mRemark"), QStringLiteral("收据备注"), false});
    for (const auto& c : StudentColumns())
        fields.append({d, c.name, describe(c.name), false});
    // A line's own remark is dRemark; the plain name Remark is the receipt's.
    for (const auto& c : ProductColumns()) {
        if (c.name != QLatin1String("Remark"))
            fields.append({d, c.name, describe(c.name), false});
    }
    // The line columns follow the product columns, so a template sees a line's stored values after
    // the product's own.
    for (const auto& c : ReceiptDetailColumns()) {
        if (c.name != QLatin1String("Remark"))
            fields.append({d, c.name, describe(c.name), false});
    }
    fields.append({d, QStringLiteral("dRemark"), QStringLiteral("行备注"), false});
    return fields;
}
