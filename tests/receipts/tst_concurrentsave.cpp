#include "TestSupport.h"

#include "data/SqlHelpers.h"
#include "receipts/Numbering.h"
#include "receipts/ReceiptStore.h"

#include <QProcess>
#include <QSet>
#include <QTest>

#include <csignal>

#include <memory>

class TestConcurrentSave : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void fourDesksSaveAtOnce();
    void deadDeskFreesTheNumbering_data();
    void deadDeskFreesTheNumbering();

private:
    std::unique_ptr<TempProgramFolder> m_folder;
};

void TestConcurrentSave::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    QVERIFY(m_folder->isValid());
}

void TestConcurrentSave::cleanup()
{
    m_folder.reset();
}

// Four programs save 1,000 receipts each at the same moment, every one with
// the number its editor shows: each receipt gets a number of its own, the
// counter advances once per receipt without a gap, and every line is kept.
void TestConcurrentSave::fourDesksSaveAtOnce()
{
    constexpr int kDesks = 4;
    constexpr int kEach = 1000;
    QVERIFY(SaveNumberingScheme({QString(), false, QStringLiteral("0001")}, nullptr));
    QList<std::shared_ptr<QProcess>> desks;
    for (int i = 0; i < kDesks; ++i) {
        auto desk = std::make_shared<QProcess>();
        QStringList args = {m_folder->path(), QString::number(kEach), QStringLiteral("desk%1").arg(i)};
        if (!m_folder->serverDatabase().isEmpty())
            args << m_folder->serverDatabase();
        desk->start(QStringLiteral(TQ_SAVE_HELPER), args);
        QVERIFY(desk->waitForStarted());
        desks << desk;
    }
    QSet<QString> numbers;
    for (const auto& desk : desks) {
        QVERIFY(desk->waitForFinished(20 * 60 * 1000));
        QVERIFY2(desk->exitCode() == 0, desk->readAllStandardError().constData());
        const QStringList saved =
            QString::fromUtf8(desk->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(saved.size(), kEach);
        for (const QString& n : saved)
            numbers.insert(n);
    }
    QCOMPARE(numbers.size(), kDesks * kEach);
    // No gap: the numbers are exactly 0001 … 4000, and the counter stands after them.
    for (int n = 1; n <= kDesks * kEach; ++n)
        QVERIFY2(numbers.contains(QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'))),
                 qPrintable(QString::number(n)));
    QCOMPARE(ReadBeginNum(), QStringLiteral("4001"));
    QCOMPARE(QueryToStrings(QStringLiteral("select count(*) from tb_ReceiptMain")).value(0),
             QStringLiteral("4000"));
    QCOMPARE(QueryToStrings(QStringLiteral("select count(distinct ReceiptNO) from tb_ReceiptMain")).value(0),
             QStringLiteral("4000"));
    QCOMPARE(QueryToStrings(QStringLiteral("select count(*) from tb_ReceiptDetail d join tb_ReceiptMain m "
                                           "on m.ReceiptNO = d.ReceiptNO"))
                 .value(0),
             QStringLiteral("12000"));
    // Each desk's receipts carry its own lines, all three, numbered 1 to 3.
    QCOMPARE(
        QueryToStrings(QStringLiteral("select count(*) from tb_ReceiptMain m where (select count(*) from "
                                      "tb_ReceiptDetail d where d.ReceiptNO = m.ReceiptNO and d.Name = "
                                      "m.StudentName and d.\"index\" between 1 and 3) <> 3"))
            .value(0),
        QStringLiteral("0"));
}

void TestConcurrentSave::deadDeskFreesTheNumbering_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("the desk's program killed") << int(SIGKILL);
    // Stopped, its connection stays up (the machine answers the network)
    // but nothing comes through it any more, as when a desk's machine
    // hangs; only a server can end such a session.
    QTest::newRow("the desk hanging") << int(SIGSTOP);
}

// A desk dies in the middle of a save, holding the numbering lock: the
// lock is free again within half a minute, and the next desk's save goes
// through, having said meanwhile that it waits.
void TestConcurrentSave::deadDeskFreesTheNumbering()
{
    QFETCH(int, signal);
    if (signal == SIGSTOP && !TestServer::Wanted())
        QSKIP("a program that hangs holds the file's lock until it ends: there is no one to end it");
    QProcess desk;
    QStringList args = {m_folder->path(), QStringLiteral("hold"), QStringLiteral("dead desk")};
    if (!m_folder->serverDatabase().isEmpty())
        args << m_folder->serverDatabase();
    desk.start(QStringLiteral(TQ_SAVE_HELPER), args);
    QVERIFY(desk.waitForStarted());
    QVERIFY(desk.waitForReadyRead(30000));
    QCOMPARE(desk.readLine().trimmed(), QByteArray("locked"));
    ::kill(pid_t(desk.processId()), signal);

    TUser user;
    user.Realname = QStringLiteral("live desk");
    ReceiptDraft draft;
    draft.main.ReceiptDate = QStringLiteral("2018-06-01 10:00:00");
    draft.main.Total = QStringLiteral("0.00");
    draft.student.StudentName = QStringLiteral("张三");
    draft.lines = QList<ReceiptLine>(10);
    draft.lines[0] = ReceiptLine{QStringLiteral("A"), QStringLiteral("学费"), QStringLiteral("次"),
                                 QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("10.00"), QString()};
    // A save that is still kept out after half a minute gives up (busy).
    Db::WritePatience patience;
    patience.giveUpAfterMs = 30000;
    int reports = 0;
    patience.waiting = [&reports](int) { ++reports; };
    const SaveOutcome out = ReceiptStore::SaveNewReceipt(draft, user, patience);
    ::kill(pid_t(desk.processId()), SIGKILL);
    desk.waitForFinished();
    QVERIFY2(out.ok, qPrintable(out.error));
    if (signal == SIGSTOP)
        QVERIFY(reports > 0);
    QCOMPARE(QueryToStrings(QStringLiteral("select count(*) from tb_ReceiptMain")), QStringList{"1"});
}

QTEST_GUILESS_MAIN(TestConcurrentSave)
#include "tst_concurrentsave.moc"
