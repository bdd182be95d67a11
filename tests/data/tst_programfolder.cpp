/*
 * Tests two program-folder helpers using throwaway folders. ChooseProgramFolder picks the
 * executable's folder when a Data directory sits beside it, and the per-user folder otherwise.
 * CopyMissingFiles copies shipped files into a data folder, keeps files that already exist there,
 * and reports failure through an error string. Each case makes its own QTemporaryDir, so no state
 * carries from one case to the next.
 */
#include "TestSupport.h"

#include "data/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Creates missing parent folders first, so callers can pass nested paths such as Template/A4.fr3.
// It returns true only if the file opens and every byte is written; a short write counts as
// failure.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    // The result of mkpath is not checked: if it fails, the open below fails and writeFile returns
    // false.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty array, so it never equals expected non-empty
    // content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestProgramFolder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void portableOrPerUser_data()
    {
        QTest::addColumn<QString>("beside"); // what sits beside the executable: "dir", "file" or ""
        QTest::addColumn<bool>("portable");
        QTest::newRow("a Data folder beside the program: portable") << "dir" << true;
        QTest::newRow("nothing beside it: installed, data per user") << "" << false;
        // A plain file named Data must not count, so the choice needs a directory and not just an
        // existing path.
        QTest::newRow("a file named Data is no data folder") << "file" << false;
    }
    void portableOrPerUser()
    {
        QFETCH(QString, beside);
        QFETCH(bool, portable);
        QTemporaryDir exe, user;
        if (beside == QLatin1String("dir"))
            QVERIFY(QDir(exe.path()).mkdir(QStringLiteral("Data")));
        if (beside == QLatin1String("file"))
            QVERIFY(writeFile(exe.filePath(QStringLiteral("Data")), "x"));
        const QString chosen = ChooseProgramFolder(exe.path(), user.path());
        // The expected path ends with a slash: for an exe folder /tmp/abc the result must be
        // "/tmp/abc/".
        QCOMPARE(chosen, (portable ? exe.path() : user.path()) + QLatin1Char('/'));
    }

    // The shipped files reach the data folder once; what the user has there
    // (a template changed, say) is never replaced.
    void shippedFilesNeverReplaceTheUsers()
    {
        QTemporaryDir shipped, data;
        QVERIFY(writeFile(shipped.filePath(QStringLiteral("Template/A4.fr3")), "shipped"));
        QVERIFY(writeFile(shipped.filePath(QStringLiteral("学生导入模板.xls")), "sheet"));
        // The user's changed copy is already in the target before copying, so the copy must skip
        // it.
        QVERIFY(writeFile(data.filePath(QStringLiteral("Data/Template/A4.fr3")), "mine"));
        QString error;
        QVERIFY(CopyMissingFiles(shipped.path(), data.filePath(QStringLiteral("Data")), &error));
        QCOMPARE(readFile(data.filePath(QStringLiteral("Data/Template/A4.fr3"))), QByteArray("mine"));
        // A file missing from the target, here with a non-ASCII name, is copied across unchanged.
        QCOMPARE(readFile(data.filePath(QStringLiteral("Data/学生导入模板.xls"))), QByteArray("sheet"));
    }

    void unmakeableDataFolderIsReported()
    {
        QTemporaryDir dir;
        // A regular file occupies the place where the Data folder's parent must be, so creating
        // blocked/Data cannot succeed.
        QVERIFY(writeFile(dir.filePath(QStringLiteral("blocked")), "a file where a folder should go"));
        QString error;
        QVERIFY(!CopyMissingFiles(dir.path(), dir.filePath(QStringLiteral("blocked/Data")), &error));
        QVERIFY(error.contains(QStringLiteral("无法创建目录")));
    }
};

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "tst_programfolder.moc"
