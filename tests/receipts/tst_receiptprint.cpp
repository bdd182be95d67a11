/*
 * Tests the receipt printing helpers against the database of a temporary program folder.
 * ReadPrintData must return a settings set "s" and a joined header-and-lines set "d" whose field
 * names templates bind to. ReadPrintMarks and RecordOutput decide whether an output is a reprint,
 * count printer jobs and log every output. TemplateNames and TemplateFile map template files in
 * TemplateFolder to names and back, and SampleData fills named sets with placeholder rows. Each
 * test that needs rows builds its own TempProgramFolder, so the receipts added by addReceipt exist
 * only for that test.
 */
#include "TestSupport.h"

#include "data/Database.h"
#include "data/SqlHelpers.h"
#include "receipts/ReceiptPrint.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Finds the column by field name rather than by position, so the checks do not depend on the
// column order ReadPrintData chooses. An unknown field gives a null QVariant, which reads as an
// empty string; the row index must still exist.
QVariant value(const RowSet& set, int row, const QString& field)
{
    const qsizetype column = set.fields.indexOf(field);
    return column < 0 ? QVariant() : set.rows.at(row).value(column);
}

bool addReceipt(const QString& no, const QString& remark, const QStringList& lineRemarks)
{
    if (!ExecSql(
            QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, Total, Remark, StudentName) "
                           "values (?, '2026-12-14 09:00:00', 30, ?, '张三')"),
            {no, remark}))
        return false;
    // Stored out of order: printing follows the line numbers.
    for (int i = int(lineRemarks.size()); i >= 1; --i) {
        // "index" is quoted because INDEX is an SQL keyword.
        if (!ExecSql(
                QStringLiteral("insert into tb_ReceiptDetail (\"index\", ReceiptNO, Code, Price, SubTotal, "
                               "Remark) values (?, ?, ?, 10, 10, ?)"),
                {i, no, QStringLiteral("C%1").arg(i), lineRemarks.at(i - 1)}))
            return false;
    }
    return true;
}

} // namespace

