#include "CommitCutter.h"
#include "TestSupport.h"

#include "core/Clock.h"
#include "core/DateFormats.h"
#include "core/Money.h"
#include "data/Database.h"
#include "data/Records.h"
#include "data/Schema.h"
#include "data/SqlHelpers.h"
#include "receipts/Amounts.h"
#include "receipts/Numbering.h"
#include "receipts/ReceiptStore.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <algorithm>
#include <memory>

// Needed so QList<ReceiptLine> can be a QTest data column.
Q_DECLARE_METATYPE(ReceiptLine)

class TestReceiptStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void storesOnlyLinesWithAmountsRenumbered();
    void takenNumberIsComposedAgain();
    void refusesWhenComposedNumberIsTakenToo();
    void brokenCounterStoresNothing_data();
    void brokenCounterStoresNothing();
    void failingLineInsertStoresNothing();
    void refusedDrafts_data();
    void refusedDrafts();
    void amountsRecomputedExactly();
    void totalWithoutLines_data();
    void totalWithoutLines();
    void studentAddedOnce();
    void editReplacesLinesAndKeepsCreator();
    void editOfDeletedReceiptIsRefused();
    void correctionPassesTheChecksOfANewOne_data();
    void correctionPassesTheChecksOfANewOne();
    void correctionKeepsAmountsNobodyTouched_data();
    void correctionKeepsAmountsNobodyTouched();
    void pricesAreStoredAsExactlyAsTyped_data();
    void pricesAreStoredAsExactlyAsTyped();
    void numberTheSaveTakes_data();
    void numberTheSaveTakes();
    void awkwardTextsStoredIntact();
    void sqlCharactersInEveryText_data();
    void sqlCharactersInEveryText();
    void serverGoneMidSaveStoresNothing();
    void anotherDeskKeepsTheSaveWaiting();
    void lostCommitIsLookedUp_data();
    void lostCommitIsLookedUp();

private:
    // Created in init and deleted in cleanup, so every test starts on a new database;
    // lostCommitIsLookedUp also takes its server database name from it.
    TempProgramFolder* m_folder = nullptr;
};

namespace {

// Only Realname is set. Creater and LastEditor are compared against it to prove the store writes
// the user it is passed.
TUser actor()
{
    TUser user;
    user.Realname = QStringLiteral("操作员甲");
    return user;
}

// Amounts are given as text, as typed in the grid; the name is "名称" plus the code, and the remark
// is left empty.
ReceiptLine line(const QString& code, const QString& num, const QString& price, const QString& subTotal)
{
    return ReceiptLine{code,     QStringLiteral("名称") + code, QStringLiteral("次"), num, price, subTotal,
                       QString()};
}

// The header and student are filled and Total is "0.00", while all ten grid lines are blank; a
// save must skip blank lines. An empty receiptNo stands for an editor that showed no number.
ReceiptDraft draft(const QString& receiptNo)
{
    ReceiptDraft d;
    d.main.ReceiptNO = receiptNo;
    d.main.ReceiptDate = QStringLiteral("2018-01-25 14:03:09");
    d.main.Paytype = QStringLiteral("现金");
    d.main.Accountant = QStringLiteral("会计甲");
    d.main.Recheck = QStringLiteral("复核乙");
    d.main.Cashier = QStringLiteral("出纳丙");
    d.main.Total = QStringLiteral("0.00");
    d.main.Remark = QStringLiteral("收据备注");
    d.student.StudentName = QStringLiteral("张三");
    d.student.School = QStringLiteral("一中");
    d.student.Grade = QStringLiteral("一班");
    d.student.StudentPhone = QStringLiteral("13800000000");
    d.student.Major = QStringLiteral("钢琴");
    d.lines = QList<ReceiptLine>(10);
    return d;
}

// One line of 1 × 45 = 45.00, so the stored total is 45.00; used wherever any valid receipt will
// do.
ReceiptDraft oneLineDraft(const QString& receiptNo)
{
    ReceiptDraft d = draft(receiptNo);
    d.lines[0] =
        line(QStringLiteral("A01"), QStringLiteral("1"), QStringLiteral("45"), QStringLiteral("45.00"));
    return d;
}

/// Runs a statement that changes no rows (schema changes).
// Run as it stands: a server prepares no table or trigger statements.
bool run(const QString& sql)
{
    QSqlQuery query(Db::Connection());
    // Returns false when the statement fails, which the QVERIFY around each call reports.
    return query.exec(sql);
}

int count(const QString& table)
{
    // The table name is pasted into the statement, so only literal names are passed. With no
    // result, value(0) is empty and the count reads 0.
    return QueryToStrings(QStringLiteral("select count(*) from ") + table).value(0).toInt();
}

QString counter()
{
    // The text the numbering row holds for its next number part, e.g. "002" after T001 was taken;
    // empty when the row is gone.
    return QueryToStrings(QStringLiteral("select BeginNum from tb_ReceiptNO")).value(0);
}

// Returns the first row only, or an empty map. Each key passes through Schema::DeclaredColumnName,
// so callers look up "SubTotal1" by its declared spelling whatever spelling the driver reports.
QVariantMap row(const QString& sql, const SqlParams& params = {})
{
    QVariantMap out;
    QSqlQuery q = GetQuery(sql, params);
    if (q.next()) {
        for (int i = 0; i < q.record().count(); ++i)
            out.insert(Schema::DeclaredColumnName(q.record().fieldName(i)), q.value(i));
    }
    return out;
}

/// A receipt's stored lines as "Code|Num|Price|SubTotal", amounts as numbers.
QStringList storedLinesOf(const QString& receiptNo)
{
    QStringList out;
    QSqlQuery q = GetQuery(QStringLiteral("select Code, Num, Price, SubTotal from tb_ReceiptDetail "
                                          "where ReceiptNO = ? order by \"index\""),
                           {receiptNo});
    while (q.next())
        out << QStringList{FieldText(q.value(0)), QString::number(q.value(1).toDouble()),
                           QString::number(q.value(2).toDouble()), QString::number(q.value(3).toDouble())}
                   .join(QLatin1Char('|'));
    return out;
}

// Reads prefix9 down to prefix1, left to right as the boxes print. SubTotal 45.00 gives four
// blanks, "￥", 4, 5, 0, 0; the last two boxes are jiao and fen.
QStringList boxes(const QVariantMap& r, const QString& prefix)
{
    QStringList out;
    for (int i = 9; i >= 1; --i)
        out << r.value(prefix + QString::number(i)).toString();
    return out;
}

} // namespace

void TestReceiptStore::init()
{
    m_folder = new TempProgramFolder;
    // The folder brings a fresh database, which the numbering update below works on.
    QVERIFY(m_folder->isValid());
    // Numbers without a date part keep the expectations fixed.
    QVERIFY(
        ExecSql(QStringLiteral("update tb_ReceiptNO set PreCustom = 'T', PreDate = 0, BeginNum = '001'")));
    // The store writes the user it is given, never the program-wide one.
    CurrentUser.Realname = QStringLiteral("未登录的人");
}

void TestReceiptStore::cleanup()
{
    // Nothing in these tests should raise a box: refusals travel in SaveOutcome.
    delete m_folder;
}

