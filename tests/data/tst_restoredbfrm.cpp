/*
 * Drives the restore window TfrmRestoreDB through its widgets, which are found by object name. A
 * path is typed into edtPath and btnRestore is clicked. Results are read from the lblMsg label,
 * from a MessageRecorder that stands in for dialogs, from a spy on databaseRestored, and from the
 * student count. Each case gets, in init, a fresh program folder, an admin user, a backup made
 * before one student is added, and a shown window; cleanup tears all of it down again. The shell
 * opener is replaced by recordOpen, so opening the backup folder only records the target.
 */
#include "WidgetTestSupport.h"

#include "app/RestoreDBFrm.h"
#include "core/Shell.h"
#include "data/Backup.h"
#include "data/Database.h"
#include "data/ProgramFolder.h"
#include "data/Records.h"
#include "data/SqlHelpers.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

namespace {

// Targets passed to the shell opener; cleared in init so each case sees only its own clicks.
QStringList g_opened;
void recordOpen(const QString& target)
{
    g_opened << target;
}

// An active user whose role is the only field the cases vary.
TUser userWithRole(const QString& power)
{
    TUser u;
    u.Id = QStringLiteral("1");
    u.Realname = QStringLiteral("张三");
    u.Power = power;
    u.Status = kStatusActive;
    return u;
}

int studentCount()
{
    QSqlQuery q = GetQuery(QStringLiteral("select count(*) from tb_Student"));
    // -1 when the query gives no row, so a failing query cannot pass for zero students.
    return q.next() ? q.value(0).toInt() : -1;
}

void addStudent()
{
    QVERIFY(ExecSql(QStringLiteral("insert into tb_Student (School, Grade, StudentName) values (?, ?, ?)"),
                    {QStringLiteral("一中"), QStringLiteral("一班"), QStringLiteral("甲")}));
}

} // namespace

