#include "TestSupport.h"

#include "data/Database.h"
#include "data/SqlHelpers.h"
#include "receipts/NumberRegister.h"
#include "receipts/Numbering.h"

#include <QMap>
#include <QRandomGenerator>
#include <QTest>

using NumberRegister::State;

namespace {

QString timeText(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void store(const QString& no, const QDateTime& when, const QString& student = QStringLiteral("学生"))
{
    QVERIFY2(ExecSql(QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, StudentName, Total) "
                                    "values (?, ?, ?, '88.50')"),
                     {no, timeText(when), student}),
             qPrintable(no));
}

// A void receipt is stored with its mark and reason.
void voidReceipt(const QString& no, const QString& reason)
{
    QVERIFY(ExecSql(
        QStringLiteral("update tb_ReceiptMain set Status = '作废', VoidReason = ?, VoidBy = '系统管理员', "
                       "VoidTime = '2018-07-02 09:00:00' where ReceiptNO = ?"),
        {reason, no}));
}

// A deleted receipt leaves its header's number, date, student and total in
// the log and is gone from the table.
void deleteReceipt(const QString& no, const QString& reason)
{
    QVERIFY(ExecSql(
        QStringLiteral("insert into tb_ReceiptLog (LogTime, Who, Action, ReceiptNO, ReceiptDate, "
                       "StudentName, Total, Reason) select '2018-07-02 10:00:00', '系统管理员', '删除', "
                       "ReceiptNO, ReceiptDate, StudentName, Total, ? from tb_ReceiptMain "
                       "where ReceiptNO = ?"),
        {reason, no}));
    QVERIFY(ExecSql(QStringLiteral("delete from tb_ReceiptMain where ReceiptNO = ?"), {no}));
}

void scheme(const QString& prefix, bool withDate, const QString& beginNum = QStringLiteral("001"))
{
    QString error;
    QVERIFY2(SaveNumberingScheme({prefix, withDate, beginNum}, &error), qPrintable(error));
}

/// Every number the register accounts for, runs of missing ones counted
/// out one by one, with its state (the counters here are three digits).
QMap<QString, State> accounted(const NumberRegister::Register& r)
{
    QMap<QString, State> out;
    for (const NumberRegister::Entry& e : r.entries) {
        if (e.count == 1) {
            out.insert(e.receiptNo, e.state);
            continue;
        }
        const QString prefix = e.receiptNo.left(e.receiptNo.size() - 3);
        const qint64 first = e.receiptNo.right(3).toLongLong();
        for (qint64 i = 0; i < e.count; ++i)
            out.insert(prefix + QString::number(first + i).rightJustified(3, QLatin1Char('0')), e.state);
    }
    return out;
}

NumberRegister::Found issued(const char* no)
{
    return {QString::fromUtf8(no), QStringLiteral("2018-06-01 09:00:00"), QString(), QString(), QString(),
            State::Issued};
}

} // namespace

class TestNumberRegister : public QObject
{
    Q_OBJECT
private:
    TestWorkspace m_work;

private Q_SLOTS:
    void init() { QVERIFY(m_work.start()); }
    void cleanup() { m_work.stop(); }

    // One line per prefix and day, as the register prints it.
    void rangeText()
    {
        NumberRegister::Range r;
        r.first = QStringLiteral("SJ180601001");
        r.last = QStringLiteral("SJ180601037");
        r.issued = 36;
        r.voided = 1;
        r.voidedNos = {QStringLiteral("SJ180601012")};
        QCOMPARE(r.text(), QStringLiteral("SJ180601001–SJ180601037 已开 36 张，作废 1 张（SJ180601012）"));
        r.deleted = 2;
        r.deletedNos = {QStringLiteral("SJ180601003"), QStringLiteral("SJ180601004")};
        r.missing = 4;
        r.missingNos = {QStringLiteral("SJ180601020–SJ180601022"), QStringLiteral("SJ180601030")};
        QCOMPARE(r.text(), QStringLiteral("SJ180601001–SJ180601037 已开 36 张，作废 1 张（SJ180601012），"
                                          "已删除 2 张（SJ180601003、SJ180601004），"
                                          "缺号 4 张（SJ180601020–SJ180601022、SJ180601030）"));
    }