void TestReceiptStore::storesOnlyLinesWithAmountsRenumbered()
{
    ReceiptDraft d = draft(QStringLiteral("T001"));
    d.lines[1] = ReceiptLine{QStringLiteral(" A01 "), QStringLiteral("学费"), QStringLiteral("学期"),
                             QStringLiteral("1"),     QStringLiteral("45"),   QStringLiteral("45.00"),
                             QStringLiteral(" 备注 ")};
    d.lines[4] =
        line(QStringLiteral("B02"), QStringLiteral("3"), QStringLiteral("12.5"), QStringLiteral("37.50"));
    d.lines[6] = ReceiptLine{QStringLiteral("C03"), QStringLiteral("无金额"), {}, {}, {}, {}, {}};
    const SaveOutcome out = ReceiptStore::SaveNewReceipt(d, actor());
    QVERIFY2(out.ok, qPrintable(out.error));
    QCOMPARE(out.receiptNo, QStringLiteral("T001"));

    QCOMPARE(
        QueryToStrings(QStringLiteral("select \"index\" || ':' || Code from tb_ReceiptDetail order by Id")),
        (QStringList{"1:A01", "2:B02"}));
    const QVariantMap first = row(QStringLiteral("select * from tb_ReceiptDetail where \"index\" = 1"));
    QCOMPARE(first.value("ReceiptNO").toString(), QStringLiteral("T001"));
    QCOMPARE(first.value("Remark").toString(), QStringLiteral("备注"));
    QCOMPARE(first.value("SubTotal").toDouble(), 45.0);
    // 45.00 fills the last four boxes, with the currency sign just to their left and blanks before
    // it.
    QCOMPARE(boxes(first, "SubTotal"), (QStringList{"", "", "", "", "￥", "4", "5", "0", "0"}));

    const QVariantMap header = row(QStringLiteral("select * from tb_ReceiptMain"));
    // 45 + 37.5 = 82.5, computed from the lines; the draft's Total of "0.00" is ignored.
    QCOMPARE(header.value("Total").toDouble(), 82.5);
    QCOMPARE(header.value("TotalBig").toString(), QStringLiteral("捌拾贰元伍角"));
    // Capital digits fill the boxes from the right: tens 8, units 2, jiao 5, fen 0. There is no
    // currency sign in this row.
    QCOMPARE(boxes(header, "TotalBig"), (QStringList{"", "", "", "", "", "捌", "贰", "伍", "零"}));
    QCOMPARE(header.value("Creater").toString(), QStringLiteral("操作员甲"));
    QCOMPARE(header.value("PrintTimes").toInt(), 0);
    QCOMPARE(header.value("ReceiptDate").toString(), QStringLiteral("2018-01-25 14:03:09"));
    QCOMPARE(header.value("StudentName").toString(), QStringLiteral("张三"));
    // LastEditor and LastEditTime stay empty until a correction fills them.
    QVERIFY(header.value("LastEditor").toString().isEmpty());
    QVERIFY(header.value("LastEditTime").isNull());

    QCOMPARE(count("tb_Student"), 1);
    // T001 was the scheme's next number, so storing it moved the counter on by one.
    QCOMPARE(counter(), QStringLiteral("002"));

    // Looked up in lower case. Only the two stored lines come back; amounts are text with two
    // decimals and the quantity has none.
    const std::optional<ReceiptDraft> loaded = ReceiptStore::LoadReceipt(QStringLiteral("t001"));
    QVERIFY(loaded);
    QCOMPARE(loaded->main.Total, QStringLiteral("82.50"));
    QCOMPARE(loaded->lines.size(), 2);
    QCOMPARE(loaded->lines[1].Price, QStringLiteral("12.50"));
    QCOMPARE(loaded->lines[1].SubTotal, QStringLiteral("37.50"));
    QCOMPARE(loaded->lines[1].Num, QStringLiteral("3"));
}

void TestReceiptStore::takenNumberIsComposedAgain()
{
    QVERIFY(ReceiptStore::SaveNewReceipt(oneLineDraft(QStringLiteral("T001")), actor()).ok);
    // The number shown before is taken (also in other letter case): a new one is composed.
    SaveOutcome out = ReceiptStore::SaveNewReceipt(oneLineDraft(QStringLiteral("t001")), actor());
    QVERIFY2(out.ok, qPrintable(out.error));
    // The counter then stood at 002, so the composed number is T002.
    QCOMPARE(out.receiptNo, QStringLiteral("T002"));
    // No number shown: the scheme's next, T003, is used.
    out = ReceiptStore::SaveNewReceipt(oneLineDraft(QString()), actor());
    QCOMPARE(out.receiptNo, QStringLiteral("T003"));
    QCOMPARE(QueryToStrings(QStringLiteral("select ReceiptNO from tb_ReceiptMain order by Id")),
             (QStringList{"T001", "T002", "T003"}));
    QCOMPARE(counter(), QStringLiteral("004"));
    // Existence checks ignore letter case as well.
    QVERIFY(ReceiptStore::ReceiptNoExists(QStringLiteral("t002")));
    QVERIFY(!ReceiptStore::ReceiptNoExists(QStringLiteral("T004")));
}

void TestReceiptStore::refusesWhenComposedNumberIsTakenToo()
{
    QVERIFY(ReceiptStore::SaveNewReceipt(oneLineDraft(QStringLiteral("T001")), actor()).ok);
    // The counter is pushed back, so the number the scheme composes is the taken T001 again. The
    // save must refuse, naming the number, rather than loop or overwrite.
    QVERIFY(ExecSql(QStringLiteral("update tb_ReceiptNO set BeginNum = '001'")));
    const SaveOutcome out = ReceiptStore::SaveNewReceipt(oneLineDraft(QStringLiteral("T001")), actor());
    QVERIFY(!out.ok);
    QVERIFY2(out.error.contains(QStringLiteral("“T001”已经存在")), qPrintable(out.error));
    QCOMPARE(count("tb_ReceiptMain"), 1);
    QCOMPARE(count("tb_ReceiptDetail"), 1);
    // A refused save leaves the counter where it was.
    QCOMPARE(counter(), QStringLiteral("001"));
}

void TestReceiptStore::brokenCounterStoresNothing_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("message");
    // Two ways to break numbering: a counter that is not digits, or no numbering row at all. Each
    // has its own message.
    QTest::newRow("letters") << "update tb_ReceiptNO set BeginNum = 'abc'"
                             << "不是纯数字";
    QTest::newRow("missing row") << "delete from tb_ReceiptNO"
                                 << "收据编号设置不存在";
}

void TestReceiptStore::brokenCounterStoresNothing()
{
    QFETCH(QString, statement);
    QFETCH(QString, message);
    QVERIFY(ExecSql(statement));
    // The number the editor showed: the scheme has to give the next one.
    ReceiptDraft d = oneLineDraft(QStringLiteral("T001"));
    // With composedNo set, the number must come from the scheme, so a broken scheme refuses the
    // save instead of keeping T001.
    d.composedNo = true;
    const SaveOutcome out = ReceiptStore::SaveNewReceipt(d, actor());
    QVERIFY(!out.ok);
    QVERIFY2(out.error.contains(message), qPrintable(out.error));
    // Every refusal of this kind also says that nothing was stored, and the student register stays
    // empty too.
    QVERIFY(out.error.contains(QStringLiteral("没有保存任何数据")));
    QCOMPARE(count("tb_ReceiptMain"), 0);
    QCOMPARE(count("tb_ReceiptDetail"), 0);
    QCOMPARE(count("tb_Student"), 0);
}