class TestRestoreDBFrm : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_home;
    TempProgramFolder* m_folder = nullptr;
    MessageRecorder* m_messages = nullptr;
    TfrmRestoreDB* m_window = nullptr;
    QString m_backup; // a backup without students

    void restoreWith(const QString& path)
    {
        // The text is set directly, so padding and blanks reach the window exactly as given.
        Child<QLineEdit>(m_window, "edtPath")->setText(path);
        QTest::mouseClick(Child<QPushButton>(m_window, "btnRestore"), Qt::LeftButton);
    }
    QString message() const { return Child<QLabel>(m_window, "lblMsg")->text(); }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("HOME", m_home.path().toUtf8());
        SetShellOpener(recordOpen);
    }
    void init()
    {
        g_opened.clear();
        m_folder = new TempProgramFolder;
        m_messages = new MessageRecorder;
        // Admin by default; ordinaryUserIsRefused overrides this after init has run.
        CurrentUser = userWithRole(kRoleAdmin);
        QString error;
        // The backup is made before addStudent, so it holds 0 students while the live data hold 1.
        // A restore therefore shows as the count dropping from 1 to 0.
        QVERIFY2(MakeBackup(DatabaseFile(), BackupFolder(), QDateTime::currentDateTime(), &m_backup, &error),
                 qPrintable(error));
        addStudent();
        m_window = new TfrmRestoreDB;
        // Shown, so that escapeCloses can observe it closing and hide/show can reset the message.
        m_window->show();
    }
    void cleanup()
    {
        // Deleted in the reverse of the order they were made in init.
        delete m_window;
        delete m_messages;
        delete m_folder;
        // Emptying the backups folder keeps the count in restoreEndsTheProgram at init's backup
        // plus one.
        QDir(BackupFolder()).removeRecursively();
    }

    void controlsAndCaptions()
    {
        QCOMPARE(m_window->windowTitle(), QStringLiteral("还原数据"));
        QCOMPARE(Child<QLabel>(m_window, "Label1")->text(),
                 QStringLiteral("还原数据是指在当前数据意外损坏时，可以使用原先备份的数据进行还原，\n"
                                "在每次关闭软件时会自动备份一次数据！\n\n"
                                "注意：还原数据会将当前软件中所有的数据恢复到备份时的状态！请谨慎操作！"));
        QCOMPARE(Child<QLabel>(m_window, "lblPath")->text(), QStringLiteral("选择备份文件"));
        QCOMPARE(Child<QPushButton>(m_window, "btnOpen")->text(), QStringLiteral("打开备份目录"));
        QCOMPARE(Child<QPushButton>(m_window, "btnRestore")->text(), QStringLiteral("还原"));
        QCOMPARE(message(), QStringLiteral("提示:"));
        // btnSelect has no caption to compare, so it is only looked up by name.
        Child<QToolButton>(m_window, "btnSelect");
        // Resized to its size hint so the screenshot has a fixed size.
        m_window->resize(m_window->sizeHint());
        SaveScreenshot(m_window, QStringLiteral("frmRestoreDB"));
    }

    // The role check comes first: no question, no change, whatever the path.
    void ordinaryUserIsRefused()
    {
        CurrentUser = userWithRole(QStringLiteral("普通用户"));
        restoreWith(m_backup);
        // One Info message and no Confirm: the role is checked before the question, while the path
        // is a good backup.
        QCOMPARE(m_messages->texts(MessageKind::Info), QStringList{QStringLiteral("只有管理员才能还原数据")});
        QCOMPARE(m_messages->texts(MessageKind::Confirm), QStringList());
        QCOMPARE(studentCount(), 1);
    }

    void pathMustNameAFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("empty") << "";
        // Blanks alone count as empty; a folder such as /tmp is not a file. Every row gets the
        // same prompt and no dialog.
        QTest::newRow("blanks") << "   ";
        QTest::newRow("no such file") << "/no/such/file.bak";
        QTest::newRow("a folder") << "/tmp";
    }
    void pathMustNameAFile()
    {
        QFETCH(QString, path);
        restoreWith(path);
        QCOMPARE(message(), QStringLiteral("提示: 请选择备份文件"));
        QVERIFY(m_messages->isEmpty());
    }

    // A file that cannot be restored is refused with the reason before any
    // question is asked.
    void unusableFileIsRefusedWithItsReason()
    {
        const QString text = m_home.path() + QStringLiteral("/notes.bak");
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("not a database") > 0);
        f.close();
        // Connections are closed so the byte snapshot is taken from the file at rest.
        Db::CloseConnections();
        const QByteArray before = FileBytes(DatabaseFile());
        restoreWith(text);
        QCOMPARE(message(), QStringLiteral("提示: 还原数据失败：不是数据库文件"));
        QVERIFY(m_messages->isEmpty());
        SaveScreenshot(m_window, QStringLiteral("frmRestoreDB-refused"));
        QCOMPARE(FileBytes(DatabaseFile()), before);
    }

    // What was said about one file is gone when another is chosen or the
    // window is opened again.
    void anEarlierFailureIsNotShownAgain()
    {
        const QString text = m_home.path() + QStringLiteral("/notes.bak");
        QVERIFY(WriteFileBytes(text, "not a database"));
        restoreWith(text);
        QCOMPARE(message(), QStringLiteral("提示: 还原数据失败：不是数据库文件"));
        // A queued answer for the file dialog; choosing another file clears the earlier failure
        // message.
        m_messages->fileAnswers << m_backup;
        QTest::mouseClick(Child<QToolButton>(m_window, "btnSelect"), Qt::LeftButton);
        QCOMPARE(message(), QStringLiteral("提示:"));

        restoreWith(text);
        // A second failure shows a message again, and hiding then showing the window clears it.
        QVERIFY(message() != QStringLiteral("提示:"));
        m_window->hide();
        m_window->show();
        QCOMPARE(message(), QStringLiteral("提示:"));
    }

    void answeringNoChangesNothing()
    {
        m_messages->confirmAnswer = false;
        QSignalSpy restored(m_window, &TfrmRestoreDB::databaseRestored);
        // The path is padded with blanks and must still be trimmed to the backup; otherwise no
        // question would be asked.
        restoreWith(QStringLiteral("  ") + m_backup + QStringLiteral("  "));
        QCOMPARE(
            m_messages->texts(MessageKind::Confirm),
            QStringList{QStringLiteral("还原数据会将当前软件中所有的数据恢复到备份时的状态，且不能恢复\r\r"
                                       "先【是(Y)】执行操作，选【否(N)】取消操作")});
        QCOMPARE(studentCount(), 1);
        QCOMPARE(restored.count(), 0);
    }

    // After a restore the data are those of the backup, the data replaced
    // are kept as a new backup, and the window asks the program to end.
    void restoreEndsTheProgram()
    {
        QSignalSpy restored(m_window, &TfrmRestoreDB::databaseRestored);
        restoreWith(m_backup);
        QCOMPARE(m_messages->texts(MessageKind::Done),
                 QStringList{QStringLiteral("还原数据成功，请重新运行程序")});
        // The signal fires exactly once, only after a successful restore.
        QCOMPARE(restored.count(), 1);
        QCOMPARE(studentCount(), 0);
        // Two files: the backup made in init and the one holding the replaced data.
        QCOMPARE(QDir(BackupFolder()).entryList(QDir::Files).size(), 2);
    }

    void fileChoiceFillsThePath()
    {
        auto* path = Child<QLineEdit>(m_window, "edtPath");
        // A padded answer is trimmed and shown with native separators. The second click has no
        // queued answer, is taken as a cancel, and keeps the path.
        m_messages->fileAnswers << QStringLiteral("  /home/x/Data_1.bak ");
        QTest::mouseClick(Child<QToolButton>(m_window, "btnSelect"), Qt::LeftButton);
        QCOMPARE(path->text(), QDir::toNativeSeparators(QStringLiteral("/home/x/Data_1.bak")));
        QTest::mouseClick(Child<QToolButton>(m_window, "btnSelect"), Qt::LeftButton); // cancelled
        QCOMPARE(path->text(), QDir::toNativeSeparators(QStringLiteral("/home/x/Data_1.bak")));
    }

    void openBackupFolder()
    {
        QTest::mouseClick(Child<QPushButton>(m_window, "btnOpen"), Qt::LeftButton);
        QCOMPARE(g_opened, QStringList{BackupFolder()});
        // With the folder removed, the next click reports that no backup has been made yet, and
        // does not open anything: g_opened stays at one entry.
        QDir(BackupFolder()).removeRecursively();
        QTest::mouseClick(Child<QPushButton>(m_window, "btnOpen"), Qt::LeftButton);
        QCOMPARE(message(), QStringLiteral("提示: 尚未备份，目录不存在"));
        QCOMPARE(g_opened.size(), 1);
    }

    void escapeCloses()
    {
        // Escape pressed in the line edit closes the whole window.
        QTest::keyClick(Child<QLineEdit>(m_window, "edtPath"), Qt::Key_Escape);
        QVERIFY(!m_window->isVisible());
    }
};

QTEST_MAIN(TestRestoreDBFrm)
#include "tst_restoredbfrm.moc"
