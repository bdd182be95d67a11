/*
 * Exercises RefundStore: saving refund slips against a receipt's lines, voiding those slips, and
 * how slips in force block ReceiptVoid, ReceiptStore and ReceiptListStore. Every test starts from
 * a fresh workspace holding receipt SJ001 with two lines, and cleanup resets the Clock offset so a
 * shifted date cannot leak into the next test. Helpers turn the refundable figures, the slips, the
 * log and the refund number counter into strings, with one amount column normalized to two
 * decimals, so each state is compared whole. The tests cover partial and repeated refunds up to
 * what was paid, refusals that store nothing, voids on either side, numbering, and two threads
 * competing for the same line.
 */
#include "TestSupport.h"

#include "core/Clock.h"
#include "core/Money.h"
#include "data/Records.h"
#include "data/SqlHelpers.h"
#include "receipts/ReceiptListStore.h"
#include "receipts/ReceiptNoFormat.h"
#include "receipts/ReceiptStore.h"
#include "receipts/ReceiptVoid.h"
#include "receipts/RefundStore.h"

#include <QMutex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QThread>

#include <atomic>
#include <latch>

namespace {

// Same shape of user as in the void tests: fixed id, empty third field, active status; only name
// and role differ.
TUser user(const QString& name, const QString& power)
{
    return TUser{QStringLiteral("2"), name, QString(), power, kStatusActive};
}

const TUser kAdmin = user(QStringLiteral("系统管理员"), kRoleAdmin);
const TUser kClerk = user(QStringLiteral("张三"), kRoleUser);

/// A receipt of two lines: 学费 1 × 2680 and 教材费 2 × 45.5.
void addReceipt(const QString& no)
{
    // The Total of 2771 equals the sum of the line subtotals, 2680 + 91 (2 × 45.5), so the receipt
    // total and the per-line paid amounts agree.
    QVERIFY(
        ExecSql(QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, StudentName, School, "
                               "Paytype, Total) values (?, '2024-03-01 09:30:00', '王小明', '一小', '现金', "
                               "2771)"),
                {no}));
    // Both lines go in one multi-row insert, so no is bound twice, once per row.
    QVERIFY(
        ExecSql(QStringLiteral("insert into tb_ReceiptDetail (ReceiptNO, \"index\", Code, Name, Num, Price, "
                               "SubTotal) values (?, 1, 'XF', '学费', 1, 2680, 2680), "
                               "(?, 2, 'JC', '教材费', 2, 45.5, 91)"),
                {no, no}));
}

// Builds a draft from the receipt number, a fixed pay type, the reason and the lines. Each line
// draft holds the line index, then a quantity, then an amount, and either of the last two may be
// left empty.
RefundStore::RefundDraft refund(const QString& receiptNo, QList<RefundStore::RefundLineDraft> lines,
                                const QString& reason = QStringLiteral("退学"))
{
    return {receiptNo, QStringLiteral("现金"), reason, std::move(lines)};
}

// Saves as the admin unless another actor is passed, so most calls exercise only amounts and
// quantities.
SaveOutcome save(const RefundStore::RefundDraft& draft, const TUser& actor = kAdmin)
{
    return RefundStore::SaveRefund(draft, actor);
}

/// Per line of @p receiptNo: "index paid/refunded/refundable quantity".
QStringList refundable(const QString& receiptNo)
{
    // When the lookup fails, the result is a single entry starting "none: " and holding the error,
    // so a failed comparison shows why.
    QString error;
    const auto r = RefundStore::Refundable(receiptNo, &error);
    if (!r)
        return {QStringLiteral("none: ") + error};
    QStringList out;
    // The first arg fills %1 with the index; the four-string arg then fills %2 to %5 in order.
    // refundedNum is empty while nothing was refunded by quantity, which is why several expected
    // strings end in a space.
    for (const RefundStore::RefundableLine& line : r->lines)
        out << QStringLiteral("%1 %2/%3/%4 %5")
                   .arg(line.lineIndex)
                   .arg(line.paid.toText(), line.refunded.toText(), line.refundable().toText(),
                        line.refundedNum);
    return out;
}