void TestReceiptStore::failingLineInsertStoresNothing()
{
    if (TestServer::Wanted()) {
        QVERIFY(run(QStringLiteral("create function refuse_line() returns trigger language plpgsql as "
                                   "$$ begin raise exception 'line refused'; end $$")));
        QVERIFY(run(QStringLiteral("create trigger fail_second_line before insert on tb_ReceiptDetail "
                                   "for each row when (new.\"index\" = 2) execute function refuse_line()")));
    } else {
        QVERIFY(run(QStringLiteral("create trigger fail_second_line before insert on tb_ReceiptDetail "
                                   "when new.\"index\" = 2 begin select raise(abort, 'line refused'); end")));
    }
    ReceiptDraft d = oneLineDraft(QStringLiteral("T001"));
    d.lines[3] =
        line(QStringLiteral("B02"), QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("20.00"));
    SaveOutcome out = ReceiptStore::SaveNewReceipt(d, actor());
    QVERIFY(!out.ok);
    // The database's own message is carried into out.error.
    QVERIFY2(out.error.contains(QStringLiteral("line refused")), qPrintable(out.error));
    QVERIFY(out.error.contains(QStringLiteral("没有保存任何数据")));
    QCOMPARE(count("tb_ReceiptMain"), 0);
    QCOMPARE(count("tb_ReceiptDetail"), 0);
    QCOMPARE(count("tb_Student"), 0);
    QCOMPARE(counter(), QStringLiteral("001"));

    // The connection is fine afterwards: the same receipt stores once the fault is gone.
    QVERIFY(run(TestServer::Wanted() ? QStringLiteral("drop trigger fail_second_line on tb_ReceiptDetail")
                               : QStringLiteral("drop trigger fail_second_line")));
    // The retry gets T001 again, so the failed save took no number.
    out = ReceiptStore::SaveNewReceipt(d, actor());
    QVERIFY2(out.ok, qPrintable(out.error));
    QCOMPARE(out.receiptNo, QStringLiteral("T001"));
    QCOMPARE(count("tb_ReceiptDetail"), 2);
}

void TestReceiptStore::refusedDrafts_data()
{
    QTest::addColumn<QList<ReceiptLine>>("lines"); // put at the start of the grid
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("badLine");
    // badLine is the 1-based grid row the user sees, counted with any blank rows before it, and -1
    // when the fault lies in the whole receipt. Each message is matched as a prefix.
    const QString date = QStringLiteral("2018-01-25 14:03:09");
    const ReceiptLine ok = line("A", "1", "5", "5.00");
    const ReceiptLine empty;
    // The amount is still there, but amounts are recomputed from quantity × price, so a missing
    // price is refused rather than the typed amount being trusted.
    QTest::newRow("price emptied after the amount") << QList<ReceiptLine>{ok, ok, line("C", "2", "", "10.00")}
                                                    << date << "第3行的单价不是有效的数字" << 3;
    QTest::newRow("quantity cleared after the amount")
        << QList<ReceiptLine>{line("A", "", "5", "5.00")} << date << "第1行的数量不是有效的数字" << 1;
    QTest::newRow("lone minus price")
        << QList<ReceiptLine>{ok, line("B", "1", "-", "")} << date << "第2行的单价不是有效的数字" << 2;
    QTest::newRow("price of letters")
        << QList<ReceiptLine>{empty, empty, empty, line("D", "1", "abc", "3.00")} << date
        << "第4行的单价不是有效的数字" << 4;
    QTest::newRow("lone point quantity")
        << QList<ReceiptLine>{line("A", ".", "5", "5.00")} << date << "第1行的数量不是有效的数字" << 1;
    // One line of 10^13 is over the limit. A quantity of 10^20 must be refused the same way rather
    // than overflow.
    QTest::newRow("amount of 10^13") << QList<ReceiptLine>{line("A", "1", "10000000000000", "")} << date
                                     << "第1行的金额过大" << 1;
    QTest::newRow("huge quantity") << QList<ReceiptLine>{line("A", "99999999999999999999", "1", "")} << date
                                   << "第1行的金额过大" << 1;
    // A negative line is allowed, as a discount, but 5 − 6 = −1 makes the total negative.
    QTest::newRow("negative total") << QList<ReceiptLine>{ok, line("B", "1", "-6", "-6.00")} << date
                                    << "合计金额不能为负数" << -1;
    // Each line is under the limit on its own; the sum of 10^13 is not.
    QTest::newRow("total of 10^13") << QList<ReceiptLine>{line("A", "1", "6000000000000", ""),
                                                          line("B", "1", "4000000000000", "")}
                                    << date << "合计金额过大" << -1;
    // Well formed, but the day does not exist.
    QTest::newRow("date not a date") << QList<ReceiptLine>{ok} << "2018-02-30 10:00:00"
                                     << "收据日期无效" << -1;
}

void TestReceiptStore::refusedDrafts()
{
    QFETCH(QList<ReceiptLine>, lines);
    QFETCH(QString, date);
    QFETCH(QString, message);
    QFETCH(int, badLine);
    ReceiptDraft d = draft(QStringLiteral("T001"));
    d.main.ReceiptDate = date;
    // Test lines go at the start of the ten-line grid; the rest stay blank.
    for (int i = 0; i < lines.size(); ++i)
        d.lines[i] = lines[i];
    const SaveOutcome out = ReceiptStore::SaveNewReceipt(d, actor());
    QVERIFY(!out.ok);
    QVERIFY2(out.error.startsWith(message), qPrintable(out.error));
    QCOMPARE(out.badLine, badLine);
    QCOMPARE(count("tb_ReceiptMain"), 0);
    QCOMPARE(count("tb_ReceiptDetail"), 0);
    // The counter is untouched: the refusal comes before a number is taken.
    QCOMPARE(counter(), QStringLiteral("001"));
}

void TestReceiptStore::amountsRecomputedExactly()
{
    ReceiptDraft d = draft(QStringLiteral("T001"));
    d.lines[0] = line("A", "3", "0.335", "1.00"); // 1.005 exactly: 1.01, whatever the grid showed
    d.lines[1] = line("B", "1", "0.1", "0.10");
    d.lines[2] = line("C", "1", "0.2", "");        // quantity and price but no amount yet
    d.lines[3] = line("D", "1", "-0.01", "-0.01"); // a discount line
    d.main.Total = QStringLiteral("999.99");       // typed over; the lines decide
    const SaveOutcome out = ReceiptStore::SaveNewReceipt(d, actor());
    QVERIFY2(out.ok, qPrintable(out.error));
    const std::optional<ReceiptDraft> loaded = ReceiptStore::LoadReceipt(out.receiptNo);
    QVERIFY(loaded);
    QStringList amounts;
    for (const ReceiptLine& l : loaded->lines)
        amounts << l.SubTotal;
    // 3 × 0.335 = 1.005 rounds half up to 1.01, so the product is exact rather than binary
    // floating point. The line without an amount gets 1 × 0.2.
    QCOMPARE(amounts, (QStringList{"1.01", "0.10", "0.20", "-0.01"}));
    // 1.01 + 0.10 + 0.20 − 0.01 = 1.30.
    QCOMPARE(loaded->main.Total, QStringLiteral("1.30"));
    QCOMPARE(loaded->main.TotalBig, QStringLiteral("壹元叁角"));
    QCOMPARE(loaded->lines[0].Price, QStringLiteral("0.335")); // as typed: 3 × 0.335 is 1.01 again
    const QVariantMap discount = row(QStringLiteral("select * from tb_ReceiptDetail where Code = 'D'"));
    // For −0.01 the minus sign takes the box after "￥", then 0, 0, 1.
    QCOMPARE(boxes(discount, "SubTotal"), (QStringList{"", "", "", "", "￥", "-", "0", "0", "1"}));
}

