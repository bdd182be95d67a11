/*
 * Runs the built program as a separate process with command-line options that write a PDF, then
 * checks the exit status, the error output and the PDF it leaves. run() starts each process
 * offscreen with HOME pointed at one temporary folder. Given a program folder, run() starts a copy
 * placed in that folder, so the copy works on that folder's data. isPdf and pdfText judge the
 * output. The cases cover template files rendered with sample data, refused command lines,
 * receipts in a local database, a database of an older or newer version, and a desk set to use a
 * server.
 */
#include "WidgetTestSupport.h"

#include "data/Database.h"
#include "data/ProgramFolder.h"
#include "data/Schema.h"
#include "data/ServerSettings.h"
#include "data/SqlHelpers.h"
#include "receipts/ReceiptPrint.h"
#include "receipts/ReceiptVoid.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Outcome of one run. status stays -1 when the process timed out or did not exit normally, and
// errors holds whatever the process wrote to standard error.
struct Run
{
    int status = -1;
    QString errors;
};

// The home folder of the runs: backups made before an upgrade go there.
QString home()
{
    // Static, so every run in this test program shares one folder, removed only when the test
    // program exits; a backup written by one case stays visible to later cases.
    static QTemporaryDir dir;
    return dir.path();
}

// Waits at most 60 seconds. A slower run is killed and comes back as status -1 with no errors, and
// a crash also gives -1, so neither can match the statuses 0, 1 or 2 the cases expect.
Run run(const QStringList& arguments, const QString& programFolder = QString())
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Lets the program start without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home());
    process.setProcessEnvironment(env);
    QString program = QStringLiteral(TQ_EXECUTABLE);
    // A copy beside a Data folder is a portable program using that folder.
    if (!programFolder.isEmpty()) {
        const QString copy = programFolder + QStringLiteral("/tallyquill");
        // Any earlier copy is removed first, since QFile::copy does not overwrite a file already
        // there.
        QFile::remove(copy);
        QFile::copy(program, copy);
        // Gives the copy the built program's permissions so that it can still be run.
        QFile::setPermissions(copy, QFile::permissions(program));
        program = copy;
    }
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardError())};
}

bool isPdf(const QString& path)
{
    QFile f(path);
    // The file must open, begin with the PDF header and be over 500 bytes, so an empty or
    // header-only file is not taken as a rendered document.
    return f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-" && f.size() > 500;
}

