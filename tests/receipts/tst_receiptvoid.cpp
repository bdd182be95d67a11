/*
 * Exercises voiding and taking back a void through ReceiptVoid against a workspace database that
 * init starts and cleanup stops, so each test begins from empty tables. Helpers insert a receipt
 * with one detail line through ExecSql, and read the void columns and the log table back as
 * '|'-joined strings so that whole rows compare in one QCOMPARE. The tests check that a void and a
 * take-back each write both the receipt's columns and a log row, and that every refusal leaves
 * both untouched. They also check that any reason text is kept as given, that ReceiptStore refuses
 * to update a receipt whose stored status is not the issued one, and that ReceiptListStore
 * deletions leave one log row per receipt.
 */
#include "TestSupport.h"

#include "data/Records.h"
#include "data/SqlHelpers.h"
#include "receipts/ReceiptListStore.h"
#include "receipts/ReceiptLog.h"
#include "receipts/ReceiptStore.h"
#include "receipts/ReceiptVoid.h"

#include <QTest>

namespace {

// Builds a TUser with the fixed id "2", the given display name and role, an empty third field and
// kStatusActive, so kAdmin and kClerk differ only in name and role.
TUser user(const QString& name, const QString& power)
{
    return TUser{QStringLiteral("2"), name, QString(), power, kStatusActive};
}

// The admin's name is what the VoidBy column and the Who field of the log are expected to hold, so
// the expected strings below depend on it.
const TUser kAdmin = user(QStringLiteral("系统管理员"), kRoleAdmin);
const TUser kClerk = user(QStringLiteral("张三"), kRoleUser);

// Inserts a header and one detail line whose price and subtotal both equal the total, 150 by
// default. The fixed date and student name reappear in the expected log rows. A failing QVERIFY
// here returns only from this helper, not from the calling test.
void addReceipt(const QString& no, const QString& total = QStringLiteral("150"))
{
    QVERIFY(ExecSql(QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, StudentName, Total) "
                                   "values (?, '2018-06-01 09:30:00', '王小明', ?)"),
                    {no, total}));
    // index is quoted because it is an SQL keyword.
    QVERIFY(ExecSql(QStringLiteral("insert into tb_ReceiptDetail (ReceiptNO, \"index\", Name, Num, Price, "
                                   "SubTotal) values (?, 1, '学费', 1, ?, ?)"),
                    {no, total, total}));
}

// Status, VoidReason and VoidBy are joined with || and no coalesce, and a NULL operand makes the
// whole SQL concatenation NULL. The expected '|||<null>' after a take-back therefore requires
// those three to be empty strings, while VoidTime alone goes back to NULL. An unknown number gives
// an empty list.
QStringList voidColumns(const QString& no)
{
    return QueryToStrings(
        QStringLiteral("select Status || '|' || VoidReason || '|' || VoidBy || '|' || "
                       "coalesce(VoidTime, '<null>') from tb_ReceiptMain where ReceiptNO = ?"),
        {no});
}

// Reads the whole log in insertion order by Id, one row per entry, so a test compares the full
// sequence of actions rather than single rows.
QStringList logRows()
{
    return QueryToStrings(QStringLiteral("select Action || '|' || Who || '|' || ReceiptNO || '|' || "
                                         "ReceiptDate || '|' || StudentName || '|' || Total || '|' || Reason "
                                         "from tb_ReceiptLog order by Id"));
}

} // namespace

class TestReceiptVoid : public QObject
{
    Q_OBJECT
private:
    // start() in init and stop() in cleanup run around every test function and every data row,
    // giving each a fresh database.
    TestWorkspace m_work;

private Q_SLOTS:
    void init() { QVERIFY(m_work.start()); }
    void cleanup() { m_work.stop(); }