void TestReceiptStore::totalWithoutLines_data()
{
    QTest::addColumn<QString>("total");
    // A total that is a number, even 0, leads to the message asking for lines, as a notice. A
    // total that is not a number leads to the total message instead, with notice false.
    QTest::addColumn<QString>("stored"); // empty: refused
    QTest::newRow("typed total") << "500"
                                 << "500.00";
    QTest::newRow("zero") << "0"
                          << "0.00";
    QTest::newRow("not a number") << "abc"
                                  << "";
}

// A receipt without a line to store is refused, a new one before a number
// is taken, a correction before the stored receipt is touched.
void TestReceiptStore::totalWithoutLines()
{
    QFETCH(QString, total);
    QFETCH(QString, stored);
    ReceiptDraft d = draft(QStringLiteral("T001"));
    d.lines[0] = ReceiptLine{QStringLiteral("A"), QStringLiteral("没有金额"), {}, {}, {}, {}, {}};
    d.main.Total = total;
    const SaveOutcome refused = ReceiptStore::SaveNewReceipt(d, actor());
    QVERIFY(!refused.ok);
    QCOMPARE(refused.error, stored.isEmpty() ? QStringLiteral("合计金额不是有效的数字")
                                             : QStringLiteral("请至少填写一条收费明细"));
    // notice is set only for the missing-lines message, not for the invalid total.
    QCOMPARE(refused.notice, !stored.isEmpty());
    QCOMPARE(count("tb_ReceiptMain"), 0);
    QCOMPARE(count("tb_Student"), 0);
    QCOMPARE(counter(), QStringLiteral("001"));

    // T001 is then stored from a valid draft, and the same draft without amounts is offered as its
    // correction.
    QVERIFY(ReceiptStore::SaveNewReceipt(oneLineDraft(QStringLiteral("T001")), actor()).ok);
    const SaveOutcome out = ReceiptStore::UpdateReceipt(d, actor());
    QVERIFY(!out.ok);
    QCOMPARE(out.error, refused.error);
    QCOMPARE(count("tb_ReceiptDetail"), 1);
    // The refused correction left the stored line and the 45.00 total in place.
    QCOMPARE(ReceiptStore::LoadReceipt(QStringLiteral("T001"))->main.Total, QStringLiteral("45.00"));
}

void TestReceiptStore::studentAddedOnce()
{
    // Both saves store the default student, a name with grade 一班; the second differs only in phone
    // number.
    QVERIFY(ReceiptStore::SaveNewReceipt(oneLineDraft(QString()), actor()).ok);
    ReceiptDraft d = oneLineDraft(QString());
    d.student.StudentName = QStringLiteral("张三");
    d.student.StudentPhone = QStringLiteral("另一个电话"); // not part of the identity
    QVERIFY(ReceiptStore::SaveNewReceipt(d, actor()).ok);
    QCOMPARE(count("tb_Student"), 1);
    // Names of other letter case match the first spelling stored ("Zhang"), while a different
    // grade makes a new student. That gives three rows in all.
    d.student.StudentName = QStringLiteral("Zhang");
    QVERIFY(ReceiptStore::SaveNewReceipt(d, actor()).ok);
    d.student.StudentName = QStringLiteral("zhang"); // letter case does not make another student
    QVERIFY(ReceiptStore::SaveNewReceipt(d, actor()).ok);
    d.student.Grade = QStringLiteral("二班");
    QVERIFY(ReceiptStore::SaveNewReceipt(d, actor()).ok);
    QCOMPARE(QueryToStrings(QStringLiteral("select Grade || StudentName from tb_Student order by Id")),
             (QStringList{"一班张三", "一班Zhang", "二班zhang"}));
}

void TestReceiptStore::editReplacesLinesAndKeepsCreator()
{
    ReceiptDraft d = draft(QStringLiteral("T001"));
    d.lines[0] = line("A", "1", "10", "10.00");
    d.lines[1] = line("B", "1", "20", "20.00");
    d.lines[2] = line("C", "1", "30", "30.00");
    QVERIFY(ReceiptStore::SaveNewReceipt(d, actor()).ok);
    // Print state is set by hand so the test can check that a correction keeps it.
    QVERIFY(ExecSql(
        QStringLiteral("update tb_ReceiptMain set PrintTimes = 3, LastPrint = '2018-02-01 10:00:00'")));

    TUser editor;
    editor.Realname = QStringLiteral("管理员乙");
    ReceiptDraft edited = *ReceiptStore::LoadReceipt(QStringLiteral("T001"));
    // A loaded draft holds only the stored lines, so it is padded back to the ten grid lines.
    edited.lines.resize(10);
    edited.lines[1] = ReceiptLine(); // the middle line removed
    edited.main.Remark = QStringLiteral("已更正");
    edited.student.StudentName = QStringLiteral("李四"); // an edit adds no student
    // Taken a second early, so a LastEditTime stored in whole seconds still compares as not
    // earlier.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const SaveOutcome out = ReceiptStore::UpdateReceipt(edited, editor);
    QVERIFY2(out.ok, qPrintable(out.error));

    // The old line rows are replaced: A and C remain, renumbered 1 and 2.
    QCOMPARE(
        QueryToStrings(QStringLiteral("select \"index\" || ':' || Code from tb_ReceiptDetail order by Id")),
        (QStringList{"1:A", "2:C"}));
    const QVariantMap header = row(QStringLiteral("select * from tb_ReceiptMain"));
    // Creater and print state stay as they were, while LastEditor is the user passed to
    // UpdateReceipt.
    QCOMPARE(header.value("Creater").toString(), QStringLiteral("操作员甲"));
    QCOMPARE(header.value("PrintTimes").toInt(), 3);
    QCOMPARE(header.value("LastPrint").toString(), QStringLiteral("2018-02-01 10:00:00"));
    QCOMPARE(header.value("LastEditor").toString(), QStringLiteral("管理员乙"));
    QVERIFY(TextToDateTime(header.value("LastEditTime").toString()) >= before);
    QCOMPARE(header.value("Remark").toString(), QStringLiteral("已更正"));
    // 10 + 30 = 40, and a whole-yuan sum is written with the whole-yuan ending 整 in capitals.
    QCOMPARE(header.value("Total").toDouble(), 40.0);
    QCOMPARE(header.value("TotalBig").toString(), QStringLiteral("肆拾元整"));
    // The header takes the new name, but the register keeps one student, and the counter stays at
    // 002 because a correction takes no number.
    QCOMPARE(header.value("StudentName").toString(), QStringLiteral("李四"));
    QCOMPARE(count("tb_Student"), 1);
    QCOMPARE(counter(), QStringLiteral("002"));
}

