/*
 * Checks that the data list the template designer offers, TemplateFields(), matches the data sets
 * ReceiptPrint::ReadPrintData really produces for a stored receipt. A workspace is started before
 * each test function and stopped after it, so the inserted receipt rows live only for that test.
 * The check runs both ways: every carried field must be listed with a real description, and every
 * listed field must be carried.
 */
#include "TestSupport.h"

#include "data/Database.h"
#include "data/SqlHelpers.h"
#include "receipts/ReceiptPrint.h"
#include "receipts/TemplateFields.h"

#include <QTest>

/// The designer's data list against the data printing really hands over.
class TestTemplateFields : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { QVERIFY(m_work.start()); }
    void cleanup() { m_work.stop(); }

    // Every field of "s" and "d" is listed with a description of its own,
    // and nothing is listed that the data does not carry. The "m." and "d."
    // spellings are the same fields again.
    void everyPrintedFieldIsListed()
    {
        // One receipt with one detail line is enough for ReadPrintData to return its data sets
        // with their full field lists.
        QVERIFY(ExecSql(QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, Total) "
                                       "values ('R1', '2026-12-14 09:00:00', 30)")));
        QVERIFY(ExecSql(QStringLiteral("insert into tb_ReceiptDetail (\"index\", ReceiptNO, Name, SubTotal) "
                                       "values (1, 'R1', '学费', 30)")));
        QList<RowSet> sets;
        QString error;
        QVERIFY2(ReceiptPrint::ReadPrintData(Db::Connection(), QStringLiteral("R1"), &sets, &error),
                 qPrintable(error));
        QHash<QString, QString> listed;
        QSet<QString> setsDescribed;
        for (const report::DataFieldInfo& f : TemplateFields()) {
            // An entry with an empty field describes a whole data set rather than a field.
            if (f.field.isEmpty()) {
                setsDescribed.insert(f.dataSet);
                continue;
            }
            // Keys are set name, dot, field, so a repeated key means the same field was listed
            // twice.
            QVERIFY2(!listed.contains(f.dataSet + '.' + f.field), qPrintable(f.field + " listed twice"));
            listed.insert(f.dataSet + '.' + f.field, f.description);
        }
        QSet<QString> carried;
        for (const RowSet& set : std::as_const(sets)) {
            QVERIFY(setsDescribed.contains(set.name));
            for (const QString& field : set.fields) {
                if (field.startsWith(QLatin1String("m.")) || field.startsWith(QLatin1String("d.")))
                    continue;
                const QString key = set.name + '.' + field;
                carried.insert(key);
                QVERIFY2(listed.contains(key), qPrintable(key + " is not listed"));
                // A description that merely repeats the field name counts as missing.
                QVERIFY2(!listed.value(key).isEmpty() && listed.value(key) != field,
                         qPrintable(key + " has no description"));
            }
        }
        // The reverse check: a listed key that no data set carries fails.
        for (auto it = listed.cbegin(); it != listed.cend(); ++it)
            QVERIFY2(carried.contains(it.key()), qPrintable(it.key() + " is listed but not printed"));
        // Two boxed-figure fields are pinned to their exact wording.
        QCOMPARE(listed.value("d.TotalBig9"), QStringLiteral("合计大写的“佰万”位（一格一字）"));
        QCOMPARE(listed.value("d.SubTotal1"), QStringLiteral("小计的“分”位（一格一字）"));
    }

private:
    TestWorkspace m_work;
};

QTEST_MAIN(TestTemplateFields)
#include "tst_templatefields.moc"
