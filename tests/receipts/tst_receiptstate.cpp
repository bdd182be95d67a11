#include "TestSupport.h"

#include "core/Money.h"
#include "data/SqlHelpers.h"
#include "receipts/ReceiptState.h"

#include <QTest>

class TestReceiptState : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void stateOfStatus_data();
    void stateOfStatus();
    void conditionSumsWhatCounts();
    void aliasIsNeverPasted_data();
    void aliasIsNeverPasted();
};

// A stored Status text → its state → how it counts in money, and back.
void TestReceiptState::stateOfStatus_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("state"); // -1: no state
    QTest::addColumn<int>("sign");
    QTest::newRow("issued") << "" << int(ReceiptState::Issued) << 1;
    QTest::newRow("void") << "作废" << int(ReceiptState::Void) << 0;
    QTest::newRow("refund slip") << "退费" << int(ReceiptState::RefundSlip) << -1;
    // Texts the program never writes are no state and count in nothing:
    // neither as void nor as money taken.
    QTest::newRow("unknown text") << "已退" << -1 << 0;
    QTest::newRow("void with a blank") << "作废 " << -1 << 0;
    QTest::newRow("a blank") << " " << -1 << 0;
}

void TestReceiptState::stateOfStatus()
{
    QFETCH(QString, status);
    QFETCH(int, state);
    QFETCH(int, sign);
    const std::optional<ReceiptState> read = ReceiptStateFromStatus(status);
    QCOMPARE(read ? int(*read) : -1, state);
    if (read) {
        QCOMPARE(StatusOfReceiptState(*read), status);
        QCOMPARE(MoneySign(*read), sign);
        QCOMPARE(CountsInMoney(*read), sign != 0);
    }
    const QByteArray utf8 = status.toUtf8();
    QCOMPARE(MoneySignOfStatus(utf8), sign);
    QCOMPARE(StatusCountsInMoney(utf8), sign != 0);
}

// The condition on a real database with issued and void receipts (and a
// text of no state) sums exactly the receipts that count, as the test adds
// them up on its own.
void TestReceiptState::conditionSumsWhatCounts()
{
    TestWorkspace work;
    QVERIFY(work.start());
    const struct
    {
        const char* no;
        const char* total;
        const char* status;
    } receipts[] = {{"SJ001", "100.10", ""},    {"SJ002", "250.00", "作废"}, {"SJ003", "0.20", ""},
                    {"SJ004", "12.35", "作废"}, {"SJ005", "7.00", "已退"},   {"SJ006", "1999.99", ""}};
    qint64 expectedFen = 0;
    int expectedCount = 0;
    for (const auto& r : receipts) {
        QVERIFY(ExecSql(QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, Total, Status) "
                                       "values (?, '2018-06-01 09:30:00', ?, ?)"),
                        {QString::fromUtf8(r.no), QString::fromUtf8(r.total), QString::fromUtf8(r.status)}));
        if (QByteArray(r.status).isEmpty()) {
            expectedFen += Money::parse(QString::fromUtf8(r.total))->fen();
            ++expectedCount;
        }
    }
    const SqlCondition counts = CountsInMoneyCondition(QStringLiteral("m"));
    QString error;
    const QStringList found =
        QueryToStrings(QStringLiteral("select m.ReceiptNO || '|' || m.Total from tb_ReceiptMain m where ") +
                           counts.sql + QStringLiteral(" order by m.ReceiptNO"),
                       counts.params, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(found.size(), expectedCount);
    qint64 fen = 0;
    for (const QString& row : found)
        fen += Money::parse(row.section(QLatin1Char('|'), 1))->fen();
    QCOMPARE(fen, expectedFen);
    QCOMPARE(found.value(0).section(QLatin1Char('|'), 0, 0), QStringLiteral("SJ001"));
    // The bare column, without an alias, says the same.
    const SqlCondition bare = CountsInMoneyCondition(QString());
    QCOMPARE(
        QueryToStrings(QStringLiteral("select count(*) from tb_ReceiptMain where ") + bare.sql, bare.params),
        QStringList{QString::number(expectedCount)});
}

// The alias is the one thing that cannot be bound: anything but a plain
// identifier never reaches the statement, and the condition holds for no row.
void TestReceiptState::aliasIsNeverPasted_data()
{
    QTest::addColumn<QString>("alias");
    QTest::newRow("closing quote") << "m.Status = '' or 1 = 1 --";
    QTest::newRow("leading digit") << "1m";
    QTest::newRow("dotted") << "m.x";
}

void TestReceiptState::aliasIsNeverPasted()
{
    QFETCH(QString, alias);
    const SqlCondition counts = CountsInMoneyCondition(alias);
    QVERIFY(!counts.sql.contains(alias));
    TestWorkspace work;
    QVERIFY(work.start());
    QVERIFY(ExecSql(QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, Total) values ('SJ001', 5)")));
    QString error;
    QCOMPARE(QueryToStrings(QStringLiteral("select count(*) from tb_ReceiptMain m where ") + counts.sql,
                            counts.params, &error),
             QStringList{QStringLiteral("0")});
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestReceiptState)
#include "tst_receiptstate.moc"