void TestReceiptStore::editOfDeletedReceiptIsRefused()
{
    QVERIFY(ReceiptStore::SaveNewReceipt(oneLineDraft(QStringLiteral("T001")), actor()).ok);
    ReceiptDraft edited = *ReceiptStore::LoadReceipt(QStringLiteral("T001"));
    // Deleted elsewhere after it was opened. The correction must not write the receipt back.
    QVERIFY(ExecSql(QStringLiteral("delete from tb_ReceiptMain")));
    QVERIFY(ExecSql(QStringLiteral("delete from tb_ReceiptDetail")));
    const SaveOutcome out = ReceiptStore::UpdateReceipt(edited, actor());
    QVERIFY(!out.ok);
    QVERIFY2(out.error.contains(QStringLiteral("“T001”已不存在")), qPrintable(out.error));
    QCOMPARE(count("tb_ReceiptMain"), 0);
    QCOMPARE(count("tb_ReceiptDetail"), 0);
    QVERIFY(!ReceiptStore::LoadReceipt(QStringLiteral("T001")));
}

void TestReceiptStore::correctionPassesTheChecksOfANewOne_data()
{
    QTest::addColumn<QList<ReceiptLine>>("lines"); // put at the start of the grid
    QTest::addColumn<QString>("message");          // empty: stored
    QTest::addColumn<QString>("reason");           // of the log row when stored
    // An empty list leaves all ten grid lines blank.
    QTest::newRow("every line emptied") << QList<ReceiptLine>{} << "请至少填写一条收费明细" << "";
    QTest::newRow("a line without an amount")
        << QList<ReceiptLine>{ReceiptLine{QStringLiteral("A"), QStringLiteral("课"), {}, {}, {}, {}, {}}}
        << "请至少填写一条收费明细"
        << "";
    QTest::newRow("a price of letters") << QList<ReceiptLine>{line("A", "1", "abc", "45.00")}
                                        << "第1行的单价不是有效的数字"
                                        << "";
    QTest::newRow("negative total") << QList<ReceiptLine>{line("A", "1", "-5", "-5.00")}
                                    << "合计金额不能为负数"
                                    << "";
    // A stored correction logs the total before and after, even when it is unchanged.
    QTest::newRow("total raised") << QList<ReceiptLine>{line("A", "2", "45", "90.00")} << ""
                                  << "合计金额：修改前 45.00，修改后 90.00";
    QTest::newRow("total kept") << QList<ReceiptLine>{line("A", "1", "45", "45.00")} << ""
                                << "合计金额：修改前 45.00，修改后 45.00";
}

// A correction is checked as a new receipt is: refused, it leaves the
// stored receipt and its log as they were; stored, it leaves a log row
// with who, when, and the total before and after.
void TestReceiptStore::correctionPassesTheChecksOfANewOne()
{
    QFETCH(QList<ReceiptLine>, lines);
    QFETCH(QString, message);
    QFETCH(QString, reason);
    QVERIFY(ReceiptStore::SaveNewReceipt(oneLineDraft(QStringLiteral("T001")), actor()).ok);
    ReceiptDraft edited = *ReceiptStore::LoadReceipt(QStringLiteral("T001"));
    edited.lines = QList<ReceiptLine>(10);
    for (int i = 0; i < lines.size(); ++i)
        edited.lines[i] = lines[i];
    // The phone changes as well, so a refused correction can be seen to leave the header untouched
    // too.
    edited.student.StudentPhone = QStringLiteral("13900000000");
    TUser editor;
    editor.Realname = QStringLiteral("管理员乙");
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const SaveOutcome out = ReceiptStore::UpdateReceipt(edited, editor);
    QCOMPARE(out.ok, message.isEmpty());
    // Read before branching; the map is empty when no correction row was logged.
    const QVariantMap log = row(QStringLiteral("select * from tb_ReceiptLog where Action = '修改'"));
    if (!message.isEmpty()) {
        QVERIFY2(out.error.startsWith(message), qPrintable(out.error));
        QCOMPARE(out.notice, message == QStringLiteral("请至少填写一条收费明细"));
        QCOMPARE(storedLinesOf(QStringLiteral("T001")), QStringList{QStringLiteral("A01|1|45|45")});
        QCOMPARE(row(QStringLiteral("select * from tb_ReceiptMain")).value("StudentPhone").toString(),
                 QStringLiteral("13800000000"));
        QCOMPARE(count("tb_ReceiptLog"), 0);
        return;
    }
    QVERIFY2(out.ok, qPrintable(out.error));
    QCOMPARE(count("tb_ReceiptLog"), 1);
    QCOMPARE(log.value("ReceiptNO").toString(), QStringLiteral("T001"));
    QCOMPARE(log.value("Who").toString(), QStringLiteral("管理员乙"));
    QVERIFY(TextToDateTime(log.value("LogTime").toString()) >= before);
    QCOMPARE(log.value("Reason").toString(), reason);
    // Compared as Money because the two columns may hold the same amount in different text forms.
    QCOMPARE(Money::parse(log.value("Total").toString()),
             Money::parse(row(QStringLiteral("select Total from tb_ReceiptMain")).value("Total").toString()));
}

void TestReceiptStore::correctionKeepsAmountsNobodyTouched_data()
{
    // Lines as receipts of earlier versions hold them: the price rounded to
    // fen, the amount computed from the price as typed.
    QTest::addColumn<QString>("num");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("amount");
    // Each row contrasts the stored amount with the one the rounded price would give: 100 × 0.13 =
    // 13.00 against 12.50, 3 × 33.33 = 99.99 against 100.00, 3 × 0.34 = 1.02 against 1.01. The
    // last row has no quantity to compute from.
    QTest::newRow("100 × 0.125") << "100" << "0.13" << "12.50";
    QTest::newRow("3 × 33.333") << "3" << "33.33" << "100.00";
    QTest::newRow("3 × 0.335") << "3" << "0.34" << "1.01";
    QTest::newRow("an amount without a quantity") << "" << "300.00" << "300.00";
}