    // Which numbers the scheme gave out: its prefix (or, with a date part,
    // any prefix before a valid date), and the counter in the scheme's
    // width. The rest is listed apart.
    void schemeNumbers_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("withDate");
        QTest::addColumn<QString>("beginNum");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("ofScheme");
        const QString sj = QStringLiteral("SJ");
        const QString three = QStringLiteral("001");
        QTest::newRow("prefix, date, counter") << sj << true << three << "SJ180601001" << true;
        QTest::newRow("letter case of the prefix") << sj << true << three << "sj180601001" << true;
        QTest::newRow("counter grew past its width") << sj << true << three << "SJ1806011000" << true;
        QTest::newRow("wider with a leading zero") << sj << true << three << "SJ1806010100" << false;
        QTest::newRow("narrower than the width") << sj << true << three << "SJ18060101" << false;
        QTest::newRow("narrower, stored counter grew") << sj << true << "1000"
                                                       << "SJ180601001" << true;
        QTest::newRow("no valid date") << sj << true << three << "SJ181399001" << false;
        QTest::newRow("no counter after the date") << sj << true << three << "SJ180601" << false;
        QTest::newRow("earlier prefix before a date") << sj << true << three << "HX180601001" << true;
        QTest::newRow("typed by hand") << sj << true << three << "手工-001" << false;
        QTest::newRow("no date part: own prefix") << "NO-" << false << "0105"
                                                  << "NO-0098" << true;
        QTest::newRow("no date part: other prefix") << "NO-" << false << "0105"
                                                    << "XX-0098" << false;
        QTest::newRow("no date part: letters after prefix") << "NO-" << false << "0105"
                                                            << "NO-A1" << false;
    }
    void schemeNumbers()
    {
        QFETCH(QString, prefix);
        QFETCH(bool, withDate);
        QFETCH(QString, beginNum);
        QFETCH(QString, number);
        QFETCH(bool, ofScheme);
        NumberRegister::Found found = issued("");
        found.receiptNo = number;
        const NumberRegister::Register r = NumberRegister::Build(
            {prefix, withDate, beginNum}, QDate(2018, 6, 1), QDate(2018, 6, 30), {found}, {});
        QCOMPARE(r.entries.size(), ofScheme ? 1 : 0);
        QCOMPARE(r.outside.size(), ofScheme ? 0 : 1);
        QCOMPARE(r.issued, 1);
    }

    // A month of receipts as the program numbers them (the counter goes on
    // from day to day), with deletions, voids, skipped counters, numbers of
    // an older prefix whose counter started again every day, and numbers
    // typed by hand. The register must account for every number exactly as
    // the month was made: the expectation is kept while making it.
    void generatedMonth()
    {
        scheme(QStringLiteral("SJ"), true);
        QRandomGenerator random(20180601);
        QMap<QString, State> expected;
        QStringList outside;
        QStringList toDelete, toVoid;
        // The last number of May decides where June begins: 431 is missing.
        store(QStringLiteral("SJ180531430"), QDateTime(QDate(2018, 5, 31), QTime(17, 0)));
        int counter = 431;
        // A skipped counter is written with the date part of the next number
        // given out (the register cannot know on which day it was skipped).
        QList<int> skipped;
        const QDate first(2018, 6, 1);
        for (QDate day = first; day.month() == 6; day = day.addDays(1)) {
            const int count = 5 + int(random.bounded(12));
            const auto number = [&day](int c) {
                return QStringLiteral("SJ") + day.toString(QStringLiteral("yyMMdd")) +
                       QString::number(c).rightJustified(3, QLatin1Char('0'));
            };
            for (int i = 0; i < count; ++i, ++counter) {
                const int fate = int(random.bounded(100));
                if (fate < 6 || (day == first && i == 0)) {
                    skipped << counter; // the counter moved on, nothing was stored
                    continue;
                }
                for (int c : std::as_const(skipped))
                    expected.insert(number(c), State::Missing);
                skipped.clear();
                const QString no = number(counter);
                store(no, QDateTime(day, QTime(8, 0).addSecs(60 * i)));
                if (fate < 10) {
                    toDelete << no;
                    expected.insert(no, State::Deleted);
                } else if (fate < 14) {
                    toVoid << no;
                    expected.insert(no, State::Voided);
                } else {
                    expected.insert(no, State::Issued);
                }
            }
        }
        QVERIFY(counter < 1000); // the month stays in the counter's width
        // An older prefix, its counter started again each day; on the 2nd
        // the day's first two were never stored.
        for (int d = 1; d <= 3; ++d) {
            for (int c = (d == 2 ? 3 : 1); c <= 4; ++c) {
                const QString no = QStringLiteral("SK18060%1%2").arg(d).arg(c, 3, 10, QLatin1Char('0'));
                store(no, QDateTime(QDate(2018, 6, d), QTime(12, c)));
                expected.insert(no, State::Issued);
            }
        }
        expected.insert(QStringLiteral("SK180602001"), State::Missing);
        expected.insert(QStringLiteral("SK180602002"), State::Missing);
        // Typed by hand: no scheme. One is voided, one deleted: apart, with
        // their state.
        for (const QString& no :
             {QStringLiteral("手工-001"), QStringLiteral("SJ18061"), QStringLiteral("SJ181399001"),
              QStringLiteral("HX2018-7"), QStringLiteral("SJ1806150012"), QStringLiteral("SJ18061501")}) {
            store(no, QDateTime(QDate(2018, 6, 15), QTime(9, 0)));
            outside << no;
        }
        voidReceipt(QStringLiteral("HX2018-7"), QStringLiteral("重开"));
        deleteReceipt(QStringLiteral("SJ18061"), QStringLiteral("打错"));
        // Receipts of July are not June's business.
        store(QStringLiteral("SJ180701999"), QDateTime(QDate(2018, 7, 1), QTime(8, 0)));
        for (const QString& no : std::as_const(toDelete))
            deleteReceipt(no, QStringLiteral("开错"));
        for (const QString& no : std::as_const(toVoid))
            voidReceipt(no, QStringLiteral("作废's \"reason\" 😀"));
        // A number deleted and stored again counts once, as stored.
        const QString again = expected.lastKey();
        QCOMPARE(expected.value(again), State::Issued);
        {
            QVERIFY(
                ExecSql(QStringLiteral("insert into tb_ReceiptLog (LogTime, Action, ReceiptNO, ReceiptDate) "
                                       "values ('2018-06-30 18:00:00', '删除', ?, '2018-06-30 08:00:00')"),
                        {again}));
        }

        NumberRegister::Register r;
        QString error;
        QVERIFY2(NumberRegister::Read(*Db::Current(), first, QDate(2018, 6, 30), &r, &error),
                 qPrintable(error));
        QCOMPARE(accounted(r), expected);
        std::sort(outside.begin(), outside.end());
        QStringList listedApart;
        for (const NumberRegister::Entry& e : r.outside)
            listedApart << e.receiptNo;
        QCOMPARE(listedApart, outside);

        const auto count = [&expected](State state) {
            return qint64(std::count(expected.cbegin(), expected.cend(), state));
        };
        QCOMPARE(r.issued, count(State::Issued) + qint64(outside.size()) - 2);
        QCOMPARE(r.voided, count(State::Voided) + 1);
        QCOMPARE(r.deleted, count(State::Deleted) + 1);
        QCOMPARE(r.missing, count(State::Missing));
        // One range per prefix and day: 30 days of SJ, 3 of SK; each range
        // adds up to its own numbers and runs from its first to its last.
        QCOMPARE(r.ranges.size(), 33);
        qint64 sum = 0;
        for (const NumberRegister::Range& range : std::as_const(r.ranges)) {
            QVERIFY(range.first <= range.last);
            QCOMPARE(range.voidedNos.size(), range.voided);
            sum += range.issued + range.voided + range.deleted + range.missing;
        }
        QCOMPARE(sum, qint64(expected.size()));
        QCOMPARE(r.ranges.first().first, QStringLiteral("SJ180601431"));
        QVERIFY(r.ranges.first().text().contains(QStringLiteral("缺号 ")));
        // The reason of a void comes along verbatim.
        for (const NumberRegister::Entry& e : std::as_const(r.entries)) {
            if (e.state == State::Voided)
                QCOMPARE(r.foundOf(e)->reason, QStringLiteral("作废's \"reason\" 😀"));
        }
    }

    // Without a date part only the current prefix is a scheme: its
    // counter's gaps are missing, everything else is listed apart.
    void schemeWithoutDatePart()
    {
        scheme(QStringLiteral("NO-"), false, QStringLiteral("0105"));
        const QDateTime day(QDate(2018, 6, 5), QTime(10, 0));
        for (const char* no : {"NO-0098", "NO-0099", "NO-0102", "NO-0103", "no-0104", "NO-A1", "SJ180605001"})
            store(QString::fromLatin1(no), day);
        NumberRegister::Register r;
        QString error;
        QVERIFY(NumberRegister::Read(*Db::Current(), day.date(), day.date(), &r, &error));
        QCOMPARE(r.missing, 2);
        QCOMPARE(r.entries.at(2).receiptNo, QStringLiteral("NO-0100"));
        QCOMPARE(r.entries.at(2).lastNo, QStringLiteral("NO-0101"));
        QCOMPARE(r.ranges.size(), 1);
        QCOMPARE(r.ranges.first().text(),
                 QStringLiteral("NO-0098–no-0104 已开 5 张，缺号 2 张（NO-0100–NO-0101）"));
        QCOMPARE(r.outside.size(), 2);
    }

    // A receipt belongs to the day of its number: one numbered on the 1st
    // but dated the evening before is no missing number of the 1st, and no
    // receipt of the 31st.
    void receiptDatedTheDayBeforeItsNumber()
    {
        scheme(QStringLiteral("SJ"), true);
        store(QStringLiteral("SJ180601001"), QDateTime(QDate(2018, 6, 1), QTime(9, 0)));
        store(QStringLiteral("SJ180601002"), QDateTime(QDate(2018, 5, 31), QTime(23, 50)));
        store(QStringLiteral("SJ180601003"), QDateTime(QDate(2018, 6, 1), QTime(10, 0)));
        store(QStringLiteral("SJ180531007"), QDateTime(QDate(2018, 6, 1), QTime(8, 0)));
        NumberRegister::Register r;
        QString error;
        QVERIFY2(NumberRegister::Read(*Db::Current(), QDate(2018, 6, 1), QDate(2018, 6, 1), &r, &error),
                 qPrintable(error));
        QCOMPARE(accounted(r), (QMap<QString, State>{{QStringLiteral("SJ180601001"), State::Issued},
                                                     {QStringLiteral("SJ180601002"), State::Issued},
                                                     {QStringLiteral("SJ180601003"), State::Issued}}));
        QCOMPARE(r.missing, 0);
        QVERIFY(r.outside.isEmpty());
        QVERIFY2(NumberRegister::Read(*Db::Current(), QDate(2018, 5, 31), QDate(2018, 5, 31), &r, &error),
                 qPrintable(error));
        QCOMPARE(accounted(r), (QMap<QString, State>{{QStringLiteral("SJ180531007"), State::Issued}}));
    }

    // At the edges of a range that holds today: the values skipped after
    // the last number of the day before, and those the counter ran past
    // after today's last number, are missing (written with today's date).
    void numbersSkippedAtTheEdgesOfToday()
    {
        const QDate today = QDate::currentDate();
        const auto no = [](const QDate& day, const char* counter) {
            return QStringLiteral("SJ") + day.toString(QStringLiteral("yyMMdd")) + QLatin1String(counter);
        };
        scheme(QStringLiteral("SJ"), true, QStringLiteral("010"));
        // Yesterday's last number, entered today.
        store(no(today.addDays(-1), "003"), QDateTime(today, QTime(0, 5)));
        store(no(today, "005"), QDateTime(today, QTime(9, 0)));
        store(no(today, "006"), QDateTime(today, QTime(9, 30)));
        NumberRegister::Register r;
        QString error;
        QVERIFY2(NumberRegister::Read(*Db::Current(), today, today, &r, &error), qPrintable(error));
        QCOMPARE(accounted(r), (QMap<QString, State>{{no(today, "004"), State::Missing},
                                                     {no(today, "005"), State::Issued},
                                                     {no(today, "006"), State::Issued},
                                                     {no(today, "007"), State::Missing},
                                                     {no(today, "008"), State::Missing},
                                                     {no(today, "009"), State::Missing}}));
        QCOMPARE(r.missing, 4);
        QCOMPARE(r.ranges.size(), 1);
        QCOMPARE(r.ranges.first().last, no(today, "009"));
        // Yesterday's register knows nothing of today's counter.
        QVERIFY2(NumberRegister::Read(*Db::Current(), today.addDays(-1), today.addDays(-1), &r, &error),
                 qPrintable(error));
        QCOMPARE(accounted(r), (QMap<QString, State>{{no(today.addDays(-1), "003"), State::Issued}}));
        // The counter's own number, stored already (the counter repeats it),
        // is a stored number like any other.
        store(no(today, "010"), QDateTime(today, QTime(10, 0)));
        QVERIFY2(NumberRegister::Read(*Db::Current(), today, today, &r, &error), qPrintable(error));
        QCOMPARE(accounted(r).value(no(today, "010")), State::Issued);
        QCOMPARE(r.missing, 4);
    }

    // The rows of the three views and the printed data follow the register.
    void rowsForViewsAndPrint()
    {
        scheme(QStringLiteral("SJ"), true);
        store(QStringLiteral("SJ180601001"), QDateTime(QDate(2018, 6, 1), QTime(9, 0)), QStringLiteral("甲"));
        store(QStringLiteral("SJ180601004"), QDateTime(QDate(2018, 6, 1), QTime(9, 5)), QStringLiteral("乙"));
        store(QStringLiteral("手工1"), QDateTime(QDate(2018, 6, 1), QTime(9, 9)));
        NumberRegister::Register r;
        QString error;
        QVERIFY(NumberRegister::Read(*Db::Current(), QDate(2018, 6, 1), QDate(2018, 6, 1), &r, &error));
        const auto numbers = NumberRegister::NumberStore(r, NumberRegister::NumberColumns());
        QCOMPARE(numbers->rowCount(), 3);
        const int state = numbers->columnOfField(QStringLiteral("State"));
        const int no = numbers->columnOfField(QStringLiteral("ReceiptNO"));
        QCOMPARE(numbers->column(state).text(1), QStringLiteral("缺号"));
        QCOMPARE(numbers->column(no).text(1), QStringLiteral("SJ180601002"));
        QCOMPARE(numbers->column(numbers->columnOfField(QStringLiteral("Count"))).text(1),
                 QStringLiteral("2"));
        QCOMPARE(numbers->column(numbers->columnOfField(QStringLiteral("Total"))).text(0),
                 QStringLiteral("88.50"));
        const auto ranges = NumberRegister::RangeStore(r, NumberRegister::RangeColumns());
        QCOMPARE(ranges->rowCount(), 1);
        QCOMPARE(ranges->column(ranges->columnOfField(QStringLiteral("Text"))).text(0),
                 QStringLiteral("SJ180601001–SJ180601004 已开 2 张，缺号 2 张（SJ180601002–SJ180601003）"));
        QCOMPARE(NumberRegister::OutsideStore(r, NumberRegister::OutsideColumns())->rowCount(), 1);

        const QList<RowSet> print = NumberRegister::PrintData(r);
        QCOMPARE(print.size(), 3);
        QCOMPARE(print.at(0).rows.first().at(print.at(0).fields.indexOf(QStringLiteral("Period"))).toString(),
                 QStringLiteral("2018-06-01 至 2018-06-01"));
        QCOMPARE(print.at(1).rows.size(), 1);
        QCOMPARE(print.at(2).rows.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestNumberRegister)
#include "tst_numberregister.moc"