class TestReceiptPrint : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the number to ask for and how many rows set "d" must hold. R1 asked as "r1"
    // must still find two lines. R2, a header without lines, still yields one row. A number never
    // stored yields none.
    void dataForTemplates_data()
    {
        QTest::addColumn<QString>("receiptNo");
        QTest::addColumn<int>("rows");
        QTest::newRow("two lines in line order") << "R1" << 2;
        QTest::newRow("number in other letter case") << "r1" << 2;
        QTest::newRow("no lines: one row, empty line columns") << "R2" << 1;
        QTest::newRow("not stored: no row") << "R9" << 0;
    }
    void dataForTemplates()
    {
        QFETCH(QString, receiptNo);
        QFETCH(int, rows);
        TempProgramFolder folder;
        // The settings row with id 1 is expected in a fresh folder. The logo is bound as raw bytes
        // so that set "s" can be checked to return them unchanged.
        QVERIFY(ExecSql(QStringLiteral("update tb_Setting set Title = '收据', Logo = ? where id = 1"),
                        {QByteArray("\xff\xd8jpeg", 6)}));
        QVERIFY(addReceipt(QStringLiteral("R1"), QStringLiteral("头备注"),
                           {QStringLiteral("甲"), QStringLiteral("乙")}));
        QVERIFY(addReceipt(QStringLiteral("R2"), QStringLiteral("无明细"), {}));

        QList<RowSet> sets;
        QString error;
        // Even an unknown number such as R9 is no failure: it only leaves set "d" empty.
        QVERIFY2(ReceiptPrint::ReadPrintData(Db::Connection(), receiptNo, &sets, &error), qPrintable(error));
        // Templates bind by set name, so the order and the names "s" then "d" are both checked.
        QCOMPARE(sets.size(), 2);
        const RowSet& s = sets.at(0);
        const RowSet& d = sets.at(1);
        QCOMPARE(s.name, QStringLiteral("s"));
        QCOMPARE(value(s, 0, QStringLiteral("Title")).toString(), QStringLiteral("收据"));
        QCOMPARE(value(s, 0, QStringLiteral("Logo")).toByteArray(), QByteArray("\xff\xd8jpeg", 6));
        QCOMPARE(d.name, QStringLiteral("d"));
        QCOMPARE(d.rows.size(), rows);
        // These fields must exist even when "d" has no rows, so a template can refer to them for
        // any receipt. They cover plain names, names qualified with "m." and "d.", the mX/dX forms
        // and digit-box columns.
        for (const char* name : {"ReceiptNO", "Remark", "Code", "m.Remark", "d.Remark", "m.ReceiptNO",
                                 "d.ReceiptNO", "mReceiptNo", "mRemark", "dRemark", "SubTotal9", "TotalBig1"})
            QVERIFY2(d.fields.contains(QString::fromLatin1(name)), name);
        // With no rows the field list is all there is to check.
        if (rows == 0)
            return;
        // Plain names that both tables have are the header's.
        QCOMPARE(value(d, 0, QStringLiteral("Remark")).toString(),
                 value(d, 0, QStringLiteral("mRemark")).toString());
        // Compared upper-cased because the request may differ in letter case from the stored
        // number.
        QCOMPARE(value(d, 0, QStringLiteral("mReceiptNo")).toString().toUpper(), receiptNo.toUpper());
        if (rows == 2) {
            // C1 comes first although addReceipt inserted it last, so rows follow the line
            // numbers.
            QCOMPARE(value(d, 0, QStringLiteral("Code")).toString(), QStringLiteral("C1"));
            QCOMPARE(value(d, 1, QStringLiteral("dRemark")).toString(), QStringLiteral("乙"));
            QCOMPARE(value(d, 1, QStringLiteral("mRemark")).toString(), QStringLiteral("头备注"));
        } else {
            // Line columns are empty for a receipt without lines, while header columns still carry
            // its values.
            QCOMPARE(value(d, 0, QStringLiteral("Code")).toString(), QString());
            QCOMPARE(value(d, 0, QStringLiteral("mRemark")).toString(), QStringLiteral("无明细"));
        }
    }

    // A print job counts and is logged; a PDF file is logged and counts
    // no print. Whatever went out first, every later output is a reprint,
    // also for a receipt printed before the log existed.
    void outputsAreCountedLoggedAndMarked()
    {
        TempProgramFolder folder;
        QVERIFY(addReceipt(QStringLiteral("R1"), QString(), {QStringLiteral("甲")}));
        QVERIFY(addReceipt(QStringLiteral("R2"), QString(), {}));
        // Three prints and no log rows stand for a receipt printed before logging existed:
        // PrintTimes alone must mark it a reprint.
        QVERIFY(ExecSql(QStringLiteral("update tb_ReceiptMain set PrintTimes = 3 where ReceiptNO = 'R2'")));
        QString error;
        ReceiptPrint::PrintMarks marks;
        QVERIFY(ReceiptPrint::ReadPrintMarks(Db::Connection(), QStringLiteral("R1"), &marks, &error));
        QVERIFY(!marks.reprint && !marks.voided);
        QVERIFY(ReceiptPrint::ReadPrintMarks(Db::Connection(), QStringLiteral("r2"), &marks, &error));
        QVERIFY(marks.reprint);

        const QDateTime when(QDate(2026, 12, 14), QTime(10, 11, 12));
        using Output = ReceiptPrint::Output;
        // The fields in order are receipt number, kind of output, template, target (file path or
        // printer), copies, who and when.
        QVERIFY(ReceiptPrint::RecordOutput(
            Db::Connection(), {"R1", Output::Pdf, "A4收据", "/tmp/r1.pdf", 1, "王五", when}, &error));
        // Only a PDF has gone out and PrintTimes is still 0, yet the receipt already reads as a
        // reprint because of its log row.
        QVERIFY(ReceiptPrint::ReadPrintMarks(Db::Connection(), QStringLiteral("R1"), &marks, &error));
        QVERIFY(marks.reprint);
        QVERIFY(ReceiptPrint::RecordOutput(
            Db::Connection(), {"r1", Output::Printer, "三联套打", "HP LaserJet", 2, "王五", when}, &error));
        // PrintTimes is 1: the two-copy printer job counted once and the PDF not at all. Id 1 is
        // R1, the first receipt stored.
        QCOMPARE(QueryToStrings(QStringLiteral(
                     "select PrintTimes || ' ' || LastPrint from tb_ReceiptMain where Id = 1")),
                 QStringList{QStringLiteral("1 2026-12-14 10:11:12")});
        // Each log row carries the stored number "R1" even when asked as "r1", along with the
        // student name and total copied from the header at the time of output.
        QCOMPARE(QueryToStrings(
                     QStringLiteral("select LogTime || '|' || Action || '|' || Who || '|' || Template || "
                                    "'|' || Printer || '|' || Copies || '|' || ReceiptNO || '|' || "
                                    "StudentName || '|' || Total from tb_ReceiptLog order by Id")),
                 (QStringList{"2026-12-14 10:11:12|PDF|王五|A4收据|/tmp/r1.pdf|1|R1|张三|30",
                              "2026-12-14 10:11:12|打印|王五|三联套打|HP LaserJet|2|R1|张三|30"}));
        // A receipt deleted after it was chosen: nothing to record, no failure.
        QVERIFY(ReceiptPrint::RecordOutput(Db::Connection(),
                                           {"R9", Output::Printer, "A4收据", "HP", 1, "王五", when}, &error));
        // Still two rows: the output for R9 returned true but logged nothing.
        QCOMPARE(QueryToStrings(QStringLiteral("select count(*) from tb_ReceiptLog")), QStringList{"2"});
    }

    void templatesListedByName()
    {
        TempProgramFolder folder;
        QVERIFY(QDir().mkpath(ReceiptPrint::TemplateFolder()));
        // Only names ending in lower-case ".fr3" are expected back. "B.FR3" and "notes.txt" are
        // left out, the extension is dropped, and the order is that of the expected list, not that
        // of creation.
        for (const char* name : {"乙.fr3", "A4收据.fr3", "B.FR3", "notes.txt", "甲.fr3"}) {
            QFile f(ReceiptPrint::TemplateFolder() + QLatin1Char('/') + QString::fromUtf8(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QCOMPARE(ReceiptPrint::TemplateNames(),
                 (QStringList{QStringLiteral("A4收据"), QStringLiteral("乙"), QStringLiteral("甲")}));
        QCOMPARE(ReceiptPrint::TemplateFile(QStringLiteral("甲")),
                 ReceiptPrint::TemplateFolder() + QStringLiteral("/甲.fr3"));
    }

    void sampleDataFillsEveryNamedSet()
    {
        // The argument maps each set name a template uses to its fields. The result holds two
        // standard sets plus one for every other name, so three here. The extra set's cells hold
        // the field's own name, and the second set has three rows with a filled TotalBig.
        const QList<RowSet> sets =
            ReceiptPrint::SampleData({{QStringLiteral("frxDBDataset1"), {QStringLiteral("NomeCliente")}},
                                      {QStringLiteral("d"), {QStringLiteral("Code")}}});
        QCOMPARE(sets.size(), 3);
        QCOMPARE(sets.at(0).rows.size(), 1);
        QCOMPARE(sets.at(1).rows.size(), 3);
        QVERIFY(!value(sets.at(1), 2, QStringLiteral("TotalBig")).toString().isEmpty());
        QCOMPARE(sets.at(2).name, QStringLiteral("frxDBDataset1"));
        QCOMPARE(value(sets.at(2), 1, QStringLiteral("NomeCliente")).toString(),
                 QStringLiteral("NomeCliente"));
    }
};

QTEST_MAIN(TestReceiptPrint)
#include "tst_receiptprint.moc"