// Opening a receipt to fix a telephone number and storing it changes no
// amount, no total, no capitals and no boxes; a line whose quantity is
// changed is computed again.
void TestReceiptStore::correctionKeepsAmountsNobodyTouched()
{
    QFETCH(QString, num);
    QFETCH(QString, price);
    QFETCH(QString, amount);
    QVERIFY(ReceiptStore::SaveNewReceipt(oneLineDraft(QStringLiteral("T001")), actor()).ok);
    // The expected total is the old line's amount plus the 45.00 of line A01.
    const Money total = *Money::parse(amount) + *Money::parse(QStringLiteral("45"));
    QVERIFY(ExecSql(QStringLiteral("insert into tb_ReceiptDetail (\"index\", ReceiptNO, Code, Name, Num, Price, "
                                   "SubTotal) values (2, 'T001', 'OLD', '旧明细', ?, ?, ?)"),
                    {num.isEmpty() ? QVariant() : QVariant(num), price.isEmpty() ? QVariant() : QVariant(price),
                     amount}));
    // The header total and capitals are set to match the old line, as an older version would have
    // left them.
    QVERIFY(ExecSql(QStringLiteral("update tb_ReceiptMain set Total = ?, TotalBig = ?"),
                    {total.toText(), MoneyToChinese(total)}));
    const QVariantMap header = row(QStringLiteral("select * from tb_ReceiptMain"));

    ReceiptDraft edited = *ReceiptStore::LoadReceipt(QStringLiteral("T001"));
    // Loading returns the stored amount, not one recomputed from quantity × price.
    QCOMPARE(edited.lines.value(1).SubTotal, amount);
    edited.student.StudentPhone = QStringLiteral("13900000000");
    const SaveOutcome out = ReceiptStore::UpdateReceipt(edited, actor());
    QVERIFY2(out.ok, qPrintable(out.error));
    const QVariantMap after = row(QStringLiteral("select * from tb_ReceiptMain"));
    QCOMPARE(after.value("StudentPhone").toString(), QStringLiteral("13900000000"));
    for (const char* column : {"Total", "TotalBig"})
        QCOMPARE(after.value(QLatin1String(column)).toString(), header.value(QLatin1String(column)).toString());
    QCOMPARE(Money::parse(after.value("Total").toString()), total);
    // The boxes are filled from the kept total and the kept line amount, not from a recomputation.
    QCOMPARE(boxes(after, "TotalBig"), TotalBigBoxes(total));
    const QVariantMap line = row(QStringLiteral("select * from tb_ReceiptDetail where Code = 'OLD'"));
    QCOMPARE(Money::parse(line.value("SubTotal").toString()), Money::parse(amount));
    QCOMPARE(boxes(line, "SubTotal"), SubTotalBoxes(*Money::parse(amount)));

    // The quantity changed: the amount follows quantity × price.
    if (num.isEmpty())
        return;
    edited = *ReceiptStore::LoadReceipt(QStringLiteral("T001"));
    // Changing the quantity to 1 makes the amount follow the stored price, e.g. 0.13 × 1 = 0.13,
    // no longer the old 12.50.
    edited.lines[1].Num = QStringLiteral("1");
    QVERIFY(ReceiptStore::UpdateReceipt(edited, actor()).ok);
    QCOMPARE(ReceiptStore::LoadReceipt(QStringLiteral("T001"))->lines.value(1).SubTotal,
             AmountText(price));
}

void TestReceiptStore::pricesAreStoredAsExactlyAsTyped_data()
{
    QTest::addColumn<QString>("num");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("storedPrice");
    QTest::addColumn<QString>("amount");
    // The stored price keeps every typed decimal and at least two, while zeros beyond two are
    // dropped: "12.5000" becomes "12.50", "45" becomes "45.00".
    QTest::newRow("100 × 0.125") << "100" << "0.125" << "0.125" << "12.50";
    QTest::newRow("3 × 33.333") << "3" << "33.333" << "33.333" << "100.00";
    QTest::newRow("3 × 0.335") << "3" << "0.335" << "0.335" << "1.01";
    QTest::newRow("trailing zeros") << "2" << "12.5000" << "12.50" << "25.00";
    QTest::newRow("whole yuan") << "1" << "45" << "45.00" << "45.00";
}

// The price is kept as precisely as the amount was computed from it, so the
// amount can be computed again from what is stored, as a correction of the
// quantity does.
void TestReceiptStore::pricesAreStoredAsExactlyAsTyped()
{
    QFETCH(QString, num);
    QFETCH(QString, price);
    QFETCH(QString, storedPrice);
    QFETCH(QString, amount);
    ReceiptDraft d = draft(QStringLiteral("T001"));
    d.lines[0] = line(QStringLiteral("A"), num, price, QString());
    QVERIFY(ReceiptStore::SaveNewReceipt(d, actor()).ok);
    ReceiptDraft loaded = *ReceiptStore::LoadReceipt(QStringLiteral("T001"));
    QCOMPARE(loaded.lines.value(0).Price, storedPrice);
    QCOMPARE(loaded.lines.value(0).SubTotal, amount);
    // The stored quantity and price reproduce the stored amount, e.g. 100 × 0.125 = 12.50.
    QCOMPARE(*MultiplyAmount(loaded.lines[0].Num, loaded.lines[0].Price), *Money::parse(amount));
    // Without the loaded lines (a new receipt's rule) it comes out the same.
    loaded.loadedLines.clear();
    QVERIFY(ReceiptStore::UpdateReceipt(loaded, actor()).ok);
    QCOMPARE(ReceiptStore::LoadReceipt(QStringLiteral("T001"))->main.Total, amount);
}

void TestReceiptStore::numberTheSaveTakes_data()
{
    // situation picks the setup; composed says whether the shown number came from the scheme;
    // stored is the expected number; told says whether the outcome explains a renumbering;
    // counterAfter is the counter's text after the save.
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("composed");
    QTest::addColumn<QString>("stored"); // "{next}": the scheme's next number today
    QTest::addColumn<bool>("told");
    QTest::addColumn<QString>("counterAfter");
    QTest::newRow("composed, still the next") << "current" << true << "{next}" << false << "002";
    // Yesterday's composed number carries a different date part, so it is no longer the scheme's
    // next.
    QTest::newRow("composed before midnight") << "yesterday" << true << "{next}" << true << "002";
    // Another desk took the shown number (counter 002). Deleted or not, it is not the next any
    // more, so the save takes the next and the counter reaches 003.
    QTest::newRow("composed, counter moved on and the number deleted")
        << "deleted" << true << "{next}" << true << "003";
    QTest::newRow("composed, taken by another desk") << "taken" << true << "{next}" << true << "003";
    QTest::newRow("typed by hand, free") << "hand" << false << "手工-001" << false << "001";
    // A number typed by hand is kept while it is free, even one shaped like an old composed
    // number, and the counter is not touched.
    QTest::newRow("typed by hand, yesterday's form") << "yesterday" << false << "{shown}" << false << "001";
    QTest::newRow("typed by hand, taken") << "hand taken" << false << "{next}" << true << "002";
    QTest::newRow("none shown") << "none" << true << "{next}" << false << "002";
}