    // An administrator voids a receipt and takes the void back, each with
    // its reason in the log; the receipt stays stored throughout.
    void voidAndTakeBack()
    {
        // The void is asked for with the lowercase "sj001" while the stored number is uppercase,
        // so this test also relies on the number being matched regardless of case.
        addReceipt(QStringLiteral("SJ001"));
        QString error;
        QVERIFY2(
            ReceiptVoid::VoidReceipt(QStringLiteral("sj001"), QStringLiteral("金额写错"), kAdmin, &error),
            qPrintable(error));
        QVERIFY(ReceiptVoid::IsVoid(QStringLiteral("SJ001")));
        const QStringList voided = voidColumns(QStringLiteral("SJ001"));
        // Only the start of the void column string is checked, because the stored void time
        // depends on when the test runs.
        QVERIFY2(voided.value(0).startsWith(QStringLiteral("作废|金额写错|系统管理员|20")),
                 qPrintable(voided.value(0)));

        QVERIFY2(
            ReceiptVoid::UnvoidReceipt(QStringLiteral("SJ001"), QStringLiteral("作废错了"), kAdmin, &error),
            qPrintable(error));
        QVERIFY(!ReceiptVoid::IsVoid(QStringLiteral("SJ001")));
        // After the take-back the status, reason and voider are empty again and the void time is
        // NULL.
        QCOMPARE(voidColumns(QStringLiteral("SJ001")), QStringList{QStringLiteral("|||<null>")});
        // Each log row copies the receipt's date, student and total as they stood at the time of
        // the action, followed by that step's own reason.
        QCOMPARE(logRows(),
                 (QStringList{"作废|系统管理员|SJ001|2018-06-01 09:30:00|王小明|150|金额写错",
                              "取消作废|系统管理员|SJ001|2018-06-01 09:30:00|王小明|150|作废错了"}));
        // Neither step touches the detail table: the single inserted line is still there.
        QCOMPARE(QueryToStrings(QStringLiteral("select count(*) from tb_ReceiptDetail")), QStringList{"1"});
    }

    // Refusals change nothing and log nothing.
    void refusals_data()
    {
        // Columns per row: whether to void or to take back, whether to void SJ001 first so that a
        // take-back has something to undo, the number acted on, the reason, whether the admin
        // acts, and the exact message expected.
        QTest::addColumn<bool>("voiding");
        QTest::addColumn<bool>("voidFirst");
        QTest::addColumn<QString>("receiptNo");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("error");
        QTest::newRow("void by an ordinary user") << true << false << "SJ001"
                                                  << "错" << false << "只有管理员才能作废收据";
        QTest::newRow("take back by an ordinary user") << false << true << "SJ001"
                                                       << "错" << false << "只有管理员才能取消作废";
        QTest::newRow("void without a reason") << true << false << "SJ001"
                                               << "" << true << "请填写作废原因。";
        // A reason made only of spaces, tabs and newlines is refused like an empty one.
        QTest::newRow("void with blanks only") << true << false << "SJ001"
                                               << " \t\n " << true << "请填写作废原因。";
        QTest::newRow("take back without a reason") << false << true << "SJ001"
                                                    << "" << true << "请填写取消作废原因。";
        // voidFirst is true, so the second void finds SJ001 already void.
        QTest::newRow("void twice") << true << true << "SJ001"
                                    << "再次" << true << "收据“SJ001”已经作废。";
        QTest::newRow("take back a valid receipt") << false << false << "SJ001"
                                                   << "错" << true << "收据“SJ001”没有作废。";
        // Acts on SJ999 while only SJ001 exists; the checks below look at SJ001, which must be
        // unchanged.
        QTest::newRow("void a receipt not stored") << true << false << "SJ999"
                                                   << "错" << true << "收据“SJ999”不存在（可能已被删除）。";
    }
    void refusals()
    {
        QFETCH(bool, voiding);
        QFETCH(bool, voidFirst);
        QFETCH(QString, receiptNo);
        QFETCH(QString, reason);
        QFETCH(bool, admin);
        QFETCH(QString, error);
        addReceipt(QStringLiteral("SJ001"));
        QString said;
        if (voidFirst)
            QVERIFY(
                ReceiptVoid::VoidReceipt(QStringLiteral("SJ001"), QStringLiteral("先作废"), kAdmin, &said));
        // The snapshot is taken after the optional first void, so only the refused call is judged
        // on whether it changed anything.
        const QStringList columns = voidColumns(QStringLiteral("SJ001"));
        const QStringList log = logRows();
        // Both candidates are namespace-scope constants, so the reference stays valid for the
        // whole test.
        const TUser& actor = admin ? kAdmin : kClerk;
        const bool ok = voiding ? ReceiptVoid::VoidReceipt(receiptNo, reason, actor, &said)
                                : ReceiptVoid::UnvoidReceipt(receiptNo, reason, actor, &said);
        QVERIFY(!ok);
        QCOMPARE(said, error);
        QCOMPARE(voidColumns(QStringLiteral("SJ001")), columns);
        QCOMPARE(logRows(), log);
    }