/// The rows of @p sql, columns joined by '|', the column @p amount written
/// with two decimals (the server and the file write numbers differently).
QStringList rows(const QString& sql, int amount)
{
    // Every column except the one at index amount goes through FieldText, and that one also goes
    // through AmountText, so 2771 and 2771.00 read alike. An index past the last column leaves
    // every cell unnormalized.
    QSqlQuery query = GetQuery(sql);
    QStringList out;
    while (query.next()) {
        QStringList cells;
        for (int i = 0; i < query.record().count(); ++i)
            cells << (i == amount ? AmountText(FieldText(query.value(i))) : FieldText(query.value(i)));
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Column 2, Total, is the one normalized.
QStringList slips()
{
    return rows(QStringLiteral("select RefundNO, ReceiptNO, Total, Status from tb_RefundMain order by Id"),
                2);
}

// Column 3, Total, is normalized; Reason holds the text RefundStore builds for the log.
QStringList logRows()
{
    return rows(QStringLiteral("select Action, Who, ReceiptNO, Total, Reason from tb_ReceiptLog order by Id"),
                3);
}

// BeginNum is the counter for the next refund number, kept as text: "001" before any slip, "004"
// after three. value(0) yields an empty string if the table has no row.
QString counter()
{
    return QueryToStrings(QStringLiteral("select BeginNum from tb_RefundNO")).value(0);
}

// The date part comes from Clock, so after Clock::SetOffset it follows the shifted day just as the
// refund numbers do.
QString today(int days = 0)
{
    return ReceiptNoFormat::DatePart(Clock::Today().addDays(days));
}

} // namespace

// Registers RefundDraft with the meta-type system so that it can be a QTest data column.
Q_DECLARE_METATYPE(RefundStore::RefundDraft)

class TestRefundStore : public QObject
{
    Q_OBJECT
private:
    // A fresh database for each test function and each data row.
    TestWorkspace m_work;

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_work.start());
        // Every test starts with SJ001 stored.
        addReceipt(QStringLiteral("SJ001"));
    }
    void cleanup()
    {
        // QTest calls cleanup even after a failed test, so a day shift set by a test is always
        // undone here.
        Clock::SetOffset(0);
        m_work.stop();
    }

    // Refunds of part of a line, then the rest over several slips: each
    // slip is taken off what is still refundable, up to what was paid and
    // never beyond, by amount and by quantity alike. Each one is logged on
    // the receipt with its amount.
    void severalRefundsUpToWhatWasPaid()
    {
        // Lowercase "sj001" finds the stored SJ001. Before any refund, each line's refundable
        // amount equals its paid subtotal.
        QCOMPARE(refundable(QStringLiteral("sj001")),
                 (QStringList{"1 2680.00/0.00/2680.00 ", "2 91.00/0.00/91.00 "}));
        SaveOutcome out = save(refund(QStringLiteral("sj001"), {{1, {}, QStringLiteral("1000")}}));
        QVERIFY2(out.ok, qPrintable(out.error));
        // The first slip of the day gets counter 001.
        QCOMPARE(out.receiptNo, "TF" + today() + "001");
        out = save(refund(QStringLiteral("SJ001"),
                          {{1, {}, QStringLiteral("1679.99")}, {2, QStringLiteral("1"), {}}}));
        QVERIFY2(out.ok, qPrintable(out.error));
        QCOMPARE(refundable(QStringLiteral("SJ001")),
                 (QStringList{"1 2680.00/2679.99/0.01 ", "2 91.00/45.50/45.50 1.00"}));

        // One fen or one piece more than is left is refused.
        out = save(refund(QStringLiteral("SJ001"), {{1, {}, QStringLiteral("0.02")}}));
        // A refused save sets notice, and badLine points to the offending line.
        QVERIFY(!out.ok && out.notice);
        QCOMPARE(out.error, QStringLiteral("第 1 行“学费”最多还能退 0.01 元，不能退 0.02 元。"));
        QCOMPARE(out.badLine, 1);
        // The quantity check reports the limit and the request as quantities with two decimals,
        // not as money.
        out = save(refund(QStringLiteral("SJ001"), {{2, QStringLiteral("1.5"), {}}}));
        QCOMPARE(out.error, QStringLiteral("第 2 行“教材费”最多还能退数量 1.00，不能退 1.50。"));
        QCOMPARE(out.badLine, 2);

        // The third slip takes exactly what is left, 0.01 + 45.50 = 45.51, which brings both lines
        // to zero.
        out = save(
            refund(QStringLiteral("SJ001"), {{1, {}, QStringLiteral("0.01")}, {2, QStringLiteral("1"), {}}}));
        QVERIFY2(out.ok, qPrintable(out.error));
        QCOMPARE(refundable(QStringLiteral("SJ001")),
                 (QStringList{"1 2680.00/2680.00/0.00 ", "2 91.00/91.00/0.00 2.00"}));
        out = save(refund(QStringLiteral("SJ001"), {{2, {}, QStringLiteral("0.01")}}));
        QCOMPARE(out.error, QStringLiteral("第 2 行“教材费”最多还能退 0.00 元，不能退 0.01 元。"));

        const QString d = today();
        QCOMPARE(slips(),
                 (QStringList{"TF" + d + "001|SJ001|1000.00|退费", "TF" + d + "002|SJ001|1725.49|退费",
                              "TF" + d + "003|SJ001|45.51|退费"}));
        QCOMPARE(
            rows(QStringLiteral("select LineIndex, Num, SubTotal from tb_RefundDetail where RefundNO = '%1' "
                                "order by \"index\"")
                     .arg("TF" + d + "002"),
                 2),
            (QStringList{"1||1679.99", "2|1|45.50"}));
        // Each slip is logged against the receipt with the slip's total and a reason text naming
        // the slip number and the pay type.
        QCOMPARE(logRows(), (QStringList{"退费|系统管理员|SJ001|1000.00|退费单 TF" + d + "001（现金）：退学",
                                         "退费|系统管理员|SJ001|1725.49|退费单 TF" + d + "002（现金）：退学",
                                         "退费|系统管理员|SJ001|45.51|退费单 TF" + d + "003（现金）：退学"}));
        // Three slips were stored, so the counter stands at 004; the refused saves did not advance
        // it.
        QCOMPARE(counter(), QStringLiteral("004"));
    }

    // Whatever is refused stores nothing: no slip, no line, no log row, the
    // counter as it was.
    void badInputStoresNothing_data()
    {
        using Line = RefundStore::RefundLineDraft;
        // Each row pairs a draft with whether the admin saves it, the exact message and the line
        // it points to. Rows where no single line is at fault expect -1.
        QTest::addColumn<RefundStore::RefundDraft>("draft");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("badLine");
        const QString no = QStringLiteral("SJ001");
        // 10.125 has three decimals and is refused on its form alone.
        QTest::newRow("three decimals")
            << refund(no, {Line{1, {}, QStringLiteral("10.125")}}) << true
            << QStringLiteral("第 1 行的退费金额“10.125”最多只能有两位小数。") << 1;
        QTest::newRow("zero") << refund(no, {Line{1, {}, QStringLiteral("0.00")}}) << true
                              << QStringLiteral("第 1 行的退费金额必须大于零。") << 1;
        QTest::newRow("negative") << refund(no, {Line{2, {}, QStringLiteral("-5")}}) << true
                                  << QStringLiteral("第 2 行的退费金额必须大于零。") << 2;
        QTest::newRow("negative quantity") << refund(no, {Line{2, QStringLiteral("-1"), {}}}) << true
                                           << QStringLiteral("第 2 行的退费数量必须大于零。") << 2;
        QTest::newRow("no number") << refund(no, {Line{1, {}, QStringLiteral("十元")}}) << true
                                   << QStringLiteral("第 1 行的退费金额“十元”不是数字。") << 1;
        QTest::newRow("more than paid")
            << refund(no, {Line{1, {}, QStringLiteral("2680.01")}}) << true
            << QStringLiteral("第 1 行“学费”最多还能退 2680.00 元，不能退 2680.01 元。") << 1;
        QTest::newRow("more than sold")
            << refund(no, {Line{2, QStringLiteral("3"), {}}}) << true
            << QStringLiteral("第 2 行“教材费”最多还能退数量 2.00，不能退 3.00。") << 2;
        // One piece is within the quantity sold, but 91.01 is beyond the 91.00 paid, so an
        // explicit amount is checked against the line even when a quantity is also given.
        QTest::newRow("quantity within, amount beyond")
            << refund(no, {Line{2, QStringLiteral("1"), QStringLiteral("91.01")}}) << true
            << QStringLiteral("第 2 行“教材费”最多还能退 91.00 元，不能退 91.01 元。") << 2;
        QTest::newRow("no such line") << refund(no, {Line{3, {}, QStringLiteral("1")}}) << true
                                      << QStringLiteral("收据“SJ001”没有第 3 行。") << 3;
        QTest::newRow("a line twice")
            << refund(no, {Line{1, {}, QStringLiteral("1")}, Line{1, {}, QStringLiteral("2")}}) << true
            << QStringLiteral("第 1 行填写了两次。") << 1;
        // A single line holding only a blank quantity and no amount counts as nothing to refund.
        QTest::newRow("nothing to refund") << refund(no, {Line{1, QStringLiteral(" "), {}}}) << true
                                           << QStringLiteral("请至少填写一行退费数量或金额。") << -1;
        QTest::newRow("no reason") << refund(no, {Line{1, {}, QStringLiteral("1")}}, QStringLiteral("  "))
                                   << true << QStringLiteral("请填写退费原因。") << -1;
        // The draft is otherwise valid, so only the clerk's role causes the refusal.
        QTest::newRow("ordinary user") << refund(no, {Line{1, {}, QStringLiteral("1")}}) << false
                                       << QStringLiteral("只有管理员才能退费") << -1;
        // The lines would be valid on SJ001; only the unknown receipt number causes the refusal.
        QTest::newRow("receipt not stored")
            << refund(QStringLiteral("SJ999"), {Line{1, {}, QStringLiteral("1")}}) << true
            << QStringLiteral("收据“SJ999”不存在（可能已被删除），无法退费。") << -1;
    }
    void badInputStoresNothing()
    {
        QFETCH(RefundStore::RefundDraft, draft);
        QFETCH(bool, admin);
        QFETCH(QString, error);
        QFETCH(int, badLine);
        // Every refusal must leave the slips, the detail lines and the log empty and the counter
        // at 001, just as init left them.
        const SaveOutcome out = save(draft, admin ? kAdmin : kClerk);
        QVERIFY(!out.ok);
        QVERIFY(out.notice);
        QCOMPARE(out.error, error);
        QCOMPARE(out.badLine, badLine);
        QCOMPARE(slips(), QStringList());
        QCOMPARE(QueryToStrings(QStringLiteral("select count(*) from tb_RefundDetail")), QStringList{"0"});
        QCOMPARE(logRows(), QStringList());
        QCOMPARE(counter(), QStringLiteral("001"));
    }

    // A void receipt gives nothing back; a refund voided gives its amount
    // back to what is refundable, is logged, and is voided only once.
    void voidsOnEitherSide()
    {
        QString error;
        addReceipt(QStringLiteral("SJ002"));
        // SJ002 is voided first; a refund against it is then refused and no slip is stored.
        QVERIFY(ReceiptVoid::VoidReceipt(QStringLiteral("SJ002"), QStringLiteral("开错"), kAdmin, &error));
        SaveOutcome out = save(refund(QStringLiteral("SJ002"), {{1, {}, QStringLiteral("1")}}));
        QCOMPARE(out.error, QStringLiteral("收据“SJ002”已作废，不能退费。"));
        QCOMPARE(slips(), QStringList());

        out = save(
            refund(QStringLiteral("SJ001"), {{1, {}, QStringLiteral("2680")}, {2, QStringLiteral("2"), {}}}));
        QVERIFY2(out.ok, qPrintable(out.error));
        QCOMPARE(refundable(QStringLiteral("SJ001")),
                 (QStringList{"1 2680.00/2680.00/0.00 ", "2 91.00/91.00/0.00 2.00"}));
        // The clerk and then a blank reason are refused, and the void that follows still succeeds,
        // so the slip was left in force by both refusals.
        QVERIFY(!RefundStore::VoidRefund(out.receiptNo, QStringLiteral("退错了"), kClerk, &error));
        QCOMPARE(error, QStringLiteral("只有管理员才能退费"));
        QVERIFY(!RefundStore::VoidRefund(out.receiptNo, QStringLiteral(" "), kAdmin, &error));
        QCOMPARE(error, QStringLiteral("请填写作废原因。"));
        // The slip number is given in lowercase and is still found.
        QVERIFY2(RefundStore::VoidRefund(out.receiptNo.toLower(), QStringLiteral("退错了"), kAdmin, &error),
                 qPrintable(error));
        // Voiding the slip makes both lines fully refundable again, quantity included.
        QCOMPARE(refundable(QStringLiteral("SJ001")),
                 (QStringList{"1 2680.00/0.00/2680.00 ", "2 91.00/0.00/91.00 "}));
        QVERIFY(!RefundStore::VoidRefund(out.receiptNo, QStringLiteral("再作废"), kAdmin, &error));
        QCOMPARE(error, QStringLiteral("退费单“%1”已经作废。").arg(out.receiptNo));
        QVERIFY(!RefundStore::VoidRefund(QStringLiteral("TF999"), QStringLiteral("无"), kAdmin, &error));
        QCOMPARE(error, QStringLiteral("退费单“TF999”不存在。"));
        // mid(1) skips the log row of the SJ002 void. The slip and its void are both logged on
        // SJ001 with the slip total; the void's text names the slip and its own reason.
        QCOMPARE(logRows().mid(1),
                 (QStringList{"退费|系统管理员|SJ001|2771.00|退费单 " + out.receiptNo + "（现金）：退学",
                              "作废退费|系统管理员|SJ001|2771.00|退费单 " + out.receiptNo + "：退错了"}));

        // Refundable again in full.
        out = save(refund(QStringLiteral("SJ001"), {{1, {}, QStringLiteral("2680")}}));
        // Success here shows that the voided slip no longer counts as refunded.
        QVERIFY2(out.ok, qPrintable(out.error));
    }

    // A receipt with a refund in force is neither voided nor corrected,
    // saying why; once its refunds are voided, both work again.
    void refundsHoldTheReceipt()
    {
        const SaveOutcome refunded = save(refund(QStringLiteral("SJ001"), {{1, {}, QStringLiteral("100")}}));
        QVERIFY2(refunded.ok, qPrintable(refunded.error));
        QString error;
        // While the slip is in force, voiding the receipt is refused and the receipt stays valid.
        QVERIFY(!ReceiptVoid::VoidReceipt(QStringLiteral("SJ001"), QStringLiteral("开错"), kAdmin, &error));
        QCOMPARE(error, QStringLiteral("收据“SJ001”已有退费，请先作废它的退费单。"));
        QVERIFY(!ReceiptVoid::IsVoid(QStringLiteral("SJ001")));

        std::optional<ReceiptDraft> draft = ReceiptStore::LoadReceipt(QStringLiteral("SJ001"), &error);
        QVERIFY2(draft, qPrintable(error));
        draft->lines[0].Price = QStringLiteral("2000");
        SaveOutcome out = ReceiptStore::UpdateReceipt(*draft, kAdmin);
        QVERIFY(!out.ok);
        QVERIFY2(out.error.endsWith(QStringLiteral("收据“SJ001”已有退费，请先作废它的退费单。")),
                 qPrintable(out.error));
        QCOMPARE(QueryToStrings(QStringLiteral("select Total from tb_ReceiptMain where ReceiptNO = 'SJ001'")),
                 QStringList{"2771"});

        // Nor is it deleted, whole, line by line or with all the others:
        // the slip would be left paying back lines that no longer exist.
        const QString logRows = QStringLiteral("select count(*) from tb_ReceiptLog");
        // The local logRows holds a query text and hides the helper of the same name. The count
        // taken here must be the same after the three refused deletions.
        const QStringList logged = QueryToStrings(logRows);
        bool found = false;
        // All three deletion paths give the same refusal, and neither the detail lines nor the log
        // change.
        QVERIFY(!ReceiptListStore::DeleteReceipt(QStringLiteral("SJ001"), kAdmin, QStringLiteral("删"),
                                                 &found, &error));
        QCOMPARE(error, QStringLiteral("收据“SJ001”已有退费，请先作废它的退费单。"));
        QVERIFY(!ReceiptListStore::DeleteReceiptDetail(QStringLiteral("SJ001"), kAdmin, QStringLiteral("删"),
                                                       &error));
        QCOMPARE(error, QStringLiteral("收据“SJ001”已有退费，请先作废它的退费单。"));
        QVERIFY(!ReceiptListStore::DeleteAllReceipts(kAdmin, QStringLiteral("删"), &error));
        QCOMPARE(error, QStringLiteral("收据“SJ001”已有退费，请先作废它的退费单。"));
        QCOMPARE(
            QueryToStrings(QStringLiteral("select count(*) from tb_ReceiptDetail where ReceiptNO = 'SJ001'")),
            QStringList{"2"});
        QCOMPARE(QueryToStrings(logRows), logged);

        // Once the slip is voided, the draft from before updates successfully, then the receipt is
        // voided and deleted. The update has to come before the void, because a void receipt
        // cannot be corrected.
        QVERIFY(RefundStore::VoidRefund(refunded.receiptNo, QStringLiteral("退错了"), kAdmin, &error));
        out = ReceiptStore::UpdateReceipt(*draft, kAdmin);
        QVERIFY2(out.ok, qPrintable(out.error));
        QVERIFY2(ReceiptVoid::VoidReceipt(QStringLiteral("SJ001"), QStringLiteral("开错"), kAdmin, &error),
                 qPrintable(error));
        QVERIFY2(ReceiptListStore::DeleteReceipt(QStringLiteral("SJ001"), kAdmin, QStringLiteral("删"),
                                                 &found, &error),
                 qPrintable(error));
        QVERIFY(found);
    }

    // Refund numbers come from their own scheme: its prefix, today's date
    // part (past midnight the next day's), a counter that moves on; a
    // number already stored is refused rather than given twice.
    void numbersAdvanceAndNeverRepeat()
    {
        const auto one = [] { return save(refund(QStringLiteral("SJ001"), {{1, {}, QStringLiteral("1")}})); };
        QCOMPARE(one().receiptNo, "TF" + today() + "001");
        // Shifting the clock by a day changes the date part, while the counter goes on to 002
        // rather than starting again.
        Clock::SetOffset(24 * 3600);
        QCOMPARE(one().receiptNo, "TF" + today() + "002");
        // With the custom prefix "tk" and PreDate set to 0, the number is the prefix followed by
        // the counter, with no date part.
        QVERIFY(ExecSql(QStringLiteral("update tb_RefundNO set PreCustom = 'tk', PreDate = 0")));
        QCOMPARE(one().receiptNo, QStringLiteral("tk003"));
        // Setting the counter back to 003 makes the next number tk003 again, which already exists,
        // so the save is refused.
        QVERIFY(ExecSql(QStringLiteral("update tb_RefundNO set BeginNum = '003'")));
        const SaveOutcome out = one();
        QVERIFY(!out.ok);
        QVERIFY2(out.error.endsWith(
                     QStringLiteral("退费单号“tk003”已经存在，请在【收据编号】中修改退费单的起始数字。")),
                 qPrintable(out.error));
        // Still three slips, and the receipt counter in tb_ReceiptNO is untouched at 001, so
        // refund numbering does not draw on it.
        QCOMPARE(slips().size(), 3);
        // Receipts keep their own scheme.
        QCOMPARE(QueryToStrings(QStringLiteral("select BeginNum from tb_ReceiptNO")), QStringList{"001"});
    }

    // Two desks paying back the same line at the same moment, each all that
    // is left of it: one of them gets it, the other is told, and never is
    // more paid back than was paid. Each desk is a thread with its own
    // connection.
    void twoDesksRefundTheSameLine()
    {
        // Ten rounds, each on its own receipt, give the race several chances to go wrong.
        constexpr int kRounds = 10;
        for (int round = 0; round < kRounds; ++round) {
            const QString no = QStringLiteral("SK%1").arg(round);
            addReceipt(no);
            // The latch counts 2, so both threads block until both have arrived, and then their
            // saves start together.
            std::latch start(2);
            std::atomic<int> stored{0};
            QStringList refusals;
            QMutex mutex;
            QList<QThread*> desks;
            for (int d = 0; d < 2; ++d) {
                // Both lambdas capture by reference. The locals outlive the threads because each
                // thread is waited for before the round ends. stored is atomic and refusals is
                // guarded by mutex because both threads write to them.
                desks << QThread::create([&] {
                    start.arrive_and_wait();
                    const SaveOutcome out =
                        save(refund(no, {{1, {}, QStringLiteral("2000")}, {2, QStringLiteral("2"), {}}}));
                    if (out.ok) {
                        ++stored;
                    } else {
                        QMutexLocker lock(&mutex);
                        refusals << out.error;
                    }
                });
                desks.last()->start();
            }
            for (QThread* desk : desks) {
                // Waits up to 60 seconds per thread, then deletes it; the caller owns a thread
                // made by QThread::create.
                QVERIFY(desk->wait(60000));
                delete desk;
            }
            QCOMPARE(stored.load(), 1);
            QCOMPARE(refusals.size(), 1);
            QVERIFY2(refusals[0].contains(QStringLiteral("最多还能退")), qPrintable(refusals[0]));
            QCOMPARE(refundable(no), (QStringList{"1 2680.00/2000.00/680.00 ", "2 91.00/91.00/0.00 2.00"}));
        }
        // Every stored slip across all rounds has a distinct number, so the concurrent saves never
        // handed out a number twice.
        QCOMPARE(QueryToStrings(QStringLiteral("select count(distinct RefundNO) from tb_RefundMain")),
                 QStringList{QString::number(kRounds)});
    }

    // A receipt voided by another desk while this one is about to pay it
    // back: the refund reads the receipt again under its lock and refuses.
    void receiptVoidedMeanwhile()
    {
        // The test thread and one other thread meet at the latch; then one refunds the receipt
        // while the other voids it.
        const QString no = QStringLiteral("SJ001");
        std::latch start(2);
        QString voidError;
        bool voided = false;
        QThread* other = QThread::create([&] {
            start.arrive_and_wait();
            voided = ReceiptVoid::VoidReceipt(no, QStringLiteral("开错"), kAdmin, &voidError);
        });
        other->start();
        start.arrive_and_wait();
        const SaveOutcome out = save(refund(no, {{1, {}, QStringLiteral("100")}}));
        QVERIFY(other->wait(60000));
        delete other;
        // Whichever came first, never both.
        QVERIFY2(voided != out.ok, qPrintable(voidError + out.error));
        if (voided)
            QCOMPARE(out.error, QStringLiteral("收据“SJ001”已作废，不能退费。"));
        else
            QCOMPARE(voidError, QStringLiteral("收据“SJ001”已有退费，请先作废它的退费单。"));
    }
};

// Runs the test object under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestRefundStore)

#include "tst_refundstore.moc"