// Which number a new receipt gets: the one shown while it is still the
// scheme's next, the one typed by hand while it is free, else the
// scheme's next (and the outcome says why).
void TestReceiptStore::numberTheSaveTakes()
{
    QFETCH(QString, situation);
    QFETCH(bool, composed);
    QFETCH(QString, stored);
    QFETCH(bool, told);
    QFETCH(QString, counterAfter);
    // A date part is switched on so that a number composed on another day differs.
    QVERIFY(ExecSql(QStringLiteral("update tb_ReceiptNO set PreCustom = 'SJ', PreDate = 1, BeginNum = '001'")));
    QString shown = NewReceiptNo();
    if (situation == QLatin1String("yesterday")) {
        // The offset shifts the clock NewReceiptNo reads, and is reset at once so the save runs on
        // today.
        Clock::SetOffset(-24 * 3600); // the editor was opened the day before
        shown = NewReceiptNo();
        Clock::SetOffset(0);
    } else if (situation == QLatin1String("deleted") || situation == QLatin1String("taken")) {
        // Another desk stores the number shown here (and, in one case, deletes it again).
        QVERIFY(ReceiptStore::SaveNewReceipt(oneLineDraft(NewReceiptNo()), actor()).ok);
        if (situation == QLatin1String("deleted"))
            QVERIFY(ExecSql(QStringLiteral("delete from tb_ReceiptMain where ReceiptNO = ?"), {shown}));
    } else if (situation == QLatin1String("hand")) {
        shown = QStringLiteral("手工-001");
    } else if (situation == QLatin1String("hand taken")) {
        shown = QStringLiteral("手工-001");
        QVERIFY(ExecSql(QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate) values (?, ?)"),
                        {shown, QStringLiteral("2018-01-25 14:03:09")}));
    } else if (situation == QLatin1String("none")) {
        shown.clear();
    }
    ReceiptDraft d = oneLineDraft(shown);
    d.composedNo = composed;
    // Read just before the save. NewReceiptNo only reads the counter, as the hand-typed cases show
    // by leaving it at 001 after several calls.
    const QString next = NewReceiptNo();
    const SaveOutcome out = ReceiptStore::SaveNewReceipt(d, actor());
    QVERIFY2(out.ok, qPrintable(out.error));
    QCOMPARE(out.receiptNo, QString(stored).replace(QStringLiteral("{next}"), next)
                                .replace(QStringLiteral("{shown}"), shown));
    QCOMPARE(!out.renumbered.isEmpty(), told);
    // The explanation names the number the editor had shown.
    if (told)
        QVERIFY2(out.renumbered.contains(shown), qPrintable(out.renumbered));
    QCOMPARE(counter(), counterAfter);
    QVERIFY(ReceiptStore::ReceiptNoExists(out.receiptNo));
}

void TestReceiptStore::awkwardTextsStoredIntact()
{
    ReceiptDraft d = oneLineDraft(QStringLiteral("T001"));
    // Quotes, a semicolon and a comment marker in the name, 1000-character texts, an emoji outside
    // the basic plane, a backslash and a percent sign must all come back unchanged.
    d.student.StudentName = QStringLiteral("O'Neil \"小明\"; drop table tb_Student; --");
    d.student.Address = QString(1000, QChar(0x8def)); // 1000 × 路
    d.main.Remark = QStringLiteral("😀 emoji ' \\ %");
    d.lines[0].Code = QStringLiteral("A'01");
    d.lines[0].Name = QString(1000, QLatin1Char('n'));
    const SaveOutcome out = ReceiptStore::SaveNewReceipt(d, actor());
    QVERIFY2(out.ok, qPrintable(out.error));
    const std::optional<ReceiptDraft> loaded = ReceiptStore::LoadReceipt(out.receiptNo);
    QVERIFY(loaded);
    QCOMPARE(loaded->student.StudentName, d.student.StudentName);
    QCOMPARE(loaded->student.Address, d.student.Address);
    QCOMPARE(loaded->main.Remark, d.main.Remark);
    QCOMPARE(loaded->lines.value(0).Code, QStringLiteral("A'01"));
    QCOMPARE(loaded->lines.value(0).Name, d.lines[0].Name);
    QCOMPARE(count("tb_Student"), 1);
}

void TestReceiptStore::sqlCharactersInEveryText_data()
{
    // Each row packs characters with meaning to SQL or to a driver: quotes, statement ends,
    // comments, escapes, several placeholder styles, LIKE wildcards, casts and dollar quoting.
    QTest::addColumn<QString>("text");
    QTest::newRow("quotes") << QStringLiteral("O'Neil \"x\" `y` ''");
    QTest::newRow("statement end and comments") << QStringLiteral("a'); drop table tb_Student; -- /* */");
    QTest::newRow("backslashes") << QStringLiteral("C:\\dir\\ \\' \\\\");
    QTest::newRow("placeholders") << QStringLiteral("? :ReceiptNO $1 @p :: $$ $tag$");
    QTest::newRow("like wildcards") << QStringLiteral("100% _a_ [x] \\%");
    QTest::newRow("casts and escapes") << QStringLiteral("E'\\x41'::text || chr(39)");
}

// Every text a user types (the receipt's own, the student's, each line's)
// arrives exactly as typed on both databases.
void TestReceiptStore::sqlCharactersInEveryText()
{
    QFETCH(QString, text);
    // The receipt number carries the text too, since it is also typed by the user.
    ReceiptDraft d = oneLineDraft(QStringLiteral("N") + text);
    // A suffix per group ("|h" header, "|s" student, and one per line field) makes a value stored
    // in the wrong column show up.
    for (QString* field :
         {&d.main.Paytype, &d.main.Accountant, &d.main.Recheck, &d.main.Cashier, &d.main.Remark})
        *field = text + QStringLiteral("|h");
    for (QString* field : {&d.student.StudentName, &d.student.StudentPhone, &d.student.IDCard,
                           &d.student.Address, &d.student.School, &d.student.Grade, &d.student.Major,
                           &d.student.Teacher, &d.student.Classtime, &d.student.Classroom})
        *field = text + QStringLiteral("|s");
    // Line texts are trimmed because the store trims a line's code and remark.
    d.lines[0].Code = text.trimmed() + QStringLiteral("|c");
    d.lines[0].Name = text.trimmed() + QStringLiteral("|n");
    d.lines[0].ProUnit = text.trimmed() + QStringLiteral("|u");
    d.lines[0].Remark = text.trimmed() + QStringLiteral("|r");
    const SaveOutcome out = ReceiptStore::SaveNewReceipt(d, actor());
    QVERIFY2(out.ok, qPrintable(out.error));
    QCOMPARE(out.receiptNo, d.main.ReceiptNO);
    QVERIFY(ReceiptStore::ReceiptNoExists(d.main.ReceiptNO));
    const std::optional<ReceiptDraft> loaded = ReceiptStore::LoadReceipt(out.receiptNo);
    QVERIFY(loaded);
    QCOMPARE(loaded->main.ReceiptNO, d.main.ReceiptNO);
    QCOMPARE(loaded->main.Paytype, d.main.Paytype);
    QCOMPARE(loaded->main.Accountant, d.main.Accountant);
    QCOMPARE(loaded->main.Recheck, d.main.Recheck);
    QCOMPARE(loaded->main.Cashier, d.main.Cashier);
    QCOMPARE(loaded->main.Remark, d.main.Remark);
    const TStudent& s = loaded->student;
    QCOMPARE((QStringList{s.StudentName, s.StudentPhone, s.IDCard, s.Address, s.School, s.Grade, s.Major,
                          s.Teacher, s.Classtime, s.Classroom}),
             QStringList(10, text + QStringLiteral("|s")));
    const ReceiptLine& l = loaded->lines.value(0);
    QCOMPARE((QStringList{l.Code, l.Name, l.ProUnit, l.Remark}),
             (QStringList{d.lines[0].Code, d.lines[0].Name, d.lines[0].ProUnit, d.lines[0].Remark}));
    // The student went into the register once, and is found again by the same texts.
    QVERIFY(ReceiptStore::SaveNewReceipt(oneLineDraft(QStringLiteral("M1")), actor()).ok);
    ReceiptDraft again = oneLineDraft(QStringLiteral("M2"));
    again.student = d.student;
    QVERIFY(ReceiptStore::SaveNewReceipt(again, actor()).ok);
    QCOMPARE(count("tb_Student"), 2);
}