    // A reason is kept exactly as typed, whatever it holds.
    void reasonsStoredVerbatim_data()
    {
        QTest::addColumn<QString>("reason");
        // The rows cover SQL quote and comment characters, emoji outside the BMP with CR/LF and
        // surrounding blanks, a very long text, and backslash and printf-style sequences. Passing
        // shows the reason is not trimmed, escaped away or expanded on its way to the table.
        QTest::newRow("quotes") << QStringLiteral("O'Neil 的 \"学费\" ''; drop table tb_ReceiptLog; --");
        QTest::newRow("emoji and line breaks") << QStringLiteral("  写错了😀\r\n第二行\t🧾  ");
        // Four characters repeated 2500 times gives 10,000 characters.
        QTest::newRow("10,000 characters") << QStringLiteral("作废原因").repeated(2500);
        QTest::newRow("backslashes and percent") << QStringLiteral("C:\\temp\\%s %d 100%");
    }
    void reasonsStoredVerbatim()
    {
        QFETCH(QString, reason);
        addReceipt(QStringLiteral("SJ001"));
        QString error;
        QVERIFY2(ReceiptVoid::VoidReceipt(QStringLiteral("SJ001"), reason, kAdmin, &error),
                 qPrintable(error));
        QCOMPARE(QueryToStrings(QStringLiteral("select VoidReason from tb_ReceiptMain")),
                 QStringList{reason});
        QCOMPARE(QueryToStrings(QStringLiteral("select Reason from tb_ReceiptLog")), QStringList{reason});
        // The take-back reuses the same reason, so both log rows must equal it.
        QVERIFY(ReceiptVoid::UnvoidReceipt(QStringLiteral("SJ001"), reason, kAdmin, &error));
        QCOMPARE(QueryToStrings(QStringLiteral("select Reason from tb_ReceiptLog order by Id")),
                 (QStringList{reason, reason}));
    }

    // A void receipt cannot be corrected, even by an editor that opened it
    // before it was voided.
    void voidReceiptCannotBeCorrected()
    {
        addReceipt(QStringLiteral("SJ001"));
        // The draft is loaded while the receipt is still valid, so the refusal below has to come
        // from the stored status, not from the draft.
        std::optional<ReceiptDraft> draft = ReceiptStore::LoadReceipt(QStringLiteral("SJ001"));
        QVERIFY(draft);
        QString error;
        QVERIFY(ReceiptVoid::VoidReceipt(QStringLiteral("SJ001"), QStringLiteral("重开"), kAdmin, &error));
        draft->main.Remark = QStringLiteral("改过");
        const SaveOutcome outcome = ReceiptStore::UpdateReceipt(*draft, kAdmin);
        QVERIFY(!outcome.ok);
        QVERIFY2(outcome.error.contains(QStringLiteral("收据“SJ001”已作废，不能修改。")),
                 qPrintable(outcome.error));
        // The Remark change made in the draft must not have reached the table.
        QCOMPARE(QueryToStrings(QStringLiteral("select Remark from tb_ReceiptMain")), QStringList{QString()});
    }