// The text of a PDF as pdftotext (poppler, independent of Qt) extracts it.
QString pdfText(const QString& pdf)
{
    QProcess process;
    // The last argument "-" sends the text to standard output. A run over 30 seconds yields an
    // empty string, which makes the callers' contains checks fail and print that text.
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class TestPrintCommand : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Templates of our own and templates made with other programs render
    // with sample data.
    void ownTemplatesWithSampleData_data()
    {
        QTest::addColumn<QString>("file");
        // Each row is named by the template's file name and points at its copy in the source tree.
        for (const char* name : {"A4收据.fr3", "三联套打.fr3"})
            QTest::newRow(name) << QStringLiteral(TQ_SOURCE_DIR "/Data/Template/") + QString::fromUtf8(name);
    }
    void ownTemplatesWithSampleData() { rendersWithSampleData(); }
    void otherProgramsTemplatesWithSampleData_data()
    {
        QTest::addColumn<QString>("file");
        SKIP_WITHOUT_SHARED("fr3");
        const QDir wild(SharedFixtures(QStringLiteral("fr3")));
        // One row per file in the shared fixture folder, whatever templates it holds.
        for (const QString& name : wild.entryList(QDir::Files))
            QTest::newRow(qPrintable(name)) << wild.filePath(name);
    }
    void otherProgramsTemplatesWithSampleData() { rendersWithSampleData(); }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("arguments"); // %T: a truncated template, %O: the PDF
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");
        // Broken or absent template files end with status 1 and name the file. A command line with
        // neither --receipt nor --template-file, or with an unknown option, ends with status 2 and
        // names the option.
        QTest::newRow("truncated template")
            << QStringList{"--pdf", "%O", "--template-file", "%T"} << 1 << "%T";
        QTest::newRow("missing template")
            << QStringList{"--pdf", "%O", "--template-file", "/nonexistent.fr3"} << 1 << "/nonexistent.fr3";
        QTest::newRow("neither receipt nor template") << QStringList{"--pdf", "%O"} << 2 << "--receipt";
        QTest::newRow("unknown option") << QStringList{"--pdf", "%O", "--bogus"} << 2 << "bogus";
    }
    void refusals()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const QString truncated = dir.filePath(QStringLiteral("cut.fr3"));
        QFile source(QStringLiteral(TQ_SOURCE_DIR "/Data/Template/A4收据.fr3"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QFile cut(truncated);
        QVERIFY(cut.open(QIODevice::WriteOnly));
        // Keeps only the first half of the bytes, so the template stops partway through.
        cut.write(source.read(source.size() / 2));
        cut.close();
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
        // Placeholders are filled in for each row; said can only hold %T, so only that one is
        // replaced in it.
        for (QString& a : arguments)
            a.replace(QLatin1String("%T"), truncated).replace(QLatin1String("%O"), pdf);
        said.replace(QLatin1String("%T"), truncated);
        const Run r = run(arguments);
        QCOMPARE(r.status, status);
        QVERIFY2(r.errors.contains(said), qPrintable(r.errors));
        // A refused run must leave no PDF, not even a partial one.
        QVERIFY(!QFile::exists(pdf));
    }

    // A stored receipt prints from the portable program's own data; the
    // print counter does not move.
    void storedReceipt()
    {
        TempProgramFolder folder;
        QVERIFY(QDir().mkpath(ReceiptPrint::TemplateFolder()));
        QVERIFY(QFile::copy(QStringLiteral(TQ_SOURCE_DIR "/Data/Template/A4收据.fr3"),
                            ReceiptPrint::TemplateFile(QStringLiteral("A4收据"))));
        QVERIFY(ExecSql(QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, Total) "
                                       "values ('R1', '2026-12-14 09:00:00', 45)")));
        const QString pdf = folder.path() + QStringLiteral("r1.pdf");
        // Passing the folder runs the copy placed there, so it reads the receipt R1 that this test
        // inserted into that folder's database.
        Run r = run({QStringLiteral("--pdf"), pdf, QStringLiteral("--receipt"), QStringLiteral("R1")},
                    folder.path());
        QVERIFY2(r.status == 0, qPrintable(r.errors));
        QVERIFY(isPdf(pdf));
        // The date "2026 年 12 月 14 日" can be found in the PDF as written,
        // not as look-alike radicals (⽉ ⽇) whatever the locale.
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("月")) && text.contains(QStringLiteral("日")),
                 qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("⽉")) && !text.contains(QStringLiteral("⽇")),
                 qPrintable(text));
        // Printing a PDF from the command line leaves PrintTimes at 0.
        QCOMPARE(QueryToStrings(QStringLiteral("select PrintTimes from tb_ReceiptMain")), QStringList{"0"});
        // R9 was never inserted, so the run ends with status 1 and names the receipt.
        r = run({QStringLiteral("--pdf"), pdf, QStringLiteral("--receipt"), QStringLiteral("R9")},
                folder.path());
        QCOMPARE(r.status, 1);
        QVERIFY(r.errors.contains(QStringLiteral("R9")));
    }

    // A database of the previous release is backed up and upgraded before
    // it is read, as when the program starts; a newer one is refused.
    void databaseOfAnotherVersion()
    {
        TempProgramFolder folder(false);
        QVERIFY(QDir().mkpath(ReceiptPrint::TemplateFolder()));
        QVERIFY(QFile::copy(QStringLiteral(TQ_SOURCE_DIR "/Data/Template/A4收据.fr3"),
                            ReceiptPrint::TemplateFile(QStringLiteral("A4收据"))));
        QVERIFY(QFile::copy(QStringLiteral(TQ_SOURCE_DIR "/tests/fixtures/v1-database.db"), DatabaseFile()));
        // Makes the copied fixture readable and writable by its owner so the program can upgrade
        // it in place.
        QFile(DatabaseFile()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        const QString pdf = folder.path() + QStringLiteral("old.pdf");
        const QStringList arguments = {QStringLiteral("--pdf"), pdf, QStringLiteral("--receipt"),
                                       QStringLiteral("SJ180601001")};
        Run r = run(arguments, folder.path());
        QVERIFY2(r.status == 0, qPrintable(r.errors));
        QVERIFY(isPdf(pdf));
        // The stored schema version has been raised to Schema::kVersion.
        QCOMPARE(QueryToStrings(QStringLiteral("pragma user_version")),
                 QStringList{QString::number(Schema::kVersion)});
        // The backup lands in the shared home folder that run() sets, in a folder whose name ends
        // in the suffix matched here.
        QVERIFY(!QDir(home()).entryList({QStringLiteral("*（备份目录）")}, QDir::Dirs).isEmpty());

        // Marks the database as version 9, newer than this program, then closes the test's own
        // connections before the program runs on the file.
        QVERIFY(QSqlQuery(Db::Connection()).exec(QStringLiteral("pragma user_version = 9")));
        Db::CloseConnections();
        // With the first PDF removed, the later exists check shows that the refused run wrote
        // none.
        QFile::remove(pdf);
        r = run(arguments, folder.path());
        QCOMPARE(r.status, 1);
        QVERIFY2(r.errors.contains(QStringLiteral("数据库版本 9 比本程序新")), qPrintable(r.errors));
        QVERIFY(!QFile::exists(pdf));
    }

    // A desk set to use the server prints what the server holds: a receipt
    // stored and voided there prints void, its PDF goes into the server's
    // log, and no file of the desk's own is made or read.
    void storedReceiptOnServerDesk()
    {
        if (!TestServer::Available())
            QSKIP("no test database server (TQ_TEST_PGPORT): ./test.sh starts one");
        TempProgramFolder folder(false);
        TempServerDatabase server;
        QVERIFY(server.isValid());
        QVERIFY(QDir().mkpath(ReceiptPrint::TemplateFolder()));
        QVERIFY(QFile::copy(QStringLiteral(TQ_SOURCE_DIR "/Data/Template/A4收据.fr3"),
                            ReceiptPrint::TemplateFile(QStringLiteral("A4收据"))));
        const Db::ServerAddress address = server.address();
        ServerSettings settings;
        settings.host = address.host;
        settings.port = QString::number(address.port);
        settings.database = address.database;
        settings.user = address.user;
        settings.password = address.password;
        // The saved settings tell the desk to use the server, so the copy run later reads the
        // receipt from there.
        settings.useServer = true;
        PasswordPlace place;
        QString error;
        QVERIFY2(WriteServerSettings(settings, &place, &error), qPrintable(error));
        // The test's own connections go to the server too, so EnsureDatabase, the insert and the
        // void all act on the server database.
        Db::UseServer(address);
        QVERIFY2(EnsureDatabase(&error), qPrintable(error));
        QVERIFY(ExecSql(QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, Total, StudentName) "
                                       "values ('S1', '2026-12-14 09:00:00', 45, '服务器上的学生')")));
        TUser admin;
        admin.Realname = QStringLiteral("系统管理员");
        admin.Power = kRoleAdmin;
        // Voiding writes the first log entry for S1; the print run adds the second.
        QVERIFY2(ReceiptVoid::VoidReceipt(QStringLiteral("S1"), QStringLiteral("写错了"), admin, &error),
                 qPrintable(error));

        const QString pdf = folder.path() + QStringLiteral("s1.pdf");
        const Run r = run({QStringLiteral("--pdf"), pdf, QStringLiteral("--receipt"), QStringLiteral("S1")},
                          folder.path());
        QVERIFY2(r.status == 0, qPrintable(r.errors));
        QVERIFY(isPdf(pdf));
        // The slanted mark comes out of the reader a character at a time, in
        // either order.
        const QString text = pdfText(pdf).remove(QRegularExpression(QStringLiteral("\\s")));
        QVERIFY2(text.contains(QStringLiteral("服务器上的学生")) &&
                     (text.contains(QStringLiteral("作废")) || text.contains(QStringLiteral("废作"))),
                 qPrintable(text));
        // Entries are ordered by Id: the void comes first, then the PDF print.
        QCOMPARE(QueryToStrings(QStringLiteral("select Action from tb_ReceiptLog where ReceiptNO = 'S1' "
                                               "order by Id")),
                 (QStringList{QStringLiteral("作废"), QStringLiteral("PDF")}));
        // Neither the test nor the run created a local database file.
        QVERIFY(!QFile::exists(DatabaseFile()));
        // Points the test's connections back at the local file for the cases that follow.
        Db::UseLocalFile();
    }

private:
    // The template of the current row renders to a PDF with sample data.
    static void rendersWithSampleData()
    {
        // Called from inside a test function, so QFETCH reads the file column of the row being
        // run.
        QFETCH(QString, file);
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("out.pdf"));
        // No program folder is passed, so the built program runs itself rather than a copy.
        const Run r = run({QStringLiteral("--pdf"), pdf, QStringLiteral("--template-file"), file});
        QVERIFY2(r.status == 0, qPrintable(r.errors));
        QVERIFY(isPdf(pdf));
    }
};

QTEST_MAIN(TestPrintCommand)
#include "tst_printcommand.moc"