// The connection to the server ends while a receipt's lines are being
// written (the server ends the session, as when it is stopped): nothing of
// the receipt is stored, the save says why, and the next save reconnects.
void TestReceiptStore::serverGoneMidSaveStoresNothing()
{
    if (!TestServer::Wanted())
        QSKIP("only a server connection can go away in the middle of a save");
    QVERIFY(
        run(QStringLiteral("create function end_session() returns trigger language plpgsql as "
                           "$$ begin perform pg_terminate_backend(pg_backend_pid()); return new; end $$")));
    QVERIFY(run(QStringLiteral("create trigger end_on_second_line before insert on tb_ReceiptDetail "
                               "for each row when (new.\"index\" = 2) execute function end_session()")));
    ReceiptDraft d = oneLineDraft(QStringLiteral("T001"));
    d.lines[1] =
        line(QStringLiteral("B02"), QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("20.00"));
    // The counter is read first, to show below that the failed save did not move it.
    const QString before = counter();
    const SaveOutcome out = ReceiptStore::SaveNewReceipt(d, actor());
    QVERIFY(!out.ok);
    QVERIFY2(out.error.contains(QStringLiteral("没有保存任何数据")), qPrintable(out.error));
    // A new connection sees nothing of it, and the counter as it was.
    QCOMPARE(count("tb_ReceiptMain"), 0);
    QCOMPARE(count("tb_ReceiptDetail"), 0);
    QCOMPARE(count("tb_Student"), 0);
    QCOMPARE(counter(), before);
    QVERIFY(run(QStringLiteral("drop trigger end_on_second_line on tb_ReceiptDetail")));
    // The retry must reconnect on its own and store both lines.
    const SaveOutcome retried = ReceiptStore::SaveNewReceipt(d, actor());
    QVERIFY2(retried.ok, qPrintable(retried.error));
    QCOMPARE(count("tb_ReceiptDetail"), 2);
}

// Another desk holds the numbering lock (it is saving): the save waits a
// little at a time, says that it waits, and gives up with the desk's
// message when its patience is spent; nothing is stored and the receipt
// is the caller's still. Once the other desk is done it saves.
void TestReceiptStore::anotherDeskKeepsTheSaveWaiting()
{
    // A second connection to the same database opens a transaction and takes the numbering lock,
    // which it holds until that transaction ends.
    auto holder = std::make_unique<Db::ScopedConnection>(Db::Current());
    QVERIFY(holder->isOpen());
    auto held = std::make_unique<TransactionGuard>(holder->database());
    QVERIFY2(held->isActive(), qPrintable(held->errorText()));
    QSqlQuery lock(holder->database());
    QVERIFY(lock.exec(LockNumberingStatement()));

    // Each lock wait lasts 300 ms and the save gives up after 2000 ms. The callback records each
    // wait it is told of; the checks require at least one, in non-decreasing order.
    Db::WritePatience patience;
    patience.lockWaitMs = 300;
    patience.giveUpAfterMs = 2000;
    QList<int> waited;
    patience.waiting = [&waited](int ms) { waited << ms; };
    const ReceiptDraft d = oneLineDraft(QString());
    SaveOutcome out = ReceiptStore::SaveNewReceipt(d, actor(), patience);
    QVERIFY(!out.ok);
    QVERIFY(out.busy);
    QVERIFY(out.notice);
    QCOMPARE(out.error, QStringLiteral("另一台电脑正在保存，请稍后再试"));
    QVERIFY(!waited.isEmpty());
    QVERIFY(std::is_sorted(waited.begin(), waited.end()));
    QCOMPARE(count("tb_ReceiptMain"), 0);

    // The lock is released in turn: the query is finished, the transaction guard is dropped, then
    // the connection closes.
    lock.finish();
    held.reset();
    holder.reset();
    // The counter still reads 001, so giving up took no number.
    QCOMPARE(counter(), QStringLiteral("001"));
    out = ReceiptStore::SaveNewReceipt(d, actor(), patience);
    QVERIFY2(out.ok, qPrintable(out.error));
    QCOMPARE(count("tb_ReceiptMain"), 1);
}

void TestReceiptStore::lostCommitIsLookedUp_data()
{
    QTest::addColumn<int>("cut");
    QTest::addColumn<bool>("stored");
    // The cut falls either after the server committed, so the receipt exists but the answer is
    // lost, or before the commit reached it, so nothing exists.
    QTest::newRow("the answer lost after the server committed") << int(CommitCutter::Cut::AfterCommit) << true;
    QTest::newRow("the connection lost before the commit arrived") << int(CommitCutter::Cut::BeforeCommit) << false;
}

// The connection ends while the commit travels: the save does not claim
// that nothing was stored. It connects again, looks the receipt up and
// says what the database holds; the receipt is never stored twice.
void TestReceiptStore::lostCommitIsLookedUp()
{
    QFETCH(int, cut);
    QFETCH(bool, stored);
    if (!TestServer::Wanted())
        QSKIP("a commit of the file cannot be half heard: it is the program's own");
    // The relay stands between the program and the server. UseServer routes the connection through
    // it, and cutNextCommit drops the connection once around the next commit.
    const Db::ServerAddress direct = TestServer::Address(m_folder->serverDatabase());
    CommitCutter relay(direct.host, direct.port);
    Db::ServerAddress relayed = direct;
    relayed.port = relay.port();
    Db::UseServer(relayed);
    relay.cutNextCommit(CommitCutter::Cut(cut));
    const ReceiptDraft d = oneLineDraft(QStringLiteral("L001"));
    SaveOutcome out = ReceiptStore::SaveNewReceipt(d, actor());
    QCOMPARE(relay.cuts(), 1);
    // Either way the save reconnects and checks what was stored instead of reporting a failure.
    QVERIFY(out.lookedUp);
    QCOMPARE(out.ok, stored);
    QCOMPARE(count("tb_ReceiptMain"), stored ? 1 : 0);
    QCOMPARE(count("tb_ReceiptDetail"), stored ? 1 : 0);
    if (stored) {
        QCOMPARE(out.receiptNo, QStringLiteral("L001"));
        // A number of its own, not the scheme's next: the counter stays.
        QCOMPARE(counter(), QStringLiteral("001"));
    } else {
        QVERIFY2(out.error.contains(QStringLiteral("没有保存")), qPrintable(out.error));
        QVERIFY(!out.unknown);
        // Saved again, it is stored once.
        out = ReceiptStore::SaveNewReceipt(d, actor());
        // The retry stores the receipt once and needs no lookup.
        QVERIFY2(out.ok && !out.lookedUp, qPrintable(out.error));
        QCOMPARE(count("tb_ReceiptMain"), 1);
    }
    // Points the connection back at the server directly; the relay is destroyed when the test
    // returns.
    Db::UseServer(direct);
}

QTEST_GUILESS_MAIN(TestReceiptStore)
#include "tst_receiptstore.moc"