    // Only an issued receipt is corrected: a document of another state (a
    // refund slip, a state the program does not know) is refused likewise.
    void otherStatesCannotBeCorrected_data()
    {
        QTest::addColumn<QString>("status");
        QTest::newRow("refund slip") << "退费";
        QTest::newRow("unknown text") << "已退";
    }
    void otherStatesCannotBeCorrected()
    {
        QFETCH(QString, status);
        addReceipt(QStringLiteral("SJ001"));
        std::optional<ReceiptDraft> draft = ReceiptStore::LoadReceipt(QStringLiteral("SJ001"));
        QVERIFY(draft);
        // The status is changed directly in the table after loading, so the draft still carries
        // the old state and only the stored state can cause the refusal.
        QVERIFY(ExecSql(QStringLiteral("update tb_ReceiptMain set Status = ?"), {status}));
        draft->main.Remark = QStringLiteral("改过");
        const SaveOutcome outcome = ReceiptStore::UpdateReceipt(*draft, kAdmin);
        QVERIFY(!outcome.ok);
        // The expected message quotes the stored status through %1, once for each data row.
        const QString said = QStringLiteral("收据“SJ001”的状态为“%1”，不能修改。").arg(status);
        QVERIFY2(outcome.error.contains(said), qPrintable(outcome.error));
        QCOMPARE(QueryToStrings(QStringLiteral("select Remark from tb_ReceiptMain")), QStringList{QString()});
        // Neither of these statuses is reported as void by IsVoid.
        QVERIFY(!ReceiptVoid::IsVoid(QStringLiteral("SJ001")));
    }

    // Every deletion leaves a row per receipt, with its number, date,
    // student and total, who, and the reason given (which may be empty).
    void deletionsLeaveATrace()
    {
        // The distinct totals 100, 200 and 300 tie each log row to its receipt.
        addReceipt(QStringLiteral("SJ001"), QStringLiteral("100"));
        addReceipt(QStringLiteral("SJ002"), QStringLiteral("200"));
        addReceipt(QStringLiteral("SJ003"), QStringLiteral("300"));
        QString error;
        bool found = false;
        QVERIFY(ReceiptListStore::DeleteReceiptDetail(QStringLiteral("SJ003"), kAdmin,
                                                      QStringLiteral("明细重录"), &error));
        // A second detail deletion on SJ003 finds no lines: it returns false yet leaves error
        // empty and logs nothing. A caller must therefore tell "nothing to do" from a failure by
        // whether error holds text.
        QVERIFY(!ReceiptListStore::DeleteReceiptDetail(QStringLiteral("SJ003"), kAdmin, QString(), &error));
        QVERIFY(error.isEmpty()); // no lines left: nothing done, nothing logged
        QVERIFY(ReceiptListStore::DeleteReceipt(QStringLiteral("SJ001"), kAdmin, QStringLiteral("重复开票"),
                                                &found, &error));
        QVERIFY(found);
        // Deleting a number that is not stored still returns true, with found set to false and no
        // log row.
        QVERIFY(ReceiptListStore::DeleteReceipt(QStringLiteral("SJ009"), kAdmin, QString(), &found, &error));
        QVERIFY(!found);
        // The clerk is refused before anything is deleted or logged.
        QVERIFY(!ReceiptListStore::DeleteAllReceipts(kClerk, QString(), &error));
        QCOMPARE(error, QStringLiteral("只有管理员才能删除数据"));
        // DeleteAllReceipts logs one row per remaining receipt with the given empty reason. SJ003
        // appears twice in the expected log because its header survived the earlier detail
        // deletion.
        QVERIFY(ReceiptListStore::DeleteAllReceipts(kAdmin, QString(), &error));
        QCOMPARE(QueryToStrings(QStringLiteral("select count(*) from tb_ReceiptMain")), QStringList{"0"});
        QCOMPARE(logRows(), (QStringList{"删除明细|系统管理员|SJ003|2018-06-01 09:30:00|王小明|300|明细重录",
                                         "删除|系统管理员|SJ001|2018-06-01 09:30:00|王小明|100|重复开票",
                                         "删除|系统管理员|SJ002|2018-06-01 09:30:00|王小明|200|",
                                         "删除|系统管理员|SJ003|2018-06-01 09:30:00|王小明|300|"}));
    }
};

// Runs the test object under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestReceiptVoid)
#include "tst_receiptvoid.moc"
